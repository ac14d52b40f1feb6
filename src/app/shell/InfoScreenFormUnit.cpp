/*
 * Builds the info dialog by hand at fixed geometry: a framed panel holds a gradient panel, the
 * labels are stacked top to bottom by a running y coordinate, and a centred OK button sits below
 * the frame. The constructor fills only the fixed texts: the notice with the current year, the
 * maker, and the mail and web links. Title, subtitle, version, build date and rights text are
 * written by the setters into labels the constructor made, so the setters work only after
 * construction. Image1 is left empty here.
 */
#include "app/shell/InfoScreenFormUnit.h"

#include "app/controls/GPanel.h"
#include "app/dialogs/DialogParts.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {

constexpr int OkText = 1151;
constexpr int CaptionText = 1152;
constexpr int NoticeText = 22506;
constexpr int MakerText = 22507;
constexpr int HomePageText = 22000;
constexpr int SupportMailText = 22001;

// All other geometry is derived from this size; the frame leaves 48 pixels below it for the button
// row.
constexpr QSize ClientSize(328, 375);
constexpr int CaptionLeft = 20;
// Captions start at x 20 and values at x 110, so a caption is 110 - 20 - 4 = 86 pixels wide.
constexpr int ValueLeft = 110;

QLabel *MakeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QString LinkText(const QString &target, const QString &shown)
{
    // Both the target and the shown text are HTML-escaped, so an address containing & or < stays
    // one link with that exact text.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), shown.toHtmlEscaped());
}

} // namespace

