#pragma once

#include "app/backup/AutomaticRun.h"
#include "app/shell/ProductIdentity.h"
#include "functions/ZqCommonClasses.h"
#include "functions/ZqCommonTypes.h"
#include "platform/DateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TBackupAppMainForm;
class TParameterFile;
class TBackupAppOptionsForm;
class TBackupManager;
class TBackupOptionsManager;
class TTranslationManager;
class TRestoreManager;
class TUpdateManager;
class TBackupTargetApplication;
class TInfoScreenForm;
class TTerminationHandler;
namespace platform {
class TTerminationSignals;
}
class TViewerManager;

// The application controller: holds the product identity and the target
// application, writes the start values, checks the system, prepares the main
// window, chooses the start mode from the command line and serves the menus.
class TBackupAppManager : public QObject
{
    Q_OBJECT

public:
    enum StartMode : quint8 { smNormal = 0, smBackupFile = 1, smParameterFile = 2, smInvalidArgument = 3 };

    // `arguments` is the command line, the program file first.
    explicit TBackupAppManager(QStringList arguments);
    ~TBackupAppManager() override;

    void SetMainForm(TBackupAppMainForm *form);
    // Stores the options dialog and binds its help to ShowOptionsHelp.
    void SetOptionsForm(TBackupAppOptionsForm *form);
    // The info screen that the help menu shows; its texts are set at Run.
    void SetInfoScreen(TInfoScreenForm *form);
    // The signals the program caught from its start; from Run on the
    // manager hears them (without, it catches them itself at Run).
    void SetTerminationSignals(platform::TTerminationSignals *caught);

    // Starts the program: identity, start values, sub-managers, checks, main
    // window, then the start mode's action. The start mode is normal afterwards.
    virtual void Run();

    // The start mode of a first command-line argument, which is there (the
    // empty argument is invalid too): its extension compared exactly, case
    // included, with the backup and the parameter file extension.
    static StartMode StartModeOf(const QString &argument, const QString &backupFileExtension,
                                 const QString &parameterFileExtension);
    // The same with the product's extensions.
    StartMode StartModeOf(const QString &argument) const;

    // The folder for temporary files of backups and restores: the option "TempFolder".
    QString GetTempFolder() const;

    // Whether the program was started with a parameter file, to run its
    // automatic backup.
    bool StartedAutomaticBackup() const { return StartModeOf(m_arguments.value(1)) == smParameterFile; }
    // How the automatic backup of this start went; empty when there was none.
    std::optional<TAutomaticRunStatus> AutomaticRunStatus() const { return m_automaticRunStatus; }
    // Records how the automatic backup ended. An unattended run (the option
    // "DoSilentBackup") then ends the program; an attended one leaves it open.
    void EndAutomaticRun(TAutomaticRunStatus status);
    void SetAutomaticRunStatus(TAutomaticRunStatus status) { m_automaticRunStatus = status; }
    // Closes the main form for good; when this happens before the message
    // loop, the program must not start it (IsProgramEnded).
    void EndProgram();
    bool IsProgramEnded() const { return m_programEnded; }
    // Whether a signal asked the program to end, also one that arrived a
    // moment ago: then no backup starts, and no old backup is removed.
    bool IsEndRequested() const;
    // The status the process ends with: the automatic backup's, when there
    // was one, else the message loop's.
    int ExitStatus(int messageLoopResult) const;

    void ShowHelpTopic(const QString &topic) const;
    // Opens the viewer on the main window.
    void ShowViewer();
    // Opens the options' help at the page's keyword; only for the options dialog.
    void ShowOptionsHelp(QObject *sender, const QString &keyword) const;
    void OpenWebPage() const;
    // Back to the main menu from a wizard or a panel laid over it.
    virtual void ShowMainMenu();
    // Whether the backup or the restore wizard is open; then no other starts.
    bool IsWizardOpen() const;
    // The menu items that open another panel or dialog are enabled exactly
    // while no wizard and no run of the viewer is shown; the managers call it
    // as that changes, the menus as they open.
    void EnableMenuItems();

