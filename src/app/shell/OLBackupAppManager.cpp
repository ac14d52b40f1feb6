/*
 * Specialises the application manager for the product with overrides of identity, sub-manager
 * creation, form setup and layout. CreateSubManagers reads the identity's registry key, so it
 * relies on SetIdentity having run. The wizard managers are made only when a main form exists, and
 * setup and layout both check for the form, so the manager also runs without one.
 */
#include "app/shell/OLBackupAppManager.h"

#include "app/backup/BackupWizardPages.h"
#include "app/backup/OLBackupManager.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqKelWizard.h"
#include "app/options/OptionsManager.h"
#include "app/restore/OLRestoreManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/InfoScreenFormUnit.h"
#include "app/translation/KelTranslationManager.h"
#include "app/update/UpdateManager.h"
#include "app/viewer/KelViewerManager.h"
#include "backup/outlook/OutlookApplication.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqRegistryFunctions.h"

void TOLBackupAppManager::SetIdentity()
{
    // The base fills its defaults first; the assignments below override them.
    TBackupAppManager::SetIdentity();
    m_identity.AppName = QStringLiteral("Serravel");
    m_identity.ShortName = QStringLiteral("Kel");
    m_identity.RegistryKey = QStringLiteral("\\Software\\Varnholt Software\\Serravel\\");
    m_identity.BackupFileExtension = BackupFileExtension();
    m_identity.BackupFileDescription = QStringLiteral("Serravel");
    m_identity.ParameterFileExtension = ParameterFileExtension();
    m_identity.ParameterFileDescription = QStringLiteral("Serravel");
    m_addInValuesKey = QStringLiteral("\\Software\\Varnholt Software\\Serravel\\Outlook AddIn\\");
    // The add-in's parameter file path comes from the current user's registry, or an empty string
    // when the value is absent.
    m_addInParameterFile =
        RegReadString(HKEY_CURRENT_USER, m_addInValuesKey, QStringLiteral("paramFilePath"), QString(), false);
}

void TOLBackupAppManager::CreateSubManagers()
{
    m_optionsManager = std::make_unique<TBackupOptionsManager>(*this);
    m_translationManager = std::make_unique<TKelTranslationManager>(*this);
    m_updateManager = std::make_unique<TUpdateManager>(*this);
    // Uses the identity's registry key, so SetIdentity must have run first.
    m_targetApplication = TBackupTargetApplication::Create<TOutlookApplication>(m_identity.RegistryKey);
    // Without a main form there are no wizards to drive, so no backup or restore manager is made.
    if (MainForm()) {
        m_backupManager = TBackupProcessManager::Create<TOLBackupManager>(*this, MainForm()->BackupWizard);
        m_restoreManager = TBackupProcessManager::Create<TOLRestoreManager>(*this, MainForm()->RestoreWizard);
    }
    m_viewerManager = std::make_unique<TKelViewerManager>(*this);
}

void TOLBackupAppManager::SetupMainForm()
{
    TBackupAppManager::SetupMainForm();
    if (MainForm())
        MainForm()->BackupPages->ApplyTexts(m_targetApplication->AppName());
    if (InfoScreen()) {
        InfoScreen()->SetSubTitle(GlobalString(22050));
        InfoScreen()->SetRightsText(GlobalString(22051));
    }
}

void TOLBackupAppManager::LayoutForms()
{
    if (!MainForm())
        return;
    // The form has a fixed size of 640 by 480; both wizards are moved to the main panel's
    // position, and each existing manager is deactivated after its wizard is moved.
    MainForm()->setFixedSize(640, 480);
    MainForm()->BackupWizard->move(MainForm()->mainPanel->pos());
    if (m_backupManager)
        m_backupManager->Deactivate();
    MainForm()->RestoreWizard->move(MainForm()->mainPanel->pos());
    if (m_restoreManager)
        m_restoreManager->Deactivate();
}
