/*
 * Backs up and restores a search add-in's settings folder and search index as one category. For a
 * backup, InitForBackup first finds the settings folder from three registry values or a folder
 * below local app data. It then reads the settings file for the first path that looks like an
 * index folder and lists both trees. GetArchivePath maps each file below "Settings\" or "Index\"
 * in the archive folder. WriteCategoryInfos records both source paths, and InitForRestore reads
 * them back with the archived file lists. On restore, GetSystemPath maps archive paths onto the
 * folders of the system category and passes the result through ConfineRestoreTarget.
 */
#include "backup/outlook/LookeenData.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "backup/categories/RestoreConfinement.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "zip/ZipLib.h"

#include <QFile>

namespace {

// Both keys are read for the value "SP"; the second is the registry's 32-bit view on a 64-bit
// system.
const QString LookeenKey = QStringLiteral("\\Software\\Axonic\\L1\\");
const QString LookeenKey32 = QStringLiteral("\\Software\\Wow6432Node\\Axonic\\L1\\");
// Archive subfolders below m_archiveFolder that keep the two file sets apart; GetSystemPath tells
// them apart by these prefixes.
const QString SettingsFolder = QStringLiteral("Settings\\");
const QString IndexFolder = QStringLiteral("Index\\");

QStringList FilesBelow(const QString &folder, const QString &mask, bool recurse)
{
    return FindFilesToBackUp({mask}, folder, recurse);
}

bool StartsWithFolder(const QString &path, const QString &folder)
{
    // The folder ends with a backslash, so the match covers whole components, compared without
    // case.
    return path.startsWith(folder, Qt::CaseInsensitive);
}

// Trims as Windows programs do: every control character and blank.
QString TrimmedControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Any character up to the blank, NUL and line breaks included, counts as trimmable; "\t
    // C:\Idx\r\n" becomes "C:\Idx".
    while (first < last && text[first] <= u' ')
        ++first;
    while (last > first && text[last - 1] <= u' ')
        --last;
    return text.mid(first, last - first);
}

// The folder holds a Lookeen index: its property file and its reading folder.
bool IsIndexFolder(const QString &folder)
{
    // All three must exist; a folder with only the property file is not taken as an index.
    return zip::DirectoryExists(folder) && zip::DirectoryExists(folder + QStringLiteral("Reading\\"))
           && FileExistsQuiet(folder + QStringLiteral("LookeenIndexProperty.bin"));
}

// The settings file as 8-bit text: the XML file as text, any other one byte
// for byte.
QString SettingsText(const QString &file, bool xml)
{
    QFile input(platform::HostPath(file));
    // An unreadable file yields empty text, so FindIndex finds no candidate.
    if (!input.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = input.readAll();
    // Latin-1 turns each byte into one character, so NUL bytes stay in the text and can serve as
    // terminators; XML lines are joined with CRLF.
    return xml ? StringListFromBytes(bytes).join(QStringLiteral("\r\n")) : QString::fromLatin1(bytes);
}

} // namespace

void TLookeenData::SetIdentity()
{
    m_categoryID = QStringLiteral("OL_LookeenData");
    m_caption = GlobalString(22038);
    m_archiveFolder = QStringLiteral("Lookeen\\");
}

void TLookeenData::InitForBackup()
{
    // Both lists start empty, so an early return leaves GetArchivePath nothing of its own to map.
    m_settingsFiles.clear();
    m_indexFiles.clear();
    FindSettings();
    if (m_settingsFile.isEmpty())
        return;
    FindIndex();
    // When no index is found, the return comes before the settings are listed, so neither set is
    // backed up.
    if (m_indexPath.isEmpty() || !zip::DirectoryExists(m_indexPath))
        return;
    // Lookeen's readings live in "Readings"; the folder that marks an index,
    // "Reading", may hold data too, so both are kept.
    m_indexFiles = FilesBelow(m_indexPath, QStringLiteral("*.bin"), false)
                   + FilesBelow(m_indexPath + QStringLiteral("Attachments\\"), QStringLiteral("*"), true)
                   + FilesBelow(m_indexPath + QStringLiteral("Readings\\"), QStringLiteral("*"), true)
                   + FilesBelow(m_indexPath + QStringLiteral("Reading\\"), QStringLiteral("*"), true);
    // An index folder inside the settings folder is stored once, as the index.
    m_settingsFiles = FilesBelow(m_settingsPath, QStringLiteral("*"), true);
    // Without this, a file could sit in both lists; GetArchivePath tests m_indexFiles first in any
    // case.
    m_settingsFiles.removeIf([this](const QString &file) { return m_indexFiles.contains(file, Qt::CaseInsensitive); });
    // Settings files come before index files in m_files.
    m_files << m_settingsFiles << m_indexFiles;
}

