#pragma once

#include "app/backup/BackupProcessManager.h"
#include "app/controls/ZqWizard.h"
#include "platform/Exception.h"

#include <QString>

#include <memory>

class QComboBox;
class TBackupFileReader;
class TOLDataSelection1Frame;
class TReportDlg;
class TZqLabeledComboBox;
class TZqLabeledFolderSelectionComboBox;

// Drives the restore wizard: the user picks a backup file and a target
// profile, the categories to restore, confirms, and the backup file loader
// restores them into the profile.
class TRestoreManager : public TBackupProcessManager
{
    Q_OBJECT

public:
    TRestoreManager(TBackupAppManager &owner, TZqWizard *wizard);
    ~TRestoreManager() override;

    virtual void FillProfileList();
    virtual void FillBackupFileList();
    // Opens the chosen backup, asks its password and shows its categories;
    // False, after telling the user why, when it cannot be restored here.
    virtual bool OpenBackupFile();
    virtual bool IsSameTargetApplication(const QString &appID) const;
    // Frees the reader and makes a new, empty one.
    virtual void CreateBackupFileReader();
    virtual void PrepareRestoreCategories();
    // A backup the viewer opened, with its reader (password given): the
    // manager takes the reader over and keeps it while the wizard may use
    // it. Only while the first page is shown; otherwise the reader is freed.
    virtual void SelectBackupFile(std::unique_ptr<TBackupFileReader> reader);
    // A backup named on the command line.
    virtual void OpenBackupFileByName(const QString &path);

    void EnableWizardButtons() override;
    bool CanLeavePage() override;
    bool CanCancel() override;
    bool CanFinish() override;
    void BindEvents() override;
    void PageControlClick(QObject *sender) override;
    void RunProcess() override;
    void ShowProfileCategories() override;
    void ResetCompletePage() override;
    void ProcessorStatusChange(quint8 oldStatus, quint8 newStatus) override;
    void ProcessorCategoryChange(const QString &oldCategoryID, const QString &newCategoryID) override;

    TBackupFileReader *Reader() const { return m_reader.get(); }
    TAppProfile *TargetProfile() const { return m_targetProfile; }
    const QString &TempFolder() const { return m_tempFolder; }
    // The folder of the folder box followed by the chosen file's name.
    QString BackupPath() const;

protected:
    void CreateProcessor() override;
    void BindControls() override;
    std::unique_ptr<TBackupProcessingInfo> CreateProcessingInfo() override;
    void ShowErrorReport() override;
    void ShowWarningReport() override;
    void PrepareRun() override {}

    // Replaces the manager's reader; the profile it described goes with it.
    void SetReader(std::unique_ptr<TBackupFileReader> reader);
    // The control of the restore wizard of that name; asserts that it exists.
    template <class Control>
    Control *Find(const char *name) const;
    // The first page's checks; `quiet` leaves out the messages about the
    // profile and a missing file.
    bool CheckBackupSelection(bool quiet);

    TZqLabeledFolderSelectionComboBox *m_pathEdit = nullptr;
    TZqLabeledComboBox *m_backupFileCB = nullptr;
    TZqLabeledComboBox *m_targetProfileCB = nullptr;
    TOLDataSelection1Frame *m_dataSelectionFrame = nullptr;

private:
    // What the finished categories leave for the user to know or to do.
    const QStringList &RestoreNotes() const;
    void AddRestoreNotes(TReportDlg &report) const;
    // A restore without failures whose categories left notes.
    void ShowSuccessReport();
    bool AskPassword();
    bool TakeTargetProfile(bool quiet);
    // The folder for temporary files exists or can be made; else tells the user.
    bool CheckTempFolder() const;
    bool IsFirstPageShown() const;
    void SelectBackupFileEntry(const QString &fileName);

    std::unique_ptr<TBackupFileReader> m_reader;
    TAppProfile *m_targetProfile = nullptr;
    QString m_tempFolder;
    bool m_eventsBound = false;
};

template <class Control>
Control *TRestoreManager::Find(const char *name) const
{
    auto *control = Wizard()->findChild<Control *>(QLatin1String(name));
    ZqAssert(control != nullptr, QStringLiteral("Control not found: ") + QLatin1String(name));
    return control;
}
