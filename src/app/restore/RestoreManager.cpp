/*
 * Drives the restore wizard shared by target applications: choosing the backup folder and file,
 * choosing the profile to restore into, opening and checking the backup, and running the loader
 * over the chosen categories. The first page fills the file list with the folder's *.kel files and
 * the profile list with the target application's profiles. Leaving that page takes the target
 * profile and opens the backup through a reader that subclasses supply in CreateBackupFileReader.
 * The backup profile passed to SetProfile comes from the reader, so it is cleared whenever that
 * reader is replaced or reopened. RunProcess builds a TBackupRestoreInfo, links each selected
 * category to its temporary path and to its counterpart in the target profile, and calls the
 * subclass's PrepareRun before executing. The processor's status changes then drive the status
 * line and the reports.
 */
#include "app/restore/RestoreManager.h"

#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/controls/EnabledItself.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqWizard.h"
#include "app/dialogs/ReportDlg.h"
#include "app/dialogs/ZipPasswordDlgUnit.h"
#include "app/options/OptionsManager.h"
#include "app/restore/ODRMModel.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/ProductIdentity.h"
#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileLoader.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupTargetApplication.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int NoBackupFileFound = 10086;
constexpr int RestoreFinished = 10091;
constexpr int ProcessingRestore = 10097;
constexpr int RestoreCompletion = 10100;
constexpr int ReadyText = 1083;
constexpr int ConfirmCancel = 10260;
constexpr int NothingSelected = 10262;
constexpr int BackupNotFound = 10300;
constexpr int ProfileNotInitialised = 10301;
constexpr int NoValidProfile = 10302;
constexpr int NotAValidBackup = 10303;
constexpr int BackupUnreadable = 10304;
constexpr int ConfirmOverwrite = 10305;
constexpr int OtherApplication = 10315;
constexpr int MissingFilesReport = 10381;
constexpr int ErrorReportHead = 10382;
constexpr int ReportClosing = 10383;
constexpr int WarningReportHead = 10384;
constexpr int TempFolderMissing = 22457;
constexpr int SuccessReportHead = 22470;
constexpr int NotesReport = 22471;
constexpr int NothingToRestore = 23330;

const QString BackupFileMask = QStringLiteral("*.kel");

// Whether a category of the backup holds something a restore takes: files,
// or entries it refuses and names in its report.
bool HoldsDataToRestore(const TAppProfile &backup)
{
    // The search stops at the first category with files or refused entries. Null categories are
    // skipped, and a profile with no categories gives false.
    for (int index = 0; index < backup.CategoryCount(); ++index)
        if (const TBackupCategory *category = backup.GetCategory(index);
            category && category->HasFilesOrRefusedEntries())
            return true;
    return false;
}

} // namespace

// The temporary folder is taken once here. CheckTempFolder creates it later, just before a run.
TRestoreManager::TRestoreManager(TBackupAppManager &owner, TZqWizard *wizard)
    : TBackupProcessManager(owner, wizard), m_tempFolder(TBackupAppSubManager::TempFolder())
{
}

TRestoreManager::~TRestoreManager()
{
    SetProfile(nullptr);
}

void TRestoreManager::BindControls()
{
    m_statusLabelFrame = Find<TOLStatusLabelFrame>("loadStatusLabelFrame");
    m_progressBar = Find<QProgressBar>("loadProgressBar");
    m_statusLine = Find<QLabel>("loadZipStatusLb");
    m_pathEdit = Find<TZqLabeledFolderSelectionComboBox>("loadPathEdit");
    m_backupFileCB = Find<TZqLabeledComboBox>("loadBackupFileCB");
    m_targetProfileCB = Find<TZqLabeledComboBox>("loadTargetProfileCB");
    m_dataSelectionFrame = Find<TOLDataSelection1Frame>("loadDataSelectionFrame1");
    m_categoryCheckBoxes.clear();
    m_dataSelectionFrame->GetCheckBoxArray(m_categoryCheckBoxes);
    if (const TBackupTargetApplication *target = TargetApplication())
        m_categoryCheckBoxes.resize(std::size_t(std::max(target->GetCategoryCount(), 0)), nullptr);
    m_pathEdit->SetSaveRecentRegKey(Identity().RegistryKey);
    m_pathEdit->SetSaveRecentRegValue(QStringLiteral("RecentBackupFolderList"));
    m_pathEdit->SetSaveRecentCount(5);
    // The wizard's events were bound while the controls were not known yet.
    BindEvents();
}

