/*
 * Drives the backup wizard in one of several modes, chosen by Start and kept in m_mode. It can run
 * an interactive backup, save settings for a parameter file or a quick backup, or run a hidden
 * automatic backup. Pages are found by their type text and switched on or off per mode, and each
 * page is checked before the wizard leaves it. RunProcess fills a TBackupCreationInfo from the
 * pages and options and executes the TBackupFileCreator made in CreateProcessor.
 * ProcessorStatusChange then updates the status line, reports findings and settles m_replacement,
 * which holds the paths whenever a backup of the same name already existed.
 */
#include "app/backup/BackupManager.h"

#include "app/backup/BackupWizardPages.h"
#include "app/backup/OldBackupCleanup.h"
#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/controls/FolderButton.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqWizard.h"
#include "app/dialogs/ReportDlg.h"
#include "app/options/OptionsManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "backup/AppProfile.h"
#include "backup/BackupFileCreator.h"
#include "backup/BackupFindings.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/AbruptExit.h"
#include "platform/AtomicFile.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FileNameText.h"
#include "platform/NameLimits.h"
#include "platform/Paths.h"
#include "platform/StandardOutput.h"
#include "platform/UserInteraction.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// Global string identifiers for messages and questions, looked up through GlobalString or the
// message helpers.
constexpr int EmptyPassword = 2765;
constexpr int PasswordsDiffer = 2766;
constexpr int PasswordHasBlanks = 2767;
constexpr int NoCategory = 10261;
constexpr int OverwriteQuestion = 10263;
constexpr int BackupDone = 10264;
constexpr int BackupAborted = 10265;
constexpr int CategoryHint = 10286;
constexpr int QuickBackupInfo = 10287;
constexpr int CancelRunQuestion = 10257;
constexpr int EndedBeforeComplete = 22822;
constexpr int CloseWizardQuestion = 10259;
constexpr int NoValidProfile = 10302;
constexpr int ProfileNotSetUp = 10316;
constexpr int OldBackupStays = 22185;
constexpr int LeftOutCategoriesText = 23102;
constexpr int NameTooLong = 23350;
constexpr int UnstorableFilesText = 23380;

// A run writes names longer than the backup's beside it: the numbered name
// of a backup that replaces an older one (" (N)"), and the partial archive
// of either (".partial", numbered when taken), each number up to two digits.
constexpr qint64 NamesBesideBackupBytes = 5 + 8 + 5;

// Global string identifiers for page titles and status-line texts.
constexpr int ReadyText = 1083;
constexpr int RepeatText = 1084;
constexpr int BackupTitle = 10750;
constexpr int ParameterFileTitle = 10751;
constexpr int PreparingText = 10079;
constexpr int MovingText = 10080;
constexpr int SucceededText = 10081;
constexpr int AbortedText = 10083;
constexpr int TestingText = 10084;
constexpr int CheckingText = 10085;

// Appended to the typed file name wherever the full backup name is built, as in TargetPath and the
// complete page.
const QString BackupExtension = QStringLiteral(".kel");
const QString RecentFoldersValue = QStringLiteral("RecentBackupFolderList");
// How many recent target folders the folder box keeps under the RecentFoldersValue registry value.
constexpr quint8 RecentFolderCount = 5;
// Pages are recognised by their PageType text, not by position, so these strings must match the
// types the wizard pages carry.
const QString MethodPageType = QStringLiteral("BackupMethodeSelection");
const QString ParamInfoPageType = QStringLiteral("ParamfileInfo");
const QString ProfilePageType = QStringLiteral("ProfileSelection");
const QString CategoryPageType = QStringLiteral("CategorySelection");
const QString PFCEPageType = QStringLiteral("PFCEPage");

// A run nobody watches (an automatic one) leaves what went wrong on standard
// error, one finding a line, since each line is read alone.
void WriteFindings(const TBackupFileCreator &creator)
{
    // Nothing is written when the run had no findings. The joined text ends with a newline, so the
    // last finding is a complete line too.
    const QStringList findings = BackupFindings(creator);
    if (!findings.isEmpty())
        platform::WriteStandardError(findings.join(u'\n') + u'\n');
}

bool FolderExists(const QString &folder)
{
    // The folder is converted to a host path before the check, so a name that does not exist or
    // that names a file counts as missing.
    return QFileInfo(platform::HostPath(folder)).isDir();
}

} // namespace

TBackupManager::TBackupManager(TBackupAppManager &owner, TZqWizard *wizard) : TBackupProcessManager(owner, wizard) {}

TBackupManager::~TBackupManager() = default;

TBackupWizardPages &TBackupManager::Pages() const
{
    // Every page access goes through here, so using the manager before the main form has built its
    // backup pages stops at this assertion instead of dereferencing null.
    ZqAssert(MainForm() && MainForm()->BackupPages,
             QStringLiteral("Backup wizard pages are not set up"));
    return *MainForm()->BackupPages;
}

