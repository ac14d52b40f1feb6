/*
 * Builds the viewer page's widgets in code at fixed pixel positions, inside a panel placed on the
 * given parent, and keeps them as members that the viewer manager reads and wires up. The
 * constructor makes the headline, the folder and file boxes, the hint line, a tab control and the
 * bottom buttons. The tabs are appended in the order overview, data files, details, check, so
 * index 0 is the overview. BuildDetailsPage and BuildCheckPage add tabs to ViewerPageControl, so
 * they must run after it exists. Screen-reader names are set last, once every named widget exists.
 * The panel starts hidden.
 */
#include "app/viewer/ViewerPanel.h"

#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/controls/BgImgPanelUnit.h"
#include "app/controls/OverflowScrollArea.h"
#include "app/controls/PngExtraEx.h"
#include "app/controls/ShownTabPage.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Pixel measures of the page: the panel is 632 by 420, and detail values start at x 190.
constexpr int PanelWidth = 632;
constexpr int PanelHeight = 420;
constexpr int Margin = 16;
constexpr int CaptionLeft = 10;
constexpr int ValueLeft = 190;
constexpr int ValueWidth = 390;
constexpr int RowHeight = 20;

template <class Widget>
Widget *Make(QWidget *parent, const char *name, const QRect &geometry)
{
    // The parent takes ownership of the widget under Qt's parent rules, so callers keep raw
    // pointers and never delete them.
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QWidget *MakePage(QTabWidget *pages, const char *name)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    // Tabs get empty titles. A tab's index follows the order of MakePage calls.
    pages->addTab(page, QString());
    return page;
}

// A caption and its value in one row of the details page.
std::pair<QLabel *, QLabel *> MakeDetailRow(QWidget *page, const char *captionName, const char *valueName, int row)
{
    // Rows are 22 pixels apart from y 10: row 0 sits at 10, row 3 at 10 + 3 × 22 = 76. Captions
    // are 190 − 10 − 6 = 174 wide.
    const int top = 10 + row * (RowHeight + 2);
    auto *caption = Make<QLabel>(page, captionName, {CaptionLeft, top, ValueLeft - CaptionLeft - 6, RowHeight});
    auto *value = Make<QLabel>(page, valueName, {ValueLeft, top, ValueWidth, RowHeight});
    // Values can be selected with the mouse, so they can be copied.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return {caption, value};
}


} // namespace

