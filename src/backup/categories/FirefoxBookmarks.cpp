/*
 * Backs up and restores the bookmarks of each Firefox profile, together with the database's "-wal"
 * and "-shm" files. During backup, the profiles come from profiles.ini or from the Profiles
 * folder. During restore, the entries come from the backup's Profile<n> folders, and each entry
 * carries the profile name stored in its file comment. The index into m_bookmarks ties the files
 * to their entries through EntryOf, names the Profile<n> folders, and is mapped by
 * m_profileMapping onto the system category's entries. FinishRestore puts aside stale companion
 * files and reports entries that have no target.
 */
#include "backup/categories/FirefoxBookmarks.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "backup/ExistingFileAside.h"
#include "backup/categories/RestoreConfinement.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "zip/ZipLib.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The IDs passed to GlobalString and GlobalStringFmt.
constexpr int FirefoxBookmarksCaption = 10010;
constexpr int StaleDatabaseFileKept = 22370;
constexpr int ProfileWithoutTarget = 22371;

const QString PlacesFile = QStringLiteral("places.sqlite");
const QString HtmlFile = QStringLiteral("Bookmarks.html");
// The files SQLite keeps beside a database in write-ahead-log mode; the log
// holds changes not yet written into the database itself.
const QStringList DatabaseCompanions{QStringLiteral("-wal"), QStringLiteral("-shm")};
// GetFileInfoText writes the profile name under this section and value, and InitForRestore reads
// it back from the file comment.
const QString BookmarkInfos = QStringLiteral("FirefoxBMInfos");
const QString ProfileNameValue = QStringLiteral("ProfileName");

bool IsDatabase(const QString &path)
{
    // Only the file name is compared, ignoring case, so "places.sqlite-wal" is not a database.
    return zip::ExtractFileName(path).compare(PlacesFile, Qt::CaseInsensitive) == 0;
}

