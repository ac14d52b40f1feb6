/*
 * Backs up and restores the data files of an Outlook profile: .pst and .ost files, and databases
 * made of an .mdf plus a log file. On backup, ScanProfileDataFiles walks the profile's registry
 * sections to find them; BeforeBackup and AfterBackup stop and restart SQL services around
 * database files; GetArchivePath gives each file a unique archive name; and GetFileInfoText stores
 * each data file's properties in its entry. On restore, InitForRestore rebuilds the data files
 * from the archive entries, pairing database files and falling back to "content.kec" for missing
 * system paths. GetSystemPath plans the targets of a data file on first request, through
 * PlanReplacement or PlanNewFiles, into m_plannedTargets, m_restoredTargets and m_storesToAdd,
 * which BeforeRestore clears. FinishRestore then adds the new stores through Outlook automation,
 * moves the default-store flag, and can remove the other personal folders.
 */
#include "backup/outlook/OLDataFiles.h"

#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "backup/categories/RestoreConfinement.h"
#include "backup/outlook/MapiValues.h"
#include "backup/outlook/OutlookProfile.h"
#include "backup/outlook/StoreIdentifier.h"
#include "functions/AnsiCodePage.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Exception.h"
#include "platform/OutlookAutomation.h"
#include "platform/Paths.h"
#include "zip/ZipDeclaredSizes.h"
#include "zip/ZipLib.h"
#include "zip/ZipStream.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// Ids of global strings for the caption, messages and notes.
enum Text {
    DataFilesCaption = 22010,
    DatabaseComment = 22028,
    ServicesNotStoppedForBackup = 22152,
    ServicesNotStoppedForRestore = 22156,
    StoreNotAdded = 22300,
    DefaultStoreNotAdded = 22301,
    StoreNotRemoved = 22302,
    ReplacedFileUnknown = 22303,
    RestoredTo = 22472,
    RestoredInPlaceOf = 22473,
    RestoreTargetRefused = 10351,
    RestorePlaceRedirected = 10353,
};

const QString DataFilesInfos = QStringLiteral("OLDataFilesInfos");
// Joins the two file names in a restored database's Name, as in "x.mdf   +   x_log.ldf".
const QString DatabaseNameJoint = QStringLiteral("   +   ");
// A log ending that ExistingLogOf accepts on disk and that GetArchivePath stores as plain ".ldf".
const QString OldLogEnding = QStringLiteral("._log.ldf");
// SQL Server's own name for a database's log.
const QString SqlLogEnding = QStringLiteral("_log.ldf");
// The bit in the first byte of a section's value "00033009" that marks the default store;
// AddProfileDataFile reads it and SetDefaultBit writes it.
constexpr quint8 DefaultStoreBit = 0x02;
constexpr int CommandBarButton = 1;
constexpr int CommandBarControlID = 5613;

QString UpperExtension(const QString &path)
{
    return zip::ExtractFileExt(path).toUpper();
}

bool IsDatabaseFile(const QString &path)
{
    const QString extension = UpperExtension(path);
    return extension == QLatin1String(".MDF") || extension == QLatin1String(".LDF");
}

// The log files a database "<base>.mdf" may have, in the order they are looked for.
QStringList LogCandidates(const QString &mdfPath)
{
    // Cuts the last four characters, taken to be ".mdf": "C:\db\x.mdf" yields "C:\db\x.ldf",
    // "C:\db\x._log.ldf" and "C:\db\x_log.ldf".
    const QString base = mdfPath.left(mdfPath.size() - 4);
    return {base + QStringLiteral(".ldf"), base + OldLogEnding, base + SqlLogEnding};
}

QString ExistingLogOf(const QString &mdfPath)
{
    // The first candidate that exists wins; an empty result makes the callers drop the database.
    for (const QString &log : LogCandidates(mdfPath))
        if (FileExistsQuiet(log))
            return log;
    return {};
}

// The archive paths the other file of a database may have.
QStringList PartnerCandidates(const QString &archivePath)
{
    // For "Datafiles\x.mdf" the candidates are "Datafiles\x.ldf" and "Datafiles\x_log.ldf". For
    // "Datafiles\x_log.ldf" they are "Datafiles\x_log.mdf" and then "Datafiles\x.mdf". A log named
    // "x.ldf" has only "x.mdf".
    const QString base = archivePath.left(archivePath.size() - 4);
    if (UpperExtension(archivePath) == QLatin1String(".MDF"))
        return {base + QStringLiteral(".ldf"), base + SqlLogEnding};
    QStringList candidates{base + QStringLiteral(".mdf")};
    if (base.endsWith(QStringLiteral("_log"), Qt::CaseInsensitive))
        candidates << base.left(base.size() - 4) + QStringLiteral(".mdf");
    return candidates;
}