TViewerPanel::TViewerPanel(QWidget &parent)
{
    viewerPanel = Make<TBgImgPanel>(&parent, "viewerPanel", {4, 51, PanelWidth, PanelHeight});
    // Without auto-fill, the white window colour would not be painted behind the page.
    viewerPanel->setAutoFillBackground(true);
    QPalette background = viewerPanel->palette();
    background.setColor(QPalette::Window, Qt::white);
    viewerPanel->setPalette(background);

    viewerHeadlineLb = Make<QLabel>(viewerPanel, "viewerHeadlineLb", {Margin, 8, PanelWidth - 2 * Margin, 28});
    QFont headline = viewerHeadlineLb->font();
    // The headline is four points larger than the default font, and bold.
    headline.setPointSize(headline.pointSize() + 4);
    headline.setBold(true);
    viewerHeadlineLb->setFont(headline);

    // The folder box keeps its button right of it, so the box leaves room for it.
    ViewerPathEdit = Make<TZqLabeledFolderSelectionComboBox>(viewerPanel, "ViewerPathEdit", {Margin, 62, 272, 24});
    ViewerPathEdit->SetLabelPosition(TLabelPosition::lpAbove);
    ViewerPathEdit->SetButtonSpacing(4);
    ViewerPathEdit->setEditable(true);
    // The file box fills to the right margin: 632 − 16 − 330 = 286 wide. The folder box ends at 16
    // + 272 = 288, leaving 42 pixels for its button.
    ViewerFileCB = Make<TZqLabeledComboBox>(viewerPanel, "ViewerFileCB", {330, 62, PanelWidth - Margin - 330, 24});
    ViewerFileCB->SetLabelPosition(TLabelPosition::lpAbove);
    ViewerFileCB->setEditable(true);
    // Typed names are not added as items; the manager adds an unlisted name itself when it must
    // keep one.
    ViewerFileCB->setInsertPolicy(QComboBox::NoInsert);

    // The hint is dark red and hidden until the manager shows a message.
    ViewerHintLb = Make<QLabel>(viewerPanel, "ViewerHintLb", {Margin, 90, PanelWidth - 2 * Margin, 18});
    QPalette hint = ViewerHintLb->palette();
    hint.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    ViewerHintLb->setPalette(hint);
    ViewerHintLb->hide();

    // The tab control spans 110 to 368, just above the buttons, which start at 376.
    ViewerPageControl = Make<QTabWidget>(viewerPanel, "ViewerPageControl", {Margin, 110, PanelWidth - 2 * Margin, 258});
    ViewerOverviewTS = MakePage(ViewerPageControl, "ViewerOverviewTS");
    // Marked captions wrap; where they need more than the tab's height, the
    // overview scrolls rather than cut them, by mouse and by keyboard alike.
    ViewerOverviewScrollBox = new TOverflowScrollArea(ViewerOverviewTS);
    ViewerOverviewScrollBox->setObjectName(QStringLiteral("ViewerOverviewScrollBox"));
    ViewerOverviewScrollBox->setWidgetResizable(true);
    // The frame has no parent until setWidget places it in the scroll area.
    ViewerStatusLabelFrame = new TOLStatusLabelFrame;
    ViewerStatusLabelFrame->setObjectName(QStringLiteral("ViewerStatusLabelFrame"));
    ViewerOverviewScrollBox->setWidget(ViewerStatusLabelFrame);
    auto *overview = new QVBoxLayout(ViewerOverviewTS);
    // The thirty captions need the tab's whole width; a scroll bar stands at
    // its right edge. The area's focus strip takes a pixel on every side.
    overview->setContentsMargins(7, 5, 0, 5);
    overview->addWidget(ViewerOverviewScrollBox);

    ViewerOLDatafilesTS = MakePage(ViewerPageControl, "ViewerOLDatafilesTS");
    viewerOLDatafilesListViewFrame = new TOLDatafilesListViewFrame(ViewerOLDatafilesTS);
    viewerOLDatafilesListViewFrame->setObjectName(QStringLiteral("viewerOLDatafilesListViewFrame"));
    (new QVBoxLayout(ViewerOLDatafilesTS))->addWidget(viewerOLDatafilesListViewFrame);

    BuildDetailsPage();
    BuildCheckPage();
    EnableOnlyTheShownTabPage(*ViewerPageControl);

    // Buttons start at 420 − 16 − 28 = 376.
    const int buttonTop = PanelHeight - Margin - 28;
    viewerHelpBt = Make<TPNGBtnEx>(viewerPanel, "viewerHelpBt", {Margin, buttonTop, 90, 28});
    viewerHelpBt->SetImageNormal(LoadSkinPicture(QString::fromLatin1(SkinNames::HelpIcon)));
    viewerHelpBt->SetButtonLayout(ButtonImaging::TPNGBtnExLayout::pbsImageLeft);
    viewerHelpBt->setCursor(Qt::PointingHandCursor);
    viewerHelpBt->setFocusPolicy(Qt::StrongFocus);
    // Each button takes a 104-pixel slot with an 8-pixel gap. Restore starts at 632 − 16 − 312 + 8
    // = 312, Delete at 416 and Close at 520; Close is 96 wide and ends at the 616 margin.
    ViewerRestoreBt = Make<QPushButton>(viewerPanel, "ViewerRestoreBt", {PanelWidth - Margin - 3 * 104 + 8, buttonTop, 96, 28});
    ViewerDeleteBt = Make<QPushButton>(viewerPanel, "ViewerDeleteBt", {PanelWidth - Margin - 2 * 104 + 8, buttonTop, 96, 28});
    ViewerCloseBt = Make<QPushButton>(viewerPanel, "ViewerCloseBt", {PanelWidth - Margin - 104 + 8, buttonTop, 96, 28});

    NameForAssistiveTechnology();
    // Hidden until the manager's Open shows and raises it.
    viewerPanel->hide();
}