// The bookmarks file followed, for a database, by its companions that exist.
template <class Exists>
QStringList WithCompanions(const QString &file, Exists exists)
{
    // For "P\places.sqlite" with only "-wal" present, this gives "P\places.sqlite" then
    // "P\places.sqlite-wal". The exists check can test the disk or the backup.
    QStringList files{file};
    if (IsDatabase(file))
        for (const QString &suffix : DatabaseCompanions)
            if (exists(file + suffix))
                files << file + suffix;
    return files;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(platform::HostPath(path));
    // A file that cannot be opened gives empty text, which yields no profiles.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TBCFirefoxBM::SetIdentity()
{
    m_categoryID = QStringLiteral("Common_FirefoxBookmarks");
    m_caption = GlobalString(FirefoxBookmarksCaption);
    m_archiveFolder = QStringLiteral("Browser\\Firefox Bookmarks\\");
}

QStringList TBCFirefoxBM::GetProfileNames() const
{
    QStringList names;
    // The names keep the order of m_bookmarks, so name i belongs to entry i and to mapping slot i.
    for (const TFirefoxBookmarks &bookmarks : m_bookmarks)
        names << bookmarks.ProfileName;
    return names;
}

void TBCFirefoxBM::SetProfileMapping(const TSmallIntArray &mapping)
{
    if (mapping.size() != m_bookmarks.size())
        throw Exception(QStringLiteral("RestoreOrdner invalide!"));
    m_profileMapping = mapping;
}

std::vector<TFirefoxProfileFolder> TBCFirefoxBM::FindProfileFolders() const
{
    const QString base = ExtractFilePath(m_profilesIni);
    std::vector<TFirefoxProfileFolder> folders;
    // Profiles sharing a folder, compared without case, keep the first name seen.
    const auto add = [&folders](const QString &name, const QString &folder) {
        for (const TFirefoxProfileFolder &known : folders)
            if (known.Folder.compare(folder, Qt::CaseInsensitive) == 0)
                return;
        folders.push_back({name, folder});
    };
    // When profiles.ini exists, its list is final, even if empty, and listed folders that are
    // missing are skipped.
    if (FileExistsQuiet(m_profilesIni)) {
        for (const TFirefoxProfileFolder &profile : ReadFirefoxProfilesIni(ReadAll(m_profilesIni), base))
            if (zip::DirectoryExists(profile.Folder))
                add(profile.Name, profile.Folder);
        return folders;
    }
    // Without "profiles.ini" the profiles are the folders Firefox names
    // "<eight characters>.<profile name>" below its "Profiles" folder.
    const QString profiles = base + QStringLiteral("Profiles\\");
    if (!zip::DirectoryExists(profiles))
        return folders;
    for (QString name : GetSubFolders(profiles, false, true)) {
        // Each subfolder name ends with a backslash. "abcd1234.dev\" becomes "abcd1234.dev", the
        // dot sits at index 8, and the profile name is "dev". "abcd1234." gives an empty name,
        // which becomes "default".
        name.chop(1);
        if (name.indexOf(u'.') != 8)
            continue;
        const QString profileName = name.mid(9);
        add(profileName.isEmpty() ? QStringLiteral("default") : profileName, profiles + name + u'\\');
    }
    return folders;
}

void TBCFirefoxBM::AddProfile(const QString &profileName, const QString &folder)
{
    QString file = folder + PlacesFile;
    // The database is preferred over the HTML file, and a profile with neither gets no entry.
    if (!FileExistsQuiet(file))
        file = folder + HtmlFile;
    if (!FileExistsQuiet(file))
        return;
    m_bookmarks.push_back({profileName, file, QString()});
    // The companions follow their database in m_files.
    m_files << WithCompanions(file, FileExistsQuiet);
}

void TBCFirefoxBM::InitForBackup()
{
    // FindProfileFolders also takes its base folder from this path when the file is missing.
    m_profilesIni = GetAppDataFolder() + QStringLiteral("Mozilla\\Firefox\\profiles.ini");
    for (const TFirefoxProfileFolder &profile : FindProfileFolders())
        AddProfile(profile.Name, profile.Folder);
}

void TBCFirefoxBM::InitForRestore()
{
    const TBackupFileReader *reader = Profile().Reader();
    if (!reader || !reader->Structure() || !reader->Structure()->DirectoryExists(m_archiveFolder))
        return;
    const TBackupFileStructure &backup = *reader->Structure();
    // Each subfolder is one Profile<n> folder written by GetArchivePath, with the same preference
    // for the database.
    for (const QString &folder : backup.GetSubDirectories(m_archiveFolder, false, false)) {
        QString file = folder + PlacesFile;
        if (!backup.FileExists(file))
            file = folder + HtmlFile;
        const TContentFile *content = nullptr;
        // A folder without a matching file is skipped, so later entries take lower indices than
        // their folder numbers.
        if (!backup.FindFile(file, content) || !content)
            continue;
        m_bookmarks.push_back({content->Comment.ReadString(BookmarkInfos, ProfileNameValue),
                               content->Comment.ReadString(QStringLiteral("BasicInfos"), QStringLiteral("OriginalFilename")),
                               file});
        m_files << WithCompanions(file, [&backup](const QString &path) { return backup.FileExists(path); });
    }
}

std::optional<std::size_t> TBCFirefoxBM::EntryOf(const QString &file) const
{
    for (std::size_t i = 0; i < m_bookmarks.size(); ++i) {
        // Mode 0 matches against FileName and every other mode against ArchivePath, since
        // ArchivePath is empty for entries found on the computer.
        const QString &own = Mode() == 0 ? m_bookmarks[i].FileName : m_bookmarks[i].ArchivePath;
        if (file.compare(own, Qt::CaseInsensitive) == 0)
            return i;
        if (IsDatabase(own))
            for (const QString &suffix : DatabaseCompanions)
                if (file.compare(own + suffix, Qt::CaseInsensitive) == 0)
                    return i;
    }
    return std::nullopt;
}

int TBCFirefoxBM::MappedIndex(std::size_t entry) const
{
    // With mapping {1, -1}, entry 0 goes to target entry 1 and entry 1 to none. With an empty
    // mapping, entry 0 goes to entry 0.
    return m_profileMapping.empty() ? int(entry) : int(m_profileMapping[entry]);
}

const TFirefoxBookmarks *TBCFirefoxBM::TargetOf(std::size_t entry) const
{
    const auto *system = dynamic_cast<const TBCFirefoxBM *>(SystemCategory());
    const int index = MappedIndex(entry);
    // The -1 index, an index past the system's entries, or a system category of another kind all
    // give no target.
    if (!system || index < 0 || index >= int(system->Bookmarks().size()))
        return nullptr;
    return &system->Bookmarks()[std::size_t(index)];
}

QStringList TBCFirefoxBM::GetFileList()
{
    QStringList files = TBackupCategory::GetFileList();
    if (Mode() != 1)
        return files;
    // In mode 1, files whose entry has no target are dropped, so a database and its companions
    // leave the list together.
    files.removeIf([this](const QString &file) {
        const std::optional<std::size_t> entry = EntryOf(file);
        return !entry || !TargetOf(*entry);
    });
    return files;
}

QString TBCFirefoxBM::GetArchivePath(const QString &file) const
{
    RequireFile(file);
    const std::optional<std::size_t> entry = EntryOf(file);
    ZqAssert(entry.has_value(), QStringLiteral("FirefoxBM GetArchivePath() error."));
    // Profile numbers start at 1; entry 0's "places.sqlite-wal" becomes "Browser\Firefox
    // Bookmarks\Profile1\places.sqlite-wal".
    return m_archiveFolder + QStringLiteral("Profile%1\\").arg(*entry + 1) + zip::ExtractFileName(file);
}

void TBCFirefoxBM::GetFileInfoText(const QString &file, QString &text) const
{
    TBackupCategory::GetFileInfoText(file, text);
    const std::optional<std::size_t> entry = EntryOf(file);
    if (!entry)
        return;
    TFileInfoIni bookmarkInfo;
    // This is the profile name that InitForRestore reads back from the file comment.
    bookmarkInfo.WriteString(BookmarkInfos, ProfileNameValue, m_bookmarks[*entry].ProfileName, true);
    text += QStringLiteral("\r\n") + bookmarkInfo.SaveToText();
}

// Each file goes into the folder of the target profile under its own name,
// so a database never replaces an HTML file or the reverse.
void TBCFirefoxBM::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    RequireFile(archivePath);
    const std::optional<std::size_t> entry = EntryOf(archivePath);
    const TFirefoxBookmarks *targetProfile = entry ? TargetOf(*entry) : nullptr;
    ZqAssert(targetProfile != nullptr, QStringLiteral("FirefoxBM GetSystemPath() error."));
    // The folder comes from whichever bookmarks file the target profile has, and that folder is
    // the only root the target may lie in.
    const QString folder = ExtractFilePath(targetProfile->FileName);
    target = ConfineRestoreTarget(folder + zip::ExtractFileName(archivePath), {folder}, m_caption);
}

bool TBCFirefoxBM::FinishRestore()
{
    QStringList errors;
    for (const QString &file : std::as_const(m_restoredFiles)) {
        if (!IsDatabase(file))
            continue;
        for (const QString &suffix : DatabaseCompanions) {
            const QString companion = file + suffix;
            const QString hostPath = platform::HostPath(companion);
            // A companion restored along with its database is kept, as is one that does not exist
            // on disk.
            if (m_restoredFiles.contains(companion, Qt::CaseInsensitive) || !QFileInfo::exists(hostPath))
                continue;
            if (!PutExistingFileAside(hostPath, m_existingFileMode))
                errors << GlobalStringFmt(StaleDatabaseFileKept, {companion, m_caption});
        }
    }
    for (std::size_t entry = 0; entry < m_bookmarks.size(); ++entry)
        if (MappedIndex(entry) >= 0 && !TargetOf(entry))
            errors << GlobalStringFmt(ProfileWithoutTarget, {m_bookmarks[entry].ProfileName, m_caption});
    TBackupCategory::FinishRestore();
    m_restoreErrors = errors;
    return errors.isEmpty();
}
