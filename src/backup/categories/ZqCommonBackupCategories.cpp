/*
 * Implements the reusable category kinds: single files, masked folder trees, selectable file
 * lists, multi-store file sets and registry keys. At backup each kind collects its source files;
 * the registry kind instead exports one .reg file into the run's temporary folder. At restore each
 * kind lists its entries below its archive folder, and GetSystemPath maps each entry to a target.
 * Every mapping ends in ConfineRestoreTarget against roots taken from the paired system category.
 * Restored .reg files are passed through FilterRegFile against the paired category's keys before
 * they are imported.
 */
#include "backup/categories/ZqCommonBackupCategories.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "backup/categories/RegistryImportFilter.h"
#include "backup/categories/RestoreConfinement.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Exception.h"
#include "platform/FolderHandle.h"
#include "platform/Paths.h"
#include "platform/RegFileExport.h"
#include "zip/ZipLib.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int RegExportFailed = 10350;
constexpr int RegKeyRefused = 10352;
constexpr int RestorePlaceRedirected = 10353;

// Section in each store file's comment that carries the store's original path and folder name.
// GetFileInfoText writes it and InitForRestore reads it back.
const QString StoreInfos = QStringLiteral("MSMFFilesInfos");

QStringList SearchFiles(const QStringList &masks, const QString &folder, bool recurse)
{
    return FindFilesToBackUp(masks, folder, recurse);
}

// A folder name that stays one plain folder below another one.
bool IsPlainFolderName(const QString &name)
{
    // A name is plain only when "C:\" plus the name normalizes to itself. "Docs" passes, while
    // ".", "..", "...", "a:b" or a name holding a separator changes or empties the path and fails.
    const QString path = QStringLiteral("C:\\") + name;
    return !name.isEmpty() && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/'))
           && NormalizeRestorePath(path) == path;
}

} // namespace

const TBackupFileStructure &BackupStructureOf(const TBackupCategory &category)
{
    const TBackupFileReader *reader = category.Profile().Reader();
    if (!reader || !reader->Structure())
        throw Exception(QStringLiteral("No backup file for the category ") + category.CategoryID());
    return *reader->Structure();
}

void TEmptyCategory::SetIdentity()
{
    m_categoryID = QStringLiteral("Zq_EmptyCategory");
    m_caption = QStringLiteral("EmptyCategory");
}

void TEmptyCategory::InitForRestore() {}

void TEmptyCategory::InitForBackup() {}

const TBasicFileCategory &TBasicFileCategory::SystemFileCategory() const
{
    // The cast fails both when the category is unpaired and when it is paired with another kind of
    // category; either case throws.
    const auto *system = dynamic_cast<const TBasicFileCategory *>(SystemCategory());
    if (!system)
        throw Exception(QStringLiteral("No target category for: ") + m_caption);
    return *system;
}

QStringList TBasicFileCategory::RestoreRoots() const
{
    return {SystemFileCategory().Folder()};
}

void TBasicFileCategory::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    RequireFile(archivePath);
    // Only the entry's file name is kept, so folders inside the archive path never reach the
    // target.
    const QString wanted = SystemFileCategory().Folder() + zip::ExtractFileName(archivePath);
    target = ConfineRestoreTarget(wanted, RestoreRoots(), m_caption);
}

void TSingleFileCategory::InitForBackup()
{
    // A configured file that is missing at backup time is left out silently.
    if (!m_fileName.isEmpty() && FileExistsQuiet(m_folder + m_fileName))
        m_files << m_folder + m_fileName;
}

void TSingleFileCategory::InitForRestore()
{
    const TBackupFileStructure &backup = BackupStructureOf(*this);
    if (m_fileName.isEmpty())
        m_fileName = backup.ContentDescription().ReadString(BackupFormat::CategoryInfos,
                                                           m_categoryID + BackupFormat::FileNameSuffix);
    if (!m_fileName.isEmpty() && backup.FileExists(m_archiveFolder + m_fileName))
        m_files << m_archiveFolder + m_fileName;
}

void TSingleFileCategory::WriteCategoryInfos(TFileInfoIni &description)
{
    if (m_storeFileName)
        description.WriteString(BackupFormat::CategoryInfos, m_categoryID + BackupFormat::FileNameSuffix, m_fileName,
                                true);
}

void TSingleFileCategory::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    // Unlike the base version, this one adds the trailing backslash itself and does not call
    // RequireFile.
    const QString wanted = AddTrailingBackslash(SystemFileCategory().Folder()) + zip::ExtractFileName(archivePath);
    target = ConfineRestoreTarget(wanted, RestoreRoots(), m_caption);
}