    const TProductIdentity &Identity() const { return m_identity; }
    TBackupAppMainForm *MainForm() const { return m_mainForm; }
    TBackupAppOptionsForm *OptionsForm() const { return m_optionsForm; }
    // The options every manager reads (`OptionsManager()->Options()`); made
    // first among the sub-managers, so null only before Run.
    TBackupOptionsManager *OptionsManager() const { return m_optionsManager.get(); }
    TTranslationManager *TranslationManager() const { return m_translationManager.get(); }
    TViewerManager *ViewerManager() const { return m_viewerManager.get(); }
    TRestoreManager *RestoreManager() const { return m_restoreManager.get(); }
    TUpdateManager *UpdateManager() const { return m_updateManager.get(); }
    TInfoScreenForm *InfoScreen() const { return m_infoScreen; }
    TBackupTargetApplication *TargetApplication() const { return m_targetApplication.get(); }
    TBackupManager *BackupManager() const { return m_backupManager.get(); }
    StartMode CurrentStartMode() const { return m_startMode; }
    bool IsTargetUnusable() const { return m_targetUnusable; }
    const TVersion &ProgramVersion() const { return m_programVersion; }
    TDateTime ProgramDate() const { return m_programDate; }
    TWindowsVersion WindowsVersion() const { return m_windowsVersion; }
    const QString &ProgramPath() const { return m_programPath; }
    const QString &ProgramFolder() const { return m_programFolder; }
    const QString &StoredProgramFolder() const { return m_storedProgramFolder; }
    const QString &StoredProgramPath() const { return m_storedProgramPath; }

public slots:
    void MainMenuClick();
    void ProgramMenuClick();

protected:
    virtual void CreateSubManagers();
    virtual void SetIdentity();
    virtual void SetupMainForm();
    // Places the panels of the main form; ends SetupMainForm.
    virtual void LayoutForms();
    virtual bool CheckWindowsVersion();
    // 0 usable, 1 not installed, 2 not set up, 3 no profiles, 4 version not supported.
    virtual quint8 CheckTargetApplication();

    // Hands the loaded parameter file of an automatic backup to the backup
    // manager and starts the run; false when the wizard did not open.
    virtual bool RunAutomaticBackup(std::unique_ptr<TParameterFile> parameterFile);

    // Tells the user that a function of the program is not available yet;
    // `functionTextId` names it.
    void ShowNotAvailable(int functionTextId) const;

    TProductIdentity m_identity;
    std::unique_ptr<TBackupOptionsManager> m_optionsManager;
    std::unique_ptr<TTranslationManager> m_translationManager;
    std::unique_ptr<TBackupManager> m_backupManager;
    std::unique_ptr<TViewerManager> m_viewerManager;
    std::unique_ptr<TUpdateManager> m_updateManager;
    std::unique_ptr<TBackupTargetApplication> m_targetApplication;
    std::unique_ptr<TRestoreManager> m_restoreManager;

private:
    void WaitStartDelay(int seconds);
    void WriteStartValues();
    // Whether the main window may close now: never while a backup or a
    // restore runs; under an open wizard when the user leaves it, as its
    // Cancel asks. The program's own end asks nothing.
    bool CanCloseMainForm() const;
    // Whether a wizard or a run of the viewer is shown.
    bool ShowsWizardOrRun() const;
    void DispatchStartMode();
    // The file of the first argument, as the program reaches it: a relative
    // path of this machine counts from the current folder.
    QString FileArgument() const;
    // The first argument as the user gave it: the messages name the file so.
    QString TypedFileArgument() const;
    // A backup file on the command line: says when it is missing, then opens
    // it in the viewer or the restore wizard, as the options say.
    void OpenBackupFile();
    // A parameter file on the command line: loads it, waits for the start
    // delay, minimises the program and runs the automatic backup.
    void StartAutomaticBackup();
    // The viewer's restore button starts the restore wizard with the shown
    // backup; the wizard takes its reader over.
    void ConnectViewerToRestore();
    void OfferUpdateSearch();

    QStringList m_arguments;
    QString m_storedProgramFolder;
    QString m_storedProgramPath;
    QString m_startHint; // why the start values could not be recorded, for the main window
    bool m_targetUnusable = false;
    StartMode m_startMode = smNormal;
    std::optional<TAutomaticRunStatus> m_automaticRunStatus;
    bool m_programEnded = false;
    // Ends the program when a signal asks for it; from Run on.
    std::unique_ptr<TTerminationHandler> m_termination;
    platform::TTerminationSignals *m_signals = nullptr;
    TBackupAppMainForm *m_mainForm = nullptr;
    TBackupAppOptionsForm *m_optionsForm = nullptr;
    TInfoScreenForm *m_infoScreen = nullptr;
    TVersion m_programVersion;
    TDateTime m_programDate = 0.0;
    TWindowsVersion m_windowsVersion = wvOther;
    QString m_programPath;
    QString m_programFolder;
};
