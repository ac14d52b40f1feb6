#pragma once

#include "app/BackupProcessManager.h"
#include "backup/BackupTargetApplication.h"

#include <QList>
#include <QString>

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

protected:
    void CreateProcessor() override;
    void BindControls() override;
    std::unique_ptr<TBackupProcessingInfo> CreateProcessingInfo() override;
    void ShowErrorReport() override;
    void ShowWarningReport() override;
    TRunningQuestion RunningQuestion() const override;
    // The automatic run from a parameter file; until one is set up the
    // wizard goes on as an interactive backup.
    virtual void RunSilentBackup();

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

    quint8 m_mode = bmInteractive;
    QList<TProfileName> m_profileNames;
    std::optional<TReplacement> m_replacement;
    bool m_eventsBound = false;
};