// The file name with " (n)" after the database's base name, so that the
// .mdf and its log keep names that belong together.
QString NumberedDatabaseName(const QString &fileName, int number)
{
    // Number 1 keeps the name unchanged, so the first try places the files under their own names.
    if (number <= 1)
        return fileName;
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    // A "_log.ldf" ending stays whole: number 2 turns "x_log.ldf" into "x (2)_log.ldf" and "x.mdf"
    // into "x (2).mdf", so both files carry the same "x (2)".
    const qsizetype ending = fileName.endsWith(SqlLogEnding, Qt::CaseInsensitive) ? SqlLogEnding.size() : 4;
    return fileName.left(fileName.size() - ending) + suffix + fileName.right(ending);
}

bool IsTaken(const QString &path, const QStringList &taken)
{
    // A path is taken if it exists on disk or is already in the list, compared case-insensitively.
    return FileExistsQuiet(path) || taken.contains(path, Qt::CaseInsensitive);
}

// A section without store flags keeps having none.
void SetDefaultBit(const QString &sectionKey, bool isDefault)
{
    TByteArray flags;
    RegReadBinary(HKEY_CURRENT_USER, sectionKey, QStringLiteral("00033009"), flags);
    // A missing value reads as empty bytes, and then nothing is written.
    if (flags.empty())
        return;
    // Only the default bit of the first byte changes; all other bits and bytes are written back as
    // they were read.
    flags[0] = isDefault ? (flags[0] | DefaultStoreBit) : (flags[0] & ~DefaultStoreBit);
    RegWriteBinary(HKEY_CURRENT_USER, sectionKey, QStringLiteral("00033009"), flags);
}

