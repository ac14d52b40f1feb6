/*
 * Restores the planned entries of an opened backup to their places on this computer. Execute runs
 * Prepare, which resets the base and the loader's own report state, sets up the zip component from
 * the restore info and plans each category into m_plannedFiles and the component's file list.
 * Extract then runs the extraction, during which the component's events settle each planned
 * record, put existing targets aside and tell categories what arrived. Afterwards unsettled
 * records are reported and the categories finish. m_sizeMismatchFiles collects the report, and any
 * line in it makes the run end as FinishedWithErrors.
 */
#include "backup/BackupFileLoader.h"

#include "backup/BackupFileReader.h"
#include "backup/ExistingFileAside.h"
#include "functions/StringTable.h"
#include "functions/ZqFormat.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/FileNameText.h"
#include "platform/Paths.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipLib.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <optional>

namespace {

// Ids of texts in the program's string table, read through TStringTable::Program().Text by the
// message and report calls below.
enum Text {
    NotEnoughRoom = 10266,
    FatalUnzipError = 10308,
    DamagedArchive = 10309,
    RestoreError = 10310,
    CountMismatch = 10311,
    FileNotInZip = 10312,
    ExistingFileKept = 10313,
    FileNotRestored = 10314,
    ExistingFileNotPutBack = 22372,
    UnusableEntriesNotRestored = 22168,
    NamesDifferInCaseOnly = 23390,
};

// The text of an error that is no exception of ours.
const QString UnknownError = QStringLiteral("Unknown error");

// A report line naming files as reports show them.
QString ReportLine(int id, std::initializer_list<QString> files)
{
    // Each file is made printable first; the list then fills the text's placeholders in order. For
    // ExistingFileNotPutBack, for example, the first is the original place and the second where
    // the old file was kept.
    FormatArgs shown;
    for (const QString &file : files)
        shown.push_back(platform::PrintableName(file));
    return Format(TStringTable::Program().Text(id), shown);
}

bool IsDesktopIni(const QString &file)
{
    // Only the last path part is compared, upper-cased, so "Folder/desktop.ini" matches. Such
    // files are dropped from every category's list before planning.
    return zip::ExtractFileName(file).toUpper() == QLatin1String("DESKTOP.INI");
}

} // namespace

TBackupFileLoader::TBackupFileLoader(std::unique_ptr<TBackupZipComponent> zip)
    : TBackupFileProcessor(std::move(zip))
{
    // With this flag false the base Cancel returns at once, so a restore ignores cancel requests;
    // SetStatus accepts only the loader's statuses from here on.
    m_cancelAllowed = false;
    AllowStatuses(ProcessingStatus::LoaderStatuses);
}

void TBackupFileLoader::SetProcessingInfo(std::unique_ptr<TBackupProcessingInfo> info)
{
    // The type is checked before the info is handed over, so that RestoreInfo's static_cast can
    // rely on it.
    ZqAssert(dynamic_cast<TBackupRestoreInfo *>(info.get()) != nullptr,
             QStringLiteral("TBackupRestoreInfo expected as ProcessingInfo"));
    TBackupFileProcessor::SetProcessingInfo(std::move(info));
}

TBackupRestoreInfo &TBackupFileLoader::RestoreInfo() const
{
    return static_cast<TBackupRestoreInfo &>(*ProcessingInfo());
}

void TBackupFileLoader::Execute()
{
    try {
        // Even after a successful Prepare, a status other than Started means no extraction.
        if (!Prepare() || Canceled() || GetStatus() != ProcessingStatus::Started)
            return;
        if (!Extract()) {
            // Extract has already shown its message and put kept files back; the categories are
            // neither finished nor reported in this case.
            SetStatus(ProcessingStatus::ArchiveFailed);
            return;
        }
        SetStatus(ProcessingStatus::ArchiveDone);
        ReportFilesNotRestored();
        FinishCategories();
        AfterProcessing();
        // Any line in m_sizeMismatchFiles (a category's errors, an unreported file, a file not put
        // back) gives FinishedWithErrors; otherwise skipped or missing files give
        // FinishedWithSkippedFiles, else Finished.
        SetStatus(ResultStatus(!m_sizeMismatchFiles.isEmpty()));
    } catch (const std::exception &error) {
        m_sizeMismatchFiles << ExceptionMessage(error);
        ShowErrorMessageFmt(RestoreError, FormatArgs{ExceptionClassName(error) + u'\r' + ExceptionMessage(error)});
        // SetStatus is called only on a real change, so OnStatusChange is not fired twice for the
        // same status.
        if (GetStatus() != ProcessingStatus::FinishedWithErrors)
            SetStatus(ProcessingStatus::FinishedWithErrors);
    } catch (...) {
        m_sizeMismatchFiles << UnknownError;
        ShowErrorMessageFmt(RestoreError, FormatArgs{UnknownError});
        if (GetStatus() != ProcessingStatus::FinishedWithErrors)
            SetStatus(ProcessingStatus::FinishedWithErrors);
    }
}

