/*
 * Creates a backup archive from the selected categories of a creation info. Execute hands out a
 * temporary folder for this run, then Prepare plans every category's files. Files whose names
 * cannot be stored, or whose archive paths are already taken, are dropped during planning.
 * WriteArchive compresses the planned files into a ".partial" archive and swaps it atomically into
 * place. The categories are then cleaned up, and Check tests the CRCs and completeness to set the
 * final status. During zipping, HandleBeginZipFile and HandleStartZip look up the planned record
 * at m_currentIndex: the first may ask the user about locked files, the second sets the entry's
 * unique name and comment.
 */
#include "backup/BackupFileCreator.h"

#include "backup/AddOnFunctionsUnit.h"
#include "backup/AppProfile.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupTargetApplication.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/FileNameText.h"
#include "platform/FileUse.h"
#include "platform/FolderHandle.h"
#include "platform/Paths.h"
#include "platform/Prefix.h"
#include "platform/UserInteraction.h"
#include "platform/WineServer.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipStream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// Numbers of the texts that the message and dialog functions below look up.
constexpr int kNotEnoughRoom = 10266;
constexpr int kUnexpectedError = 10267;
constexpr int kCannotCreate = 10268;
constexpr int kIncomplete = 10269;
constexpr int kCheckFailed = 10280;
constexpr int kCategoryFailed = 10282;
constexpr int kFileInUse = 10318;
constexpr int kAccessDenied = 10319;
constexpr int kCloseWindowsPrograms = 10320;
constexpr int kRegistryStale = 10321;
constexpr int kWindowsProgramsNobodyCloses = 23360;
constexpr int kNoRunTempFolder = 23100;
constexpr int kPreparationStep = 23101;

// The run's own folder for temporary files in the temporary folder.
const QByteArray kRunTempFolderPrefix = QByteArrayLiteral(".~serravel-run.");

// The help topic that every dialog here opens.
const QString kHelpTopic = QStringLiteral("index.html");

// A user answering Retry forever, or a run without anyone to answer (whose
// dialogs take their default button, Retry), must not hold the backup: after
// this many retries of one file it is zipped as if ignored.
constexpr int kMaxLockRetries = 20;

// Removes the temporary archive of a run unless it was put in place.
class TemporaryArchive
{
public:
    // The guard keeps references to the creator's own members, so WriteArchive clearing them after
    // a successful swap tells the destructor there is nothing to remove.
    TemporaryArchive(QString &path, std::optional<platform::TFileInMaking> &mark) : m_path(path), m_mark(mark) {}
    ~TemporaryArchive()
    {
        // An empty path means the archive was already put in place or never made, so nothing is
        // deleted.
        if (!m_path.isEmpty())
            QFile::remove(platform::HostPath(m_path));
        m_path.clear();
        m_mark.reset();
    }
    TemporaryArchive(const TemporaryArchive &) = delete;
    TemporaryArchive &operator=(const TemporaryArchive &) = delete;

private:
    QString &m_path;
    std::optional<platform::TFileInMaking> &m_mark;
};

} // namespace

TBackupFileCreator::TBackupFileCreator(std::unique_ptr<TBackupZipComponent> zip)
    : TBackupFileProcessor(std::move(zip))
{
    AllowStatuses(ProcessingStatus::CreatorStatuses);
}

void TBackupFileCreator::SetProcessingInfo(std::unique_ptr<TBackupProcessingInfo> info)
{
    // Each new processing info turns the lock check back on. An Ignore All answer or a running
    // add-on turns it off until the next info is set.
    m_doLockCheck = true;
    ZqAssert(dynamic_cast<TBackupCreationInfo *>(info.get()) != nullptr,
             QStringLiteral("TBackupCreationInfo expected as ProcessingInfo"));
    TBackupFileProcessor::SetProcessingInfo(std::move(info));
}

const TBackupCreationInfo &TBackupFileCreator::CreationInfo() const
{
    // This downcast relies on the assertion in SetProcessingInfo.
    return static_cast<const TBackupCreationInfo &>(*ProcessingInfo());
}