qsizetype IndexOfPath(const QStringList &paths, const QString &path)
{
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (paths[i].compare(path, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A section text property: the UTF-16 form, else the 8-bit one.
QString SectionText(const QString &sectionKey, const QString &property)
{
    // The UTF-16 value is tried first, under "001f" plus the property; an empty result, whether
    // missing or blank, falls back to the 8-bit "001e" form.
    const QString text = MapiUnicodeValue(sectionKey, QStringLiteral("001f") + property);
    return text.isEmpty() ? MapiAnsiValue(sectionKey, QStringLiteral("001e") + property) : text;
}

} // namespace

void TOLDataFiles::SetIdentity()
{
    m_categoryID = QStringLiteral("OL_Datafiles");
    m_caption = GlobalString(DataFilesCaption);
    m_archiveFolder = QStringLiteral("Datafiles\\");
    m_isTargetAppData = true;
    m_isMailData = true;
    m_existingFileMode = 2;
}

TOLDataFileArray TOLDataFiles::ScanProfileDataFiles(const QString &profileKey) const
{
    // Outside an Outlook profile, the database folder falls back to the default Business Contact
    // Manager folder under local app data.
    const auto *outlook = dynamic_cast<const TOutlookProfile *>(&Profile());
    const QString databaseFolder = outlook ? outlook->BCMFolder()
                                           : GetLocalAppDataFolder() + QStringLiteral("Microsoft\\Business Contact Manager\\");
    TOLDataFileArray dataFiles;
    QStringList databasesFound;
    // Each sub-key of the profile key is a section. A section holding value "001f6602" is read as
    // naming a database and is never checked for a file path.
    for (const QString &section : RegGetKeyNames(HKEY_CURRENT_USER, profileKey)) {
        const QString sectionKey = AddTrailingBackslash(profileKey) + section + u'\\';
        if (RegValueExists(HKEY_CURRENT_USER, sectionKey, QStringLiteral("001f6602"))) {
            const QString name = MapiUnicodeValue(sectionKey, QStringLiteral("001f6602"));
            const QString mdf = databaseFolder + name + QStringLiteral(".mdf");
            // A database is listed only when its name is not empty, its .mdf exists in the folder
            // and one of the log candidates exists.
            const QString log = name.isEmpty() || !FileExistsQuiet(mdf) ? QString() : ExistingLogOf(mdf);
            // databasesFound keeps two sections that name the same database from listing it twice.
            if (!log.isEmpty() && !databasesFound.contains(mdf, Qt::CaseInsensitive)) {
                TOLDataFile database;
                database.FileType = TOLDataFile::Database;
                // Name and SystemPath get the label "<folder><name>.mdf + .ldf", which is not a
                // real path; Paths holds the two real files.
                database.Name = database.SystemPath = databaseFolder + name + QStringLiteral(".mdf + .ldf");
                database.DisplayName = name;
                database.Comment = database.Description = GlobalString(DatabaseComment);
                database.Paths = QStringList{mdf, log};
                dataFiles.push_back(std::move(database));
                databasesFound << mdf;
            }
            continue;
        }
        // The tags are tried in this order, and the first one present decides. The loop ends even
        // when that path is neither .pst nor .ost, so later tags are never read for that section.
        for (const QString &tag : {QStringLiteral("001f6700"), QStringLiteral("001e6700"), QStringLiteral("001f6610")}) {
            if (!RegValueExists(HKEY_CURRENT_USER, sectionKey, tag))
                continue;
            const QString path = tag.startsWith(QLatin1String("001e")) ? MapiAnsiValue(sectionKey, tag)
                                                                        : MapiUnicodeValue(sectionKey, tag);
            const QString extension = UpperExtension(path);
            if (extension == QLatin1String(".PST") || extension == QLatin1String(".OST"))
                AddProfileDataFile(path, sectionKey, dataFiles);
            break;
        }
    }
    return dataFiles;
}

void TOLDataFiles::AddProfileDataFile(const QString &path, const QString &sectionKey, TOLDataFileArray &dataFiles)
{
    // Duplicates are found by comparing Name in upper case, so a file named by two sections is
    // listed once, with the first section's data.
    for (const TOLDataFile &known : dataFiles)
        if (known.Name.toUpper() == path.toUpper())
            return;
    if (!FileExistsQuiet(path))
        return;
    TOLDataFile dataFile;
    dataFile.FileType = UpperExtension(path) == QLatin1String(".PST") ? TOLDataFile::PersonalFolders
                                                                       : TOLDataFile::OfflineFolders;
    TByteArray flags;
    RegReadBinary(HKEY_CURRENT_USER, sectionKey, QStringLiteral("00033009"), flags);
    // Missing flags count as not default.
    dataFile.IsDefault = !flags.empty() && (flags[0] & DefaultStoreBit) != 0;
    dataFile.Name = dataFile.SystemPath = path;
    dataFile.Paths = QStringList{path};
    dataFile.DisplayName = SectionText(sectionKey, QStringLiteral("3001"));
    dataFile.Comment = SectionText(sectionKey, QStringLiteral("3004"));
    dataFile.Description = SectionText(sectionKey, QStringLiteral("3006"));
    const QStringList keyParts = SplitPath(sectionKey);
    // GUID1 is the section's own key name, the last part of sectionKey. MoveDefaultFlag later
    // rebuilds the section key from it.
    dataFile.GUID1 = keyParts.isEmpty() ? QString() : keyParts.last();
    // GUID2 is the binary value "01023d0c" as upper-case hex; on restore it is only read back from
    // the entry comment.
    dataFile.GUID2 = RegReadBinaryHex(HKEY_CURRENT_USER, sectionKey, QStringLiteral("01023d0c")).toUpper();
    dataFiles.push_back(std::move(dataFile));
}

void TOLDataFiles::AddDataFile(const QString &path)
{
    // Adds a file by path: it is ignored when it does not exist, when it already belongs to a
    // listed data file, or when its extension is not .pst, .ost or .mdf.
    if (!FileExistsQuiet(path))
        return;
    for (const TOLDataFile &known : m_dataFiles)
        if (known.Paths.contains(path, Qt::CaseInsensitive))
            return;
    const QString extension = UpperExtension(path);
    TOLDataFile dataFile;
    dataFile.Name = dataFile.SystemPath = path;
    dataFile.Paths = QStringList{path};
    dataFile.DisplayName = ExtractFileNameWithoutExt(path);
    if (extension == QLatin1String(".PST")) {
        dataFile.FileType = TOLDataFile::PersonalFolders;
    } else if (extension == QLatin1String(".OST")) {
        dataFile.FileType = TOLDataFile::OfflineFolders;
    } else if (extension == QLatin1String(".MDF")) {
        // An .mdf with no existing log is dropped, just as during the scan.
        const QString log = ExistingLogOf(path);
        if (log.isEmpty())
            return;
        dataFile.FileType = TOLDataFile::Database;
        dataFile.Name = dataFile.SystemPath = path + QStringLiteral(" + .ldf");
        dataFile.Comment = dataFile.Description = GlobalString(DatabaseComment);
        dataFile.Paths << log;
    } else {
        return;
    }
    // m_files receives every path, so a database adds both its .mdf and its log.
    m_files << dataFile.Paths;
    m_dataFiles.push_back(std::move(dataFile));
}

void TOLDataFiles::InitForBackup()
{
    // The profile key is kept so that another category can reach this profile's sections through
    // ProfileKey during restore.
    m_profileKey = Profile().RegistryKey();
    m_dataFiles = ScanProfileDataFiles(m_profileKey);
    for (const TOLDataFile &dataFile : m_dataFiles)
        m_files << dataFile.Paths;
}

// A restore writes only the files of data files with a decision to restore
// them: a file without one has no target.
QStringList TOLDataFiles::GetFileList()
{
    // In other modes the base list applies. Decisions without a data file are skipped, and a
    // database contributes both of its files.
    if (Mode() != 1)
        return TSelectionFileCategory::GetFileList();
    QStringList files;
    for (const TOlDataFileRestoreInfo &decision : m_restoreInfos)
        if (decision.DataFile && decision.RestoreAction != raNoRestore)
            files << decision.DataFile->Paths;
    return files;
}

bool TOLDataFiles::StopSqlServices()
{
    return m_services.Stop();
}

void TOLDataFiles::RestartSqlServices()
{
    m_services.Restart();
}

bool TOLDataFiles::BeforeBackup()
{
    // The name memory is reset for each backup, so names from an earlier run force no numbering.
    m_usedArchiveNames.clear();
    m_archiveNames.clear();
    // Restarting first undoes any stop left over from an earlier run before a new stop is decided.
    RestartSqlServices();
    const QStringList selected = GetFileList();
    // Services are stopped only when a selected file is an .mdf or .ldf. A failed stop only shows
    // a message; the backup still goes on.
    if (std::any_of(selected.begin(), selected.end(), IsDatabaseFile) && !StopSqlServices())
        ShowInfoMessage(ServicesNotStoppedForBackup);
    return true;
}

bool TOLDataFiles::AfterBackup()
{
    RestartSqlServices();
    return true;
}

QString TOLDataFiles::GetArchivePath(const QString &file) const
{
    // The cache is keyed by the upper-case path, so asking twice for one file returns the same
    // archive name instead of taking a second unique one.
    if (const auto known = m_archiveNames.constFind(file.toUpper()); known != m_archiveNames.cend())
        return *known;
    QString path = TSelectionFileCategory::GetArchivePath(file);
    // A log named "<base>._log.ldf" is stored as "<base>.ldf", before the
    // name is made unique, so that the stored name is never taken twice.
    if (path.endsWith(OldLogEnding, Qt::CaseInsensitive))
        path = path.left(path.size() - OldLogEnding.size()) + QStringLiteral(".ldf");
    // Names already handed out are avoided, so two "x.pst" files from different folders get
    // different archive names.
    path = MakeUniqueFileName(path, &m_usedArchiveNames);
    m_usedArchiveNames << path;
    m_archiveNames.insert(file.toUpper(), path);
    return path;
}

void TOLDataFiles::GetFileInfoText(const QString &file, QString &text) const
{
    TSelectionFileCategory::GetFileInfoText(file, text);
    // Only the first data file holding the file writes its properties. Both files of a database
    // therefore carry the same info.
    for (const TOLDataFile &dataFile : m_dataFiles) {
        if (!dataFile.Paths.contains(file, Qt::CaseInsensitive))
            continue;
        TFileInfoIni info;
        info.WriteString(DataFilesInfos, QStringLiteral("SystemPath"), dataFile.SystemPath, true);
        info.WriteString(DataFilesInfos, QStringLiteral("DisplayName"), dataFile.DisplayName, true);
        info.WriteString(DataFilesInfos, QStringLiteral("Comment"), dataFile.Comment, true);
        info.WriteString(DataFilesInfos, QStringLiteral("Description"), dataFile.Description, true);
        info.WriteString(DataFilesInfos, QStringLiteral("GUID1"), dataFile.GUID1, true);
        info.WriteString(DataFilesInfos, QStringLiteral("GUID2"), dataFile.GUID2, true);
        info.WriteBool(DataFilesInfos, QStringLiteral("IsDefault"), dataFile.IsDefault, true);
        text += QStringLiteral("\r\n") + info.SaveToText();
        return;
    }
}

QStringList TOLDataFiles::GetArchiveDataFiles() const
{
    const TBackupFileReader *reader = Profile().Reader();
    if (!reader || !reader->Structure())
        return {};
    return reader->Structure()->FindFilesByExtension(m_archiveFolder, QString(), true, 0, false);
}

QStringList TOLDataFiles::OlderFormatContentLines() const
{
    const TBackupFileReader *reader = Profile().Reader();
    const QString contentEntry = QStringLiteral("content.kec");
    // Without a reader, a structure or the entry, there are no lines, and a failed extraction also
    // gives none.
    if (!reader || !reader->Structure() || !reader->Structure()->FileExists(contentEntry))
        return {};
    zip::TMemoryStream content;
    if (reader->Structure()->ExtractToStream(content, contentEntry) != 1)
        return {};
    // A final line break leaves an empty last line here, which does no harm because lines are
    // searched only for "<name>=".
    return FromAnsi(content.Bytes()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

void TOLDataFiles::InitForRestore()
{
    const TBackupFileReader *reader = Profile().Reader();
    if (!reader || !reader->Structure())
        return;
    const TBackupFileStructure &backup = *reader->Structure();
    QStringList files = GetArchiveDataFiles();
    m_dataFiles.clear();
    // "content.kec" is read at most once, and only when some entry has no recorded SystemPath.
    std::optional<QStringList> contentLines;
    // Entries are taken from the front. A database partner is taken out of the list, so it never
    // becomes a data file of its own.
    while (!files.isEmpty()) {
        const QString path = files.takeFirst();
        const TContentFile *entry = nullptr;
        if (!backup.FindFile(path, entry) || !entry)
            continue;
        TOLDataFile dataFile;
        const QString extension = UpperExtension(path);
        const QString fileName = zip::ExtractFileName(path);
        if (extension == QLatin1String(".PST"))
            dataFile.FileType = TOLDataFile::PersonalFolders;
        else if (extension == QLatin1String(".OST"))
            dataFile.FileType = TOLDataFile::OfflineFolders;
        else if (IsDatabaseFile(path))
            dataFile.FileType = TOLDataFile::Database;
        dataFile.SystemPath = entry->Comment.ReadString(DataFilesInfos, QStringLiteral("SystemPath"));
        dataFile.Size = entry->Size;
        // For a database, the names come from the archive entry and the caption text; its comment
        // fields are not read, except SystemPath.
        if (dataFile.FileType == TOLDataFile::Database) {
            dataFile.DisplayName = ExtractFileNameWithoutExt(path);
            dataFile.Name = fileName;
            dataFile.Comment = dataFile.Description = GlobalString(DatabaseComment);
            // The first candidate still in the remaining list becomes the partner. It is appended
            // before the entry itself, which is added further down.
            for (const QString &candidate : PartnerCandidates(path)) {
                const qsizetype partner = files.indexOf(
                    QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(candidate)),
                                       QRegularExpression::CaseInsensitiveOption));
                if (partner < 0)
                    continue;
                const QString partnerPath = files.takeAt(partner);
                m_files << partnerPath;
                dataFile.Paths << partnerPath;
                // The size combines the declared sizes of both entries.
                zip::AddDeclaredSize(dataFile.Size, backup.GetFileSize(partnerPath));
                dataFile.Name += DatabaseNameJoint + zip::ExtractFileName(partnerPath);
                break;
            }
        } else {
            dataFile.Name = path;
            dataFile.DisplayName = entry->Comment.ReadString(DataFilesInfos, QStringLiteral("DisplayName"));
            dataFile.Comment = entry->Comment.ReadString(DataFilesInfos, QStringLiteral("Comment"));
            dataFile.Description = entry->Comment.ReadString(DataFilesInfos, QStringLiteral("Description"));
            dataFile.GUID1 = entry->Comment.ReadString(DataFilesInfos, QStringLiteral("GUID1"));
            dataFile.GUID2 = entry->Comment.ReadString(DataFilesInfos, QStringLiteral("GUID2"));
            dataFile.IsDefault = entry->Comment.ReadBool(DataFilesInfos, QStringLiteral("IsDefault"));
            if (dataFile.DisplayName.isEmpty())
                dataFile.DisplayName = fileName;
        }
        if (dataFile.SystemPath.isEmpty()) {
            if (!contentLines)
                contentLines = OlderFormatContentLines();
            const QString key = fileName + u'=';
            for (qsizetype line = 1; line < contentLines->size(); ++line) {
                const qsizetype at = contentLines->at(line).indexOf(key);
                if (at >= 0) {
                    dataFile.SystemPath = contentLines->at(line).mid(at + key.size());
                    break;
                }
            }
        }
        if (dataFile.FileType != TOLDataFile::Unknown) {
            dataFile.Paths << path;
            m_files << path;
        }
        m_dataFiles.push_back(std::move(dataFile));
    }
}

const TOLDataFiles *TOLDataFiles::TargetCategory() const
{
    // The category of this computer, whose data files describe the target profile; null when that
    // category is of another class.
    return dynamic_cast<const TOLDataFiles *>(SystemCategory());
}

bool TOLDataFiles::BeforeRestore()
{
    // All planning and result state is cleared, so every restore plans from scratch.
    m_storesToAdd.clear();
    m_restoredTargets.clear();
    m_plannedTargets.clear();
    m_redirectedFiles.clear();
    m_restoredFiles.clear();
    m_keptFiles.clear();
    m_restoreNotes.clear();
    m_newDefaultIndex = -1;
    RestartSqlServices();
    // Services need stopping only when an existing database is being overwritten; new databases
    // land under fresh names.
    const bool replacesDatabase = std::any_of(m_restoreInfos.begin(), m_restoreInfos.end(), [](const auto &decision) {
        return decision.RestoreAction == raReplaceExisting && decision.DataFile
               && decision.DataFile->FileType == TOLDataFile::Database;
    });
    if (replacesDatabase && !StopSqlServices())
        ShowInfoMessage(ServicesNotStoppedForRestore);
    return true;
}

// The database's files are in place once the category's entries are out.
bool TOLDataFiles::AfterRestore()
{
    RestartSqlServices();
    return true;
}

TOlDataFileRestoreInfo *TOLDataFiles::DecisionFor(const QString &archivePath) const
{
    // Matches case-insensitively and returns the first decision whose data file holds the archive
    // path.
    for (TOlDataFileRestoreInfo &decision : m_restoreInfos)
        if (decision.DataFile && decision.DataFile->Paths.contains(archivePath, Qt::CaseInsensitive))
            return &decision;
    return nullptr;
}

void TOLDataFiles::GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                                 QString &target) const
{
    TOlDataFileRestoreInfo *decision = DecisionFor(archivePath);
    // A file without a decision, or one marked not to restore, throws and so refuses its target.
    if (!decision || decision->RestoreAction == raNoRestore)
        throw Exception(GlobalStringFmt(RestoreTargetRefused, {archivePath, m_caption}));
    // Planning runs once per data file: the first of its files plans all of them, and later files
    // read the map.
    if (!m_plannedTargets.contains(archivePath.toUpper())) {
        if (decision->RestoreAction == raReplaceExisting)
            PlanReplacement(*decision);
        else
            PlanNewFiles(*decision, assignedTargets);
    }
    target = m_plannedTargets.value(archivePath.toUpper());
}

// Each file of the data file overwrites the matching file of the target
// profile's data file (after the loader kept the old one aside); a
// database's .mdf and log each replace their own counterpart.
void TOLDataFiles::PlanReplacement(const TOlDataFileRestoreInfo &decision) const
{
    const TOLDataFile *existing = nullptr;
    // The file to replace is the target profile's data file whose SystemPath equals the decision's
    // TargetPath and whose type matches.
    if (const TOLDataFiles *target = TargetCategory())
        for (const TOLDataFile &candidate : target->DataFiles())
            if (candidate.SystemPath.compare(decision.TargetPath, Qt::CaseInsensitive) == 0
                && candidate.FileType == decision.DataFile->FileType) {
                existing = &candidate;
                break;
            }
    if (!existing)
        throw Exception(GlobalStringFmt(ReplacedFileUnknown, {decision.TargetPath, m_caption}));
    for (const QString &archivePath : decision.DataFile->Paths) {
        // Counterparts are matched by extension: .mdf to .mdf, .ldf to .ldf and .pst to .pst. A
        // file with no match throws.
        const auto counterpart = std::find_if(existing->Paths.begin(), existing->Paths.end(), [&](const QString &path) {
            return UpperExtension(path) == UpperExtension(archivePath);
        });
        if (counterpart == existing->Paths.end())
            throw Exception(GlobalStringFmt(ReplacedFileUnknown, {decision.TargetPath, m_caption}));
        // The target is confined to the counterpart's own folder.
        const QString target = ConfineRestoreTarget(*counterpart, {zip::ExtractFilePath(*counterpart)}, m_caption);
        m_plannedTargets.insert(archivePath.toUpper(), target);
        m_restoredTargets << target;
    }
}

// New files go into the chosen folder under their own names, numbered
// where a file of that name exists or is planned already; a database's two
// files get the same number.
void TOLDataFiles::PlanNewFiles(TOlDataFileRestoreInfo &decision, const QStringList &assignedTargets) const
{
    const QString chosenFolder = zip::ExtractFilePath(decision.TargetPath);
    // The chosen folder is used unless ChooseRestorePlace redirects to "Outlook Files" in My
    // Documents, and a redirect is recorded as an error message.
    const TRestorePlace place =
        ChooseRestorePlace(chosenFolder, GetMyDocumentsFolder() + QStringLiteral("Outlook Files\\"));
    if (place.Redirected)
        m_redirectedFiles << GlobalStringFmt(RestorePlaceRedirected, {decision.TargetPath, m_caption, place.Folder});
    const QString folder = place.Folder;
    const TOLDataFile &dataFile = *decision.DataFile;
    // A name counts as taken when it is assigned elsewhere, already planned here, or existing on
    // disk.
    QStringList taken = assignedTargets;
    taken << m_plannedTargets.values();
    QStringList targets;
    if (dataFile.FileType == TOLDataFile::Database) {
        // Numbers 1 to 1000 are tried, and the first one at which no file of the pair is taken
        // wins. If "x.mdf" exists, number 2 gives "x (2).mdf" and "x (2)_log.ldf". When all 1000
        // fail, targets stays empty.
        for (int number = 1; targets.isEmpty() && number <= 1000; ++number) {
            for (const QString &archivePath : dataFile.Paths)
                targets << folder + NumberedDatabaseName(zip::ExtractFileName(archivePath), number);
            if (std::any_of(targets.begin(), targets.end(), [&](const QString &path) { return IsTaken(path, taken); }))
                targets.clear();
        }
    } else {
        // A .pst or .ost uses the file name of the decision's TargetPath, not its archive name,
        // and is confined to the folder.
        const QString wanted =
            ConfineRestoreTarget(folder + zip::ExtractFileName(decision.TargetPath), {folder}, m_caption);
        targets << MakeUniqueFileName(wanted, &taken);
    }
    // An exhausted number search, with targets left empty, ends up here and refuses the data file.
    if (targets.size() != dataFile.Paths.size())
        throw Exception(GlobalStringFmt(RestoreTargetRefused, {decision.TargetPath, m_caption}));
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString target = ConfineRestoreTarget(targets[i], {folder}, m_caption);
        m_plannedTargets.insert(dataFile.Paths[i].toUpper(), target);
        // Files that are only unzipped are planned but never become restored targets, so they are
        // neither added nor picked as default.
        if (decision.RestoreAction != raUnzip)
            m_restoredTargets << target;
    }
    // Databases and unzipped files stop here and are never added to Outlook as stores.
    if (dataFile.FileType == TOLDataFile::Database || decision.RestoreAction == raUnzip)
        return;
    // TargetPath becomes the final target, because ChooseDefaultAmongRestored compares TargetPath
    // with m_restoredTargets.
    decision.TargetPath = m_plannedTargets.value(dataFile.Paths.first().toUpper());
    m_storesToAdd << decision.TargetPath;
    if (decision.RestoreAction == raInsertAsDefault)
        m_newDefaultIndex = int(m_storesToAdd.size()) - 1;
}

