#pragma once

#include <QString>

class TBackupAppManager;
class TBackupAppMainForm;
class TBackupOptionsManager;
class TBackupTargetApplication;
class TVersion;
struct TProductIdentity;

// Base of every sub-manager. The services most of them need (the main form,
// the product identity and version, the options and the temporary folder,
// the target application, help, the way back to the main menu and whether
// a wizard may start) come through the base, so that a sub-manager
// depends on the whole application manager only when it needs more.
class TBackupAppSubManager
{
public:
    explicit TBackupAppSubManager(TBackupAppManager &owner) : m_owner(owner) {}
    virtual ~TBackupAppSubManager() = default;

    TBackupAppSubManager(const TBackupAppSubManager &) = delete;
    TBackupAppSubManager &operator=(const TBackupAppSubManager &) = delete;

    TBackupAppManager &Owner() const { return m_owner; }

protected:
    TBackupAppMainForm *MainForm() const;
    const TProductIdentity &Identity() const;
    TBackupOptionsManager *OptionsManager() const;
    TBackupTargetApplication *TargetApplication() const;
    const TVersion &ProgramVersion() const;
    QString TempFolder() const;
    void ShowHelpTopic(const QString &topic) const;
    void ShowMainMenu() const;
    // Whether the backup or the restore wizard is open; then no other starts.
    bool IsWizardOpen() const;
    // Whether the target application cannot be used here (only the viewer starts).
    bool IsTargetUnusable() const;

private:
    TBackupAppManager &m_owner;
};