void TRestoreManager::CreateProcessor()
{
    SetProcessor(std::make_unique<TBackupFileLoader>());
}

std::unique_ptr<TBackupProcessingInfo> TRestoreManager::CreateProcessingInfo()
{
    return std::make_unique<TBackupRestoreInfo>();
}

void TRestoreManager::BindEvents()
{
    TBackupProcessManager::BindEvents();
    // The folder edit exists only after BindControls. The flag keeps the Change signal from being
    // connected once per call.
    if (!m_pathEdit || m_eventsBound)
        return;
    m_eventsBound = true;
    connect(m_pathEdit, &TZqFolderSelectionComboBox::Change, this, [this] { PageControlClick(m_pathEdit); });
}

void TRestoreManager::PageControlClick(QObject *sender)
{
    if (sender == m_pathEdit)
        FillBackupFileList();
}

void TRestoreManager::EnableWizardButtons()
{
    TBackupProcessManager::EnableWizardButtons();
    // The lists are refilled and a new reader is created each time the buttons are enabled, so a
    // restart of the wizard begins from the disk's current state.
    FillProfileList();
    CreateBackupFileReader();
}

void TRestoreManager::FillProfileList()
{
    const TBackupOptions &options = OptionsManager()->Options().Backup;
    m_pathEdit->LoadRecentFolders();
    // When the remembered folder is gone, the default folder is used, and the recent folder
    // replaces it when that option is on and the folder exists.
    if (!DirectoryExists(m_pathEdit->Directory())) {
        m_pathEdit->SetDirectory(options.DefaultBackupFolder);
        if (options.UseRecentBackupFolder && DirectoryExists(options.RecentBackupFolder))
            m_pathEdit->SetDirectory(options.RecentBackupFolder);
    }
    FillBackupFileList();

    // The profile is cleared before the reload because the list it was taken from is being
    // rebuilt.
    m_targetProfile = nullptr;
    m_targetProfileCB->clear();
    TBackupTargetApplication *target = TargetApplication();
    target->ReloadProfiles();
    const QList<TProfileName> names = target->GetProfileNames();
    if (names.isEmpty())
        AbortForMissingProfiles();
    for (const TProfileName &name : names)
        m_targetProfileCB->addItem(name.Name, QVariant::fromValue(quintptr(name.Profile)));
    m_targetProfileCB->setCurrentIndex(0);
}

void TRestoreManager::FillBackupFileList()
{
    // The chosen name is kept so that a refill selects the same file again when it is still in the
    // folder, and otherwise selects the first one.
    const QString remembered = m_backupFileCB->currentText();
    m_backupFileCB->clear();
    m_backupFileCB->setEnabled(true);
    const QStringList files = FindFiles(m_pathEdit->Directory(), BackupFileMask, false, 0, true);
    QAbstractButton *next = Wizard()->NextButton();
    if (files.isEmpty()) {
        // The placeholder entry is disabled, which makes BackupPath return empty, so its text
        // never becomes a path.
        m_backupFileCB->addItem(GlobalString(NoBackupFileFound));
        m_backupFileCB->setEnabled(false);
        if (next)
            next->setEnabled(false);
        return;
    }
    m_backupFileCB->addItems(files);
    const int rememberedIndex = m_backupFileCB->findText(remembered);
    m_backupFileCB->setCurrentIndex(rememberedIndex >= 0 ? rememberedIndex : 0);
    if (next)
        next->setEnabled(true);
}

QString TRestoreManager::BackupPath() const
{
    // A disabled list means no backup file was found, and an empty path then fails the existence
    // check.
    if (!IsEnabledItself(*m_backupFileCB))
        return {};
    return AddTrailingBackslash(m_pathEdit->Directory()) + m_backupFileCB->currentText();
}

void TRestoreManager::SelectBackupFileEntry(const QString &fileName)
{
    const int index = m_backupFileCB->findText(fileName, Qt::MatchFixedString);
    if (index >= 0)
        m_backupFileCB->setCurrentIndex(index);
}

void TRestoreManager::OpenBackupFileByName(const QString &name)
{
    // The desktop hands over host paths.
    const QString path = name.startsWith(u'/') ? platform::WindowsPath(name) : name;
    if (!FileExistsQuiet(path))
        return;
    m_pathEdit->SetDirectory(ExtractFilePath(path));
    FillBackupFileList();
    // Only the part after the folder is looked up, because the list holds plain file names.
    SelectBackupFileEntry(path.mid(ExtractFilePath(path).size()));
}

