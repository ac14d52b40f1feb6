/*
 * Gives the sub-managers the owner's forms, identity, options, target, version, temp folder and
 * main-menu, help and wizard-state calls by forwarding each call to m_owner, so the values are
 * always the owner's current ones.
 */
#include "app/shell/BackupAppSubManager.h"

#include "app/shell/BackupAppManager.h"

TBackupAppMainForm *TBackupAppSubManager::MainForm() const
{
    return m_owner.MainForm();
}

const TProductIdentity &TBackupAppSubManager::Identity() const
{
    return m_owner.Identity();
}

TBackupOptionsManager *TBackupAppSubManager::OptionsManager() const
{
    return m_owner.OptionsManager();
}

TBackupTargetApplication *TBackupAppSubManager::TargetApplication() const
{
    return m_owner.TargetApplication();
}

const TVersion &TBackupAppSubManager::ProgramVersion() const
{
    return m_owner.ProgramVersion();
}

QString TBackupAppSubManager::TempFolder() const
{
    // This is the options' temp folder, or the global one before the owner's Run has created the
    // options manager.
    return m_owner.GetTempFolder();
}

void TBackupAppSubManager::ShowHelpTopic(const QString &topic) const
{
    m_owner.ShowHelpTopic(topic);
}

void TBackupAppSubManager::ShowMainMenu() const
{
    m_owner.ShowMainMenu();
}

bool TBackupAppSubManager::IsWizardOpen() const
{
    return m_owner.IsWizardOpen();
}

bool TBackupAppSubManager::IsTargetUnusable() const
{
    return m_owner.IsTargetUnusable();
}
