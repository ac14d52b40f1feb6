/*
 * Builds the category page with one word-wrapping check box for each category index from 1 to 29.
 * The boxes are laid out in three column widgets, as the group table places them, with each group
 * headed by a bold label. The constructor creates the widgets and then runs BuildCheckBoxList,
 * which registers the boxes by index with the base class, and ApplyTexts, which sets their
 * captions. SetVersionCaptions later replaces five captions by Windows and Office version.
 * EnableAccountCategories can only switch boxes off. m_boxes[0] stays null, because no box has
 * index 0.
 */
#include "app/backup/OLDataSelection1FrameUnit.h"

#include "app/controls/WordWrapCheckBox.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Index is both the slot in m_boxes and the category number passed to AddCheckBox; TextId is the
// global string of the caption.
struct TBoxRow
{
    int Index;
    const char *Name;
    int TextId;
};

// The category table: check box and caption per category index.
constexpr TBoxRow BoxRows[] = {
    {1, "MailAccountsCB", 10013},      {2, "ExchangeAccountsCB", 22023}, {3, "FaxMobileCB", 22024},
    {4, "RSSFeedsCB", 10020},          {5, "SenderSettingsCB", 22019},   {6, "WindowsContactsCB", 10029},
    {7, "WindowsABookCB", 10025},      {8, "OfflineABookCB", 22012},     {9, "SignaturesCB", 10021},
    {10, "CategoriesCB", 22017},       {11, "TemplatesCB", 22015},       {12, "NicknamesCB", 22016},
    {13, "FormsCB", 22011},            {14, "SettingsCB", 10032},        {15, "MenuBarCB", 22021},
    {16, "OutlookBarCB", 22022},       {17, "NavBarCB", 22020},          {18, "WindowsCalendarCB", 10041},
    {19, "DictionaryCB", 10038},       {20, "CorrectionListsCB", 22025}, {21, "PrinterSettingsCB", 22014},
    {22, "VBAProjectsCB", 22013},      {23, "FirefoxBMCB", 10010},       {24, "IEFavoritesCB", 10002},
    {25, "CookieSettingsCB", 10006},   {26, "IESiteSettingsCB", 10009},  {27, "RibbonsCB", 22036},
    {28, "OneNoteNotebooksCB", 22037}, {29, "LookeenDataCB", 22038},
};

// The groups on screen, column by column: the group's label and its categories.
struct TGroup
{
    // Column must be 0, 1 or 2, an index into the constructor's three column layouts. Indexes are
    // laid down the column in their order.
    int Column;
    const char *LabelName;
    int TextId;
    std::initializer_list<int> Indexes;
};

// Each of the indexes 1 to 29 appears in exactly one group. The row order fixes m_groupLabels and
// the Group*Lb pointers assigned after the layout.
const TGroup Groups[] = {
    {0, "GroupAccountsLb", 1177, {1, 2, 3, 4, 5}},
    {0, "GroupAddressesLb", 1102, {6, 7, 8, 18}},
    {1, "GroupUserDataLb", 1100, {9, 10, 11, 12, 13}},
    {1, "GroupUISettingsLb", 1178, {14, 15, 16, 17, 27}},
    {2, "GroupAdditionalDataLb", 1179, {19, 20, 21, 22, 28, 29}},
    {2, "GroupExternalDataLb", 1200, {23, 24, 25, 26}},
};

// The boxes that EnableAccountCategories disables and unticks.
constexpr int AccountIndexes[] = {1, 2, 3, 10, 14};

// The texts are captions with "&&" for an ampersand; these boxes show theirs as written.
QString CaptionText(int id)
{
    return GlobalString(id).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The boxes show their captions as written, and are named as they read: an
// ampersand stays one, with its blanks around it.
void SetCaption(QCheckBox &box, const QString &caption)
{
    box.setText(caption);
    box.setAccessibleName(caption);
}

} // namespace