QString TBackupFileCreator::TargetFile() const
{
    // The parts are joined directly, with no separator inserted between folder and name.
    return CreationInfo().TargetFolder + CreationInfo().FileName;
}

void TBackupFileCreator::Execute()
{
    // A cancel is honoured while preparing and writing; it is refused again just before the check.
    m_cancelAllowed = true;
    TBackupFileProcessor::Execute();
    m_preparedCategories.clear();
    m_leftOutCategories.clear();
    m_unstorableFiles.clear();
    // Removed, with what the categories exported into it, when the run ends.
    const std::optional<platform::TScratchFolder> runTempFolder = HandOutRunTempFolder();
    // Whether the registry is current is decided at most once per run, by the first category that
    // reads it.
    m_registryAccess = RegistryAccess::Unknown;
    const TemporaryArchive temporaryArchive(m_temporaryArchive, m_temporaryArchiveMark);

    if (!Prepare()) {
        // Categories that stopped something for the backup get it back.
        CleanUpCategories(m_preparedCategories);
        // A cancel that arrived while the start itself was being reported
        // found no run to mark yet; the run ends as canceled all the same.
        if (m_canceled && GetStatus() == ProcessingStatus::Started)
            SetStatus(ProcessingStatus::Canceled);
        return;
    }

    const bool written = WriteArchive();
    // On this path every selected category is cleaned up, including those that preparation left
    // out.
    std::vector<TBackupCategory *> selected;
    for (TBackupCategory *category : CreationInfo().Categories)
        if (category)
            selected.push_back(category);
    CleanUpCategories(selected);
    AfterProcessing();
    if (m_canceled)
        return;
    if (!written) {
        SetStatus(ProcessingStatus::ArchiveFailed);
        return;
    }
    // The archive is complete and in place: its test and its check only
    // report on it, so a cancel could only call a good backup lost.
    m_cancelAllowed = false;
    // The swap has already put the archive in place, so its status is ArchiveDone before any test
    // runs.
    SetStatus(ProcessingStatus::ArchiveDone);
    Check();
}

// Every run exports into a folder of its own, so that two runs at once (two
// profiles at the same hour) never read or remove each other's exports.
std::optional<platform::TScratchFolder> TBackupFileCreator::HandOutRunTempFolder()
{
    const TBackupCreationInfo &info = CreationInfo();
    // When no selected category writes temporary files, no folder is made and no category is given
    // a path.
    if (std::none_of(info.Categories.cbegin(), info.Categories.cend(),
                     [](const TBackupCategory *category) { return category && category->WritesBackupTempFiles(); }))
        return std::nullopt;
    // The base folder is the configured TempFolder, or the system temporary folder when that is
    // empty.
    const QString base = info.TempFolder.isEmpty() ? GetTempFolder() : info.TempFolder;
    QString error;
    std::optional<platform::TScratchFolder> folder =
        platform::TScratchFolder::Create(platform::HostPath(base), kRunTempFolderPrefix, error);
    // The folder is created on the host but given to the categories as a Windows path. On failure
    // it is empty.
    const QString path = folder ? platform::WindowsPath(folder->Path()) : QString();
    // The message names the folder as the user knows it; the system's error names the host path.
    const QString fault =
        folder ? QString() : GlobalStringFmt(kNoRunTempFolder, {base, platform::SystemReasonOf(error)});
    // Every category gets the same path and fault, including categories that never write temporary
    // files.
    for (TBackupCategory *category : info.Categories)
        if (category)
            category->SetBackupTempPath(path, fault);
    return folder;
}

