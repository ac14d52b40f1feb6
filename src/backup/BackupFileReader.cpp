#include "backup/BackupFileReader.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileFormat.h"
#include "functions/ZqFileFunctions.h"
#include "zip/ZipWriter.h"

#include <stdexcept>

TBackupFileReader::TBackupFileReader() = default;

TBackupFileReader::~TBackupFileReader() = default;

void TBackupFileReader::Close()
{
    m_profile.reset();
    m_structure.reset();
    m_zip.reset();
    m_fileName.clear();
    m_storedPassword.clear();
    m_clearTextPasswords.clear();
    m_encrypted = false;
}

bool TBackupFileReader::Open(const QString &file)
{
    Close();
    // Also a file that fails to open is named by its messages.
    m_fileName = file;
    if (!FileExistsQuiet(file)) {
        m_errorState = FileMissing;
        return false;
    }
    try {
        m_zip = std::make_unique<zip::TZipReader>();
        // A file without an end record is no backup; it is not taken for a volume of a set.
        m_zip->IncompleteZipMode = zip::izAssumeBad;
        // A reader shows no message: what is wrong with the backup shows in
        // ErrorState and in its description.
        m_zip->OnHandleMessage = [](zip::TZipReader &, int, const QString &, const QString &, std::uint32_t, int &) {};
        m_zip->SetZipName(file);
        m_zip->LoadArchiveDirectory();
        // A cut backup has lost its end: its directory had to be rebuilt from
        // the local headers, or its description is cut short. Without its
        // comment it would pass for an older-format backup. A backup of
        // either format is complete on disk.
        if (m_zip->Repaired() || m_zip->Incomplete() || m_zip->CommentCut())
            throw std::runtime_error("damaged archive directory");
    } catch (const std::exception &) {
        m_zip.reset();
        m_errorState = ArchiveFailed;
        return false;
    }
    try {
        m_structure = std::make_unique<TBackupFileStructure>(*m_zip);
    } catch (const std::exception &) {
        m_errorState = DescriptionFailed;
        return false;
    }
    // An empty file, an archive that holds nothing that describes a backup,
    // or one whose description names files it does not hold, is what is
    // left of a damaged one.
    if (!HasDescription() || LacksDescribedFiles()) {
        m_structure.reset();
        m_zip.reset();
        m_errorState = ArchiveFailed;
        return false;
    }
    try {
        ReadFileInfo();
        CreateProfile();
        m_encrypted = m_structure->Encrypted() || !m_storedPassword.isEmpty();
    } catch (const std::exception &) {
        m_errorState = DescriptionFailed;
        return false;
    }
    m_errorState = Opened;
    return true;
}

bool TBackupFileReader::HasDescription() const
{
    return m_structure->ContentDescription().SectionExists(BackupFormat::BasicInfos) ||
           m_structure->FileExists(BackupFormat::ContentList);
}