void TRestoreManager::SetReader(std::unique_ptr<TBackupFileReader> reader)
{
    // The profile is cleared only when it came from the reader being dropped. A profile from
    // elsewhere stays.
    if (Profile() && m_reader && Profile() == m_reader->Profile())
        SetProfile(nullptr);
    m_reader = std::move(reader);
}

void TRestoreManager::CreateBackupFileReader()
{
    // This class creates no reader of its own, so OpenBackupFile fails here unless a subclass
    // supplies one.
    SetReader(nullptr);
}

bool TRestoreManager::IsFirstPageShown() const
{
    const TZqWizardPage *page = Wizard()->ActivePage();
    return page && page->WizardIndex() == 0;
}

void TRestoreManager::SelectBackupFile(std::unique_ptr<TBackupFileReader> reader)
{
    // A file handed in is taken only while the first page is shown and the file exists. Otherwise
    // the reader passed in is discarded.
    if (!reader || !IsFirstPageShown() || !FileExistsQuiet(reader->FileName()))
        return;
    SetReader(std::move(reader));
    SetProfile(m_reader->Profile());
    const QString file = m_reader->FileName();
    const QString folder = ExtractFilePath(file);
    m_pathEdit->SetDirectory(folder);
    FillBackupFileList();
    SelectBackupFileEntry(file.mid(folder.size()));
    // With a single profile to restore into and a backup that opens, the wizard moves on without
    // waiting for the user.
    if (TargetApplication()->Profiles().GetCount() == 1 && CheckBackupSelection(true))
        Wizard()->ClickNext();
}

bool TRestoreManager::TakeTargetProfile(bool quiet)
{
    const QVariant data = m_targetProfileCB->currentData();
    // An entry without data leaves no profile, which is reported unless quiet.
    m_targetProfile = data.isValid() ? reinterpret_cast<TAppProfile *>(data.value<quintptr>()) : nullptr;
    if (!m_targetProfile) {
        if (!quiet)
            ShowErrorMessage(NoValidProfile);
        return false;
    }
    // Categories are rebuilt before the check so that it sees the profile's current state.
    m_targetProfile->RecreateCategories();
    if (!m_targetProfile->CanHaveCategories()) {
        if (!quiet)
            ShowErrorMessageFmt(ProfileNotInitialised, FormatArgs{TargetApplication()->AppName()});
        return false;
    }
    return true;
}

bool TRestoreManager::CheckBackupSelection(bool quiet)
{
    if (!TakeTargetProfile(quiet))
        return false;
    const QString path = BackupPath();
    if (path.isEmpty() || !FileExistsQuiet(path)) {
        if (!quiet)
            ShowErrorMessageFmt(BackupNotFound, FormatArgs{platform::ShownPath(path)});
        return false;
    }
    return OpenBackupFile();
}

bool TRestoreManager::CanLeavePage()
{
    if (IsFirstPageShown())
        return CheckBackupSelection(false);
    return true;
}

bool TRestoreManager::OpenBackupFile()
{
    const QString path = BackupPath();
    if (!m_reader) {
        CreateBackupFileReader();
        if (!m_reader)
            return false;
    }
    // An open reader on the same path is reused together with its password. Otherwise the profile
    // taken from this reader is dropped before it is reopened.
    if (m_reader->ErrorState() != TBackupFileReader::Opened || !SameWindowsPath(m_reader->FileName(), path)) {
        if (Profile() == m_reader->Profile())
            SetProfile(nullptr);
        m_reader->Open(path);
    }
    switch (m_reader->ErrorState()) {
    case TBackupFileReader::Opened:
        break;
    case TBackupFileReader::FileMissing:
        ShowErrorMessageFmt(BackupNotFound, FormatArgs{platform::ShownPath(m_reader->FileName())});
        return false;
    case 2:
    case TBackupFileReader::DescriptionFailed:
        ShowErrorMessageFmt(NotAValidBackup, FormatArgs{platform::ShownPath(m_reader->FileName())});
        return false;
    case TBackupFileReader::ArchiveFailed:
        ShowErrorMessageFmt(BackupUnreadable, FormatArgs{platform::ShownPath(m_reader->FileName())});
        return false;
    default:
        return false;
    }
    // A backup made by a different application is refused even when it opened without error.
    if (!IsSameTargetApplication(m_reader->SourceAppID())) {
        const QString target = TargetApplication()->AppName();
        ShowErrorMessageFmt(OtherApplication, FormatArgs{m_reader->SourceAppName(), target, target});
        return false;
    }
    // A restore of nothing would end as a success.
    if (!m_reader->Profile() || !HoldsDataToRestore(*m_reader->Profile())) {
        ShowInfoMessageFmt(NothingToRestore, FormatArgs{platform::ShownPath(m_reader->FileName())});
        return false;
    }
    // A password is asked for only when the backup is encrypted and none is held yet. A refused
    // dialog keeps the wizard on the page.
    if (m_reader->Encrypted() && m_reader->UserPassword().isEmpty() && !AskPassword())
        return false;
    SetProfile(m_reader->Profile());
    ShowProfileCategories();
    return true;
}

