#include "app/backup/OLStatusLabelFrameUnit.h"

#include "app/controls/SkinPictures.h"
#include "app/controls/ZqGlyphLabel.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QBoxLayout>

namespace {

struct TLabelRow
{
    const char *Name;
    int TextId;
};

// Index by index, as the categories of an Outlook profile are numbered.
constexpr TLabelRow LabelRows[] = {
    {"DatafilesLb", 22010},        {"MailAccountsLb", 10013},     {"ExchangeAccountsLb", 22023},
    {"FaxMobileLb", 22024},        {"RSSFeedsLb", 10020},         {"SenderSettingsLb", 22019},
    {"WindowsContactsLb", 10029},  {"WindowsABookLb", 10025},     {"OfflineABookLb", 22012},
    {"SignaturesLb", 10021},       {"CategoriesLb", 22017},       {"TemplatesLb", 22015},
    {"NicknamesLb", 22016},        {"FormsLb", 22011},            {"SettingsLb", 10031},
    {"MenuBarLb", 22021},          {"OutlookBarLb", 22022},       {"NavBarLb", 22020},
    {"WindowsCalendarLb", 10041},  {"DictionaryLb", 10038},       {"CorrectionListsLb", 22025},
    {"PrinterSettingsLb", 22014},  {"VBAProjectsLb", 22013},      {"FirefoxBMLb", 10010},
    {"IEFavoritesLb", 10002},      {"CookieSettingsLb", 10006},   {"IESiteSettingsLb", 10009},
    {"RibbonsLb", 22036},          {"OneNoteNotebooksLb", 22037}, {"LookeenDataLb", 22038},
};
constexpr int RowsPerColumn = 10;

} // namespace

TOLStatusLabelFrame::TOLStatusLabelFrame(QWidget *parent) : TStatusLabelFrame(parent)
{
    setObjectName(QStringLiteral("OLStatusLabelFrame"));
    // Thirty captions share one wizard page: a point smaller than the page's text.
    QFont smaller = font();
    smaller.setPointSizeF(smaller.pointSizeF() - 1);
    setFont(smaller);
    // Each column lays out its own labels, so a caption that wraps lengthens
    // its column only, not the rows of the other two.
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(8);
    std::array<QVBoxLayout *, LabelTotal / RowsPerColumn> columnLayouts{};
    for (QVBoxLayout *&column : columnLayouts) {
        column = new QVBoxLayout;
        column->setSpacing(1);
        columns->addLayout(column);
    }
    for (int index = 0; index < LabelTotal; ++index) {
        auto *label = new TZqGlyphLabel(this);
        label->setObjectName(QString::fromLatin1(LabelRows[index].Name));
        label->SetGlyphDefault(LoadSkinPicture(QString::fromLatin1(SkinNames::StatusDefault)));
        label->SetGlyphActive(LoadSkinPicture(QString::fromLatin1(SkinNames::StatusActive)));
        label->SetGlyphFinished(LoadSkinPicture(QString::fromLatin1(SkinNames::StatusFinished)));
        label->SetGlyphDisabled(LoadSkinPicture(QString::fromLatin1(SkinNames::StatusDisabled)));
        label->SetGlyphSpacing(5);
        // The column places it; a label that sized itself would stand over
        // its neighbours until the column lays out again.
        label->SetAutoSize(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->SetGlyphStatus(TGlyphStatus::gsDefault);
        columnLayouts[std::size_t(index / RowsPerColumn)]->addWidget(label);
        m_statusLabels[std::size_t(index)] = label;
    }
    TOLStatusLabelFrame::BuildLabelList();
    TOLStatusLabelFrame::ApplyTexts();
}

void TOLStatusLabelFrame::BuildLabelList()
{
    SetLabels({m_statusLabels.begin(), m_statusLabels.end()});
}

void TOLStatusLabelFrame::ApplyTexts()
{
    for (int index = 0; index < LabelTotal; ++index)
        m_statusLabels[std::size_t(index)]->setText(
            GlobalString(LabelRows[index].TextId).replace(QStringLiteral("&&"), QStringLiteral("&")));
}