bool TBackupFileReader::LacksDescribedFiles() const
{
    if (m_structure->FileEntryCount() > 0)
        return false;
    const TFileInfoIni &description = m_structure->ContentDescription();
    for (int index = 0; index < description.GetSectionCount(); ++index) {
        const TFileInfoIniSection &section = *description.GetSection(index);
        if (section.Name.compare(BackupFormat::CategoryInfos, Qt::CaseInsensitive) != 0)
            continue;
        for (int position = 0; position < section.Count(); ++position) {
            const QString &name = section.GetValueByIndex(position)->Name;
            if (name.endsWith(BackupFormat::FileNameSuffix, Qt::CaseInsensitive) &&
                !section.ReadString(name).trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

void TBackupFileReader::ReadFileInfo()
{
    namespace format = BackupFormat;
    TFileInfoIni &description = m_structure->ContentDescription();
    m_sourceAppName = description.ReadString(format::BasicInfos, format::SourceAppName);
    m_sourceAppID = description.ReadString(format::BasicInfos, format::SourceAppID);
    m_sourceAppVersion = description.ReadVersion(format::BasicInfos, format::SourceAppVersion);
    m_backupAppVersion = description.ReadVersion(format::BasicInfos, format::BackupAppVersion);
    m_backupAppID = description.ReadString(format::BasicInfos, format::BackupAppID);
    m_windowsVersion = WindowsVersionOfText(description.ReadString(format::BasicInfos, format::WindowsVersion));
    m_backupDate = description.ReadDate(format::BasicInfos, format::BackupDate);
    m_userComment = description.ReadString(format::BasicInfos, format::UserComment);
    m_name = description.ReadString(format::SourceProfileInfos, format::Name);
    m_id = description.ReadString(format::SourceProfileInfos, format::ID);
    m_storeRoot = description.ReadString(format::SourceProfileInfos, format::StoreRoot);
    m_isDefault = description.ReadBool(format::SourceProfileInfos, format::IsDefault);
    if (m_backupDate == 0) {
        TFileInfo info;
        GetFileInfo(m_fileName, info);
        m_backupDate = info.FileDate;
    }
    TakeOutClearTextPasswords();
}

void TBackupFileReader::TakeOutClearTextPasswords()
{
    // An old backup's password in clear is taken out of every "BasicInfos"
    // section, so that nothing that shows or logs the description carries it
    // on. The first one guards the backup.
    TFileInfoIni &description = m_structure->ContentDescription();
    for (int index = 0; index < description.GetSectionCount(); ++index) {
        TFileInfoIniSection &section = *description.GetSection(index);
        const int position = section.IndexOfValue(BackupFormat::Password);
        if (section.Name.compare(BackupFormat::BasicInfos, Qt::CaseInsensitive) != 0 || position < 0)
            continue;
        m_clearTextPasswords.push_back({index, position, *section.GetValueByIndex(position)});
        if (m_storedPassword.isEmpty())
            m_storedPassword = section.ReadString(BackupFormat::Password);
        section.DeleteValue(BackupFormat::Password);
    }
}

QString TBackupFileReader::DescriptionTextToWrite()
{
    // The stored password guards the backup: it goes back with the
    // description, in the form it was read, and out of memory again at once.
    TFileInfoIni &description = m_structure->ContentDescription();
    std::vector<std::pair<TFileInfoIniSection *, QString>> restored;
    for (const TClearTextPassword &password : m_clearTextPasswords) {
        TFileInfoIniSection *section = description.GetSection(password.Section);
        if (section && section->InsertValue(password.Position, password.Value))
            restored.emplace_back(section, password.Value.Name);
    }
    const QString text = description.SaveToText();
    for (const auto &[section, name] : restored)
        section->DeleteValue(name);
    return text;
}

bool TBackupFileReader::StoredPasswordMatches(const QString &password) const
{
    return !m_storedPassword.isEmpty() && password == m_storedPassword;
}

void TBackupFileReader::SetPassword(const QString &password)
{
    m_userPassword = password;
    if (m_structure && !password.trimmed().isEmpty() && m_structure->Encrypted())
        m_structure->SetPassword(password);
}

namespace {

// What identifies an archive's entries: a rewrite of the comment must keep
// every one of them as it was.
struct TEntryFingerprint
{
    QString Name;
    std::uint32_t Crc = 0;
    qint64 CompressedSize = 0;
    qint64 Size = 0;
    bool operator==(const TEntryFingerprint &) const = default;
};

std::vector<TEntryFingerprint> EntriesOf(const zip::TZipReader &zip)
{
    std::vector<TEntryFingerprint> entries;
    entries.reserve(std::size_t(zip.EntryCount()));
    for (int index = 0; index < zip.EntryCount(); ++index)
        entries.push_back({zip.EntryFullPath(index), zip.EntryCrc32(index), zip.EntryCompressedSize(index),
                           zip.EntryUncompressedSize(index)});
    return entries;
}

// Reads the archive anew and compares it with what was meant to be written.
bool ArchiveHolds(const QString &file, const QByteArray &comment, const std::vector<TEntryFingerprint> &entries)
{
    zip::TZipReader check;
    check.IncompleteZipMode = zip::izAssumeBad;
    check.SetZipName(file);
    check.LoadArchiveDirectory();
    return !check.Repaired() && check.ArchiveComment() == comment && EntriesOf(check) == entries;
}

} // namespace

bool TBackupFileReader::WriteContentDescription()
{
    if (m_errorState != Opened)
        return false;
    // The engine writes the new archive beside the old one and renames it
    // into place only when it is complete, so a failure leaves the old file
    // as it was; the result is read back before it counts as written.
    try {
        zip::TZipWriter writer;
        writer.IncompleteZipMode = zip::izAssumeBad;
        writer.SetZipName(m_fileName);
        writer.LoadArchiveDirectory();
        const std::vector<TEntryFingerprint> entries = EntriesOf(writer);
        const QByteArray comment = DescriptionTextToWrite().toUtf8();
        writer.SetArchiveComment(comment);
        writer.SaveChangedComments();
        if (!ArchiveHolds(m_fileName, comment, entries))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    ReadFileInfo();
    return true;
}

void TBackupFileReader::SetProfile(std::unique_ptr<TAppProfile> profile)
{
    m_profile = std::move(profile);
}