void TBackupManager::CreateProcessor()
{
    // The creator gets the same registry key and help file as the program identity. SetProcessor
    // then takes ownership of it.
    auto creator = std::make_unique<TBackupFileCreator>();
    creator->RegistryKey = Identity().RegistryKey;
    creator->HelpFile = Identity().HelpFile;
    SetProcessor(std::move(creator));
}

void TBackupManager::BindControls()
{
    TBackupWizardPages &pages = Pages();
    m_statusLabelFrame = pages.saveStatusLabelFrame;
    m_progressBar = pages.saveProgressBar;
    m_statusLine = pages.saveZipStatusLb;
    const TBackupTargetApplication *target = TargetApplication();
    // Sized to one null slot per category of the target application before the selection frame
    // fills it. No target, or a negative count, gives an empty vector.
    m_categoryCheckBoxes.assign(target ? std::size_t(std::max(target->GetCategoryCount(), 0)) : 0, nullptr);
    pages.saveDataSelectionFrame1->GetCheckBoxArray(m_categoryCheckBoxes);
    // The target folder is remembered with the folders of the restore wizard
    // and the viewer, so each visit of the target page shows the one used last.
    pages.savePathEdit->SetSaveRecentRegKey(Identity().RegistryKey);
    pages.savePathEdit->SetSaveRecentRegValue(RecentFoldersValue);
    pages.savePathEdit->SetSaveRecentCount(RecentFolderCount);
}

std::unique_ptr<TBackupProcessingInfo> TBackupManager::CreateProcessingInfo()
{
    // RunProcess casts the result back to TBackupCreationInfo, so this must keep returning that
    // type.
    return std::make_unique<TBackupCreationInfo>();
}

TBackupProcessManager::TRunningQuestion TBackupManager::RunningQuestion() const
{
    // Saving settings runs no backup, so nothing is asked. A start from a parameter file shows the
    // main form. It gets no question when the add-on is installed and either running or set to
    // auto-run; otherwise it gets the parameter-file question. All other starts get a rememberable
    // question.
    switch (m_mode) {
    case bmParameterFile:
    case bmQuickBackup:
        return TRunningQuestion::None;
    default:
        if (Owner().CurrentStartMode() == TBackupAppManager::smParameterFile) {
            if (MainForm())
                MainForm()->show();
            const TBackupOptionsManager &options = *OptionsManager();
            const bool addOnTakesCare = options.AddOnState().Installed &&
                                        (options.AddOnState().Running || options.Options().AddOn.DoAutoRun);
            return addOnTakesCare ? TRunningQuestion::None : TRunningQuestion::ParameterFileStart;
        }
        return TRunningQuestion::Rememberable;
    }
}

bool TBackupManager::Start(quint8 mode)
{
    m_mode = mode;
    // Both bmParameterFile and bmQuickBackup only save settings. In those modes the method page is
    // hidden, the info page follows its option, and every page after the PFCE page is switched
    // off, since no backup runs. In the other modes the method page also depends on the
    // always-manual option.
    const bool creatingParameterFile = mode == bmParameterFile || mode == bmQuickBackup;
    const int pfce = PFCEPageIndex();
    for (int index = 0; index < Wizard()->PageCount(); ++index) {
        TZqWizardPage *page = Wizard()->PageByIndex(index);
        if (!page)
            continue;
        if (IsBackupMethodePage(index))
            page->SetActive(!creatingParameterFile && !OptionsManager()->Options().Backup.AllwaysDoManualBackup);
        else if (IsParamfileInfoPage(index))
            page->SetActive(creatingParameterFile &&
                            OptionsManager()->Options().Messages.ShowParamfileInfoPage);
        else if (pfce >= 0 && index > pfce)
            page->SetActive(!creatingParameterFile);
        page->SetTitle(GlobalString(creatingParameterFile ? ParameterFileTitle : BackupTitle));
    }
    // A parameter file loaded earlier is kept only for an automatic run, which was started from
    // it; every other mode forgets it.
    if (mode != bmAutomatic)
        m_parameterFile.reset();
    const bool shown = StartWizard();
    // An automatic run hides the wizard and runs at once. If the wizard could not be started, the
    // run leaves automatic mode instead.
    if (mode == bmAutomatic) {
        if (shown) {
            Wizard()->hide();
            RunSilentBackup();
        } else {
            LeaveAutomaticMode();
        }
    }
    // Cleared on every start, whether or not the wizard opened.
    SetSkipRunningQuestion(false);
    return shown;
}

