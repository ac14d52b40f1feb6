/*
 * Holds the restore-mapping decisions without any widgets. TODRMModel splits the backed-up files
 * by kind into up to three TODRMGroupModel objects. It gives each group the existing files of its
 * kind and a default target folder, then proposes original places for .pst rows. Group models keep
 * their rows consistent as users change them: at most one default insert, and each existing file
 * chosen by at most one row. The checks and GetRestoreInfos then turn the rows into restore
 * records with target paths.
 */
#include "app/restore/ODRMModel.h"

#include "backup/categories/RestoreConfinement.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Paths.h"
#include "zip/ZipLib.h"

#include <algorithm>

namespace {

// Message number returned by CheckSelection when a row's folder is refused.
constexpr int RefusedRestoreFolder = 22421;

// Actions that write a new file into the row's target folder, as opposed to overwriting a chosen
// existing file.
bool IsNewFileAction(TOLDatafileRestoreAction action)
{
    return action == raUnzip || action == raInsert || action == raInsertAsDefault;
}

// The folder in its Windows form with one trailing backslash; a text that is
// no absolute path stays as typed.
QString FolderForTarget(const QString &folder)
{
    const QString normal = NormalizeRestorePath(folder);
    return AddTrailingBackslash(normal.isEmpty() ? folder : normal);
}

} // namespace

TSelectorType SelectorTypeOf(const TOLDataFile &dataFile)
{
    switch (dataFile.FileType) {
    case TOLDataFile::PersonalFolders:
        return stPST;
    case TOLDataFile::OfflineFolders:
        return stOST;
    case TOLDataFile::Database:
        return stBCM;
    default:
        return stUnknown;
    }
}

std::vector<TOLDatafileRestoreAction> OfferedActions(TSelectorType type)
{
    // .pst rows may also be inserted into the profile, plainly or as the default; other known
    // kinds can only be skipped, unzipped or replaced.
    if (type == stPST)
        return {raNoRestore, raUnzip, raInsert, raInsertAsDefault, raReplaceExisting};
    return {raNoRestore, raUnzip, raReplaceExisting};
}

bool SameWindowsPath(const QString &path, const QString &other)
{
    const QString normalPath = NormalizeRestorePath(path);
    const QString normalOther = NormalizeRestorePath(other);
    // When both paths normalize, they are compared in normal form. Otherwise the raw texts are
    // compared after mapping '/' to '\', so "C:/Mail/a.pst" and "c:\mail\A.PST" still match.
    if (!normalPath.isEmpty() && !normalOther.isEmpty())
        return normalPath.compare(normalOther, Qt::CaseInsensitive) == 0;
    QString written = path;
    QString otherWritten = other;
    return written.replace(QLatin1Char('/'), QLatin1Char('\\'))
               .compare(otherWritten.replace(QLatin1Char('/'), QLatin1Char('\\')), Qt::CaseInsensitive) == 0;
}

TODRMGroupModel::TODRMGroupModel(int kind, const std::vector<const TOLDataFile *> &dataFiles,
                                 TRestoreFolderPolicy policy)
    : m_kind(kind), m_policy(std::move(policy))
{
    for (const TOLDataFile *dataFile : dataFiles) {
        TODRMRow row;
        row.Datafile = dataFile;
        row.SelectorType = SelectorTypeOf(*dataFile);
        m_rows.push_back(row);
    }
    // Presets every row: .pst groups to insert, the others to unzip. Rows that refuse the preset
    // keep raNoRestore.
    SetAllActions(kind == TOLDataFile::PersonalFolders ? raInsert : raUnzip);
}

void TODRMGroupModel::SetTargetFolder(const QString &folder)
{
    m_targetFolder = folder;
    for (TODRMRow &row : m_rows)
        row.TargetFolder = folder;
}

void TODRMGroupModel::SetExistingFiles(TOLDataFileArray existingFiles)
{
    m_existingFiles = std::move(existingFiles);
    // Old indices would point into the replaced list, so every row falls back to the prompt.
    for (TODRMRow &row : m_rows)
        row.TargetFileIndex = 0;
}

bool TODRMGroupModel::Accepts(const TODRMRow &row, TOLDatafileRestoreAction action) const
{
    if (row.SelectorType == stUnknown)
        return false;
    const std::vector<TOLDatafileRestoreAction> offered = OfferedActions(row.SelectorType);
    return std::find(offered.begin(), offered.end(), action) != offered.end();
}

void TODRMGroupModel::SetAllActions(TOLDatafileRestoreAction action)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!Accepts(m_rows[i], action))
            continue;
        SetRestoreAction(i, action);
        if (action == raReplaceExisting)
            ChooseMatchingExistingFile(i);
    }
    // Every row, including rows that kept another action, gets the group's folder back, which
    // drops any folder set per row.
    if (IsNewFileAction(action))
        SetTargetFolder(m_targetFolder);
}

