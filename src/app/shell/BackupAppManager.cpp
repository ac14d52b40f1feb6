/*
 * Drives the program from its command line to a ready main window and then serves that window's
 * buttons and menus. Run installs the termination handler, sets the identity, records the program
 * folder and path in the registry, creates the sub-managers, checks Windows and the target
 * application, prepares the forms, and finally acts on the start mode taken from the first
 * argument's extension. Three flags carry results between the steps. m_targetUnusable disables the
 * start buttons and stops an automatic backup. m_programEnded ends the start delay and lets the
 * main window close without questions. m_automaticRunStatus becomes the exit status. The forms
 * must be set before Run, because SetupMainForm only wires forms that are already present.
 */
#include "app/shell/BackupAppManager.h"

#include "app/backup/BackupManager.h"
#include "app/controls/BgImgPanelUnit.h"
#include "app/options/OptionsFormUnit.h"
#include "app/options/OptionsManager.h"
#include "app/restore/RestoreManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/InfoScreenFormUnit.h"
#include "app/shell/TerminationHandler.h"
#include "app/shell/UnattendedRun.h"
#include "app/translation/TranslationManager.h"
#include "app/update/UpdateManager.h"
#include "app/viewer/ViewerManager.h"
#include "app/viewer/ViewerPanel.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupTargetApplication.h"
#include "backup/ParameterFile.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/Prefix.h"
#include "platform/RegistryStore.h"
#include "platform/UserInteraction.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

// Message identifiers handed to the message functions and GlobalString.
constexpr int InvalidParameters = 2019;
constexpr int TargetNotFound = 10250;
constexpr int TargetNotSetUp = 10251;
constexpr int TargetVersionNotSupported = 10252;
constexpr int WindowsNotSupported = 10253;
constexpr int TargetHasNoUserData = 10254;
constexpr int NotAvailableYet = 22090;
constexpr int StartValuesNotRecorded = 22102;
constexpr int BackupRunning = 22180;
constexpr int BackupFileMissing = 22251;
constexpr int RestoreRunning = 22190;

// Names of the functions that are not available yet.
constexpr int CreateBackupText = 10601;
constexpr int LoadBackupText = 10603;
constexpr int AutomaticBackupText = 10607;
constexpr int UpdateSearchOffer = 4025;

// Registry value names under the identity's key, read and written relative to HKEY_CURRENT_USER.
const QString InstallDirValue = QStringLiteral("InstallDir");
const QString ExePathValue = QStringLiteral("EXEPath");

// The extension of a command-line argument: from its last point on.
QString ExtensionOf(const QString &argument)
{
    // lastIndexOf scans the whole argument, so a point in a folder name counts when the file name
    // has none; an argument with no point at all yields the empty string.
    const qsizetype point = argument.lastIndexOf(u'.');
    return point < 0 ? QString() : argument.mid(point);
}

} // namespace

TBackupAppManager::TBackupAppManager(QStringList arguments) : m_arguments(std::move(arguments))
{
    // value(0) gives an empty string rather than failing when the list is empty, and the path and
    // folder are then derived from that.
    const QString programFile = m_arguments.value(0);
    m_programPath = platform::WindowsPath(programFile);
    m_programFolder = platform::WindowsPath(QFileInfo(programFile).absolutePath());
    // The version text comes from a macro fixed at build time; the program date is the program
    // file's last modification time.
    m_programVersion = TVersion::CreateFromText(QStringLiteral(SERRAVEL_VERSION));
    m_programDate = platform::FromQDateTime(QFileInfo(programFile).lastModified());
    m_windowsVersion = GetWindowsVersion();
}

// The options manager goes first: it saves the options as it is destroyed.
TBackupAppManager::~TBackupAppManager()
{
    // The form's CanClose callback captures this manager, so it is cleared before the manager is
    // gone and can no longer be called into.
    if (m_mainForm)
        m_mainForm->CanClose = nullptr;
    // The termination handler was built with a reference to this manager, so it is released before
    // the sub-managers it could reach.
    m_termination.reset();
    m_optionsManager.reset();
    m_backupManager.reset();
    m_restoreManager.reset();
}

void TBackupAppManager::SetMainForm(TBackupAppMainForm *form)
{
    m_mainForm = form;
}

