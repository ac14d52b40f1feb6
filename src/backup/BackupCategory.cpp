/*
 * Holds the shared behaviour of backup categories, which subclasses finish through the pure
 * virtual InitForBackup and InitForRestore. Create builds the object and then runs Construct on
 * it, because the construction steps are virtual. Construct sets the identity, strips mnemonics
 * from the caption, then fills the file list for the mode fixed from the profile. The path setters
 * check folders before storing them. File lookups compare names without regard to letter case. The
 * backup and restore hooks default to doing nothing and succeeding.
 */
#include "backup/BackupCategory.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileReader.h"
#include "functions/FileInfoIni.h"
#include "functions/Mnemonics.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "zip/ZipLib.h"

namespace {

constexpr int CategoryInitFailed = 10284;
constexpr int NoRestoreFolder = 22474;

} // namespace

// The mode is 1 when the profile reads from a backup file and 0 otherwise, and it never changes
// after this.
TBackupCategory::TBackupCategory(ConstructionKey, TAppProfile &profile)
    : m_profile(profile), m_mode(profile.FromBackupFile() ? 1 : 0)
{
}

TBackupCategory::~TBackupCategory() = default;

void TBackupCategory::Construct()
{
    // The order matters: the identity comes first, so the error message below can already name the
    // category by its caption.
    try {
        SetIdentity();
        // Captions come from the check boxes' texts; messages show them as read.
        m_caption = WithoutMnemonics(m_caption);
        // If an init method throws partway, the category keeps whatever files it had listed up to
        // that point.
        if (m_mode == 0)
            InitForBackup();
        else
            InitForRestore();
    } catch (const std::exception &error) {
        // One failing category must not stop its profile from creating the others.
        ShowErrorMessageFmt(CategoryInitFailed, {m_caption, ExceptionClassName(error), ExceptionMessage(error)});
    }
}

void TBackupCategory::SetIdentity() {}

void TBackupCategory::Refresh() {}

void TBackupCategory::SetBackupTempPath(const QString &folder, const QString &fault)
{
    // An empty folder stays empty rather than gaining a backslash, so an empty BackupTempPath
    // still means that no folder exists.
    m_backupTempPath = folder.isEmpty() ? QString() : AddTrailingBackslash(folder);
    m_backupTempPathFault = fault;
}

void TBackupCategory::SetRestorePath(const QString &folder)
{
    // The check comes before the assignment, so a rejected folder leaves the previous restore path
    // in place.
    if (!zip::DirectoryExists(folder))
        throw Exception(QStringLiteral("RestorePath does not exists!\r\r") + folder);
    m_restorePath = AddTrailingBackslash(folder);
}

void TBackupCategory::SetRestoreTempPath(const QString &folder)
{
    if (!zip::DirectoryExists(folder))
        throw Exception(QStringLiteral("RestoreTempPath does not exists!"));
    m_restoreTempPath = AddTrailingBackslash(folder);
}

void TBackupCategory::SetSystemCategory(TBackupCategory &category)
{
    // IDs are compared with plain case-sensitive QString equality; on a mismatch the earlier
    // pairing is kept.
    if (category.CategoryID() != m_categoryID)
        throw Exception(QStringLiteral("Category classes missmatch!\r") + m_categoryID + QStringLiteral(" <> ") +
                        category.CategoryID());
    m_systemCategory = &category;
}

bool TBackupCategory::HasFiles() const
{
    return !m_files.isEmpty();
}

QStringList TBackupCategory::RefusedEntries() const
{
    const TBackupFileReader *reader = m_profile.Reader();
    // Only restore mode reads a backup file. Without a reader, or a reader with no structure,
    // there are no refused entries.
    if (m_mode != 1 || !reader || !reader->Structure())
        return {};
    return reader->Structure()->UnusableEntriesOf(m_categoryID, m_archiveFolder);
}

bool TBackupCategory::HasFilesOrRefusedEntries() const
{
    // RefusedEntries is built anew on each call, so the cheaper HasFiles test runs first.
    return HasFiles() || !RefusedEntries().isEmpty();
}

QStringList TBackupCategory::GetFileList()
{
    // Refresh runs first, so any files a subclass exports there are already in the copy returned.
    Refresh();
    return m_files;
}

void TBackupCategory::CleanUpAfterBackup() {}

bool TBackupCategory::ContainsFile(const QString &file) const
{
    // For example, "C:\Data\A.db" matches "c:\data\a.DB".
    return m_files.contains(file, Qt::CaseInsensitive);
}

void TBackupCategory::RequireFile(const QString &file) const
{
    if (!ContainsFile(file))
        throw Exception(QStringLiteral("File does not exist in this Category: \r") + m_caption + QStringLiteral(" != ") +
                        file);
}

const QString &TBackupCategory::RequireRestorePath() const
{
    if (m_restorePath.isEmpty())
        throw Exception(GlobalStringFmt(NoRestoreFolder, {m_caption}));
    return m_restorePath;
}

QString TBackupCategory::GetArchivePath(const QString &file) const
{
    RequireFile(file);
    // The source folder is dropped. For example, "C:\x\Inbox.db" with archive folder "Mail\"
    // becomes "Mail\Inbox.db". Two sources with the same name therefore share one entry path.
    return m_archiveFolder + zip::ExtractFileName(file);
}

void TBackupCategory::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    RequireFile(archivePath);
    // The archive path is appended to the restore path as it stands. For example, "D:\R\" plus
    // "Mail\Inbox.db" gives "D:\R\Mail\Inbox.db". The base ignores the assigned targets.
    target = RequireRestorePath() + archivePath;
}

void TBackupCategory::GetFileInfoText(const QString &file, QString &text) const
{
    if (!ContainsFile(file))
        throw Exception(QStringLiteral("File does not exist this Category: \r") + file);
    // The comment is a two-key INI text: the category ID and the original file name, both in the
    // BasicInfos section.
    TFileInfoIni comment;
    comment.WriteString(QStringLiteral("BasicInfos"), QStringLiteral("CategoryID"), m_categoryID, true);
    comment.WriteString(QStringLiteral("BasicInfos"), QStringLiteral("OriginalFilename"), file, true);
    text = comment.SaveToText();
}

void TBackupCategory::WriteCategoryInfos(TFileInfoIni &) {}

bool TBackupCategory::BeforeBackup()
{
    return true;
}

bool TBackupCategory::AfterBackup()
{
    return true;
}

bool TBackupCategory::BeforeRestore()
{
    return true;
}

bool TBackupCategory::AfterRestore()
{
    return true;
}

bool TBackupCategory::FinishRestore()
{
    // The base has nothing to post-process: it empties both lists and reports success.
    m_restoredFiles.clear();
    m_restoreErrors.clear();
    return true;
}

void TBackupCategory::AddRestoredFile(const QString &file)
{
    m_restoredFiles.append(file);
}

// The base ignores replacements. Subclasses that report where the old files were kept override
// this.
void TBackupCategory::AddReplacedFile(const QString &, const QString &) {}