// The existing file at the row's original place, when the profile has it.
void TODRMGroupModel::ChooseMatchingExistingFile(std::size_t row)
{
    // Starts from the prompt, so a row with no match ends with nothing chosen. A match at list
    // position 2 becomes index 3, because index 0 is the prompt, and SetTargetFileIndex takes that
    // index away from any other row holding it.
    SetTargetFileIndex(row, 0);
    const auto match = std::find_if(m_existingFiles.begin(), m_existingFiles.end(), [&](const TOLDataFile &existing) {
        return SameWindowsPath(existing.SystemPath, m_rows[row].Datafile->SystemPath);
    });
    if (match != m_existingFiles.end())
        SetTargetFileIndex(row, int(match - m_existingFiles.begin()) + 1);
}

// Only .pst rows are touched. A row whose original path matches an existing file overwrites that
// file. Otherwise the row is inserted, as the default when the backed-up file is marked default.
// It goes into its original folder if that folder is named, exists and passes the policy, and into
// the group's folder otherwise.
void TODRMGroupModel::ProposeOriginal()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].SelectorType != stPST)
            continue;
        ChooseMatchingExistingFile(i);
        if (m_rows[i].TargetFileIndex > 0) {
            SetRestoreAction(i, raReplaceExisting);
            continue;
        }
        const TOLDataFile &dataFile = *m_rows[i].Datafile;
        // Choosing raInsertAsDefault here demotes an earlier row proposed as default to raInsert,
        // so the last default file in row order wins.
        SetRestoreAction(i, dataFile.IsDefault ? raInsertAsDefault : raInsert);
        const QString originalFolder = ExtractFilePath(dataFile.SystemPath);
        const bool usable = !originalFolder.isEmpty() && zip::DirectoryExists(originalFolder) && m_policy(originalFolder);
        m_rows[i].TargetFolder = usable ? originalFolder : m_targetFolder;
    }
}

void TODRMGroupModel::SetRestoreAction(std::size_t row, TOLDatafileRestoreAction action)
{
    if (row >= m_rows.size() || !Accepts(m_rows[row], action))
        return;
    m_rows[row].RestoreAction = action;
    // Keeps at most one default insert: every other row with raInsertAsDefault drops to raInsert.
    if (action != raInsertAsDefault)
        return;
    for (std::size_t other = 0; other < m_rows.size(); ++other)
        if (other != row && m_rows[other].RestoreAction == raInsertAsDefault)
            m_rows[other].RestoreAction = raInsert;
}

void TODRMGroupModel::SetTargetFileIndex(std::size_t row, int index)
{
    // Valid indices run from 0 (the prompt) up to the number of existing files; any other index is
    // ignored.
    if (row >= m_rows.size() || index < 0 || index > int(m_existingFiles.size()))
        return;
    m_rows[row].TargetFileIndex = index;
    // Any number of rows may hold the prompt. A real file is taken from whichever other row had
    // it: if row 1 chooses 2, row 0 goes from 2 back to 0.
    if (index == 0)
        return;
    for (std::size_t other = 0; other < m_rows.size(); ++other)
        if (other != row && m_rows[other].TargetFileIndex == index)
            m_rows[other].TargetFileIndex = 0;
}

void TODRMGroupModel::SetTargetFolder(std::size_t row, const QString &folder)
{
    if (row < m_rows.size())
        m_rows[row].TargetFolder = folder;
}

const TOLDataFile *TODRMGroupModel::ChosenTargetFile(std::size_t row) const
{
    if (row >= m_rows.size() || m_rows[row].TargetFileIndex <= 0)
        return nullptr;
    return &m_existingFiles[std::size_t(m_rows[row].TargetFileIndex - 1)];
}

bool TODRMGroupModel::HasInsertAction() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const TODRMRow &row) {
        // Relies on the enumeration order: every action whose value lies from raInsert to
        // raReplaceExisting counts.
        return row.RestoreAction >= raInsert && row.RestoreAction <= raReplaceExisting;
    });
}

bool TODRMGroupModel::AnyRestoreAction() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const TODRMRow &row) { return row.RestoreAction != raNoRestore; });
}

bool TODRMGroupModel::CheckSelection() const
{
    return std::none_of(m_rows.begin(), m_rows.end(), [](const TODRMRow &row) {
        return row.RestoreAction == raReplaceExisting && row.TargetFileIndex <= 0;
    });
}

std::optional<std::size_t> TODRMGroupModel::RowWithRefusedFolder() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (IsNewFileAction(m_rows[i].RestoreAction) && !m_policy(m_rows[i].TargetFolder.trimmed()))
            return i;
    return std::nullopt;
}

void TODRMGroupModel::GetRestoreInfos(TOlDataFileRestoreInfos &infos) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const TODRMRow &row = m_rows[i];
        if (row.RestoreAction == raNoRestore)
            continue;
        TOlDataFileRestoreInfo info{row.RestoreAction, row.Datafile, {}};
        if (row.RestoreAction == raReplaceExisting) {
            if (const TOLDataFile *existing = ChosenTargetFile(i))
                info.TargetPath = existing->SystemPath;
        } else {
            // The new file keeps the file name of the backed-up file's original path and is placed
            // in the trimmed folder.
            info.TargetPath = FolderForTarget(row.TargetFolder.trimmed()) + zip::ExtractFileName(row.Datafile->SystemPath);
        }
        infos.push_back(info);
    }
}

