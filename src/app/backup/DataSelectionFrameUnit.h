#pragma once

#include "backup/BackupCategory.h"
#include "functions/ZqCommonTypes.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TAppProfile;

// Check boxes indexed by category index; indexes without a box hold null.
using TCheckBoxArray = std::vector<QCheckBox *>;

// One check box per backup category of a profile, with All and None. The
// managers reach the boxes only through the category index.
class TDataSelectionFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TDataSelectionFrame(QWidget *parent = nullptr);

    // EAssertionFailed ("Index Error") for an index without a check box.
    virtual QCheckBox *GetCheckBox(int categoryIndex) const;
    virtual void SetCheckBox(int categoryIndex, QCheckBox *checkBox);
    virtual bool IsCategoryChecked(int categoryIndex) const;
    virtual void ApplyTexts();
    // Enables and ticks exactly the boxes whose category has files or
    // entries that a restore refuses; the latter are marked as refused.
    virtual void ShowProfileCategories(const TAppProfile &profile);
    virtual bool SetCheckedStates(const TBoolArray &states);
    virtual void EnableAccountCategories(bool enable);

    // Appends a pair of the table; returns the new count.
    int AddCheckBox(int categoryIndex, QCheckBox *checkBox);
    // The position of the category's pair in the table, or -1.
    int IndexOfCategory(int categoryIndex) const;
    void GetCheckBoxArray(TCheckBoxArray &boxes) const;
    void SelectAll();
    // Ticks exactly the boxes of categories that have files and are the
    // target application's data (respectively mail data).
    void CheckTargetAppData(const TBackupCategoryArray &categories);
    void CheckMailData(const TBackupCategoryArray &categories);

    QPushButton *SelectAllBt;
    QPushButton *SelectNoneBt;
    QLabel *InfoLb;

protected:
    // Builds the table of check boxes; the base empties it. Subclasses call
    // it (and ApplyTexts) at the end of their constructors.
    virtual void BuildCheckBoxList();
    // Places All and None below the boxes.
    void PlaceSelectButtons(int top);

private:
    struct TPair
    {
        int CategoryIndex;
        QCheckBox *CheckBox;
        // The caption before the mark of refused entries; null while unmarked.
        QString PlainCaption;
    };

    static void MarkRefusedEntries(TPair &pair, bool refused);
    void SelectClick();
    void Select(bool all);
    void CheckFlagged(const TBackupCategoryArray &categories, bool (TBackupCategory::*flag)() const);
    int RequirePair(int categoryIndex) const;

    std::vector<TPair> m_pairs;
};