bool TRestoreManager::AskPassword()
{
    TZipPasswordDlg dialog(MainForm());
    const bool accepted = dialog.CheckBackupPassword(*m_reader);
    // The typed password is stored even when the dialog is not accepted.
    m_reader->SetPassword(dialog.Password());
    return accepted;
}

bool TRestoreManager::IsSameTargetApplication(const QString &appID) const
{
    return appID == TargetApplication()->AppID();
}

void TRestoreManager::ShowProfileCategories()
{
    if (Profile())
        m_dataSelectionFrame->ShowProfileCategories(*Profile());
}

bool TRestoreManager::CanCancel()
{
    if (Busy())
        return false;
    if (!OptionsManager()->Options().Messages.ShowConfirmCancelMsg)
        return true;
    return ConfirmDlg(ConfirmCancel, Identity().RegistryKey, QString(), QString());
}

bool TRestoreManager::CanFinish()
{
    if (!OptionsManager()->Options().Messages.ShowOverrideExistingMsg)
        return true;
    return ConfirmMessage(ConfirmOverwrite);
}

void TRestoreManager::ResetCompletePage()
{
    TBackupProcessManager::ResetCompletePage();
    Find<QLabel>("loadFolderLabel")->setText(platform::ShownPath(m_pathEdit->Directory()));
    Find<QLabel>("loadFilenameLabel")->setText(m_backupFileCB->currentText());
    m_progressBar->setValue(0);
    SetStatusLine(GlobalString(ReadyText));
}

bool TRestoreManager::CheckTempFolder() const
{
    // An empty path counts as missing. Otherwise ForcePath has to create or find the folder.
    if (!m_tempFolder.isEmpty() && ForcePath(m_tempFolder))
        return true;
    ShowErrorMessageFmt(TempFolderMissing, FormatArgs{platform::ShownPath(m_tempFolder)});
    return false;
}

void TRestoreManager::PrepareRestoreCategories()
{
    TAppProfile *backup = Profile();
    for (int index = 0; index < backup->CategoryCount(); ++index) {
        TBackupCategory *category = backup->GetCategory(index);
        if (!category || !IsCategorySelected(index))
            continue;
        // Every selected category gets the temporary path, including one with no counterpart in
        // the target profile.
        category->SetRestoreTempPath(m_tempFolder);
        // A category that finds no place of its own here fails with a
        // message naming it: data restored into the temporary folder would
        // be reported as restored and then lost.
        if (TBackupCategory *counterpart = m_targetProfile->GetCategory(index))
            category->SetSystemCategory(*counterpart);
    }
}

void TRestoreManager::RunProcess()
{
    // What the run needs is checked before anything starts, so a failure
    // leaves the wizard as it was.
    if (!m_reader || !Profile() || !m_targetProfile || m_reader->ErrorState() != TBackupFileReader::Opened) {
        ShowErrorMessage(NoValidProfile);
        return;
    }
    if (!CheckTempFolder())
        return;
    TBackupProcessManager::RunProcess();
    // The run cannot be cancelled once it has started.
    if (QAbstractButton *cancel = Wizard()->CancelButton())
        cancel->setEnabled(false);

    auto info = CreateProcessingInfo();
    // The cast relies on CreateProcessingInfo making a TBackupRestoreInfo, as this class's version
    // does.
    auto &restore = static_cast<TBackupRestoreInfo &>(*info);
    restore.TargetFolder = ExtractFilePath(m_reader->FileName());
    // The info gets the backup's folder and its file name taken separately, the name being the
    // rest after the folder.
    restore.FileName = m_reader->FileName().mid(restore.TargetFolder.size());
    restore.TempFolder = m_tempFolder;
    restore.TargetProfile = m_targetProfile;
    restore.BackupReader = m_reader.get();
    // The category setup comes first and the subclass's PrepareRun second. The categories are then
    // collected afterwards, because PrepareRun's selection checks may uncheck one, such as Firefox
    // without a mapping.
    PrepareRestoreCategories();
    PrepareRun();
    TAppProfile *backup = Profile();
    for (int index = 0; index < backup->CategoryCount(); ++index)
        if (IsCategorySelected(index))
            restore.Categories.push_back(backup->GetCategory(index));
    // -1 marks that no category is being processed yet.
    SetCurrentCategoryIndex(-1);
    Processor()->SetProcessingInfo(std::move(info));
    Processor()->Execute();
    SetBusy(false);
}