void TBackupManager::EnableWizardButtons()
{
    // After the base class, both lists are refilled on every call, and Next is enabled even if the
    // base class disabled it.
    TBackupProcessManager::EnableWizardButtons();
    FillQuickBackupList();
    FillProfileList();
    if (QAbstractButton *next = Wizard()->NextButton())
        next->setEnabled(true);
}

void TBackupManager::FillProfileList()
{
    TBackupWizardPages &pages = Pages();
    TBackupTargetApplication &target = *TargetApplication();
    // Reloading frees the old profiles.
    SetProfile(nullptr);
    target.ReloadProfiles();
    m_profileNames = target.GetProfileNames();
    pages.saveSourceProfileCB->clear();
    for (const TProfileName &name : m_profileNames)
        pages.saveSourceProfileCB->addItem(name.Name);
    if (pages.saveSourceProfileCB->count() == 0)
        AbortForMissingProfiles();
    pages.saveSourceProfileCB->setCurrentIndex(0);
    // An automatic run takes the first profile as selected and skips the single-profile shortcut
    // below.
    if (m_mode == bmAutomatic)
        return;
    const bool oneProfile = m_profileNames.size() == 1;
    pages.saveOnlyOneProfileSkipLb->setVisible(oneProfile);
    // The profile is chosen here only when there is exactly one profile and the wizard has a
    // profile page. If that profile can hold categories, the page is skipped and the later pages
    // are prepared now. Otherwise the page stays active, and CanLeavePage refuses the profile
    // there.
    if (!oneProfile || ProfilePageIndex() < 0)
        return;
    TAppProfile *profile = m_profileNames.first().Profile;
    SetProfile(profile);
    if (profile && profile->CanHaveCategories()) {
        profile->RecreateCategories();
        SetPageActive(ProfilePageType, false);
        PreparePages();
    } else {
        SetPageActive(ProfilePageType, true);
        pages.saveOnlyOneProfileSkipLb->hide();
    }
}

void TBackupManager::PreparePages()
{
    // Called whenever a profile has just been set, so the category frame and target fields match
    // the current profile.
    ShowProfileCategories();
    SetDefaultTargetFile();
}

void TBackupManager::ShowProfileCategories()
{
    if (Profile())
        Pages().saveDataSelectionFrame1->ShowProfileCategories(*Profile());
}

void TBackupManager::SetDefaultTargetFile()
{
    TBackupWizardPages &pages = Pages();
    pages.savePathEdit->LoadRecentFolders();
    // A remembered folder that no longer exists falls back to the default backup folder from the
    // options.
    if (!FolderExists(pages.savePathEdit->Directory()))
        pages.savePathEdit->SetDirectory(OptionsManager()->Options().Backup.DefaultBackupFolder);
    // Only an interactive backup with a profile proposes "profile name - date stamp". Every other
    // mode starts from the application name.
    if (m_mode == bmInteractive && Profile())
        pages.saveFilenameEdit->setText(Profile()->Name() + QStringLiteral(" - ") + DateStamp());
    else
        pages.saveFilenameEdit->setText(TargetApplication()->AppName());
    pages.saveCommentEdit->clear();
    pages.saveEncryptCB->setChecked(OptionsManager()->Options().Backup.DoEnctyption);
    pages.savePasswordEdit->clear();
    pages.saveVerifyPasswordEdit->clear();
    // Called directly because setChecked emits toggled only on a change. This keeps the password
    // fields' enabled state in line with the box even when its state stayed the same.
    PageControlClick(pages.saveEncryptCB);
}

QString TBackupManager::TargetFolder() const
{
    // Always ends with a delimiter, so TargetPath and the replacement code can append or strip a
    // file name directly.
    return FolderWithDelimiter(Pages().savePathEdit->Directory());
}

QString TBackupManager::TargetPath() const
{
    return TargetFolder() + Pages().saveFilenameEdit->text() + BackupExtension;
}

TAppProfile *TBackupManager::SelectedProfile() const
{
    const int index = Pages().saveSourceProfileCB->currentIndex();
    // The combo box lists m_profileNames in the same order, so its index maps straight to an
    // entry. No selection, or an index out of range, gives null.
    return index >= 0 && index < m_profileNames.size() ? m_profileNames[index].Profile : nullptr;
}

void TBackupManager::SetProfileFromList()
{
    TAppProfile *profile = SelectedProfile();
    // A missing selection throws; CanLeavePage turns that into an error message and keeps the
    // page.
    if (!profile)
        throw Exception(QStringLiteral("No profile is selected"));
    SetProfile(profile);
}