void TLookeenData::FindSettings()
{
    // The order is the priority: the user's value, the machine's value in both registry views,
    // then the default folder; the first one naming an existing folder wins.
    const QStringList candidates{RegReadString(HKEY_CURRENT_USER, LookeenKey, QStringLiteral("SP"), QString()),
                                 RegReadString(HKEY_LOCAL_MACHINE, LookeenKey, QStringLiteral("SP"), QString()),
                                 RegReadString(HKEY_LOCAL_MACHINE, LookeenKey32, QStringLiteral("SP"), QString()),
                                 GetLocalAppDataFolder() + QStringLiteral("Lookeen\\")};
    m_settingsPath.clear();
    m_settingsFile.clear();
    for (const QString &candidate : candidates)
        if (!candidate.isEmpty() && zip::DirectoryExists(AddTrailingBackslash(candidate))) {
            m_settingsPath = AddTrailingBackslash(candidate);
            break;
        }
    if (m_settingsPath.isEmpty())
        return;
    // The settings file may lie in the root folder or in a sub-folder named after the profile; the
    // root is checked first, and in each folder the XML file before the binary one, and
    // m_settingsPath moves to the folder where it is found.
    const QString profileFolder = m_settingsPath + Profile().Name() + u'\\';
    for (const QString &folder : {m_settingsPath, profileFolder})
        for (const QString &name : {QStringLiteral("lookeensettings.xml"), QStringLiteral("lookeensettings.bin")})
            if (FileExistsQuiet(folder + name)) {
                m_settingsPath = folder;
                m_settingsFile = folder + name;
                return;
            }
}

// Every path the settings file names, from its drive letter to the end of
// the element (XML) or of the string (binary), is a candidate.
void TLookeenData::FindIndex()
{
    m_indexPath.clear();
    try {
        const bool xml = zip::ExtractFileExt(m_settingsFile) == QLatin1String(".xml");
        QString text = SettingsText(m_settingsFile, xml);
        const QChar terminator = xml ? QChar(u'<') : QChar(u'\0');
        // Each round finds the next ":\" and steps back one character to its drive letter; colon >
        // 0 skips a match at position 0, which has no letter before it. XML example:
        // "<Path>D:\Idx</Path>" has the colon at 7, so after the cut the text is "D:\Idx</Path>",
        // and "<" at 6 gives the candidate "D:\Idx".
        for (qsizetype colon = text.indexOf(QStringLiteral(":\\")); colon > 0; colon = text.indexOf(QStringLiteral(":\\"))) {
            text.remove(0, colon - 1);
            const qsizetype end = text.indexOf(terminator);
            QString candidate = end < 0 ? text : text.left(end);
            // Binary example: "C:\Idx\xy" followed by NUL gives the candidate "C:\Idx\".
            if (!xml && end >= 0)
                candidate.chop(2);
            // Without a terminator this is the last candidate.
            text = end < 0 ? QString() : text.mid(end + 1);
            // Trimming removes line breaks and padding around the path; the trailing backslash
            // lets IsIndexFolder append names directly.
            candidate = AddTrailingBackslash(TrimmedControls(candidate));
            if (IsIndexFolder(candidate)) {
                m_indexPath = candidate;
                return;
            }
        }
    } catch (const std::exception &) {
        // Any std::exception while reading or testing leaves no index, and the backup goes on
        // without one.
        m_indexPath.clear();
    }
}