void TOLDataFiles::AddReplacedFile(const QString &file, const QString &keptAt)
{
    // Keyed by the upper-case target; PlacementNotes looks up the kept copy there.
    m_keptFiles.insert(file.toUpper(), keptAt);
}

TOLDataFiles::TOutlookOutcome TOLDataFiles::AddStores()
{
    const std::unique_ptr<platform::OutlookSession> outlook = platform::Outlook().Connect();
    TOutlookOutcome outcome;
    // Without Outlook, Left lists only the stores whose files were actually restored.
    if (!outlook) {
        // The user is told to open the files that arrived.
        outcome.Reached = false;
        for (const QString &store : std::as_const(m_storesToAdd))
            if (IndexOfPath(m_restoredFiles, store) >= 0)
                outcome.Left << store;
        return outcome;
    }
    outlook->ExecuteCommandBarControl(CommandBarButton, CommandBarControlID);
    for (const QString &store : std::as_const(m_storesToAdd))
        if (!outlook->AddStore(store))
            outcome.Left << store;
    outlook->ExecuteCommandBarControl(CommandBarButton, CommandBarControlID);
    return outcome;
}

// Where the other personal folders leave, a restored data file takes the
// place of the default, unless the default is among the restored files.
void TOLDataFiles::ChooseDefaultAmongRestored()
{
    // An index that points to an existing restored file is kept as it is.
    const bool usable = m_newDefaultIndex >= 0 && m_newDefaultIndex < m_restoredTargets.size()
                        && FileExistsQuiet(m_restoredTargets[m_newDefaultIndex]);
    const TOLDataFiles *target = TargetCategory();
    if (usable || !target)
        return;
    QString currentDefault;
    // The current default is the first default data file that the target category lists.
    for (const TOLDataFile &dataFile : target->DataFiles())
        if (dataFile.IsDefault) {
            currentDefault = dataFile.Name;
            break;
        }
    // If the current default was itself restored, nothing changes.
    if (IndexOfPath(m_restoredTargets, currentDefault) >= 0)
        return;
    // The fallback is the first restored target, unless a restored target's data file was the
    // default in the backup; then the first such target wins.
    m_newDefaultIndex = 0;
    for (qsizetype i = 0; i < m_restoredTargets.size(); ++i)
        for (const TOlDataFileRestoreInfo &decision : m_restoreInfos)
            if (decision.TargetPath == m_restoredTargets[i] && decision.DataFile && decision.DataFile->IsDefault) {
                m_newDefaultIndex = int(i);
                return;
            }
}