bool TBackupFileCreator::Prepare()
{
    const TBackupCreationInfo &info = CreationInfo();
    try {
        Zip().Reset();
        // A new archive every time: freshening an existing backup would keep
        // the entries of files no longer selected under a new description.
        m_temporaryArchive = MakeUniqueFileName(TargetFile() + QStringLiteral(".partial"));
        m_temporaryArchiveMark.emplace(platform::HostPath(m_temporaryArchive));
        Zip().SetZipName(m_temporaryArchive);
        // Temporary files go in the target folder, on the same drive as the archive.
        Zip().SetTempPath(info.TargetFolder);
        Zip().SetPackLevel(info.CompressionLevel);
        Zip().SetPassword(zip::ZipPassword(info.Password));
        Zip().SetEncryptStrength(info.EncryptStrength);
        Zip().SetStorePaths(true);
        Zip().SetZipAction(zip::zaReplace);
        // The CRC test then reads only what was not tested while writing.
        Zip().SetTestWhileWriting(info.DoCRCCheck);

        m_currentCategoryID.clear();
        m_currentCategory = nullptr;
        m_badCRCFiles.clear();
        m_missingAfterZip.clear();
        m_sizeMismatchFiles.clear();
        m_categoryInfos = TFileInfoIni();
        m_usedEntryNames.clear();
        m_plannedFiles.clear();
        m_fileCounter = 0;
        // Archive paths taken so far, shared across categories; the key is the case-folded path
        // and the value the source file.
        TUsedArchivePaths usedPaths;
        for (TBackupCategory *category : info.Categories) {
            if (!category)
                continue;
            if (m_canceled)
                break;
            m_currentCategory = category;
            // PrepareCategory catches its own errors, so the catch below handles only failures
            // outside it, such as the zip settings.
            PrepareCategory(*category, usedPaths);
        }
        m_currentCategory = nullptr;
    } catch (const std::exception &error) {
        SetStatus(ProcessingStatus::PreparationFailed);
        ShowErrorMessageFmt(kUnexpectedError, {QStringLiteral("1: ") + ExceptionClassName(error)});
        // The caption is shown in a second message, naming the category being prepared when the
        // error came.
        if (m_currentCategory)
            platform::Interaction().ShowMessage(m_currentCategory->Caption());
        m_currentCategory = nullptr;
        return false;
    }
    // Preparation counts as successful only if nothing canceled it and no step changed the status
    // away from Started.
    return !m_canceled && GetStatus() == ProcessingStatus::Started;
}

void TBackupFileCreator::PrepareCategory(TBackupCategory &category, TUsedArchivePaths &usedPaths)
{
    // These sizes let a failing category remove exactly the records it added.
    const std::size_t plannedBefore = m_plannedFiles.size();
    const std::size_t unstorableBefore = m_unstorableFiles.size();
    const std::size_t skippedBefore = m_skippedFiles.size();
    // The stage and the file counter go into the error message. For example, a failure while
    // planning the fourth file reports stage 6 with counter 3.
    int stage = 0;
    try {
        stage = 1;
        if (!category.HasFiles())
            throw Exception(QStringLiteral("Category does not exists: ") + category.Caption());
        stage = 2;
        if (OnCategoryChange)
            OnCategoryChange(*this, QString(), category.CategoryID());
        stage = 3;
        // This check comes before the category joins the prepared list, so a stale registry leaves
        // it out without a later cleanup.
        if (category.ReadsRegistry())
            RequireCurrentRegistry();
        // The category joins the list before BeforeBackup, so one whose BeforeBackup throws is
        // still cleaned up if preparation fails.
        m_preparedCategories.push_back(&category);
        category.BeforeBackup();
        stage = 4;
        category.WriteCategoryInfos(m_categoryInfos);
        stage = 5;
        QStringList files = category.GetFileList();
        stage = 6;
        // The category's paths count as used only once all of its files are planned.
        TUsedArchivePaths categoryPaths;
        // The counter advances only for kept files: removing a file moves the next one to the same
        // index.
        for (m_fileCounter = 0; m_fileCounter < files.size();) {
            const QString &file = files[m_fileCounter];
            if (platform::HoldsKeptNameBytes(file)) {
                m_unstorableFiles.push_back({file, QString(), &category, 0, 0});
                files.removeAt(m_fileCounter);
                continue;
            }
            const QString archivePath = category.GetArchivePath(file);
            const QString key = archivePath.toCaseFolded();
            // Earlier categories are searched first, then this one. If category A planned
            // "C:\a\x.db" as "Mail\x.db", the same file in B is dropped silently. "C:\b\X.DB"
            // folds to the same key with another owner, so it is reported as skipped.
            const QString owner = usedPaths.value(key, categoryPaths.value(key));
            if (!owner.isEmpty()) {
                // A file another category already backs up is stored once; another
                // file under the same name (a Linux name that differs only in
                // letter case) cannot be stored beside it and is reported.
                if (owner != file)
                    m_skippedFiles.push_back({file, zip::srNoOverwrite, int(m_plannedFiles.size())});
                files.removeAt(m_fileCounter);
                continue;
            }
            m_plannedFiles.push_back({file, archivePath, &category, 0, 0});
            categoryPaths.insert(key, file);
            ++m_fileCounter;
            // Processing events keeps the window responsive and lets a cancel arrive during long
            // lists.
            QCoreApplication::processEvents();
        }
        stage = 7;
        // The paths are merged only here, so a category that throws midway leaves the shared paths
        // untouched.
        usedPaths.insert(categoryPaths);
        // After the removals, the files handed to the zip are in the same order as the records
        // just planned.
        Zip().AddFiles(files);
    } catch (const std::exception &error) {
        ShowErrorMessageFmt(kCategoryFailed,
                            {category.Caption(), ExceptionClassName(error) + QLatin1Char('\r') + ExceptionMessage(error) +
                                                     QLatin1Char('\r') +
                                                     GlobalStringFmt(kPreparationStep, {stage, m_fileCounter})});
        // A left-out category later turns a clean Finished into FinishedWithSkippedFiles.
        m_leftOutCategories.push_back({category.Caption(), ExceptionMessage(error)});
        // The record lists are rolled back, but the category stays in the prepared list, so it is
        // still cleaned up.
        m_plannedFiles.resize(plannedBefore);
        m_unstorableFiles.resize(unstorableBefore);
        m_skippedFiles.resize(skippedBefore);
    }
}

