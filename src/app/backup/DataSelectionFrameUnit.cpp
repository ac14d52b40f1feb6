/*
 * Keeps a table that pairs category indexes with check boxes, filled by subclasses through
 * AddCheckBox. Every lookup is a linear search on the category index. The methods tick, enable or
 * mark the boxes from a profile, a bool array or a category flag, and they skip pairs whose box is
 * null. All and None share one slot, which tells them apart by sender.
 */
#include "app/backup/DataSelectionFrameUnit.h"

#include "app/backup/RefusedEntriesMark.h"
#include "app/controls/EnabledItself.h"
#include "backup/AppProfile.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Exception.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

constexpr int AllText = 1096;
constexpr int NoneText = 1098;

} // namespace

TDataSelectionFrame::TDataSelectionFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataSelectionFrame"));
    SelectAllBt = new QPushButton(this);
    SelectAllBt->setObjectName(QStringLiteral("SelectAllBt"));
    SelectNoneBt = new QPushButton(this);
    SelectNoneBt->setObjectName(QStringLiteral("SelectNoneBt"));
    InfoLb = new QLabel(this);
    InfoLb->setObjectName(QStringLiteral("InfoLb"));
    InfoLb->setWordWrap(true);
    connect(SelectAllBt, &QPushButton::clicked, this, &TDataSelectionFrame::SelectClick);
    connect(SelectNoneBt, &QPushButton::clicked, this, &TDataSelectionFrame::SelectClick);
    // During construction these calls reach only the base versions, so the table starts empty and
    // the two buttons get their captions.
    TDataSelectionFrame::BuildCheckBoxList();
    TDataSelectionFrame::ApplyTexts();
}

void TDataSelectionFrame::BuildCheckBoxList()
{
    m_pairs.clear();
}

void TDataSelectionFrame::ApplyTexts()
{
    SelectAllBt->setText(GlobalString(AllText));
    SelectNoneBt->setText(GlobalString(NoneText));
}

void TDataSelectionFrame::PlaceSelectButtons(int top)
{
    SelectAllBt->setGeometry(0, top, 90, 25);
    SelectNoneBt->setGeometry(96, top, 90, 25);
    // The info label starts 10 pixels right of None (96 + 90 = 186) and takes the rest of the
    // frame's width.
    InfoLb->setGeometry(196, top, width() - 196, 25);
}

int TDataSelectionFrame::AddCheckBox(int categoryIndex, QCheckBox *checkBox)
{
    // Duplicates are not checked; lookups then find only the first pair of a category.
    m_pairs.push_back({categoryIndex, checkBox, QString()});
    return int(m_pairs.size());
}

int TDataSelectionFrame::IndexOfCategory(int categoryIndex) const
{
    // The first match wins.
    for (std::size_t position = 0; position < m_pairs.size(); ++position)
        if (m_pairs[position].CategoryIndex == categoryIndex)
            return int(position);
    return -1;
}

int TDataSelectionFrame::RequirePair(int categoryIndex) const
{
    const int position = IndexOfCategory(categoryIndex);
    // Callers index m_pairs with the result, so a category without a pair must be stopped here.
    ZqAssert(position >= 0, QStringLiteral("Index Error"));
    return position;
}

QCheckBox *TDataSelectionFrame::GetCheckBox(int categoryIndex) const
{
    return m_pairs[RequirePair(categoryIndex)].CheckBox;
}

void TDataSelectionFrame::SetCheckBox(int categoryIndex, QCheckBox *checkBox)
{
    m_pairs[RequirePair(categoryIndex)].CheckBox = checkBox;
}

bool TDataSelectionFrame::IsCategoryChecked(int categoryIndex) const
{
    const QCheckBox *box = GetCheckBox(categoryIndex);
    return box && box->isChecked();
}