void TBackupFileLoader::SetUpZip()
{
    TBackupZipComponent &zip = Zip();
    const TBackupRestoreInfo &info = RestoreInfo();
    // The settings below are applied after a Reset. Overwrite mode is Always because
    // HandleStartUnZip moves each existing target aside before its entry is written.
    zip.Reset();
    zip.SetOverwriteMode(zip::Always);
    zip.SetZipName(info.BackupReader->FileName());
    zip.SetTempPath(info.TempFolder);
    zip.SetPassword(zip::ZipPassword(info.BackupReader->UserPassword()));
    zip.SetDestDir(info.TargetFolder);
}

bool TBackupFileLoader::Prepare()
{
    try {
        // The base Execute resets the cancel flag, the skipped and missing lists and the indexes,
        // asserts the info and sets Started; a throw from it is caught below as a preparation
        // failure.
        TBackupFileProcessor::Execute();
        m_sizeMismatchFiles.clear();
        m_failedFiles.clear();
        m_failedCategories.clear();
        m_filesAside.clear();
        m_settledFiles.clear();
        m_restoreNotes.clear();
        m_twinsLeftOut = 0;
        // The reader must be opened already: during planning its structure maps each archive path
        // to its entry index.
        ZqAssert(RestoreInfo().BackupReader != nullptr && RestoreInfo().BackupReader->Structure() != nullptr,
                 QStringLiteral("BackupReader not opened!"));
        SetUpZip();
        m_currentCategoryID.clear();
        // With no current category, the first extracted entry fires a category change without
        // finishing a category from an earlier run.
        m_currentCategory = nullptr;
        m_plannedFiles.clear();
        // Target paths planned so far across all categories; each category's GetSystemPath gets
        // the list.
        QStringList assignedTargets;
        for (TBackupCategory *category : RestoreInfo().Categories) {
            if (Canceled())
                break;
            if (category != nullptr)
                PlanCategoryAlone(*category, assignedTargets);
        }
        return true;
    } catch (const std::exception &error) {
        SetStatus(ProcessingStatus::PreparationFailed);
        // From planning only a file the backup lacks gets here, because PlanCategoryAlone rethrows
        // it; both the report line and the message name that file.
        if (dynamic_cast<const EZqFileNotInZip *>(&error) != nullptr) {
            m_sizeMismatchFiles << ReportLine(FileNotRestored, {ExceptionMessage(error)});
            ShowErrorMessageFmt(FileNotInZip, FormatArgs{platform::PrintableName(ExceptionMessage(error))});
        } else {
            m_sizeMismatchFiles << ExceptionMessage(error);
            // The message is prefixed with the id of the category being planned when the error
            // came, which FireCategoryChange stored.
            ShowErrorMessageFmt(RestoreError, FormatArgs{m_currentCategoryID + QStringLiteral(" - ") +
                                                         ExceptionClassName(error) + u'\r' +
                                                         ExceptionMessage(error)});
        }
        return false;
    } catch (...) {
        SetStatus(ProcessingStatus::PreparationFailed);
        m_sizeMismatchFiles << UnknownError;
        ShowErrorMessageFmt(RestoreError, FormatArgs{m_currentCategoryID + QStringLiteral(" - ") + UnknownError});
        return false;
    }
}

template <class Hook>
void TBackupFileLoader::RunCategoryHook(TBackupCategory &category, Hook &&hook)
{
    try {
        // Any exception becomes a report line under the category instead of passing on, so one
        // hook's failure stops neither the other categories nor the extraction.
        hook();
    } catch (const std::exception &error) {
        m_failedFiles[&category] << ExceptionMessage(error);
    } catch (...) {
        m_failedFiles[&category] << UnknownError;
    }
}