void TRestoreManager::ProcessorStatusChange(quint8 oldStatus, quint8 newStatus)
{
    switch (newStatus) {
    case ProcessingStatus::Started:
        SetStatusLine(GlobalString(ProcessingRestore));
        // Pending events are handled so that the status line repaints while the restore keeps the
        // thread busy.
        ProcessPendingMessages();
        break;
    case ProcessingStatus::ArchiveDone:
        SetStatusLine(GlobalString(RestoreCompletion));
        TBackupProcessManager::ProcessorStatusChange(oldStatus, newStatus);
        break;
    case ProcessingStatus::Finished:
        SetStatusLine(GlobalString(RestoreFinished));
        // Without notes, a plain message reports the finish; with notes, a report lists them.
        if (RestoreNotes().isEmpty())
            ShowInfoMessage(RestoreFinished);
        else
            ShowSuccessReport();
        SetBusy(false);
        Deactivate();
        break;
    default:
        TBackupProcessManager::ProcessorStatusChange(oldStatus, newStatus);
        break;
    }
}

void TRestoreManager::ProcessorCategoryChange(const QString &oldCategoryID, const QString &newCategoryID)
{
    // Category changes outside the restoring phase are left to the base class.
    if (Processor()->GetStatus() != ProcessingStatus::Started) {
        TBackupProcessManager::ProcessorCategoryChange(oldCategoryID, newCategoryID);
        return;
    }
    QString line = GlobalString(ProcessingRestore);
    // An unknown category ID leaves the plain restoring text. A known one appends its caption
    // after " - ".
    if (const int index = FindCategoryIndex(newCategoryID); index >= 0)
        line += QStringLiteral(" - ") + Profile()->GetCategory(index)->Caption();
    SetStatusLine(line);
    ProcessPendingMessages();
}

const QStringList &TRestoreManager::RestoreNotes() const
{
    // The cast relies on CreateProcessor making a TBackupFileLoader.
    return static_cast<const TBackupFileLoader &>(*Processor()).RestoreNotes();
}

void TRestoreManager::AddRestoreNotes(TReportDlg &report) const
{
    if (RestoreNotes().isEmpty())
        return;
    report.AddWrappedText(GlobalString(NotesReport));
    report.AddLines(RestoreNotes());
}

void TRestoreManager::ShowSuccessReport()
{
    TReportDlg report(MainForm());
    report.AddWrappedText(GlobalString(SuccessReportHead));
    // Only called when there are notes, so the report always lists at least one line.
    report.AddLines(RestoreNotes());
    report.Execute(QString());
}

void TRestoreManager::ShowErrorReport()
{
    TReportDlg report(MainForm());
    report.AddWrappedText(GlobalString(ErrorReportHead));
    // The error report lists files whose size did not match, followed by any notes.
    report.AddLines(Processor()->SizeMismatchFiles());
    AddRestoreNotes(report);
    report.AddWrappedText(GlobalString(ReportClosing));
    report.Execute(QString());
}

void TRestoreManager::ShowWarningReport()
{
    TReportDlg report(MainForm());
    report.AddWrappedText(GlobalString(WarningReportHead));
    if (Processor()->HasSkippedFiles()) {
        report.AddWrappedText(GlobalString(MissingFilesReport));
        report.AddLines(Processor()->GetSkippedFilesReport());
        // Two empty lines separate the skipped files from the notes that follow.
        report.AddLines({QString(), QString()});
    }
    AddRestoreNotes(report);
    report.AddWrappedText(GlobalString(ReportClosing));
    report.Execute(QString());
}