void TOLDataFiles::MoveDefaultFlag()
{
    const TOLDataFiles *target = TargetCategory();
    // Nothing happens without a target category or with an index outside m_restoredTargets.
    if (!target || m_newDefaultIndex < 0 || m_newDefaultIndex >= m_restoredTargets.size())
        return;
    const QString newDefault = m_restoredTargets[m_newDefaultIndex];
    if (!FileExistsQuiet(newDefault))
        return;
    // The registry is read anew, so the list reflects the profile after AddStores rather than the
    // category's earlier scan.
    const TOLDataFileArray profile = target->ScanProfileDataFiles(target->ProfileKey());
    const TOLDataFile *added = nullptr;
    const TOLDataFile *oldDefault = nullptr;
    for (const TOLDataFile &dataFile : profile) {
        if (!added && dataFile.SystemPath.toUpper() == newDefault.toUpper())
            added = &dataFile;
        if (!oldDefault && dataFile.IsDefault)
            oldDefault = &dataFile;
        if (added && oldDefault)
            break;
    }
    // Nothing changes when the new file is not in the profile, no old default exists, or the new
    // file is already the default.
    if (!added || !oldDefault || added == oldDefault)
        return;
    const QString profileKey = AddTrailingBackslash(target->ProfileKey());
    // The old default's bit is cleared before the new one's is set; both section keys are rebuilt
    // from GUID1.
    SetDefaultBit(profileKey + oldDefault->GUID1 + u'\\', false);
    SetDefaultBit(profileKey + added->GUID1 + u'\\', true);
}