TOLDataSelection1Frame::TOLDataSelection1Frame(QWidget *parent) : TDataSelectionFrame(parent)
{
    setObjectName(QStringLiteral("OLDataSelection1Frame"));
    // Thirty captions share one wizard page: a point smaller than the page's text.
    QFont smaller = font();
    smaller.setPointSizeF(smaller.pointSizeF() - 1);
    setFont(smaller);
    for (const TBoxRow &row : BoxRows) {
        // Parented to the frame and left without text; ApplyTexts sets the caption.
        auto *box = new TWordWrapCheckBox(QString(), this);
        box->setObjectName(QString::fromLatin1(row.Name));
        m_boxes[row.Index] = box;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each column is a widget of its own, so the keyboard and screen readers
    // go down one column before the next, as the method page does.
    auto *columns = new QHBoxLayout;
    columns->setSpacing(12);
    // Exactly three columns; a Group with another Column value would index past this array.
    std::array<QVBoxLayout *, 3> columnLayouts{};
    for (std::size_t column = 0; column < columnLayouts.size(); ++column) {
        auto *columnWidget = new QWidget(this);
        columnWidget->setObjectName(QStringLiteral("CategoryColumn%1").arg(column + 1));
        columnLayouts[column] = new QVBoxLayout(columnWidget);
        columnLayouts[column]->setContentsMargins(0, 0, 0, 0);
        columnLayouts[column]->setSpacing(0);
        // Equal stretch gives the three columns equal shares of the width.
        columns->addWidget(columnWidget, 1);
    }
    QFont groupFont = font();
    groupFont.setBold(true);
    std::size_t group = 0;
    for (const TGroup &entry : Groups) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(entry.LabelName));
        label->setFont(groupFont);
        m_groupLabels[group++] = label;
        QVBoxLayout &column = *columnLayouts[std::size_t(entry.Column)];
        // 8 pixels go between groups only, never above a column's first label.
        if (column.count() > 0)
            column.addSpacing(8);
        column.addWidget(label);
        for (const int index : entry.Indexes)
            column.addWidget(m_boxes[index]);
    }
    // The trailing stretch keeps the boxes at the top of each column instead of spreading them
    // down the page.
    for (QVBoxLayout *column : columnLayouts)
        column->addStretch(1);
    layout->addLayout(columns, 1);
    // Assigned by position, so they stay right only while the group table keeps this order.
    GroupAccountsLb = m_groupLabels[0];
    GroupAddressesLb = m_groupLabels[1];
    GroupUserDataLb = m_groupLabels[2];
    GroupUISettingsLb = m_groupLabels[3];
    GroupAdditionalDataLb = m_groupLabels[4];
    GroupExternalDataLb = m_groupLabels[5];

    auto *buttons = new QHBoxLayout;
    // The base class's select buttons and info label go in a row below the columns, and the label
    // takes the spare width.
    buttons->addWidget(SelectAllBt);
    buttons->addWidget(SelectNoneBt);
    buttons->addWidget(InfoLb, 1);
    layout->addLayout(buttons);

    // Qualified calls; from a constructor this class's versions run either way, and both need the
    // boxes and labels created above.
    TOLDataSelection1Frame::BuildCheckBoxList();
    TOLDataSelection1Frame::ApplyTexts();
}

void TOLDataSelection1Frame::BuildCheckBoxList()
{
    // The base list is built first; then each box is registered under its category index.
    TDataSelectionFrame::BuildCheckBoxList();
    for (const TBoxRow &row : BoxRows)
        AddCheckBox(row.Index, m_boxes[row.Index]);
}

void TOLDataSelection1Frame::ApplyTexts()
{
    TDataSelectionFrame::ApplyTexts();
    for (const TBoxRow &row : BoxRows)
        SetCaption(*m_boxes[row.Index], CaptionText(row.TextId));
    // m_groupLabels follows the group table's order, so the same index picks the label and its
    // text ID.
    for (std::size_t group = 0; group < m_groupLabels.size(); ++group)
        m_groupLabels[group]->setText(CaptionText(Groups[group].TextId));
}

void TOLDataSelection1Frame::EnableAccountCategories(bool enable)
{
    // True returns at once and nothing here re-enables the boxes, so once disabled they stay
    // disabled.
    if (enable)
        return;
    for (const int index : AccountIndexes) {
        m_boxes[index]->setEnabled(false);
        // Unticked as well, so a disabled box can't keep its category selected.
        m_boxes[index]->setChecked(false);
    }
}

void TOLDataSelection1Frame::SetVersionCaptions(TWindowsVersion windowsVersion, TOfficeVersion officeVersion)
{
    // Depends on the enum order of the Windows and Office versions; ApplyTexts gave box 7 the
    // earlier choice and box 6 the later one.
    const bool vistaOrLater = windowsVersion >= wvVista;
    SetCaption(*m_boxes[7], CaptionText(vistaOrLater ? 10048 : 10025));
    SetCaption(*m_boxes[6], CaptionText(vistaOrLater ? 10029 : 10049));
    SetCaption(*m_boxes[18], CaptionText(vistaOrLater ? 10041 : 10050));
    SetCaption(*m_boxes[10], CaptionText(officeVersion >= ov2003 ? 22018 : 22017));
    SetCaption(*m_boxes[4], CaptionText(officeVersion >= ov2007 ? 10020 : 22035));
}