void TDataSelectionFrame::GetCheckBoxArray(TCheckBoxArray &boxes) const
{
    for (const TPair &pair : m_pairs) {
        if (pair.CategoryIndex < 0)
            continue;
        // Grows the array up to the highest category index seen, filling new slots with null:
        // pairs for 0 and 3 put into an empty array give size 4, with slots 1 and 2 null. Slots
        // that no pair names keep what they held.
        if (boxes.size() < std::size_t(pair.CategoryIndex) + 1)
            boxes.resize(std::size_t(pair.CategoryIndex) + 1, nullptr);
        boxes[std::size_t(pair.CategoryIndex)] = pair.CheckBox;
    }
}

void TDataSelectionFrame::ShowProfileCategories(const TAppProfile &profile)
{
    for (int index = 0; index < profile.CategoryCount(); ++index) {
        const int position = IndexOfCategory(index);
        // Categories without a pair, or with a null box, are skipped.
        if (position < 0 || !m_pairs[position].CheckBox)
            continue;
        const TBackupCategory *category = profile.GetCategory(index);
        const bool refused = RefusedEntriesMark::Applies(category);
        // A category that is null and not refused ends up disabled and unticked.
        const bool hasEntries = refused || (category && category->HasFiles());
        m_pairs[position].CheckBox->setEnabled(hasEntries);
        m_pairs[position].CheckBox->setChecked(hasEntries);
        MarkRefusedEntries(m_pairs[position], refused);
    }
}

// The box reads as its caption followed by the mark, and as its plain
// caption again for a backup without refused entries.
void TDataSelectionFrame::MarkRefusedEntries(TPair &pair, bool refused)
{
    QCheckBox &box = *pair.CheckBox;
    // PlainCaption is non-null exactly while the box is marked, so a matching state returns early;
    // repeated calls never stack marks or lose the plain caption.
    if (refused == !pair.PlainCaption.isNull())
        return;
    QString caption;
    if (refused) {
        pair.PlainCaption = box.text();
        caption = RefusedEntriesMark::Marked(pair.PlainCaption);
    } else {
        // Restores the saved caption and nulls PlainCaption again, which marks the pair as
        // unmarked.
        caption = std::exchange(pair.PlainCaption, QString());
    }
    box.setText(caption);
    // The accessible name follows the visible caption.
    box.setAccessibleName(caption);
}

bool TDataSelectionFrame::SetCheckedStates(const TBoolArray &states)
{
    for (std::size_t index = 0; index < states.size(); ++index) {
        // states[i] is the state of category i; categories with no pair or a null box are skipped.
        const int position = IndexOfCategory(int(index));
        if (position >= 0 && m_pairs[position].CheckBox)
            m_pairs[position].CheckBox->setChecked(states[index]);
    }
    return true;
}

void TDataSelectionFrame::EnableAccountCategories(bool) {}

void TDataSelectionFrame::SelectAll()
{
    Select(true);
}

void TDataSelectionFrame::SelectClick()
{
    // Both buttons are connected here; a click from All ticks, a click from any other sender
    // unticks.
    Select(sender() == SelectAllBt);
}

// All ticks the enabled boxes; None unticks every box.
void TDataSelectionFrame::Select(bool all)
{
    for (const TPair &pair : m_pairs)
        if (pair.CheckBox)
            pair.CheckBox->setChecked(all && IsEnabledItself(*pair.CheckBox));
}

void TDataSelectionFrame::CheckFlagged(const TBackupCategoryArray &categories,
                                       bool (TBackupCategory::*flag)() const)
{
    for (const TPair &pair : m_pairs) {
        if (!pair.CheckBox)
            continue;
        // A negative category index becomes a huge size_t, fails the bounds test and leaves the
        // box unticked, as does an index past the array's end.
        const std::size_t index = std::size_t(pair.CategoryIndex);
        const TBackupCategory *category = index < categories.size() ? categories[index] : nullptr;
        pair.CheckBox->setChecked(category && category->HasFiles() && (category->*flag)());
    }
}

void TDataSelectionFrame::CheckTargetAppData(const TBackupCategoryArray &categories)
{
    CheckFlagged(categories, &TBackupCategory::IsTargetAppData);
}

void TDataSelectionFrame::CheckMailData(const TBackupCategoryArray &categories)
{
    CheckFlagged(categories, &TBackupCategory::IsMailData);
}
