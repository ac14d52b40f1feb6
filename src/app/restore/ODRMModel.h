#pragma once

#include "backup/outlook/OLDatafile.h"
#include "functions/ZqFormat.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The rules of the data-file restore-mapping table, without its widgets:
// what each backed-up data file may become, the presets, and the restore
// decisions the rows stand for.

enum TSelectorType { stUnknown, stPST, stOST, stBCM };

TSelectorType SelectorTypeOf(const TOLDataFile &dataFile);

// The actions a row of the kind offers, in the order of its action list.
std::vector<TOLDatafileRestoreAction> OfferedActions(TSelectorType type);

// Whether a folder may receive restored data files; by default the
// restore's own rule for places a user chooses (IsAllowedRestorePlace).
using TRestoreFolderPolicy = std::function<bool(const QString &folder)>;

// Paths compared as Windows compares them: without regard to case, "/" as "\".
bool SameWindowsPath(const QString &path, const QString &other);

// One row: a backed-up data file and what the restore does with it.
struct TODRMRow
{
    const TOLDataFile *Datafile = nullptr;
    TSelectorType SelectorType = stUnknown;
    TOLDatafileRestoreAction RestoreAction = raNoRestore;
    // The entry of the list of existing files: 0 the prompt (or the note
    // that there is none), n the existing data file n - 1.
    int TargetFileIndex = 0;
    QString TargetFolder;
};

// The rows of one kind of data file (1 .pst, 2 .ost, 3 database).
class TODRMGroupModel
{
public:
    TODRMGroupModel(int kind, const std::vector<const TOLDataFile *> &dataFiles, TRestoreFolderPolicy policy);

    int Kind() const { return m_kind; }
    const std::vector<TODRMRow> &Rows() const { return m_rows; }
    const TOLDataFileArray &ExistingFiles() const { return m_existingFiles; }
    const QString &TargetFolder() const { return m_targetFolder; }

    void SetTargetFolder(const QString &folder);
    void SetExistingFiles(TOLDataFileArray existingFiles);
    void SetAllActions(TOLDatafileRestoreAction action);
    void ProposeOriginal();

    // What a user does in a row. At most one row inserts as the default
    // data file, and each existing file is chosen by at most one row.
    void SetRestoreAction(std::size_t row, TOLDatafileRestoreAction action);
    void SetTargetFileIndex(std::size_t row, int index);
    void SetTargetFolder(std::size_t row, const QString &folder);

    // The existing data file a row overwrites; none while the prompt is chosen.
    const TOLDataFile *ChosenTargetFile(std::size_t row) const;

    bool HasInsertAction() const;
    bool AnyRestoreAction() const;
    // Every row that overwrites has an existing file chosen.
    bool CheckSelection() const;
    // The first row whose folder the policy refuses.
    std::optional<std::size_t> RowWithRefusedFolder() const;
    void GetRestoreInfos(TOlDataFileRestoreInfos &infos) const;

private:
    bool Accepts(const TODRMRow &row, TOLDatafileRestoreAction action) const;
    void ChooseMatchingExistingFile(std::size_t row);

    int m_kind;
    std::vector<TODRMRow> m_rows;
    TOLDataFileArray m_existingFiles;
    QString m_targetFolder;
    TRestoreFolderPolicy m_policy;
};

// What keeps the page from being left: a numbered message and its arguments.
struct TODRMCheck
{
    int MessageId = 0;
    FormatArgs Arguments;

    bool Passed() const { return MessageId == 0; }
};

// The table: up to three groups, in the order .pst, .ost, database.
class TODRMModel
{
public:
    TODRMModel();

    // The backup's data files split by kind; files of other kinds are dropped.
    static std::array<std::vector<const TOLDataFile *>, 3> SplitByType(const TOLDataFileArray &dataFiles);

    // The rows refer to the data files, which must outlive the decisions.
    void SetData(const TOLDataFileArray &backupFiles, const TOLDataFileArray &existingFiles,
                 const QString &targetFolder);
    void BuildGroups(const TOLDataFileArray &backupFiles);
    // The rule for folders typed into a row and for original folders proposed.
    void SetFolderPolicy(TRestoreFolderPolicy policy);

    // The group of the kind (1, 2, 3); none when the backup has no such file.
    TODRMGroupModel *Group(int kind);
    const TODRMGroupModel *Group(int kind) const;

    void SetAllActions(TOLDatafileRestoreAction action);
    void ProposeOriginal();

    bool HasPSTFiles() const { return Group(TOLDataFile::PersonalFolders) != nullptr; }
    bool HasInsertAction() const;
    bool AnyRestoreAction() const;
    TODRMCheck CheckSelection(qint32 incompleteSelectionMessage) const;
    // The decisions of every row that restores, .pst rows first; two new
    // files meant for one place get distinct names.
    void GetRestoreInfos(TOlDataFileRestoreInfos &infos) const;

private:
    std::array<std::optional<TODRMGroupModel>, 3> m_groups;
    TRestoreFolderPolicy m_policy;
};