TOLDataFiles::TOutlookOutcome TOLDataFiles::RemoveOtherPersonalFolders()
{
    const TOLDataFiles *target = TargetCategory();
    if (!target)
        return {};
    TOutlookOutcome outcome;
    QStringList &remaining = outcome.Left;
    // Every personal folder of the profile, freshly scanned, that is not among the restored
    // targets is to be removed.
    for (const TOLDataFile &dataFile : target->ScanProfileDataFiles(target->ProfileKey()))
        if (dataFile.FileType == TOLDataFile::PersonalFolders && IndexOfPath(m_restoredTargets, dataFile.SystemPath) < 0)
            remaining << dataFile.SystemPath;
    if (remaining.isEmpty())
        return outcome;
    const std::unique_ptr<platform::OutlookSession> outlook = platform::Outlook().Connect();
    if (!outlook) {
        outcome.Reached = false;
        return outcome;
    }
    // Positions start at 1. After a removal the position is not advanced, because the following
    // stores move down by one; an unlisted store or a failed removal moves on.
    for (int position = 1; position <= outlook->FolderCount();) {
        // Each store's path is derived from its store identifier and compared case-insensitively
        // with the remaining list.
        const QString store = StorePathFromIdentifier(outlook->FolderStoreID(position));
        const qsizetype listed = IndexOfPath(remaining, store);
        if (listed >= 0 && outlook->RemoveStore(position)) {
            remaining.removeAt(listed);
            continue;
        }
        ++position;
    }
    return outcome;
}