void TCSMFFileCategory::SetIdentity()
{
    TBasicFileCategory::SetIdentity();
    m_masks = QStringList{QStringLiteral("*")};
    m_excludeMasks.clear();
}

void TCSMFFileCategory::InitForBackup()
{
    m_files = SearchFiles(m_masks, m_folder, true);
    // Exclusions are removed by exact path match. Both searches run recursively from the same
    // folder, so matching paths have the same form.
    for (const QString &excluded : SearchFiles(m_excludeMasks, m_folder, true))
        m_files.removeAll(excluded);
}

void TCSMFFileCategory::InitForRestore()
{
    m_files = BackupStructureOf(*this).GetFiles(m_archiveFolder, true);
}

void TCSMFFileCategory::SetSystemCategory(TBackupCategory &category)
{
    TBasicFileCategory::SetSystemCategory(category);
    // The restore root is fixed at pairing time, so RestoreRoots and GetSystemPath depend on this
    // having run.
    m_restorePath = SystemFileCategory().Folder();
}

QString TCSMFFileCategory::GetArchivePath(const QString &file) const
{
    RequireFile(file);
    // Keeps the path below the source folder: with folder "C:\App\", the file "C:\App\sub\a.txt"
    // becomes the archive folder plus "sub\a.txt".
    return m_archiveFolder + file.mid(m_folder.size());
}

QStringList TCSMFFileCategory::RestoreRoots() const
{
    return {m_restorePath};
}

void TCSMFFileCategory::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    RequireFile(archivePath);
    // An entry such as "..\..\x" below the archive folder yields a target outside the restore
    // path, and ConfineRestoreTarget refuses it with an Exception.
    const QString wanted = RequireRestorePath() + archivePath.mid(m_archiveFolder.size());
    target = ConfineRestoreTarget(wanted, RestoreRoots(), m_caption);
}

QStringList TSelectionFileCategory::GetFileList()
{
    QStringList files = TBasicFileCategory::GetFileList();
    if (!m_selection)
        return files;
    // Matching ignores case and keeps the base list's order. Selected names that are not among the
    // files simply do not appear.
    files.removeIf([this](const QString &file) { return !m_selection->contains(file, Qt::CaseInsensitive); });
    return files;
}

QStringList TSelectionFileCategory::GetSelectedFiles()
{
    return GetFileList();
}

TMFSFStoreRoot &TMSMFFilesCategory::AddStore(const QString &path)
{
    // Stores are held by unique_ptr so that the returned reference and the store pointers used as
    // keys in m_storeTargetFolders stay valid when the vector grows.
    auto store = std::make_unique<TMFSFStoreRoot>();
    store->Path = path;
    m_stores.push_back(std::move(store));
    return *m_stores.back();
}

const TMFSFStoreRoot *TMSMFFilesCategory::StoreHolding(const QString &file) const
{
    // The first store that lists the file wins, ignoring case.
    for (const auto &store : m_stores)
        if (store->StoreFiles.contains(file, Qt::CaseInsensitive))
            return store.get();
    return nullptr;
}

void TMSMFFilesCategory::InitForBackup()
{
    for (const auto &store : m_stores) {
        store->StoreFiles = SearchFiles(store->Masks, store->Path, store->Recursive);
        m_files << store->StoreFiles;
    }
}

void TMSMFFilesCategory::InitForRestore()
{
    // Configured stores are discarded. Each non-empty direct subfolder of the archive folder
    // becomes one store, whose Path is that archive folder.
    m_stores.clear();
    const TBackupFileStructure &backup = BackupStructureOf(*this);
    for (const QString &folder : backup.GetSubDirectories(m_archiveFolder, false, false)) {
        const QStringList files = backup.GetFiles(folder, true);
        if (files.isEmpty())
            continue;
        TMFSFStoreRoot &store = AddStore(folder);
        const TContentFile *first = nullptr;
        // Only the first file's comment is read. When it cannot be found, OriginalPath stays empty
        // and ChooseRestorePlace redirects the store.
        if (backup.FindFile(files.first(), first) && first) {
            store.FolderName = first->Comment.ReadString(StoreInfos, QStringLiteral("OriginalFolderName"));
            store.OriginalPath = first->Comment.ReadString(StoreInfos, QStringLiteral("OriginalPath"));
        }
        store.StoreFiles = files;
        m_files << files;
    }
}

void TMSMFFilesCategory::GetFileInfoText(const QString &file, QString &text) const
{
    TBackupCategory::GetFileInfoText(file, text);
    TFileInfoIni storeInfo;
    // The section is added even when no store holds the file, in which case it stays empty.
    storeInfo.AddSection(StoreInfos);
    if (const TMFSFStoreRoot *store = StoreHolding(file)) {
        // At backup, Path is the source folder; it is saved under the OriginalPath key that
        // InitForRestore reads.
        storeInfo.WriteString(StoreInfos, QStringLiteral("OriginalPath"), store->Path, true);
        storeInfo.WriteString(StoreInfos, QStringLiteral("OriginalFolderName"), store->FolderName, true);
    }
    text += QStringLiteral("\r\n") + storeInfo.SaveToText();
}