// A file the backup lacks still stops the whole restore, as nothing may be
// restored half-prepared; any other failure leaves this category out.
void TBackupFileLoader::PlanCategoryAlone(TBackupCategory &category, QStringList &assignedTargets)
{
    // Snapshots taken so that a failing category's partial records and targets can be taken back.
    const std::size_t plannedBefore = m_plannedFiles.size();
    const QStringList assignedBefore = assignedTargets;
    try {
        PlanCategory(category, assignedTargets);
        return;
    } catch (const EZqFileNotInZip &) {
        throw;
    } catch (const std::exception &error) {
        m_failedFiles[&category] << ExceptionMessage(error);
    } catch (...) {
        m_failedFiles[&category] << UnknownError;
    }
    // Truncating works because PlanCategory only appends records. Zip().AddFiles is its last step,
    // so a category that throws earlier has handed no names to the component.
    m_plannedFiles.resize(plannedBefore);
    assignedTargets = assignedBefore;
    // Marked as failed, the category gets no FinishRestore and no notes, but its errors still
    // reach the report in FinishCategories.
    m_failedCategories.insert(&category);
    // What the category took for its restore is given back.
    RunCategoryHook(category, [&] { category.AfterRestore(); });
}

void TBackupFileLoader::PlanCategory(TBackupCategory &category, QStringList &assignedTargets)
{
    // The id stored here is what Prepare's error message puts in front.
    FireCategoryChange(category.CategoryID());
    const TBackupFileStructure &structure = *RestoreInfo().BackupReader->Structure();
    // The tree holds no entry whose name cannot be used, so the category
    // never sees them; its report names them, also when they are all it has,
    // and then the category is left out.
    const QStringList unusable = structure.UnusableEntriesOf(category.CategoryID(), category.ArchiveFolder());
    // Each unusable entry is named in one report item, one per line.
    if (!unusable.isEmpty())
        m_failedFiles[&category] << Format(TStringTable::Program().Text(UnusableEntriesNotRestored),
                                           FormatArgs{platform::PrintableNames(unusable).join(QStringLiteral("\r\n"))});
    if (!category.HasFiles()) {
        // A category with neither files nor unusable entries raises, and PlanCategoryAlone leaves
        // it out. One whose only entries were unusable is marked failed here, before BeforeRestore
        // is called.
        if (unusable.isEmpty())
            throw Exception(QStringLiteral("Category does not exists: ") + category.Caption());
        m_failedCategories.insert(&category);
        return;
    }
    // BeforeRestore comes before GetFileList; if a later step throws, PlanCategoryAlone calls
    // AfterRestore to give back what it took.
    category.BeforeRestore();
    QStringList files = category.GetFileList();
    files.removeIf(IsDesktopIni);
    // Per entry name without regard to case, the first entry and its target:
    // Windows holds one of names that differ only in letter case, so a later
    // one is named and not restored rather than written over the first.
    QHash<QString, std::pair<QString, QString>> firstByName;
    QStringList planned;
    for (const QString &file : std::as_const(files)) {
        int index = -1;
        // A listed file without an entry raises EZqFileNotInZip, which ends the whole preparation
        // rather than just this category.
        if (!structure.GetZipIndex(file, index))
            throw EZqFileNotInZip(file);
        TZipInfo record;
        record.ArchivePath = file;
        record.Category = &category;
        record.ZipIndex = index;
        // The target on this computer is written into record.SourcePath, which for a restore names
        // where the file goes.
        category.GetSystemPath(file, assignedTargets, record.SourcePath);
        const QString name = file.toCaseFolded();
        // Example: "A/Foo.txt" is planned, then "a/foo.txt" comes; both fold to "a/foo.txt" but
        // are spelled differently, so the second is reported against the first's target and
        // counted in m_twinsLeftOut.
        if (const auto first = firstByName.constFind(name); first != firstByName.cend() && first->first != file) {
            m_failedFiles[&category] << ReportLine(NamesDifferInCaseOnly, {record.SourcePath, first->second});
            ++m_twinsLeftOut;
            continue;
        }
        firstByName.insert(name, {file, record.SourcePath});
        // Only planned files reserve their targets; a twin's target is never added.
        assignedTargets << record.SourcePath;
        m_plannedFiles.push_back(record);
        planned << file;
    }
    Zip().AddFiles(planned);
}

