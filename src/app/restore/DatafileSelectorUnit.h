#pragma once

#include "app/restore/ODRMModel.h"

#include <QComboBox>
#include <QFrame>

class TODRMLabel;
class TZqFolderSelectionEdit;

// A drop-down list that leaves the wheel to the scrolling table until the
// user has clicked into it, so scrolling past a row never changes it.
class TODRMComboBox : public QComboBox
{
public:
    explicit TODRMComboBox(QWidget *parent);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

// One row of the table: the data file's name, what the restore does with
// it, and the existing file it overwrites or the folder it goes to.
class TDatafileSelector : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 30;
    static constexpr int NameLeft = 10;
    static constexpr int NameWidth = 150;
    static constexpr int ColumnGap = 10;
    static constexpr int ActionLeft = NameLeft + NameWidth + ColumnGap;
    static constexpr int MinActionWidth = 155;

    // The action lists are as wide as their longest text, in every row alike.
    static int ActionWidth(const TODRMTexts &texts);
    static int TargetLeft(const TODRMTexts &texts) { return ActionLeft + ActionWidth(texts) + ColumnGap; }

    TDatafileSelector(QWidget *parent, const TODRMTexts &texts, bool shaded);

    void SetData(const TOLDataFile &dataFile);
    // The names of the existing files the row may overwrite.
    void SetExistingFiles(const TOLDataFileArray &existingFiles);
    // Shows the row's state; the kept copy names where an overwritten file goes.
    void ShowRow(const TODRMRow &row, const TOLDataFile *chosenTarget);

    TSelectorType SelectorType() const { return m_selectorType; }
    QComboBox *RestoreActionCB() const { return m_restoreActionCB; }
    QComboBox *DatafileCB() const { return m_datafileCB; }
    TZqFolderSelectionEdit *PathEdit() const { return m_pathEdit; }
    TODRMLabel *NameLabel() const { return m_nameLabel; }

signals:
    // The user chose an entry of the action list.
    void OnRestoreActionChanged(int index);
    // The user chose an entry of the list of existing files.
    void OnTargetFileChange(int index);
    // The user chose another target folder.
    void OnTargetFolderEdited(const QString &folder);

private:
    const TODRMTexts &m_texts;
    TSelectorType m_selectorType = stUnknown;
    TODRMLabel *m_nameLabel;
    TODRMComboBox *m_restoreActionCB;
    TODRMComboBox *m_datafileCB;
    // The folder edit with its folder button, which needs room right of it.
    QWidget *m_pathBox;
    TZqFolderSelectionEdit *m_pathEdit;
};