bool TBackupManager::CanLeavePage()
{
    const TZqWizardPage *page = Wizard()->ActivePage();
    const int index = page ? page->WizardIndex() : -1;
    // Leaving the profile page commits the selection. An exception shows the generic error
    // followed by the exception's class and message. A profile that cannot hold categories is
    // refused. Otherwise its categories are rebuilt and the later pages are prepared for it.
    if (IsProfileSelectionPage(index)) {
        try {
            SetProfileFromList();
        } catch (const std::exception &error) {
            ShowErrorMessage(NoValidProfile);
            platform::Interaction().ShowMessage(ExceptionClassName(error) + QLatin1Char('\r') +
                                                ExceptionMessage(error));
            return false;
        }
        if (!Profile()->CanHaveCategories()) {
            ShowErrorMessageFmt(ProfileNotSetUp, {TargetApplication()->AppName()});
            return false;
        }
        Profile()->RecreateCategories();
        PreparePages();
        return true;
    }
    if (IsCategorySelectionPage(index)) {
        // The category page can only be left with at least one category ticked.
        if (AnyCategorySelected())
            return true;
        FailCheck(NoCategory, true);
        return false;
    }
    if (IsPFCEPage(index))
        return CheckPFCEPage();
    return true;
}

bool TBackupManager::CheckPFCEPage()
{
    TBackupWizardPages &pages = Pages();
    // A backup makes its folder only when the run starts; saved settings have
    // no run to follow, so theirs is made now or refused.
    const bool savingSettings = m_mode == bmParameterFile || m_mode == bmQuickBackup;
    const QString folder = pages.savePathEdit->Directory();
    // An empty folder always fails. When settings are saved, the folder must also be creatable
    // now.
    if (folder.isEmpty() || (savingSettings && !ForcePath(folder))) {
        FailTargetFolderCheck(folder);
        return false;
    }
    // Stops on an invalid name or one too long for the folder. NameFitsTargetFolder reports its
    // own failure.
    if (!IsValidFileName(pages.saveFilenameEdit->text()) || !NameFitsTargetFolder())
        return false;
    const QString target = TargetPath();
    // Asked only when the option is on. The main form and the wizard are shown first, so the
    // question appears together with them even during a hidden automatic run.
    if (FileExistsQuiet(target) && OptionsManager()->Options().Messages.ShowOverrideBackupMsg) {
        if (MainForm())
            MainForm()->show();
        Wizard()->show();
        if (!ConfirmMessageFmt(OverwriteQuestion, {platform::ShownPath(target)}))
            return false;
    }
    if (pages.saveEncryptCB->isChecked()) {
        // The password is taken exactly as typed: blanks around it are part of it.
        const QString password = pages.savePasswordEdit->text();
        // PasswordFault gives 0 for a usable pair, so any non-zero result is the message id to
        // show.
        if (const int fault = PasswordFault(password, pages.saveVerifyPasswordEdit->text())) {
            FailCheck(fault, false);
            return false;
        }
        // An automatic run does not stop for a hint; it was shown when the file was made.
        if (password != password.trimmed() && m_mode != bmAutomatic)
            ShowInfoMessage(PasswordHasBlanks);
    }
    return true;
}

bool TBackupManager::NameFitsTargetFolder()
{
    // Found out now, since a name the folder cannot hold would fail only once
    // everything is packed. Saved settings get the date and time of each run
    // added to the name; an automatic run's name holds them already.
    const bool savingSettings = m_mode == bmParameterFile || m_mode == bmQuickBackup;
    // The stamp's length is taken from the name built for an empty base name, so it counts only
    // the bytes that the date and time add.
    const qint64 stamp = platform::NameBytes(AutomaticBackupName(QString(), QDateTime::currentDateTime()));
    const std::optional<qint64> longest =
        platform::LongestFileNameBytes(platform::HostPath(TargetFolder()), NamesBesideBackupBytes);
    // When the folder's limit cannot be determined, the name is let through.
    if (!longest)
        return true;
    // The room for the typed name is the longest allowed name, minus the extension's bytes. The
    // stamp's bytes are subtracted too, but only when saving settings, since each run adds them
    // later.
    const qint64 room = *longest - platform::NameBytes(BackupExtension) - (savingSettings ? stamp : 0);
    if (platform::NameBytes(Pages().saveFilenameEdit->text()) <= room)
        return true;
    // The length the user chooses: the typed name, or the stored one of an automatic run.
    const qint64 typed = m_mode == bmAutomatic ? room - stamp : room;
    FailCheck(NameTooLong, false, {platform::ShownPath(TargetFolder()), std::max<qint64>(typed, 0)});
    return false;
}

int TBackupManager::PasswordFault(const QString &password, const QString &verification)
{
    // A mismatch is reported before emptiness. A password made only of blanks counts as empty,
    // even though blanks are otherwise kept.
    if (password != verification)
        return PasswordsDiffer;
    if (password.trimmed().isEmpty())
        return EmptyPassword;
    return 0;
}

