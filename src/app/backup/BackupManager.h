#pragma once

#include "app/backup/AutomaticRun.h"
#include "app/backup/BackupProcessManager.h"
#include "backup/BackupTargetApplication.h"
#include "backup/ParameterFile.h"
#include "functions/ZqFormat.h"
#include "platform/NameClaim.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TBackupWizardPages;

// Drives the backup wizard and runs one backup with the engine's backup file
// creator. The same wizard serves an interactive backup (mode 0) and, through
// the hooks below, creating parameter files and quick backups (modes 1 and 2)
// and the automatic backup from a parameter file (mode 3).
class TBackupManager : public TBackupProcessManager
{
    Q_OBJECT

public:
    enum TBackupMode : quint8 { bmInteractive = 0, bmParameterFile = 1, bmQuickBackup = 2, bmAutomatic = 3 };
    enum TQuickBackupKind : quint8 { qbComplete = 0, qbTargetAppOnly = 1, qbMailsOnly = 2, qbSaved = 3 };

    TBackupManager(TBackupAppManager &owner, TZqWizard *wizard);
    ~TBackupManager() override;

    // Sets the pages up for the mode and opens the wizard; true when it was shown.
    virtual bool Start(quint8 mode);
    quint8 Mode() const { return m_mode; }

    virtual void FillQuickBackupList();
    virtual void FillProfileList();
    virtual void PreparePages();
    virtual void SetDefaultTargetFile();
    virtual bool CheckPFCEPage();

    int PFCEPageIndex() const;
    int ParamfileInfoPageIndex() const;
    int ProfilePageIndex() const;
    int MethodPageIndex() const;
    bool IsProfileSelectionPage(int index) const;
    bool IsPFCEPage(int index) const;
    bool IsParamfileInfoPage(int index) const;
    bool IsCategorySelectionPage(int index) const;
    bool IsBackupMethodePage(int index) const;

    void EnableWizardButtons() override;
    bool CanLeavePage() override;
    bool CanCancel() override;
    void WizardNextChange(QObject *sender) override;
    void BindEvents() override;
    void PageControlClick(QObject *sender) override;
    void RunProcess() override;
    void ShowProfileCategories() override;
    void ResetCompletePage() override;
    void ProcessorStatusChange(quint8 oldStatus, quint8 newStatus) override;
    void ProcessorCategoryChange(const QString &oldCategoryID, const QString &newCategoryID) override;

    // The backup file as chosen on the target page: folder, name and ".kel".
    QString TargetPath() const;

    // The parameter file of the automatic backup or of the saved quick
    // backup being run; null otherwise.
    TParameterFile *ParameterFile() const { return m_parameterFile.get(); }
    void SetParameterFile(std::unique_ptr<TParameterFile> parameterFile);

    void WizardFinishClick(QObject *sender) override;
    // Saves the wizard's choices as a parameter file or a quick backup (modes 1 and 2).
    virtual void SaveParameterFile();
    // Fills the page now shown from the parameter file; false when it cannot.
    virtual bool ApplyParameterFileToPage();
    // Moves the old automatic backups of the parameter file to the trash, as the options say.
    virtual void DeleteOldBackups();
    // An automatic run cannot go on: says why and goes on as an interactive backup.
    void SilentBackupFailed(const QString &reason);
    void SilentBackupFailedFmt(const QString &format, const FormatArgs &arguments);
    void SilentBackupFailedText(int textId);
    void SilentBackupFailedTextArgs(int textId, const FormatArgs &arguments);
    // Runs a quick backup of the kind from the method page.
    virtual void RunQuickBackup(quint8 kind);
    // Fills the page now shown for the quick backup; false when it cannot.
    virtual bool ApplyQuickBackupToPage(quint8 kind);

protected:
    void CreateProcessor() override;
    void BindControls() override;
    std::unique_ptr<TBackupProcessingInfo> CreateProcessingInfo() override;
    void ShowErrorReport() override;
    void ShowWarningReport() override;
    TRunningQuestion RunningQuestion() const override;
    // The automatic run from the parameter file: the pages are filled and
    // left one after the other with the wizard hidden, then the backup runs.
    virtual void RunSilentBackup();
    // Why an automatic run stops, for its exit status; the run itself stops
    // at the page that failed.
    void SetSilentFailure(TAutomaticRunStatus status) { m_silentFailure = status; }
    // Selects the parameter file's profile on the profile page; false, after
    // error 10281, when no profile has its ID.
    bool SelectParameterFileProfile();
    // After a successful automatic backup of the parameter file.
    virtual void AutomaticBackupSucceeded() {}

    TBackupWizardPages &Pages() const;
    QString TargetFolder() const;

private:
    // A backup of the same name is written beside the old one, which makes
    // way only once the new one is complete and tested.
    struct TReplacement
    {
        QString writtenPath;
        QString targetPath;
    };

    int PageIndexOf(bool (TBackupManager::*test)(int) const) const;
    bool IsPageOfType(int index, const QString &pageType) const;
    TAppProfile *SelectedProfile() const;
    void SetProfileFromList();
    void EndRunButtons();
    void FinishReplacement(bool newBackupIsGood);
    // Shows a check's message; in an automatic run the run fails with its text instead.
    void FailCheck(int textId, bool hint, const FormatArgs &arguments = {});
    // FailCheck for a target folder that does not exist and cannot be made.
    void FailTargetFolderCheck(const QString &folder);
    // Whether the target folder holds the name on the target page, together
    // with the names a run writes beside the backup and, for saved settings,
    // the date and time each run adds; says how long the name may be when not.
    bool NameFitsTargetFolder();
    // The message that refuses the target page's password and its repetition;
    // 0 when they pass.
    static int PasswordFault(const QString &password, const QString &verification);
    // Fills the target page from the parameter file.
    void ApplyParameterFileTarget();
    // Puts the password the user gives for a quick backup into the target
    // page; false when he cancels.
    bool AskQuickBackupPassword();
    // Fills each page with `apply` and leaves it until the complete page is
    // reached (true) or a page cannot be left (false). Next runs each page's
    // checks once, so a question is asked once and a page that stays ends
    // the loop instead of repeating it.
    bool StepToCompletePage(const std::function<bool()> &apply, bool stopAtManualTarget);
    void EndSilentRun();
    // One more run of the parameter file, saved with it.
    void CountRun();
    void FailSilentRun(TAutomaticRunStatus status);
    void LeaveAutomaticMode();
    void DeleteSelectedQuickBackup();
    void RunSelectedQuickBackup();

    quint8 m_mode = bmInteractive;
    QList<TProfileName> m_profileNames;
    std::optional<TReplacement> m_replacement;
    bool m_eventsBound = false;
    std::unique_ptr<TParameterFile> m_parameterFile;
    std::optional<TAutomaticRunStatus> m_silentFailure;
    std::optional<quint8> m_runEndStatus; // the processor status an automatic run ended in
    // The name of an automatic run's backup, held until the run ends.
    std::optional<platform::TNameClaim> m_backupNameClaim;
};