void TBackupAppManager::SetOptionsForm(TBackupAppOptionsForm *form)
{
    // Dropping the old form's connections first means only the current form's help requests reach
    // ShowOptionsHelp; passing nullptr just clears the binding.
    if (m_optionsForm)
        disconnect(m_optionsForm, nullptr, this, nullptr);
    m_optionsForm = form;
    if (form)
        connect(form, &TBackupAppOptionsForm::HelpRequested, this,
                [this, form](const QString &keyword) { ShowOptionsHelp(form, keyword); });
}

void TBackupAppManager::SetInfoScreen(TInfoScreenForm *form)
{
    m_infoScreen = form;
}

void TBackupAppManager::SetTerminationSignals(platform::TTerminationSignals *caught)
{
    m_signals = caught;
}

void TBackupAppManager::Run()
{
    m_termination.reset(); // one catches the signals at a time
    // Built before every other step, so a signal that arrives during the start is already heard;
    // m_signals may be null.
    m_termination = std::make_unique<TTerminationHandler>(*this, m_signals);
    SetIdentity();
    // Only the second argument decides; with no arguments beyond the program file the start is
    // normal.
    m_startMode = m_arguments.size() > 1 ? StartModeOf(m_arguments.at(1)) : smNormal;
    // An automatic backup may have been started by a scheduler with nobody
    // at the screen: from here to its end no message waits without bound.
    std::optional<TUnattendedRun> unattended;
    // The optional's scope is the rest of Run, so the message time limit covers the whole start,
    // including DispatchStartMode.
    if (m_startMode == smParameterFile)
        unattended.emplace(TUnattendedRun::MessageTimeLimit());
    WriteStartValues();
    CreateSubManagers();
    ConnectViewerToRestore();
    m_targetUnusable = false;
    CheckWindowsVersion();
    const quint8 targetState = CheckTargetApplication();
    // States 1 to 3 (not installed, not set up, no profiles) make the target unusable; 4, an
    // unsupported version, only informs, so the start buttons stay enabled then.
    m_targetUnusable = targetState >= 1 && targetState <= 3;
    SetupMainForm();
    // Translation runs after SetupMainForm, so it also covers the texts set there.
    m_translationManager->TranslateAll();
    if (m_mainForm) {
        m_mainForm->show();
        m_mainForm->raise();
        m_mainForm->activateWindow();
    }
    // The start mode's action runs only once the main window is on screen.
    DispatchStartMode();
    // Later CurrentStartMode calls see normal; StartedAutomaticBackup still reads the arguments
    // themselves.
    m_startMode = smNormal;
}

void TBackupAppManager::WriteStartValues()
{
    // A prefix that is read-only or in use by Wine refuses the writes; the
    // program works without the values, so one hint on the main window says so.
    QString failure;
    // Only the first failure's error text is kept; later failures leave it as it is.
    const auto write = [this, &failure](const QString &name, const QString &value) {
        if (!RegWriteString(HKEY_CURRENT_USER, m_identity.RegistryKey, name, value) && failure.isEmpty())
            failure = platform::RegistryStore::Instance().LastError();
    };
    const QString &key = m_identity.RegistryKey;
    // Each value is written only when it is absent, so values recorded by an earlier start stay.
    if (!RegValueExists(HKEY_CURRENT_USER, key, InstallDirValue))
        write(InstallDirValue, AddTrailingBackslash(m_programFolder));
    if (!RegValueExists(HKEY_CURRENT_USER, key, ExePathValue))
        write(ExePathValue, m_programPath);

    // Read back from the registry rather than taken from m_programFolder, so a folder recorded
    // earlier wins; a missing trailing backslash is added, e.g. "C:\Prog" becomes "C:\Prog\".
    m_storedProgramFolder = RegReadString(HKEY_CURRENT_USER, key, InstallDirValue, QString(), false);
    if (!m_storedProgramFolder.endsWith(u'\\'))
        m_storedProgramFolder += u'\\';

    m_storedProgramPath = RegReadString(HKEY_CURRENT_USER, key, ExePathValue, QString(), false);
    // A recorded program path whose file no longer exists is replaced by this start's path, in the
    // registry and in memory.
    if (!FileExistsQuiet(m_storedProgramPath)) {
        write(ExePathValue, m_programPath);
        m_storedProgramPath = m_programPath;
    }

    // A value named after the short name holds the program path.
    if (!RegValueExists(HKEY_CURRENT_USER, key, m_identity.ShortName))
        write(m_identity.ShortName, m_programPath);

    // Empty when every write succeeded, and then the main window shows no hint.
    m_startHint = failure.isEmpty() ? QString()
                                    : FormatMessageText(GlobalString(StartValuesNotRecorded), FormatArgs{failure},
                                                        FormatArgs{StartValuesNotRecorded});
}