bool TBackupFileCreator::WriteArchive()
{
    const TBackupCreationInfo &info = CreationInfo();
    const QString target = TargetFile();
    try {
        SetStatus(ProcessingStatus::Writing);
        {
            // Stops the add-on again when the archive is written, or the writing failed.
            const TAddOnAutoRun addOn(info.DoAutoRun);
            // While the add-on runs, no lock dialogs are shown for the rest of the run.
            if (addOn.AddOnRunning())
                m_doLockCheck = false;
            // The description is set as the archive comment before compressing, so it is written
            // with the archive.
            WriteContentDescription();
            Zip().CompressFiles();
        }
        // A canceled run leaves the partial archive for the guard to delete.
        if (m_canceled)
            return false;
        QString error;
        // A failed swap is thrown as a create error, so the user sees the same message as for an
        // archive that could not be made.
        if (!platform::ReplaceFileAtomically(platform::HostPath(m_temporaryArchive), platform::HostPath(target),
                                             &error))
            throw zip::EFCreateError(error);
        // Clearing both members marks the archive as placed, so the guard keeps it.
        m_temporaryArchive.clear();
        m_temporaryArchiveMark.reset();
        return true;
    } catch (const zip::EUserCanceled &) {
    } catch (const zip::ENotEnoughRoom &) {
        ShowErrorMessageFmt(kNotEnoughRoom, {platform::PrintableName(target)});
    } catch (const zip::EFCreateError &) {
        ShowErrorMessageFmt(kCannotCreate, {platform::PrintableName(target)});
    } catch (const zip::EIncompleteZip &) {
        ShowErrorMessageFmt(kIncomplete, {platform::PrintableName(target)});
    } catch (const zip::EBadZipFile &) {
        ShowErrorMessageFmt(kIncomplete, {platform::PrintableName(target)});
    } catch (const std::exception &error) {
        ShowErrorMessageFmt(kUnexpectedError, {QStringLiteral("2: ") + ExceptionClassName(error) +
                                               QStringLiteral(" - ") + ExceptionMessage(error)});
    }
    return false;
}

void TBackupFileCreator::CleanUpCategories(const std::vector<TBackupCategory *> &categories)
{
    // Each category has its own try block, so one failure does not stop the rest. A throwing
    // CleanUpAfterBackup skips that category's AfterBackup.
    for (TBackupCategory *category : categories) {
        try {
            category->CleanUpAfterBackup();
            category->AfterBackup();
        } catch (const std::exception &error) {
            ShowErrorMessageFmt(kCategoryFailed, {category->Caption(), ExceptionClassName(error) +
                                                                           QLatin1Char('\r') + ExceptionMessage(error)});
        }
    }
}