TInfoScreenForm::TInfoScreenForm(QWidget *owner)
    : TReadingOrderDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InfoScreenForm"));
    setWindowTitle(GlobalString(CaptionText));
    setFixedSize(ClientSize);

    FlatPanel = new QFrame(this);
    FlatPanel->setObjectName(QStringLiteral("FlatPanel"));
    FlatPanel->setFrameShape(QFrame::Box);
    FlatPanel->setFrameShadow(QFrame::Plain);
    FlatPanel->setStyleSheet(QStringLiteral("#FlatPanel { border: 1px solid #a0aab4; }"));
    // An 8-pixel border around the frame: 328 - 16 = 312 wide and 375 - 56 = 319 high.
    FlatPanel->setGeometry(8, 8, ClientSize.width() - 16, ClientSize.height() - 56);

    GradientPanel = new TGPanel(FlatPanel);
    GradientPanel->setObjectName(QStringLiteral("GradientPanel"));
    // The gradient panel sits inside the frame's 1-pixel border, giving 310 by 317.
    GradientPanel->setGeometry(1, 1, FlatPanel->width() - 2, FlatPanel->height() - 2);
    GradientPanel->SetColor_1(Qt::white);
    GradientPanel->SetColor_2(QColor(251, 252, 254));
    GradientPanel->SetColor_3(QColor(235, 240, 252));
    GradientPanel->SetHorizontal(true);
    GradientPanel->SetPercent(1);

    QWidget *panel = GradientPanel;
    const int width = panel->width();
    Image1 = MakeLabel(panel, "Image1");
    // The 65-pixel square image is centred horizontally: (310 - 65) / 2 = 122.
    Image1->setGeometry((width - 65) / 2, 14, 65, 65);
    Image1->setAlignment(Qt::AlignCenter);

    TitleLb = MakeLabel(panel, "TitleLb");
    QFont titleFont = TitleLb->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    TitleLb->setFont(titleFont);
    TitleLb->setAlignment(Qt::AlignHCenter);
    // The height follows the enlarged bold font plus 2 pixels, so the title is not clipped.
    TitleLb->setGeometry(8, 88, width - 16, QFontMetrics(titleFont).height() + 2);
    SubTitleLb = MakeLabel(panel, "SubTitleLb");
    SubTitleLb->setAlignment(Qt::AlignHCenter);
    // The subtitle starts 4 pixels below the title's bottom and uses the dialog's normal font
    // height.
    SubTitleLb->setGeometry(8, TitleLb->geometry().bottom() + 4, width - 16, fontMetrics().height() + 2);

    const int rowHeight = fontMetrics().height() + 6;
    int y = SubTitleLb->geometry().bottom() + 16;
    // Each call places a caption and its value on one row at the current y and then advances y by
    // one row, so the order of the calls is the order on screen.
    const auto row = [&](QLabel *&caption, const char *captionName, QLabel *&value, const char *valueName) {
        caption = MakeLabel(panel, captionName);
        caption->setGeometry(CaptionLeft, y, ValueLeft - CaptionLeft - 4, rowHeight);
        value = MakeLabel(panel, valueName);
        value->setGeometry(ValueLeft, y, width - ValueLeft - 8, rowHeight);
        y += rowHeight;
    };
    row(versionCapLb, "versionCapLb", VersionLb, "VersionLb");
    row(buildCapLb, "buildCapLb", DateLb, "DateLb");
    row(copyrightCapLb, "copyrightCapLb", CopyRightLb, "CopyRightLb");
    row(authorCapLb, "authorCapLb", authorLabel, "authorLabel");
    // The current year, as four digits, goes into the notice text.
    CopyRightLb->setText(GlobalStringFmt(NoticeText, FormatArgs{QDate::currentDate().toString(QStringLiteral("yyyy"))}));
    authorLabel->setText(GlobalString(MakerText));

    y += 8;
    MailLinkLb = MakeHtmlLabel(panel, "MailLinkLb");
    const QString mail = GlobalString(SupportMailText);
    // The mailto: target makes the label a mail link; the accessible name gives the bare address
    // instead of markup.
    MailLinkLb->setText(LinkText(QStringLiteral("mailto:") + mail, mail));
    MailLinkLb->setAccessibleName(mail);
    MailLinkLb->setGeometry(CaptionLeft, y, width - 2 * CaptionLeft, rowHeight);
    y += rowHeight;
    WebLinkLb = MakeHtmlLabel(panel, "WebLinkLb");
    const QString web = GlobalString(HomePageText);
    WebLinkLb->setText(LinkText(web, web));
    WebLinkLb->setAccessibleName(web);
    WebLinkLb->setGeometry(CaptionLeft, y, width - 2 * CaptionLeft, rowHeight);
    y += rowHeight + 8;

    rightsLabelLb = MakeLabel(panel, "rightsLabelLb");
    rightsLabelLb->setWordWrap(true);
    QFont small = rightsLabelLb->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    rightsLabelLb->setFont(small);
    // The rights text takes the height that remains down to 6 pixels above the panel's bottom.
    rightsLabelLb->setGeometry(CaptionLeft, y, width - 2 * CaptionLeft, panel->height() - y - 6);
    rightsLabelLb->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    OKBt = MakeModalButton(*this, this, "OKBt", GlobalString(OkText), mrOk);
    OKBt->setDefault(true);
    // Centred: (328 - 88) / 2 = 120, with its top at 375 - 40 = 335, which is 8 pixels below the
    // frame's bottom at 327.
    OKBt->setGeometry((ClientSize.width() - 88) / 2, ClientSize.height() - 40, 88, 28);
}

void TInfoScreenForm::SetTitle(const QString &title)
{
    TitleLb->setText(title);
}

void TInfoScreenForm::SetSubTitle(const QString &subTitle)
{
    SubTitleLb->setText(subTitle);
}

void TInfoScreenForm::SetVersion(const TVersion &version)
{
    VersionLb->setText(version.GetText());
}

void TInfoScreenForm::SetBuildDate(TDateTime date)
{
    // Only the date part of the converted time is shown.
    DateLb->setText(QLocale::system().toString(platform::ToQDateTime(date).date(), QLocale::ShortFormat));
}

void TInfoScreenForm::SetRightsText(const QString &text)
{
    rightsLabelLb->setText(text);
}