QStringList TOLDataFiles::PlacementNotes() const
{
    QStringList notes;
    for (const TOlDataFileRestoreInfo &decision : m_restoreInfos) {
        if (!decision.DataFile || decision.RestoreAction == raNoRestore)
            continue;
        for (const QString &archivePath : decision.DataFile->Paths) {
            const QString target = m_plannedTargets.value(archivePath.toUpper());
            // Only targets that were actually restored produce a note.
            if (target.isEmpty() || IndexOfPath(m_restoredFiles, target) < 0)
                continue;
            const QString keptAt = m_keptFiles.value(target.toUpper());
            const QString &name = decision.DataFile->DisplayName;
            const QString shownTarget = platform::ShownPath(target);
            // When the loader kept the old file aside, the note names where the old file was kept.
            notes << (keptAt.isEmpty()
                          ? GlobalStringFmt(RestoredTo, {name, shownTarget})
                          : GlobalStringFmt(RestoredInPlaceOf, {name, shownTarget, platform::ShownPath(keptAt)}));
        }
    }
    return notes;
}

// Outlook out of reach is no failure: the files are in place, and the
// notes tell the user what to do in Outlook. What Outlook refused is one.
bool TOLDataFiles::FinishRestore()
{
    // Redirect notices count as errors, so they alone make the restore report failure.
    m_restoreErrors = m_redirectedFiles;
    m_restoreNotes = PlacementNotes();
    RestartSqlServices();
    if (!m_storesToAdd.isEmpty()) {
        // value() gives an empty string for -1, which matches no store path.
        const QString wantedDefault = m_storesToAdd.value(m_newDefaultIndex);
        const TOutlookOutcome added = AddStores();
        // Refusals from an Outlook that was reached are errors; when Outlook was out of reach they
        // only become notes.
        QStringList &report = added.Reached ? m_restoreErrors : m_restoreNotes;
        for (const QString &store : added.Left)
            report << GlobalStringFmt(store == wantedDefault ? DefaultStoreNotAdded : StoreNotAdded, {store});
    }
    // The index is moved from m_storesToAdd to m_restoredTargets, and becomes -1 when the store is
    // not found there.
    m_newDefaultIndex = m_newDefaultIndex >= 0 && m_newDefaultIndex < m_storesToAdd.size()
                            ? int(m_restoredTargets.indexOf(m_storesToAdd[m_newDefaultIndex]))
                            : -1;
    // Other personal folders are removed only on request and only when something was restored.
    const bool removeOthers = m_removeExistingPSTs && !m_restoredTargets.isEmpty();
    if (removeOthers)
        ChooseDefaultAmongRestored();
    // The flag moves before the removal, so the old default is still in the profile when its bit
    // is cleared.
    MoveDefaultFlag();
    if (removeOthers) {
        const TOutlookOutcome removed = RemoveOtherPersonalFolders();
        QStringList &report = removed.Reached ? m_restoreErrors : m_restoreNotes;
        for (const QString &store : removed.Left)
            report << GlobalStringFmt(StoreNotRemoved, {store});
    }
    // The result depends only on the errors; notes never fail the restore.
    return m_restoreErrors.isEmpty();
}