bool TBackupFileLoader::Extract()
{
    // The archive name is read up front for the messages below.
    const QString archive = Zip().ZipName();
    // Whatever happens, no old file stays aside for a file that did not come.
    const auto putBack = qScopeGuard([this] { PutBackUnreplacedFiles(); });
    try {
        SetStatus(ProcessingStatus::Extracting);
        Zip().ExtractFiles();
        return true;
    } catch (const zip::EUserCanceled &) {
        // A user cancel counts as a finished extraction; what follows depends on the status.
        return true;
    } catch (const zip::ENotEnoughRoom &) {
        ShowErrorMessageFmt(NotEnoughRoom, FormatArgs{platform::ShownPath(archive)});
    } catch (const zip::EFatalUnzipError &) {
        ShowErrorMessageFmt(FatalUnzipError, FormatArgs{platform::ShownPath(archive)});
    } catch (const zip::EIncompleteZip &) {
        // An incomplete and a malformed archive both get the damaged-archive message.
        ShowErrorMessageFmt(DamagedArchive, FormatArgs{platform::ShownPath(archive)});
    } catch (const zip::EBadZipFile &) {
        ShowErrorMessageFmt(DamagedArchive, FormatArgs{platform::ShownPath(archive)});
    } catch (const std::exception &error) {
        // CurrentFile names the file being handled when the failure came, after two line breaks.
        ShowErrorMessageFmt(RestoreError, FormatArgs{QStringLiteral("Restore: ") + ExceptionClassName(error) + u'\r' +
                                                     ExceptionMessage(error) + QStringLiteral("\r\r") +
                                                     CurrentFile()});
    } catch (...) {
        ShowErrorMessageFmt(RestoreError, FormatArgs{QStringLiteral("Restore: ") + UnknownError +
                                                     QStringLiteral("\r\r") + CurrentFile()});
    }
    // Every caught failure except a cancel ends here; the putBack guard still runs when the
    // function is left.
    return false;
}

// Every selected category finishes, also after another one failed. A
// category with files that did not arrive is reported as failed too.
void TBackupFileLoader::FinishCategories()
{
    for (TBackupCategory *category : RestoreInfo().Categories) {
        if (category == nullptr)
            continue;
        // Categories that failed during planning get no FinishRestore and leave no notes.
        if (!m_failedCategories.contains(category)) {
            RunCategoryHook(*category, [&] {
                // A false result adds the category's own error lines; an exception is recorded by
                // RunCategoryHook instead.
                if (!category->FinishRestore())
                    m_failedFiles[category] << category->RestoreErrors();
            });
            // Notes block: caption with a colon, the notes, then an empty line.
            if (const QStringList notes = category->RestoreNotes(); !notes.isEmpty())
                m_restoreNotes << category->Caption() + u':' << notes << QString();
        }
        // A category with no entry gets an empty list and no report block.
        const QStringList errors = m_failedFiles.value(category);
        if (errors.isEmpty())
            continue;
        // Report block: caption with a colon, all errors joined by CRLF into one item, then a
        // separator item.
        m_sizeMismatchFiles << category->Caption() + u':' << errors.join(QStringLiteral("\r\n"))
                            << QStringLiteral("\r\r");
    }
}

void TBackupFileLoader::HandleStartUnZip(int fileIndex, QString &fileName, bool &skip)
{
    // The base sets m_currentIndex to the planned record of this entry, or sets skip when the
    // entry is not planned.
    TBackupFileProcessor::HandleStartUnZip(fileIndex, fileName, skip);
    if (skip || m_currentIndex < 0)
        return;
    const TZipInfo &record = m_plannedFiles[std::size_t(m_currentIndex)];
    m_currentFile = record.SourcePath;
    FireFileProgress(record.SourcePath);
    // The old target must be put aside before the entry is written. When that fails, the entry is
    // skipped and marked settled, so ReportFilesNotRestored does not name it a second time.
    if (!KeepExistingFile(record)) {
        m_failedFiles[record.Category] << ReportLine(ExistingFileKept, {record.SourcePath});
        m_settledFiles.insert(m_currentIndex);
        skip = true;
        return;
    }
    // fileName is passed by reference; the planned target replaces the archive path in it.
    fileName = record.SourcePath;
}

void TBackupFileLoader::HandleEndUnZip(int fileIndex, const QString &fileName)
{
    TBackupFileProcessor::HandleEndUnZip(fileIndex, fileName);
    // The aside record is taken out here, so PutBackUnreplacedFiles leaves this file's old version
    // where it was kept; the category learns of it through AddReplacedFile.
    const std::optional<TExistingFileAside> aside =
        m_filesAside.contains(fileIndex) ? std::optional(m_filesAside.take(fileIndex)) : std::nullopt;
    // m_currentIndex still points to the record that HandleStartUnZip chose for this entry.
    if (m_currentIndex >= 0) {
        m_settledFiles.insert(m_currentIndex);
        const TZipInfo &record = m_plannedFiles[std::size_t(m_currentIndex)];
        if (record.Category)
            RunCategoryHook(*record.Category, [&] {
                record.Category->AddRestoredFile(record.SourcePath);
                // The place where the old file was kept is turned into a Windows path before the
                // category gets it.
                if (aside)
                    record.Category->AddReplacedFile(record.SourcePath, platform::WindowsPath(aside->KeptAt));
            });
    }
}

