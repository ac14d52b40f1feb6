#pragma once

#include "app/restore/ODRMModel.h"

#include <QFrame>

#include <array>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class TDatafileSelectorGroup;

// The restore wizard's table of backed-up data files: per file what the
// restore does with it and where it goes, grouped by kind of file. It turns
// the rows into the restore decisions of the data-file category.
class TODRM : public QFrame
{
    Q_OBJECT

public:
    explicit TODRM(QWidget *parent);

    void SetTexts(const TODRMTexts &texts);
    // The rows refer to the backup's data files, which must outlive the
    // decisions; the target folder is where new files go by default.
    void SetData(const TOLDataFileArray &backupFiles, const TOLDataFileArray &existingFiles,
                 const QString &targetFolder);
    // The rule for folders typed into a row and original folders proposed.
    void SetFolderPolicy(TRestoreFolderPolicy policy);

    void SetAllActions(TOLDatafileRestoreAction action);
    // Every .pst file back to its former state: overwriting the file it came
    // from, or added again, as the default when it was.
    void ProposeOriginal();

    bool HasPSTFiles() const { return m_model.HasPSTFiles(); }
    bool HasInsertAction() const { return m_model.HasInsertAction(); }
    bool AnyRestoreAction() const { return m_model.AnyRestoreAction(); }
    // True when the rows can be restored; otherwise shows why when asked.
    bool CheckSelection(bool showMessage);
    void GetRestoreInfos(TOlDataFileRestoreInfos &infos) const { m_model.GetRestoreInfos(infos); }

    const TODRMModel &Model() const { return m_model; }
    // The group of the kind (1 .pst, 2 .ost, 3 database); none when absent.
    TDatafileSelectorGroup *Group(int kind) const;

signals:
    // A row's action changed.
    void OnChange();

private:
    void BuildGroups();
    void ShowRows();

    TODRMTexts m_texts;
    TODRMModel m_model;
    std::array<QLabel *, 3> m_captions{};
    QScrollArea *m_scrollBox;
    QVBoxLayout *m_groupLayout = nullptr;
    std::array<TDatafileSelectorGroup *, 3> m_groups{};
};