void TBackupManager::WizardNextChange(QObject *sender)
{
    TBackupProcessManager::WizardNextChange(sender);
    const TZqWizardPage *page = Wizard()->ActivePage();
    // Arriving on the category page shows the category hint, except in an automatic run.
    if (page && IsCategorySelectionPage(page->WizardIndex()) && m_mode != bmAutomatic) {
        const QString name = TargetApplication()->AppName();
        ShowInfoDlgFmt(CategoryHint, {name, name}, Identity().RegistryKey, Identity().HelpFile,
                       QStringLiteral("DataTypes.html"), false);
    }
    const TZqWizardPage *left = Wizard()->PreviousPage();
    // Acts only after a real move away from the info page with its box ticked. The option is
    // turned off and saved, and the page is deactivated for the rest of the session.
    if (left && left != page && IsParamfileInfoPage(left->WizardIndex()) &&
        Pages().saveShowParamfileInfoPageCB->isChecked()) {
        OptionsManager()->Options().Messages.ShowParamfileInfoPage = false;
        OptionsManager()->Save();
        SetPageActive(ParamInfoPageType, false);
    }
}

bool TBackupManager::CanCancel()
{
    // While a backup runs, Cancel never closes the wizard; a confirmed question only asks the
    // processor to cancel.
    if (Busy()) {
        if (ConfirmMessage(CancelRunQuestion))
            Processor()->Cancel();
        return false;
    }
    // When no run is active, closing asks first only if the option requests it.
    if (!OptionsManager()->Options().Messages.ShowConfirmCancelMsg)
        return true;
    return ConfirmDlg(CloseWizardQuestion, Identity().RegistryKey, Identity().HelpFile, QString());
}

void TBackupManager::BindEvents()
{
    TBackupProcessManager::BindEvents();
    // The flag binds the handlers once per manager, since Qt runs a handler once per connection
    // and repeated calls would otherwise fire each click several times. Nothing is bound before
    // the pages exist.
    if (m_eventsBound || !MainForm() || !MainForm()->BackupPages)
        return;
    m_eventsBound = true;
    TBackupWizardPages &pages = Pages();
    // Each button passes itself as sender, and PageControlClick dispatches on that pointer.
    for (QAbstractButton *control : std::initializer_list<QAbstractButton *>{
             pages.saveStartManualBackupBt, pages.saveStartCompleteBackupBt, pages.saveStartTargetAppOnlyBackupBt,
             pages.saveStartMailsOnlyBackupBt, pages.saveCreateQuickBackupBt, pages.saveDeleteQuickBackupBt,
             pages.saveRunQuickBackupBt})
        connect(control, &QAbstractButton::clicked, this, [this, control] { PageControlClick(control); });
    // The password fields follow the box however it changes: a click, the
    // keyboard, an accessibility action or a parameter file.
    connect(pages.saveEncryptCB, &QAbstractButton::toggled, this,
            [this, box = pages.saveEncryptCB] { PageControlClick(box); });
    connect(pages.saveQuickBackupsListView, &QTreeWidget::itemDoubleClicked, this,
            [this, list = pages.saveQuickBackupsListView] { PageControlClick(list); });
    connect(pages.savePathEdit, &TZqFolderSelectionComboBox::Change, this,
            [this, edit = pages.savePathEdit] { PageControlClick(edit); });
    // Run and Delete are enabled only while an entry of the quick-backup list is selected.
    connect(pages.saveQuickBackupsListView, &QTreeWidget::itemSelectionChanged, this, [&pages] {
        const bool selected = !pages.saveQuickBackupsListView->selectedItems().isEmpty();
        pages.saveRunQuickBackupBt->setEnabled(selected);
        pages.saveDeleteQuickBackupBt->setEnabled(selected);
    });
}