void TBackupFileCreator::Check()
{
    const TBackupCreationInfo &info = CreationInfo();
    try {
        bool errors = false;
        if (info.DoCRCCheck) {
            SetStatus(ProcessingStatus::TestingArchive);
            // The test reads the final target, because the partial file no longer exists after the
            // swap.
            Zip().SetZipName(TargetFile());
            Zip().SetPassword(zip::ZipPassword(info.Password));
            m_testing = true;
            // m_testing is reset on every exit from the test, including an exception, before the
            // exception is passed on.
            try {
                errors = !Zip().TestAllEntries();
            } catch (...) {
                m_testing = false;
                throw;
            }
            m_testing = false;
        }
        if (info.DoCompleteCheck) {
            SetStatus(ProcessingStatus::CheckingCompleteness);
            Zip().SetZipName(TargetFile());
            // CompletenessErrors is called first, so it runs and fills its lists even when the CRC
            // test already found errors.
            errors = CompletenessErrors() || errors;
        }
        quint8 status = ResultStatus(errors);
        // A backup without a category that was selected, or without a file
        // whose name it cannot hold, is not complete.
        if (status == ProcessingStatus::Finished && (!m_leftOutCategories.empty() || !m_unstorableFiles.empty()))
            status = ProcessingStatus::FinishedWithSkippedFiles;
        SetStatus(status);
    } catch (const std::exception &error) {
        ShowErrorMessageFmt(kCheckFailed, {ExceptionMessage(error)});
        SetStatus(ProcessingStatus::CheckFailed);
    }
}

bool TBackupFileCreator::CompletenessErrors()
{
    bool errors = false;
    const int count = int(m_plannedFiles.size());
    const int entries = Zip().EntryCount();
    for (int index = 0; index < count; ++index) {
        const TZipInfo &record = m_plannedFiles[std::size_t(index)];
        if (OnFileProgress)
            OnFileProgress(*this, record.ArchivePath, GetStatus(),
                           record.Category ? record.Category->CategoryID() : QString());
        if (OnProgress)
            OnProgress(*this, int(std::lround((index + 1) * 100.0 / count)));
        int found = -1;
        // Each planned file is looked up by a linear search over all entries, comparing exact,
        // case-sensitive paths.
        for (int entry = 0; entry < entries && found < 0; ++entry)
            if (Zip().EntryFullPath(entry) == record.ArchivePath)
                found = entry;
        // The report gets two lines per file: the source path, then the archive path indented
        // three spaces.
        const QStringList lines{record.SourcePath, QStringLiteral("   ") + record.ArchivePath};
        if (found < 0) {
            m_missingAfterZip << lines;
            errors = true;
        } else if (Zip().EntryUncompressedSize(found) != record.Size) {
            m_sizeMismatchFiles << lines;
            errors = true;
        }
    }
    return errors;
}

QStringList TBackupFileCreator::GetUnstorableFilesReport() const
{
    QStringList report;
    // Three lines per file: the printable name, a tab followed by the category caption, and an
    // empty line as a separator.
    for (const TZipInfo &file : m_unstorableFiles)
        report << platform::PrintableName(file.SourcePath)
               << QLatin1Char('\t') + (file.Category ? file.Category->Caption() : QString()) << QString();
    return report;
}

void TBackupFileCreator::WriteContentDescription()
{
    const TBackupCreationInfo &info = CreationInfo();
    const TFileInfoIni description = BuildContentDescription(info.BasicInfo, info.SourceProfile, m_categoryInfos);
    // The archive comment is stored as UTF-8 bytes.
    Zip().SetArchiveComment(description.SaveToText().toUtf8());
}