QString TMSMFFilesCategory::GetArchivePath(const QString &file) const
{
    const QString plain = TBackupCategory::GetArchivePath(file);
    for (std::size_t index = 0; index < m_stores.size(); ++index) {
        const TMFSFStoreRoot &store = *m_stores[index];
        // The store's index names its archive folder: store 1 at "D:\Mail\" maps
        // "D:\Mail\in\a.eml" to the archive folder plus "Store 1\in\a.eml".
        if (store.StoreFiles.contains(file, Qt::CaseInsensitive))
            return m_archiveFolder + QStringLiteral("Store %1\\").arg(index) + file.mid(store.Path.size());
    }
    return plain;
}

QStringList TMSMFFilesCategory::RestoreRoots() const
{
    // The paired category's store paths are its source folders, so files outside every store may
    // also go into any of them.
    QStringList roots{m_restorePath};
    if (const auto *system = dynamic_cast<const TMSMFFilesCategory *>(SystemCategory()))
        for (const auto &store : system->Stores())
            roots << store->Path;
    return roots;
}

QString TMSMFFilesCategory::DefaultRestoreFolder() const
{
    return RequireRestorePath();
}

// A store that cannot go back gets a folder of its name in the default
// folder, numbered when another store took that folder already.
QString TMSMFFilesCategory::StoreTargetFolder(const TMFSFStoreRoot &store) const
{
    // A store's folder is chosen once, so every file of the store lands in the same folder and a
    // redirection is reported only once.
    if (const auto known = m_storeTargetFolders.find(&store); known != m_storeTargetFolders.end())
        return known->second;
    const QStringList archiveFolders = store.Path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // An unusable recorded name falls back to the last folder of the store's archive path. value
    // returns an empty name when that path has no folders.
    const QString ownName =
        IsPlainFolderName(store.FolderName) ? store.FolderName : archiveFolders.value(archiveFolders.size() - 1);
    const QString defaultFolder = AddTrailingBackslash(DefaultRestoreFolder()) + ownName;
    const auto taken = [this](const QString &folder) {
        return std::any_of(m_storeTargetFolders.begin(), m_storeTargetFolders.end(), [&](const auto &chosen) {
            // Chosen folders carry a trailing backslash, so the candidate is compared with one
            // added, ignoring case.
            return chosen.second.compare(folder + QLatin1Char('\\'), Qt::CaseInsensitive) == 0;
        });
    };
    QString freeFolder = defaultFolder;
    // Candidates run "Mail", "Mail (2)", "Mail (3)" until no earlier store holds one. The free
    // folder is computed even when the recorded folder will be used.
    for (int number = 2; taken(freeFolder); ++number)
        freeFolder = defaultFolder + QStringLiteral(" (%1)").arg(number);
    const TRestorePlace place = ChooseRestorePlace(store.OriginalPath, freeFolder);
    // Only a redirected store adds a report line, which names the recorded folder, the category
    // and the folder used instead.
    if (place.Redirected)
        m_redirectedStores << GlobalStringFmt(RestorePlaceRedirected, {store.OriginalPath, m_caption, place.Folder});
    m_storeTargetFolders[&store] = place.Folder;
    return place.Folder;
}

void TMSMFFilesCategory::GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                                       QString &target) const
{
    const TMFSFStoreRoot *store = StoreHolding(archivePath);
    if (!store) {
        QString wanted;
        TBackupCategory::GetSystemPath(archivePath, assignedTargets, wanted);
        // Files outside every store use the base mapping and may go to any root from RestoreRoots.
        target = ConfineRestoreTarget(wanted, RestoreRoots(), m_caption);
        return;
    }
    RequireFile(archivePath);
    const QString folder = StoreTargetFolder(*store);
    // A store file is confined to its own store's folder alone, so its entry name cannot reach
    // outside that folder, not even into another store's.
    target = ConfineRestoreTarget(folder + archivePath.mid(AddTrailingBackslash(store->Path).size()), {folder},
                                  m_caption);
}

bool TMSMFFilesCategory::BeforeRestore()
{
    // Each restore chooses store folders and collects redirection reports afresh.
    m_storeTargetFolders.clear();
    m_redirectedStores.clear();
    return TBackupCategory::BeforeRestore();
}