void TBackupManager::PageControlClick(QObject *sender)
{
    TBackupWizardPages &pages = Pages();
    // Dispatches on the sending control; a sender not listed here does nothing.
    if (sender == pages.saveStartManualBackupBt) {
        // The always-manual choice is saved before moving on. Start reads it to hide the method
        // page on later starts.
        OptionsManager()->Options().Backup.AllwaysDoManualBackup = pages.saveAllwaysDoManualBackupCB->isChecked();
        OptionsManager()->Save();
        Wizard()->ClickNext();
    } else if (sender == pages.savePathEdit) {
        // Updates the option in memory only; this branch does not save the options.
        OptionsManager()->Options().Backup.RecentBackupFolder = pages.savePathEdit->Directory();
    } else if (sender == pages.saveStartCompleteBackupBt) {
        RunQuickBackup(qbComplete);
    } else if (sender == pages.saveStartTargetAppOnlyBackupBt) {
        RunQuickBackup(qbTargetAppOnly);
    } else if (sender == pages.saveStartMailsOnlyBackupBt) {
        RunQuickBackup(qbMailsOnly);
    } else if (sender == pages.saveCreateQuickBackupBt) {
        // Restarts the wizard in quick-backup mode, which saves settings instead of running a
        // backup, then shows the related info dialog.
        Start(bmQuickBackup);
        ShowInfoDlg(QuickBackupInfo, Identity().RegistryKey, Identity().HelpFile,
                    QStringLiteral("AutoBackup.html"), false);
    } else if (sender == pages.saveDeleteQuickBackupBt) {
        DeleteSelectedQuickBackup();
    } else if (sender == pages.saveRunQuickBackupBt || sender == pages.saveQuickBackupsListView) {
        RunSelectedQuickBackup();
    } else if (sender == pages.saveEncryptCB) {
        const bool encrypt = pages.saveEncryptCB->isChecked();
        for (QWidget *control : std::initializer_list<QWidget *>{pages.saveEncrypLb1, pages.savePasswordEdit,
                                                                  pages.saveVerifyPasswordEdit})
            control->setEnabled(encrypt);
    }
}

void TBackupManager::ResetCompletePage()
{
    // Fills the complete page before a run: the shown folder, the file name with its extension, an
    // empty progress bar and the ready text.
    TBackupProcessManager::ResetCompletePage();
    TBackupWizardPages &pages = Pages();
    pages.saveFolderLabel->setText(platform::ShownPath(TargetFolder()));
    pages.saveFilenameLabel->setText(pages.saveFilenameEdit->text() + BackupExtension);
    pages.saveProgressBar->setValue(0);
    SetStatusLine(GlobalString(ReadyText));
}

void TBackupManager::EndRunButtons()
{
    // Used whenever a run ends without finishing, so the user can go back, close or run again.
    // Finish is renamed to the repeat text.
    for (QAbstractButton *button : {Wizard()->FinishButton(), Wizard()->BackButton(), Wizard()->CancelButton()})
        if (button)
            button->setEnabled(true);
    Wizard()->SetButtonFinishCaption(GlobalString(RepeatText));
}

void TBackupManager::RunProcess()
{
    // A program asked to end starts no backup.
    if (Busy() || Owner().IsProgramEnded() || Owner().IsEndRequested())
        return;
    // Every return after this point calls SetBusy(false); the failed-folder path also restores the
    // buttons.
    TBackupProcessManager::RunProcess();
    TBackupWizardPages &pages = Pages();
    const QString folder = TargetFolder();
    const QString target = TargetPath();
    // For a backup, the folder is created only now. CheckPFCEPage created it earlier only for
    // saved settings.
    if (!ForcePath(folder)) {
        FailTargetFolderCheck(folder);
        SetBusy(false);
        EndRunButtons();
        return;
    }
    QString fileName = pages.saveFilenameEdit->text() + BackupExtension;
    m_replacement.reset();
    // An existing backup is not overwritten while the new one is written. The new file gets a
    // unique name beside it, and m_replacement records both paths until FinishReplacement knows
    // the outcome. The file name is the unique path minus the folder prefix.
    if (FileExistsQuiet(target)) {
        const QString beside = MakeUniqueFileName(target);
        fileName = beside.mid(folder.size());
        m_replacement = TReplacement{beside, target};
    }

    std::unique_ptr<TBackupProcessingInfo> processingInfo = CreateProcessingInfo();
    // The cast depends on CreateProcessingInfo returning a TBackupCreationInfo.
    auto &info = static_cast<TBackupCreationInfo &>(*processingInfo);
    const TBackupTargetApplication &application = *TargetApplication();
    const TBackupAppOptions &options = OptionsManager()->Options();
    info.TargetFolder = folder;
    info.FileName = fileName;
    info.TempFolder = TempFolder();
    info.BasicInfo.SourceAppName = application.AppName();
    info.BasicInfo.SourceAppID = application.AppID();
    info.BasicInfo.SourceAppVersion = application.Version();
    info.BasicInfo.BackupAppVersion = ProgramVersion();
    info.BasicInfo.BackupAppID = Identity().ShortName;
    info.BasicInfo.WindowsVersion = Owner().WindowsVersion();
    info.BasicInfo.BackupDate = platform::Now();
    info.BasicInfo.UserComment = pages.saveCommentEdit->text().trimmed();
    info.SourceProfile.Name = Profile()->Name();
    info.SourceProfile.ID = Profile()->ID();
    info.SourceProfile.StoreRoot = Profile()->StoreRoot();
    info.CompressionLevel = options.Backup.CompressionLevel;
    info.DoCRCCheck = options.Backup.DoCRCCheck;
    info.DoCompleteCheck = options.Backup.DoCompleteCheck;
    info.DoAutoRun = options.AddOn.DoAutoRun;
    // The password is stored only when encryption is ticked, exactly as typed; otherwise it stays
    // empty.
    info.Password = pages.saveEncryptCB->isChecked() ? pages.savePasswordEdit->text() : QString();

    PrepareRun();
    // Only ticked categories of the profile go into the run, in profile order.
    for (int index = 0; index < Profile()->CategoryCount(); ++index)
        if (IsCategorySelected(index))
            info.Categories.push_back(Profile()->GetCategory(index));

    // -1 means no category has been started yet in this run.
    SetCurrentCategoryIndex(-1);
    // The processor takes ownership of the info, which must be set before Execute.
    Processor()->SetProcessingInfo(std::move(processingInfo));
    {
        // A library that ends the process mid-run (Qt, when the connection
        // to the display breaks) ends it as a cancelled run.
        const platform::TRunExitGuard exitGuard(GlobalString(EndedBeforeComplete),
                                                int(TAutomaticRunStatus::Cancelled));
        // The guard covers only the time Execute runs. An abrupt end during it reports the
        // cancelled status instead of a silent exit.
        Processor()->Execute();
    }
    SetBusy(false);
}