void TLookeenData::WriteCategoryInfos(TFileInfoIni &description)
{
    // Both paths go into the content description under keys that InitForRestore reads back.
    description.WriteString(BackupFormat::CategoryInfos, m_categoryID + QStringLiteral("_SettingsPath"), m_settingsPath,
                            true);
    description.WriteString(BackupFormat::CategoryInfos, m_categoryID + QStringLiteral("_IndexPath"), m_indexPath, true);
}

QString TLookeenData::GetArchivePath(const QString &file) const
{
    RequireFile(file);
    // The archive path keeps the part below the source folder: with index path "D:\Idx\", the file
    // "D:\Idx\Reading\a.dat" becomes m_archiveFolder + "Index\Reading\a.dat".
    if (m_indexFiles.contains(file, Qt::CaseInsensitive))
        return m_archiveFolder + IndexFolder + file.mid(m_indexPath.size());
    if (m_settingsFiles.contains(file, Qt::CaseInsensitive))
        return m_archiveFolder + SettingsFolder + file.mid(m_settingsPath.size());
    // A file in neither list falls back to the base category's mapping.
    return TBackupCategory::GetArchivePath(file);
}

void TLookeenData::InitForRestore()
{
    const TBackupFileReader *reader = Profile().Reader();
    // Without a reader or its structure, the category stays empty for the restore.
    if (!reader || !reader->Structure())
        return;
    const TBackupFileStructure &backup = *reader->Structure();
    const TFileInfoIni &description = backup.ContentDescription();
    m_settingsPath = description.ReadString(BackupFormat::CategoryInfos, m_categoryID + QStringLiteral("_SettingsPath"));
    m_indexPath = description.ReadString(BackupFormat::CategoryInfos, m_categoryID + QStringLiteral("_IndexPath"));
    // Listed from the archive by folder prefix, so these lists now hold archive paths, not system
    // paths as during a backup.
    m_settingsFiles = backup.GetFiles(m_archiveFolder + SettingsFolder, true);
    m_indexFiles = backup.GetFiles(m_archiveFolder + IndexFolder, true);
    m_files << m_settingsFiles << m_indexFiles;
}

QString TLookeenData::TargetSettingsFolder() const
{
    // The target paths come from the category that SystemCategory returns; anything other than a
    // TLookeenData throws.
    const auto *target = dynamic_cast<const TLookeenData *>(SystemCategory());
    if (!target)
        throw Exception(QStringLiteral("No target category for: ") + m_caption);
    if (!target->SettingsPath().isEmpty() && zip::DirectoryExists(target->SettingsPath()))
        return target->SettingsPath();
    // Fallback when that category has no existing settings folder: the default folder below local
    // app data that FindSettings also tries, plus the profile's name.
    return GetLocalAppDataFolder() + QStringLiteral("Lookeen\\") + target->Profile().Name() + u'\\';
}

QString TLookeenData::TargetIndexFolder() const
{
    const auto *target = dynamic_cast<const TLookeenData *>(SystemCategory());
    if (!target)
        throw Exception(QStringLiteral("No target category for: ") + m_caption);
    if (!target->IndexPath().isEmpty() && zip::DirectoryExists(target->IndexPath()))
        return target->IndexPath();
    // Fallback: an "Index" folder inside that same profile folder.
    return GetLocalAppDataFolder() + QStringLiteral("Lookeen\\") + target->Profile().Name() + QStringLiteral("\\Index\\");
}

void TLookeenData::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    const QString settings = m_archiveFolder + SettingsFolder;
    const QString index = m_archiveFolder + IndexFolder;
    QString wanted;
    // The index prefix is tested first; an archive path under neither prefix leaves wanted empty.
    if (StartsWithFolder(archivePath, index))
        wanted = TargetIndexFolder() + archivePath.mid(index.size());
    else if (StartsWithFolder(archivePath, settings))
        wanted = TargetSettingsFolder() + archivePath.mid(settings.size());
    // Both target folders are passed as the bounds; either call throws when the system category is
    // missing.
    target = ConfineRestoreTarget(wanted, {TargetSettingsFolder(), TargetIndexFolder()}, m_caption);
}