// The static form takes the extensions as parameters, so it can be called without a manager.
TBackupAppManager::StartMode TBackupAppManager::StartModeOf(const QString &argument,
                                                            const QString &backupFileExtension,
                                                            const QString &parameterFileExtension)
{
    const QString extension = ExtensionOf(argument);
    if (extension == backupFileExtension)
        return smBackupFile;
    if (extension == parameterFileExtension)
        return smParameterFile;
    return smInvalidArgument;
}

TBackupAppManager::StartMode TBackupAppManager::StartModeOf(const QString &argument) const
{
    return StartModeOf(argument, m_identity.BackupFileExtension, m_identity.ParameterFileExtension);
}

void TBackupAppManager::DispatchStartMode()
{
    // Each of the four start modes has its own action; an invalid argument only reports the error
    // and leaves the normal window open.
    switch (m_startMode) {
    case smNormal:
        OfferUpdateSearch();
        break;
    case smBackupFile:
        OpenBackupFile();
        break;
    case smParameterFile:
        StartAutomaticBackup();
        break;
    case smInvalidArgument:
        ShowErrorMessage(InvalidParameters);
        break;
    }
}

QString TBackupAppManager::FileArgument() const
{
    return platform::CommandLinePath(TypedFileArgument());
}

QString TBackupAppManager::TypedFileArgument() const
{
    // value(1) yields an empty string when there is no second argument.
    return m_arguments.value(1);
}

void TBackupAppManager::OpenBackupFile()
{
    const QString file = FileArgument();
    if (!FileExistsQuiet(file))
        ShowErrorMessageFmt(BackupFileMissing, FormatArgs{TypedFileArgument()});
    // The OpenInViewer option chooses the viewer. When that option is off or there is no viewer,
    // the restore wizard is used and receives the file only if StartWizard succeeds. Without a
    // restore manager, the user is told that loading is not available.
    if (m_optionsManager->Options().General.OpenInViewer && m_viewerManager)
        m_viewerManager->Open(file);
    else if (m_restoreManager && m_restoreManager->StartWizard())
        m_restoreManager->OpenBackupFileByName(file);
    else if (!m_restoreManager)
        ShowNotAvailable(LoadBackupText);
}

void TBackupAppManager::StartAutomaticBackup()
{
    // Needs m_targetApplication, so CreateSubManagers must already have run.
    auto parameterFile = std::make_unique<TParameterFile>(
        TParameterFileOwner::Of(*m_targetApplication, m_programVersion, m_identity.ParameterFileExtension));
    parameterFile->LoadFromFile(FileArgument(), false);
    // The load message names the file as the user typed it, not in its resolved form.
    parameterFile->ShowLoadMessage(TypedFileArgument());
    // Any load result other than plrLoaded ends the run before the target's state is even looked
    // at.
    if (parameterFile->LoadResult() != plrLoaded) {
        EndAutomaticRun(TAutomaticRunStatus::ParameterFileNotLoadable);
        return;
    }
    // The target check comes after loading, so the parameter file's own load message is shown
    // first.
    if (m_targetUnusable) {
        EndAutomaticRun(TAutomaticRunStatus::CouldNotStart);
        return;
    }
    QString note;
    // An optional third argument gives the delay; StartDelaySeconds may leave a note, which is
    // only logged as a warning.
    const int delay = StartDelaySeconds(
        m_arguments.size() > 2 ? std::optional<QString>(m_arguments.at(2)) : std::nullopt, &note);
    if (!note.isEmpty())
        qWarning().noquote() << note;
    WaitStartDelay(delay);
    // Asked to end during the delay: the run never starts.
    if (m_programEnded)
        return;
    // Asked to end since the start: the profile is not even read.
    if (IsEndRequested()) {
        // A cancelled run still records its status, so ExitStatus reports it.
        EndAutomaticRun(TAutomaticRunStatus::Cancelled);
        return;
    }
    // The window is minimised only once the run is about to start, after the delay and the end
    // checks.
    if (m_mainForm)
        m_mainForm->showMinimized();
    // A false result from RunAutomaticBackup is recorded as CouldNotStart.
    if (!RunAutomaticBackup(std::move(parameterFile)))
        EndAutomaticRun(TAutomaticRunStatus::CouldNotStart);
}