void TBackupManager::FinishReplacement(bool newBackupIsGood)
{
    // Does nothing unless RunProcess wrote beside an existing backup. The record is copied and
    // cleared first, so any later call for the same run does nothing.
    if (!m_replacement)
        return;
    const TReplacement replacement = *m_replacement;
    m_replacement.reset();
    if (!newBackupIsGood) {
        // The old backup stays; the new one, which failed its test, is kept in the trash.
        if (FileExistsQuiet(replacement.writtenPath))
            ConfirmDeleteToRecycleBin(replacement.writtenPath, false);
        return;
    }
    QString error;
    // For a good backup, the old file goes to the recycle bin and the new one takes its name
    // atomically. If either step fails, an error names both paths.
    if (!ConfirmDeleteToRecycleBin(replacement.targetPath, false) ||
        !platform::ReplaceFileAtomically(platform::HostPath(replacement.writtenPath),
                                         platform::HostPath(replacement.targetPath), &error))
        ShowErrorMessageFmt(OldBackupStays, {platform::ShownPath(replacement.writtenPath),
                                             platform::ShownPath(replacement.targetPath)});
}

void TBackupManager::ProcessorStatusChange(quint8 oldStatus, quint8 newStatus)
{
    // Maps each processor status to a status-line text. The cases handled here then pump pending
    // events, so the text appears while Execute is still running.
    switch (newStatus) {
    case ProcessingStatus::Started:
        SetStatusLine(GlobalString(PreparingText));
        break;
    case ProcessingStatus::ArchiveDone:
        SetStatusLine(GlobalString(MovingText));
        TBackupProcessManager::ProcessorStatusChange(oldStatus, newStatus);
        break;
    case ProcessingStatus::TestingArchive:
        SetStatusLine(GlobalString(TestingText));
        break;
    case ProcessingStatus::CheckingCompleteness:
        SetStatusLine(GlobalString(CheckingText));
        break;
    case ProcessingStatus::Finished:
        // A finished run lets the new backup replace the older one of the same name before
        // anything is shown.
        FinishReplacement(true);
        SetStatusLine(GlobalString(SucceededText));
        if (m_mode == bmAutomatic) {
            // The end of an automatic run follows once the run has returned.
            m_runEndStatus = newStatus;
            break;
        }
        // CountRun is called only for runs started from a loaded parameter file.
        if (m_parameterFile)
            CountRun();
        ShowInfoMessage(BackupDone);
        Deactivate();
        break;
    case ProcessingStatus::Canceled:
        // The end status is kept in every mode. The new backup is discarded and any older one
        // stays.
        m_runEndStatus = newStatus;
        FinishReplacement(false);
        SetStatusLine(GlobalString(AbortedText));
        EndRunButtons();
        ShowInfoMessage(BackupAborted);
        break;
    default:
        // Statuses from FinishedWithErrors upward end the run and are recorded. Only
        // FinishedWithSkippedFiles still lets the new backup replace the old one. The base class
        // handles the rest, and this path returns without pumping events.
        if (newStatus >= ProcessingStatus::FinishedWithErrors) {
            m_runEndStatus = newStatus;
            FinishReplacement(newStatus == ProcessingStatus::FinishedWithSkippedFiles);
        }
        TBackupProcessManager::ProcessorStatusChange(oldStatus, newStatus);
        return;
    }
    ProcessPendingMessages();
}