void TBackupFileLoader::AfterCategoryRestore(TBackupCategory &category)
{
    // The base calls category.AfterRestore; wrapping it lets a failing hook mark the category
    // instead of breaking off the extraction in the middle of an event.
    RunCategoryHook(category, [&] { TBackupFileProcessor::AfterCategoryRestore(category); });
}

void TBackupFileLoader::HandleStartUnZipInfo(int numFiles, qint64 totalBytes, bool &stopNow)
{
    // The base clears m_extractedFiles for this extraction.
    TBackupFileProcessor::HandleStartUnZipInfo(numFiles, totalBytes, stopNow);
    // The engine picks entries by name without regard to case, so each twin
    // left out comes along with its planned twin; it is skipped unwritten.
    if (numFiles != int(m_plannedFiles.size()) + m_twinsLeftOut)
        ShowErrorMessage(CountMismatch);
}

void TBackupFileLoader::HandleBadCRC(std::uint32_t calculatedCrc, std::uint32_t storedCrc, int fileIndex)
{
    TBackupFileProcessor::HandleBadCRC(calculatedCrc, storedCrc, fileIndex);
    // The report names the planned target of the entry with the bad checksum, and the entry's full
    // path only when no record has that index.
    FailEntry(fileIndex, Zip().EntryFullPath(fileIndex));
}

void TBackupFileLoader::HandleSkippingFile(zip::TSkipReason reason, const QString &fileName, int fileIndex,
                                           bool &retry)
{
    TBackupFileProcessor::HandleSkippingFile(reason, fileName, fileIndex, retry);
    FailEntry(fileIndex, fileName);
}

void TBackupFileLoader::FailEntry(int fileIndex, const QString &line)
{
    // Linear search by entry index. The first match is reported under its category and settled, so
    // it is not named again afterwards.
    for (std::size_t index = 0; index < m_plannedFiles.size(); ++index) {
        const TZipInfo &record = m_plannedFiles[index];
        if (record.ZipIndex == fileIndex) {
            m_failedFiles[record.Category] << ReportLine(FileNotRestored, {record.SourcePath});
            m_settledFiles.insert(int(index));
            return;
        }
    }
    // An entry outside the plan is named in the general report.
    m_sizeMismatchFiles << ReportLine(FileNotRestored, {line});
}

// The engine may leave a planned entry out without a word (its count then
// differs from the plan); such a file is named like one that failed.
void TBackupFileLoader::ReportFilesNotRestored()
{
    // Example: 5 planned records with {0, 1, 3} settled name records 2 and 4.
    for (std::size_t index = 0; index < m_plannedFiles.size(); ++index) {
        if (m_settledFiles.contains(int(index)))
            continue;
        const TZipInfo &record = m_plannedFiles[index];
        const QString line = ReportLine(FileNotRestored, {record.SourcePath});
        if (record.Category)
            m_failedFiles[record.Category] << line;
        else
            m_sizeMismatchFiles << line;
    }
}

// Whatever the category's mode, the old file stays recoverable: it goes to
// the trash, or where there is none keeps a ".bak" name; the rename mode
// renames it right away.
bool TBackupFileLoader::KeepExistingFile(const TZipInfo &record)
{
    // No existing file at the host path means there is nothing to keep aside.
    const QString hostPath = zip::HostFileName(record.SourcePath);
    if (!QFileInfo::exists(hostPath))
        return true;
    const std::optional<TExistingFileAside> aside =
        PutExistingFileAside(hostPath, record.Category ? record.Category->ExistingFileMode() : quint8(2));
    if (aside)
        m_filesAside.insert(record.ZipIndex, *aside);
    return aside.has_value();
}

// The engine writes each file beside its place and renames it into place
// only when it is complete, so a target that is missing now never came.
void TBackupFileLoader::PutBackUnreplacedFiles()
{
    for (auto aside = m_filesAside.cbegin(); aside != m_filesAside.cend(); ++aside) {
        // A target that exists means its replacement arrived; otherwise PutFileBack tries to
        // return the old file, and only its failure is reported.
        if (QFileInfo::exists(aside->Path) || PutFileBack(*aside))
            continue;
        const QString line = ReportLine(ExistingFileNotPutBack,
                                      {platform::ShownPath(aside->Path), platform::ShownPath(aside->KeptAt)});
        bool reported = false;
        // The line goes to the category of the entry's planned record, or to the general report
        // when no record has that index.
        for (const TZipInfo &record : m_plannedFiles)
            if (record.ZipIndex == aside.key()) {
                m_failedFiles[record.Category] << line;
                reported = true;
                break;
            }
        if (!reported)
            m_sizeMismatchFiles << line;
    }
    // Cleared afterwards, so a second call does nothing.
    m_filesAside.clear();
}