void TBackupAppManager::WaitStartDelay(int seconds)
{
    // Nobody works the window meanwhile, but a request to end the program
    // (a signal, as a service manager sends) is heard and ends the wait.
    const QDeadlineTimer deadline{std::chrono::seconds(seconds)};
    // Waits in slices of at most 100 ms, so an end request is noticed within one slice; e.g. 1
    // second gives ten slices, and 0 seconds gives none, because the deadline has already expired.
    while (!deadline.hasExpired() && !m_programEnded) {
        QEventLoop wait;
        QTimer::singleShot(std::min<qint64>(deadline.remainingTime(), 100), &wait, &QEventLoop::quit);
        // Each slice has its own local event loop that excludes user input, so clicks are not
        // handled during the delay while timers and other events still are.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

bool TBackupAppManager::RunAutomaticBackup(std::unique_ptr<TParameterFile> parameterFile)
{
    // Without a backup manager the user is told the function is missing, and the caller then
    // records CouldNotStart.
    if (!m_backupManager) {
        ShowNotAvailable(AutomaticBackupText);
        return false;
    }
    m_backupManager->SetParameterFile(std::move(parameterFile));
    return m_backupManager->Start(TBackupManager::bmAutomatic);
}

void TBackupAppManager::EndAutomaticRun(TAutomaticRunStatus status)
{
    // The status is recorded before anything else, so ExitStatus reports it even when the program
    // stays open.
    m_automaticRunStatus = status;
    // Only a cancellation is passed on to the termination handler.
    if (status == TAutomaticRunStatus::Cancelled && m_termination)
        m_termination->AutomaticBackupCancelled();
    // A run whose windows nobody sees cannot be mended in the wizard, so it
    // ends as a silent one does.
    const bool silent = m_optionsManager && m_optionsManager->Options().AutoBackup.DoSilentBackup;
    if (silent || !platform::Interaction().IsAttended())
        EndProgram();
}

void TBackupAppManager::EndProgram()
{
    // The flag is set before close, so CanCloseMainForm lets this close through without any
    // questions.
    m_programEnded = true;
    if (m_mainForm)
        m_mainForm->close();
}

bool TBackupAppManager::IsEndRequested() const
{
    return m_termination && m_termination->EndRequested();
}

int TBackupAppManager::ExitStatus(int messageLoopResult) const
{
    // A recorded automatic-run status overrides the message loop's result and is returned as the
    // enum's integer value.
    return m_automaticRunStatus ? int(*m_automaticRunStatus) : messageLoopResult;
}

void TBackupAppManager::SetIdentity()
{
    m_identity.AppName = QStringLiteral("Backup Application");
    m_identity.ShortName = QStringLiteral("BackupApp");
    // The key is relative to HKEY_CURRENT_USER, as WriteStartValues uses it.
    m_identity.RegistryKey = QStringLiteral("\\Software\\Varnholt Software\\Backup Application\\");
    m_identity.WebPage = GlobalString(22002);
    m_identity.KnowledgeBase = GlobalString(22003);
    m_identity.HomePage = GlobalString(22000);
    m_identity.SupportMail = GlobalString(22001);
    m_identity.UpdateInfoAddress = GlobalString(22004);
    m_identity.CustomerPage = GlobalString(22005);
    // The help file lies in the program folder, which the constructor has already set.
    m_identity.HelpFile = AddTrailingBackslash(m_programFolder) + GlobalString(22006);
    m_identity.BackupFileExtension = QStringLiteral(".bak");
    m_identity.BackupFileDescription = m_identity.AppName;
    m_identity.ParameterFileExtension = QStringLiteral(".par");
    m_identity.ParameterFileDescription = m_identity.AppName;
}

void TBackupAppManager::CreateSubManagers()
{
    m_optionsManager = std::make_unique<TBackupOptionsManager>(*this);
    m_translationManager = std::make_unique<TTranslationManager>(*this);
    m_updateManager = std::make_unique<TUpdateManager>(*this);
    // Created by a factory; CheckTargetApplication and StartAutomaticBackup dereference it without
    // a null check.
    m_targetApplication = TBackupTargetApplication::Create();
    m_viewerManager = std::make_unique<TViewerManager>(*this);
}

void TBackupAppManager::ConnectViewerToRestore()
{
    if (!m_viewerManager || !m_restoreManager)
        return;
    // When the wizard does not start, the hand-over returns false and the reader stays with the
    // viewer; only on success is it moved to the restore manager.
    m_viewerManager->SetRestoreHandOver([this](std::unique_ptr<TBackupFileReader> &reader) {
        if (!m_restoreManager || !m_restoreManager->StartWizard())
            return false;
        m_restoreManager->SelectBackupFile(std::move(reader));
        return true;
    });
}

bool TBackupAppManager::CheckWindowsVersion()
{
    // wv98 and every later version pass; an older one gets an info message naming it and a false
    // result.
    if (m_windowsVersion >= wv98)
        return true;
    ShowInfoMessageFmt(WindowsNotSupported, FormatArgs{WindowsVersionText(m_windowsVersion, false)});
    return false;
}

quint8 TBackupAppManager::CheckTargetApplication()
{
    const TBackupTargetApplication &target = *m_targetApplication;
    const FormatArgs name{target.AppName()};
    // The checks run in a fixed order and the first failure decides the state, e.g. an installed
    // target that is not set up returns 2 without its version being checked.
    if (!target.IsInstalled()) {
        // The Windows machine is the prefix: another user's rights do not help, another prefix might.
        ShowErrorMessageFmt(TargetNotFound, {target.AppName(), platform::PrefixPath()});
        return 1;
    }
    if (!target.IsSetUp()) {
        ShowErrorMessageFmt(TargetNotSetUp, name);
        return 2;
    }
    // Profiles are only loaded for a supported version, so a version that is
    // not supported is told as such rather than as missing user data.
    if (!target.IsVersionSupported()) {
        ShowInfoMessageFmt(TargetVersionNotSupported, FormatArgs{target.AppName(), target.Version().GetText()});
        return 4;
    }
    if (!target.HasProfiles()) {
        ShowErrorMessageFmt(TargetHasNoUserData, name);
        return 3;
    }
    return 0;
}

void TBackupAppManager::SetupMainForm()
{
    if (m_mainForm) {
        TBackupAppMainForm &form = *m_mainForm;
        // Lets the form ask this manager before it closes; the destructor clears this callback
        // again.
        form.CanClose = [this] { return CanCloseMainForm(); };
        form.mainVersionLb->setText(QStringLiteral("V ") + m_programVersion.GetShortText());
        form.ShowStartHint(m_startHint);
        // The three start buttons follow the target's state, while the viewer button is enabled
        // regardless.
        for (QAbstractButton *button : {form.StartBackupBt, form.StartRestoreBt, form.StartAutoBackupBt})
            button->setEnabled(!m_targetUnusable);
        form.startViewerBt->setEnabled(true);
        for (QAbstractButton *button : {form.StartBackupBt, form.StartRestoreBt, form.startViewerBt, form.StartAutoBackupBt})
            connect(button, &QAbstractButton::clicked, this, &TBackupAppManager::MainMenuClick, Qt::UniqueConnection);
        for (QAbstractButton *button : {form.ProgramMenuBt, form.HelpMenuBt, form.ExtrasMenuBt}) {
            button->setEnabled(true);
            connect(button, &QAbstractButton::clicked, this, &TBackupAppManager::ProgramMenuClick, Qt::UniqueConnection);
        }
        for (QAction *item : {form.ProgramMenuOptionsBt, form.ProgramMenuCloseBt, form.HelpMenuHelpBt,
                              form.HelpMenuWebpageBt, form.HelpMenuFAQBt, form.HelpMenuSendMailBt, form.HelpMenuInfoBt,
                              form.ExtrasMenuUpdateBt}) {
            item->setEnabled(true);
            connect(item, &QAction::triggered, this, &TBackupAppManager::ProgramMenuClick, Qt::UniqueConnection);
        }
        // The enabled state of the items is refreshed each time a menu opens, and once here.
        for (QMenu *menu : {form.ProgramMenuPopUp, form.HelpMenuPopUp, form.ExtrasMenuPopUp})
            connect(menu, &QMenu::aboutToShow, this, &TBackupAppManager::EnableMenuItems, Qt::UniqueConnection);
        EnableMenuItems();
    }
    if (m_infoScreen) {
        // The info screen's title, version and build date are only set when a screen was given
        // before Run.
        m_infoScreen->SetTitle(m_identity.AppName);
        m_infoScreen->SetVersion(m_programVersion);
        m_infoScreen->SetBuildDate(m_programDate);
    }
    LayoutForms();
}

// Does nothing here; subclasses can override it to place the panels.
void TBackupAppManager::LayoutForms() {}

void TBackupAppManager::MainMenuClick()
{
    // Under an open wizard the menu starts nothing; the wizard hides the
    // title bar's menus itself as it opens.
    const QObject *clicked = sender();
    // sender() is null when the slot is called directly, not through a signal, and then nothing
    // happens.
    if (!m_mainForm || !clicked || IsWizardOpen())
        return;
    // The button is found by comparing the sender with the form's widgets.
    if (clicked == m_mainForm->StartBackupBt) {
        if (m_backupManager)
            m_backupManager->Start(TBackupManager::bmInteractive);
        else
            ShowNotAvailable(CreateBackupText);
    } else if (clicked == m_mainForm->StartRestoreBt) {
        if (m_restoreManager)
            m_restoreManager->StartWizard();
        else
            ShowNotAvailable(LoadBackupText);
    } else if (clicked == m_mainForm->startViewerBt)
        ShowViewer();
    else if (clicked == m_mainForm->StartAutoBackupBt) {
        // The automatic-backup button starts the backup manager in parameter-file mode, not the
        // automatic run of a command-line start.
        if (m_backupManager)
            m_backupManager->Start(TBackupManager::bmParameterFile);
        else
            ShowNotAvailable(AutomaticBackupText);
    }
}

bool TBackupAppManager::IsWizardOpen() const
{
    // A missing manager counts as having no open wizard.
    return (m_backupManager && m_backupManager->Active()) || (m_restoreManager && m_restoreManager->Active());
}

bool TBackupAppManager::ShowsWizardOrRun() const
{
    // The viewer is counted while it is busy, not merely while it is shown.
    return IsWizardOpen() || (m_viewerManager && m_viewerManager->Busy());
}

void TBackupAppManager::EnableMenuItems()
{
    if (!m_mainForm)
        return;
    const bool free = !ShowsWizardOrRun();
    // Only the options and update items depend on the state; the other items stay enabled.
    for (QAction *item : {m_mainForm->ProgramMenuOptionsBt, m_mainForm->ExtrasMenuUpdateBt})
        item->setEnabled(free);
}

bool TBackupAppManager::CanCloseMainForm() const
{
    // The program's own end is never refused.
    if (m_programEnded)
        return true;
    // A running backup or restore refuses outright; an idle open wizard leaves the decision to its
    // CanCancel.
    if (m_backupManager && m_backupManager->Busy()) {
        ShowInfoMessage(BackupRunning);
        return false;
    }
    if (m_restoreManager && m_restoreManager->Busy()) {
        ShowInfoMessage(RestoreRunning);
        return false;
    }
    if (m_backupManager && m_backupManager->Active())
        return m_backupManager->CanCancel();
    if (m_restoreManager && m_restoreManager->Active())
        return m_restoreManager->CanCancel();
    return true;
}

void TBackupAppManager::ProgramMenuClick()
{
    // sender() is null for a direct call, and then nothing happens.
    const QObject *clicked = sender();
    if (!m_mainForm || !clicked)
        return;
    // A menu left open as a wizard or a run began offers its items still;
    // they act as the state is now.
    EnableMenuItems();
    // A disabled action that was triggered does nothing; buttons are not checked here.
    if (const auto *item = qobject_cast<const QAction *>(clicked); item && !item->isEnabled())
        return;
    TBackupAppMainForm &form = *m_mainForm;
    // The menu opens at the button's bottom-left corner, mapped to screen coordinates.
    const auto popUp = [](QAbstractButton *button, QMenu *menu) {
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    };
    if (clicked == form.ProgramMenuBt)
        popUp(form.ProgramMenuBt, form.ProgramMenuPopUp);
    else if (clicked == form.HelpMenuBt)
        popUp(form.HelpMenuBt, form.HelpMenuPopUp);
    else if (clicked == form.ExtrasMenuBt)
        popUp(form.ExtrasMenuBt, form.ExtrasMenuPopUp);
    else if (clicked == form.ProgramMenuOptionsBt) {
        // The options dialog opens only when an options form was set.
        if (m_optionsForm)
            m_optionsManager->ShowDialog();
    } else if (clicked == form.ProgramMenuCloseBt) {
        // The window's own way out, with its questions.
        if (form.close())
            QCoreApplication::quit();
    }
    else if (clicked == form.HelpMenuHelpBt)
        ShowHelpTopic(QStringLiteral("Index.html"));
    else if (clicked == form.HelpMenuWebpageBt)
        OpenWebPage();
    else if (clicked == form.HelpMenuFAQBt)
        ShellOpen(m_identity.KnowledgeBase);
    else if (clicked == form.HelpMenuSendMailBt)
        SendMailTo(m_identity.SupportMail);
    else if (clicked == form.HelpMenuInfoBt && m_infoScreen)
        m_infoScreen->exec();
    else if (clicked == form.ExtrasMenuUpdateBt) {
        // The update panel likewise opens only when an options form was set.
        if (m_optionsForm)
            m_updateManager->ShowUpdatePanel();
    }
}

void TBackupAppManager::ShowMainMenu()
{
    if (!m_mainForm)
        return;
    ZqAssert(m_backupManager != nullptr, QStringLiteral("BackupManager wurde nicht initialisiert"));
    // Shown and usable before the panels over it go, so the focus can move onto it.
    m_mainForm->mainPanel->setEnabled(true);
    // The backup manager is deactivated first, then the viewer and update panels are hidden, and
    // the restore manager is deactivated if there is one.
    m_mainForm->mainPanel->show();
    m_backupManager->Deactivate();
    m_mainForm->ViewerPage->viewerPanel->hide();
    m_mainForm->UpdateAssistantPanel->hide();
    if (m_restoreManager)
        m_restoreManager->Deactivate();
    // The close button is looked up by its object name; when there is no such child, nothing
    // changes.
    if (auto *close = m_mainForm->findChild<QWidget *>(QStringLiteral("appCloseBt")))
        close->setEnabled(true);
}

// Offers a search when the automatic search is on and the last one is at
// least the search interval ago.
void TBackupAppManager::OfferUpdateSearch()
{
    const TUpdateSearchOptions &options = m_optionsManager->Options().UpdateSearch;
    const quint32 days = m_updateManager->DaysSinceLastSearch();
    // With SearchInterval 7, a last search 6 days ago returns here, while one 7 or more days ago
    // asks the user and names the days.
    if (!options.DoUpdateSearch || days < options.SearchInterval)
        return;
    if (ConfirmMessageFmt(UpdateSearchOffer, FormatArgs{days}))
        m_updateManager->ShowAndSearch();
}

QString TBackupAppManager::GetTempFolder() const
{
    // Before Run creates the options manager, the global temporary folder is used.
    return m_optionsManager ? m_optionsManager->Options().Backup.TempFolder : ::GetTempFolder();
}

void TBackupAppManager::ShowHelpTopic(const QString &topic) const
{
    ShowHtmlHelp(m_identity.HelpFile, topic);
}

void TBackupAppManager::ShowOptionsHelp(QObject *sender, const QString &keyword) const
{
    // Only the options form that is set now is answered; requests from a form set earlier are
    // dropped.
    if (!sender || sender != m_optionsForm)
        return;
    // A keyword becomes an anchor, e.g. "Backup" gives "Options.html#Backup"; an empty keyword
    // opens the page itself.
    ShowHelpTopic(keyword.isEmpty() ? QStringLiteral("Options.html") : QStringLiteral("Options.html#") + keyword);
}

void TBackupAppManager::ShowViewer()
{
    if (m_viewerManager)
        m_viewerManager->Show();
}

void TBackupAppManager::OpenWebPage() const
{
    ShellOpen(m_identity.WebPage);
}

void TBackupAppManager::ShowNotAvailable(int functionTextId) const
{
    // The function's name text is inserted into the not-available message.
    ShowInfoMessageFmt(NotAvailableYet, FormatArgs{GlobalString(functionTextId)});
}