void TBackupManager::ProcessorCategoryChange(const QString &oldCategoryID, const QString &newCategoryID)
{
    // Only while preparing does this class name the category on the status line; later stages go
    // to the base class. An unknown category ID leaves the plain preparing text.
    if (Processor()->GetStatus() != ProcessingStatus::Started) {
        TBackupProcessManager::ProcessorCategoryChange(oldCategoryID, newCategoryID);
        return;
    }
    QString text = GlobalString(PreparingText);
    if (const int index = FindCategoryIndex(newCategoryID); index >= 0)
        text += QStringLiteral(" - ") + Profile()->GetCategory(index)->Caption();
    SetStatusLine(text);
    ProcessPendingMessages();
}

void TBackupManager::ShowErrorReport()
{
    // The cast assumes the processor is the TBackupFileCreator made in CreateProcessor.
    const auto &creator = static_cast<const TBackupFileCreator &>(*Processor());
    // An automatic run also writes its findings to standard error before the dialog is built as
    // for any run.
    if (m_mode == bmAutomatic)
        WriteFindings(creator);
    TReportDlg report;
    report.AddWrappedText(GlobalString(10375));
    // Each group that has files gets its heading, the printable names and two empty lines; empty
    // groups are left out.
    const std::pair<int, QStringList> lists[] = {
        {10376, creator.BadCRCFiles()}, {10377, creator.MissingAfterZip()}, {10378, creator.SizeMismatchFiles()}};
    for (const auto &[textId, files] : lists) {
        if (files.isEmpty())
            continue;
        report.AddWrappedText(GlobalString(textId));
        report.AddLines(platform::PrintableNames(files));
        report.AddLines({QString(), QString()});
    }
    report.AddWrappedText(GlobalString(10379));
    report.Execute(QString());
}

void TBackupManager::ShowWarningReport()
{
    const auto &creator = static_cast<const TBackupFileCreator &>(*Processor());
    if (m_mode == bmAutomatic)
        WriteFindings(creator);
    TReportDlg report;
    report.AddWrappedText(GlobalString(10380));
    // Left-out categories come first, one caption per line, followed by two empty lines.
    if (!creator.LeftOutCategories().empty()) {
        report.AddWrappedText(GlobalString(LeftOutCategoriesText));
        for (const TBackupFileCreator::TLeftOutCategory &category : creator.LeftOutCategories())
            report.AddLine(category.Caption);
        report.AddLines({QString(), QString()});
    }
    // These report lines are added as the creator gives them, each non-empty group under its
    // heading.
    const std::pair<int, QStringList> lists[] = {{10381, creator.GetSkippedFilesReport()},
                                                 {10386, creator.GetMissingFilesReport()},
                                                 {UnstorableFilesText, creator.GetUnstorableFilesReport()}};
    for (const auto &[textId, lines] : lists) {
        if (lines.isEmpty())
            continue;
        report.AddWrappedText(GlobalString(textId));
        report.AddLines(lines);
        report.AddLines({QString(), QString()});
    }
    report.AddWrappedText(GlobalString(10379));
    report.Execute(QString());
}

bool TBackupManager::IsPageOfType(int index, const QString &pageType) const
{
    // Indices out of range, including -1 for no active page, give false instead of reaching
    // PageByIndex.
    const TZqWizardPage *page = index >= 0 && index < Wizard()->PageCount() ? Wizard()->PageByIndex(index) : nullptr;
    return page && page->PageType() == pageType;
}

bool TBackupManager::IsProfileSelectionPage(int index) const
{
    return IsPageOfType(index, ProfilePageType);
}

bool TBackupManager::IsPFCEPage(int index) const
{
    return IsPageOfType(index, PFCEPageType);
}

bool TBackupManager::IsParamfileInfoPage(int index) const
{
    return IsPageOfType(index, ParamInfoPageType);
}

bool TBackupManager::IsCategorySelectionPage(int index) const
{
    return IsPageOfType(index, CategoryPageType);
}

bool TBackupManager::IsBackupMethodePage(int index) const
{
    return IsPageOfType(index, MethodPageType);
}

// Returns the first index the member test accepts, or -1 when no page of that type exists. Start
// and FillProfileList treat -1 as "no such page".
int TBackupManager::PageIndexOf(bool (TBackupManager::*test)(int) const) const
{
    for (int index = 0; index < Wizard()->PageCount(); ++index)
        if ((this->*test)(index))
            return index;
    return -1;
}

int TBackupManager::PFCEPageIndex() const
{
    return PageIndexOf(&TBackupManager::IsPFCEPage);
}

int TBackupManager::ParamfileInfoPageIndex() const
{
    return PageIndexOf(&TBackupManager::IsParamfileInfoPage);
}

int TBackupManager::ProfilePageIndex() const
{
    return PageIndexOf(&TBackupManager::IsProfileSelectionPage);
}

int TBackupManager::MethodPageIndex() const
{
    return PageIndexOf(&TBackupManager::IsBackupMethodePage);
}
