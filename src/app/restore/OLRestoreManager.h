#pragma once

#include "app/restore/RestoreManager.h"
#include "functions/ZqCommonTypes.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TBCFirefoxBM;
class TODRM;
class TOLDataFiles;

// The restore of Outlook profiles: per backed-up data file the user's
// decision in the restore-mapping table, the check for Outlook versions
// whose settings can be exchanged, and where Firefox bookmarks go.
class TOLRestoreManager : public TRestoreManager
{
    Q_OBJECT

public:
    static constexpr int DataFilesIndex = 0;
    static constexpr int FirefoxIndex = 23;

    using TRestoreManager::TRestoreManager;

    bool CanLeavePage() override;
    void BindEvents() override;
    void PageControlClick(QObject *sender) override;
    bool IsCategorySelected(int index) const override;
    bool OpenBackupFile() override;
    void CreateBackupFileReader() override;

    // Per backed-up Firefox profile, the index of this computer's profile
    // that receives it; -1 none.
    const TSmallIntArray &FirefoxAssignment() const { return m_firefoxAssignment; }

protected:
    void BindControls() override;
    void PrepareRun() override;

private:
    // Where the backed-up Firefox profiles go; False keeps the wizard on the page.
    bool AssignFirefox();
    bool CheckAnyCategorySelected() const;
    void ShowVersionIncompatibility();
    TOLDataFiles *BackupDataFiles() const;
    TBCFirefoxBM *BackupFirefox() const;

    TODRM *m_odrm = nullptr;
    QComboBox *m_quickAction = nullptr;
    QPushButton *m_quickOriginal = nullptr;
    QCheckBox *m_removeExistingPSTs = nullptr;
    TSmallIntArray m_firefoxAssignment;
    bool m_tableEventsBound = false;
};