void TBackupFileCreator::HandleBeginZipFile(const QString &fileName, int fileListIndex)
{
    TBackupFileProcessor::HandleBeginZipFile(fileName, fileListIndex);
    // There is no check while it is switched off, or while no planned file is current.
    if (!m_doLockCheck || m_currentIndex < 0)
        return;
    const TBackupCategory *category = m_plannedFiles[std::size_t(m_currentIndex)].Category;
    if (!category || !category->LockCheck())
        return;
    // At most kMaxLockRetries dialogs are shown; after the last Retry the loop ends and the file
    // is zipped anyway.
    for (int retries = 0; retries < kMaxLockRetries; ++retries) {
        const platform::FileUse use = platform::TestFileUse(fileName);
        // A missing file is not asked about here; the completeness check reports it later.
        if (use == platform::FileUse::Free || use == platform::FileUse::Missing)
            return;
        // The access-denied dialog names only the file; the in-use dialog also names the category
        // and the target application.
        const int answer =
            use == platform::FileUse::AccessDenied
                ? RetryIgnoreDlgFmt(kAccessDenied, {platform::PrintableName(fileName)}, RegistryKey, HelpFile,
                                    kHelpTopic)
                : RetryIgnoreDlgFmt(kFileInUse, {platform::PrintableName(fileName), category->Caption(),
                                                 category->Profile().TargetApp().AppName()},
                                    RegistryKey, HelpFile, kHelpTopic);
        // Ignore All turns off lock checking for every later file of this run.
        if (answer == mrIgnoreAll)
            m_doLockCheck = false;
        if (answer != mrRetry)
            return;
    }
}

void TBackupFileCreator::HandleStartZip(const QString &fileName, zip::TZipHeaderInfo &header, bool &skip)
{
    TBackupFileProcessor::HandleStartZip(fileName, header, skip);
    if (m_currentIndex < 0)
        return;
    const TZipInfo &record = m_plannedFiles[std::size_t(m_currentIndex)];
    // The name is made unique against the entries already written in this run, so two files
    // planned under the same path still get separate entries.
    const QString entryName = MakeUniqueFileName(record.ArchivePath, &m_usedEntryNames);
    m_usedEntryNames.append(entryName);
    // For example, "Mail\x.db" splits into "Mail\" and "x.db". A path with no backslash gives -1 +
    // 1 = 0, so an empty directory and the whole name.
    const qsizetype split = entryName.lastIndexOf(u'\\') + 1;
    header.SetEntryDirectory(entryName.left(split));
    header.SetEntryName(entryName.mid(split));
    QString comment;
    // Without a category the entry comment stays empty.
    if (record.Category)
        record.Category->GetFileInfoText(record.SourcePath, comment);
    header.SetEntryComment(comment.toUtf8());
    m_currentFile = record.SourcePath;
}

void TBackupFileCreator::RequireCurrentRegistry()
{
    // Only the first call waits for the Wine server; later registry categories reuse the result.
    if (m_registryAccess == RegistryAccess::Unknown)
        m_registryAccess = WaitForWineServer() ? RegistryAccess::Current : RegistryAccess::Stale;
    // The exception is caught by PrepareCategory, which leaves only this category out of the
    // backup.
    if (m_registryAccess == RegistryAccess::Stale)
        throw Exception(GlobalStringFmt(kRegistryStale, {platform::PrefixPath()}));
}

// Wine keeps registry changes in its server and writes them to the prefix's
// files later; while the server runs, the files may be stale.
bool TBackupFileCreator::WaitForWineServer()
{
    const QString prefix = platform::PrefixPath();
    // If no Wine server is running for the prefix, its registry files are already current.
    if (!platform::IsWineServerRunning(prefix))
        return true;
    if (!platform::Interaction().IsAttended()) {
        // Nobody can close the programs or click OK: the run waits all the
        // same and says what to do before the next one.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(WineServerWait);
        ShowInfoMessageWithText(kCloseWindowsPrograms, kWindowsProgramsNobodyCloses, {prefix, int(seconds.count())});
    } else if (!ConfirmDlgFmt(kCloseWindowsPrograms, {prefix}, RegistryKey, HelpFile, kHelpTopic)) {
        return false;
    }
    // The wait is capped at WineServerWait. Each round handles events for up to 50 ms, then sleeps
    // 100 ms.
    const QDeadlineTimer deadline(WineServerWait);
    while (platform::IsWineServerRunning(prefix)) {
        // A cancel or the deadline ends the wait with the registry counted as stale.
        if (m_canceled || deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}