TODRMModel::TODRMModel() : m_policy(IsAllowedRestorePlace) {}

std::array<std::vector<const TOLDataFile *>, 3> TODRMModel::SplitByType(const TOLDataFileArray &dataFiles)
{
    std::array<std::vector<const TOLDataFile *>, 3> byKind;
    for (const TOLDataFile &dataFile : dataFiles)
        if (dataFile.FileType >= TOLDataFile::PersonalFolders && dataFile.FileType <= TOLDataFile::Database)
            byKind[dataFile.FileType - 1].push_back(&dataFile);
    return byKind;
}

void TODRMModel::SetFolderPolicy(TRestoreFolderPolicy policy)
{
    m_policy = policy ? std::move(policy) : TRestoreFolderPolicy(IsAllowedRestorePlace);
}

void TODRMModel::BuildGroups(const TOLDataFileArray &backupFiles)
{
    const auto byKind = SplitByType(backupFiles);
    for (std::size_t i = 0; i < byKind.size(); ++i) {
        m_groups[i].reset();
        if (!byKind[i].empty())
            m_groups[i].emplace(int(i) + 1, byKind[i], m_policy);
    }
}

void TODRMModel::SetData(const TOLDataFileArray &backupFiles, const TOLDataFileArray &existingFiles,
                         const QString &targetFolder)
{
    BuildGroups(backupFiles);
    const auto existingByKind = SplitByType(existingFiles);
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (!m_groups[i])
            continue;
        TOLDataFileArray existing;
        for (const TOLDataFile *dataFile : existingByKind[i])
            existing.push_back(*dataFile);
        m_groups[i]->SetExistingFiles(std::move(existing));
        m_groups[i]->SetTargetFolder(targetFolder);
    }
    // Existing files must reach the groups before ProposeOriginal matches against them, and the
    // target folder must be set before it serves as the fallback.
    ProposeOriginal();
}

TODRMGroupModel *TODRMModel::Group(int kind)
{
    const bool present = kind >= 1 && kind <= int(m_groups.size()) && m_groups[std::size_t(kind - 1)];
    return present ? &*m_groups[std::size_t(kind - 1)] : nullptr;
}

const TODRMGroupModel *TODRMModel::Group(int kind) const
{
    const bool present = kind >= 1 && kind <= int(m_groups.size()) && m_groups[std::size_t(kind - 1)];
    return present ? &*m_groups[std::size_t(kind - 1)] : nullptr;
}

void TODRMModel::SetAllActions(TOLDatafileRestoreAction action)
{
    for (std::optional<TODRMGroupModel> &group : m_groups)
        if (group)
            group->SetAllActions(action);
}

void TODRMModel::ProposeOriginal()
{
    if (TODRMGroupModel *group = Group(TOLDataFile::PersonalFolders))
        group->ProposeOriginal();
}

bool TODRMModel::HasInsertAction() const
{
    const TODRMGroupModel *group = Group(TOLDataFile::PersonalFolders);
    return group && group->HasInsertAction();
}

bool TODRMModel::AnyRestoreAction() const
{
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [](const std::optional<TODRMGroupModel> &group) { return group && group->AnyRestoreAction(); });
}

TODRMCheck TODRMModel::CheckSelection(qint32 incompleteSelectionMessage) const
{
    // An incomplete replace selection in any group is reported before any refused folder, using
    // the message number the caller supplies.
    for (const std::optional<TODRMGroupModel> &group : m_groups)
        if (group && !group->CheckSelection())
            return {incompleteSelectionMessage, {}};
    for (const std::optional<TODRMGroupModel> &group : m_groups) {
        if (!group)
            continue;
        if (const std::optional<std::size_t> row = group->RowWithRefusedFolder()) {
            const TODRMRow &refused = group->Rows()[*row];
            return {RefusedRestoreFolder,
                    {refused.Datafile->DisplayName, platform::ShownPath(refused.TargetFolder.trimmed())}};
        }
    }
    return {};
}

void TODRMModel::GetRestoreInfos(TOlDataFileRestoreInfos &infos) const
{
    // Only the records appended here are renamed; entries already in infos are neither changed nor
    // counted as taken.
    const std::size_t first = infos.size();
    for (const std::optional<TODRMGroupModel> &group : m_groups)
        if (group)
            group->GetRestoreInfos(infos);
    // A database's files are numbered by the restore itself, in its folder.
    QStringList taken;
    for (std::size_t i = first; i < infos.size(); ++i) {
        TOlDataFileRestoreInfo &info = infos[i];
        if (info.RestoreAction != raReplaceExisting && info.DataFile->FileType != TOLDataFile::Database)
            info.TargetPath = MakeUniqueFileName(info.TargetPath, &taken);
        taken << info.TargetPath;
    }
}