void TViewerPanel::BuildDetailsPage()
{
    ViewerDetailsTS = MakePage(ViewerPageControl, "ViewerDetailsTS");
    QWidget *page = ViewerDetailsTS;
    // Eight rows, numbered 0 to 7, hold the source app, backup app version, system version,
    // profile, date, encryption and two sizes.
    std::tie(viewerSourceAppCap, viewerSourceAppLb) = MakeDetailRow(page, "viewerSourceAppCap", "viewerSourceAppLb", 0);
    std::tie(ViewerBackupAppVersionCap, ViewerBackupAppVersionLb) =
        MakeDetailRow(page, "ViewerBackupAppVersionCap", "ViewerBackupAppVersionLb", 1);
    std::tie(viewerWinVerCap, ViewerWinVerLb) = MakeDetailRow(page, "viewerWinVerCap", "ViewerWinVerLb", 2);
    std::tie(viewerSourceProfileCap, viewerSourceProfileLb) =
        MakeDetailRow(page, "viewerSourceProfileCap", "viewerSourceProfileLb", 3);
    std::tie(viewerDateCap, ViewerDateLb) = MakeDetailRow(page, "viewerDateCap", "ViewerDateLb", 4);
    std::tie(viewerCryptCap, ViewerEncryptionLb) = MakeDetailRow(page, "viewerCryptCap", "ViewerEncryptionLb", 5);
    std::tie(viewerSizeCap, ViewerOrigSizeLb) = MakeDetailRow(page, "viewerSizeCap", "ViewerOrigSizeLb", 6);
    std::tie(viewerUZipSizeCap, ViewerZipSizeLb) = MakeDetailRow(page, "viewerUZipSizeCap", "ViewerZipSizeLb", 7);

    // The comment row sits 12 pixels below row 7: 10 + 8 × 22 + 12 = 198.
    const int commentTop = 10 + 8 * (RowHeight + 2) + 12;
    // The caption is 2 pixels lower than the 24-high edit so their texts line up.
    ViewerCommentCap = Make<QLabel>(page, "ViewerCommentCap", {CaptionLeft, commentTop + 2, ValueLeft - CaptionLeft - 6, RowHeight});
    ViewerCommentEdit = Make<QLineEdit>(page, "ViewerCommentEdit", {ValueLeft, commentTop, 300, 24});
    // The caption's shortcut moves the focus to the comment field.
    ViewerCommentCap->setBuddy(ViewerCommentEdit);
    // The save button starts at 190 + 308 = 498 and ends at 580, where the value column ends.
    ViewerChangeCommentBt = Make<QPushButton>(page, "ViewerChangeCommentBt", {ValueLeft + 308, commentTop, 82, 24});
}

void TViewerPanel::BuildCheckPage()
{
    ViewerCheckFileTS = MakePage(ViewerPageControl, "ViewerCheckFileTS");
    QWidget *page = ViewerCheckFileTS;
    ViewerCheckInfoLb = Make<QLabel>(page, "ViewerCheckInfoLb", {CaptionLeft, 8, 576, 76});
    ViewerCheckInfoLb->setWordWrap(true);
    ViewerCheckInfoLb->setTextFormat(Qt::RichText);
    ViewerCheckInfoLb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ViewerCheckStatusCapLb = Make<QLabel>(page, "ViewerCheckStatusCapLb", {CaptionLeft, 92, 110, RowHeight});
    ViewerCheckStatusLb = Make<QLabel>(page, "ViewerCheckStatusLb", {126, 92, 460, RowHeight});
    ViewerCheckResultCapLb = Make<QLabel>(page, "ViewerCheckResultCapLb", {CaptionLeft, 116, 110, RowHeight});
    // Two rows high, because RunCheck may add a second line, the refused-entries note or the
    // reason a test stopped.
    ViewerCheckResultLb = Make<QLabel>(page, "ViewerCheckResultLb", {126, 116, 460, 2 * RowHeight});
    ViewerCheckResultLb->setWordWrap(true);
    ViewerCheckResultLb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ViewerCheckProgressBar = Make<QProgressBar>(page, "ViewerCheckProgressBar", {CaptionLeft, 162, 576, 18});
    // The range matches the percentages the zip reports during a test.
    ViewerCheckProgressBar->setRange(0, 100);
    // The button's right edge, 586, lines up with the progress bar's end at 10 + 576.
    ViewerRunCheckBt = Make<QPushButton>(page, "ViewerRunCheckBt", {586 - 130, 190, 130, 28});
}

// Names for screen readers that stay while the captions change; the
// captions themselves come from the translation.
void TViewerPanel::NameForAssistiveTechnology()
{
    ViewerPathEdit->setAccessibleName(GlobalString(1104));
    ViewerFileCB->setAccessibleName(GlobalString(1105));
    // The typing fields of the two boxes carry their names too.
    for (QComboBox *box : {static_cast<QComboBox *>(ViewerPathEdit), static_cast<QComboBox *>(ViewerFileCB)})
        if (box->lineEdit())
            box->lineEdit()->setAccessibleName(box->accessibleName());
    ViewerCommentEdit->setAccessibleName(GlobalString(1091));
    ViewerPageControl->setAccessibleName(GlobalString(1107));
    ViewerOverviewScrollBox->setAccessibleName(GlobalString(10850));
    // The run button changes its caption while a test runs; its name stays.
    ViewerRunCheckBt->setAccessibleName(GlobalString(1181));
    viewerOLDatafilesListViewFrame->DataFilesLV->setAccessibleName(GlobalString(22010));
    ViewerCheckProgressBar->setAccessibleName(GlobalString(10855));
}