bool TMSMFFilesCategory::FinishRestore()
{
    TBackupCategory::FinishRestore();
    // The base result is ignored and the error list is replaced by the redirection lines, so the
    // category fails exactly when some store was redirected.
    m_restoreErrors = m_redirectedStores;
    return m_restoreErrors.isEmpty();
}

bool TBasicRegistryCategory::HasFiles() const
{
    // In mode 0 the .reg file only appears once Refresh exports it, so configured keys count as
    // files. In mode 1 only entries found in the backup count, and any other mode has none.
    if (Mode() == 0)
        return m_registryKeys.Count() > 0;
    return Mode() == 1 && !m_files.isEmpty();
}

void TBasicRegistryCategory::InitForRestore()
{
    if (BackupStructureOf(*this).FileExists(m_archiveFolder + m_regFileName))
        m_files << m_archiveFolder + m_regFileName;
}

void TBasicRegistryCategory::Refresh()
{
    if (Mode() != 0)
        return;
    m_files.clear();
    if (m_registryKeys.Count() == 0)
        return;
    // The run's own folder: two runs at once never share an export.
    if (BackupTempPath().isEmpty())
        throw Exception(GlobalStringFmt(RegExportFailed, {ClassNameOf(typeid(*this)), m_regFileName}) +
                        QStringLiteral("\r\r") + BackupTempPathFault());
    const QString file = BackupTempPath() + m_regFileName;
    std::vector<platform::RegistryKeyPath> keys;
    for (int i = 0; i < m_registryKeys.Count(); ++i) {
        const TRegistryKey key = m_registryKeys.GetKey(i);
        QString path = key.Key;
        // Trailing backslashes are stripped, so "Software\App\" becomes "Software\App".
        while (path.endsWith(QLatin1Char('\\')))
            path.chop(1);
        keys.push_back(platform::RegistryKeyPath{key.RootKey, path});
    }
    QString error;
    // All keys go into one file. On failure this throws with the system's reason before the file
    // is added to m_files.
    if (!platform::ExportRegFile(platform::HostPath(file), keys, &error))
        throw Exception(GlobalStringFmt(RegExportFailed, {ClassNameOf(typeid(*this)), file}) + QStringLiteral("\r\r") +
                        platform::SystemReasonOf(error));
    m_files << file;
}

void TBasicRegistryCategory::CleanUpAfterBackup()
{
    if (Mode() != 0)
        return;
    // Outside mode 0, m_files holds archive entries rather than exports and is left untouched.
    for (const QString &file : std::as_const(m_files))
        QFile::remove(platform::HostPath(file));
    m_files.clear();
}

void TBasicRegistryCategory::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    RequireFile(archivePath);
    // A restored .reg file lands only in the restore temporary folder, under its own name, and
    // waits there for FinishRestore to filter and import it.
    target = ConfineRestoreTarget(m_restoreTempPath + zip::ExtractFileName(archivePath), {m_restoreTempPath},
                                  m_caption);
}

TRegistryKeys TBasicRegistryCategory::RestoreKeys() const
{
    if (const auto *system = dynamic_cast<const TBasicRegistryCategory *>(SystemCategory()))
        return system->RegistryKeys();
    // An unpaired category, or one paired with a non-registry category, gets no keys, so the
    // filter drops every key of its .reg files.
    return {};
}

int TBasicRegistryCategory::PrepareImport(const QString &)
{
    // The default changes nothing, and FinishRestore ignores the returned value.
    return 0;
}

bool TBasicRegistryCategory::FinishRestore()
{
    m_restoreErrors.clear();
    bool result = true;
    const TRegistryKeys allowed = RestoreKeys();
    for (const QString &file : std::as_const(m_restoredFiles)) {
        // Restored files that no longer exist are skipped without failing the category.
        if (!FileExistsQuiet(file))
            continue;
        PrepareImport(file);
        // The filtered copy sits next to the restored file under a name made unique with the
        // ".import" suffix.
        const QString filtered = MakeUniqueFileName(file + QStringLiteral(".import"));
        const TFilteredRegFile filter = FilterRegFile(file, allowed, filtered);
        for (const QString &key : filter.DroppedKeys)
            m_restoreErrors << GlobalStringFmt(RegKeyRefused, {key, m_caption});
        // Any refused key or failed import fails the category, whatever the other files do.
        const bool imported = filter.Readable && ImportRegistryFile(filtered) == 0;
        // The filtered copy is always removed. When reading or importing failed, the restored file
        // is kept and its path is added to the errors.
        QFile::remove(platform::HostPath(filtered));
        if (imported)
            QFile::remove(platform::HostPath(file));
        else
            m_restoreErrors << file;
        result = result && imported && filter.DroppedKeys.isEmpty();
    }
    return result;
}
