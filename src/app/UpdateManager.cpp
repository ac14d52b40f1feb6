/*
 * Tracks when updates were last searched for, in the product's registry key. It configures the
 * update assistant from the registry and the update-search options, and wires the update panel's
 * buttons on the main form. The constructor reads the timestamp, SearchNow writes it only after a
 * successful search, and DaysSinceLastSearch measures from it.
 */
#include "app/UpdateManager.h"

#include "app/BackupAppMainForm.h"
#include "app/BackupAppManager.h"
#include "app/OptionsManager.h"
#include "app/dialogs/UpdateAssistantFrameUnit.h"
#include "functions/ZqRegistryFunctions.h"

#include <QAbstractButton>

#include <cmath>

namespace {

const QString LastUpdateSearchValue = QStringLiteral("LastUpdateSearch");
const QString UpdateInfoAddressValue = QStringLiteral("UpdateInfoAddress");

} // namespace

TUpdateManager::TUpdateManager(TBackupAppManager &owner) : TBackupAppSubManager(owner)
{
    const QString &key = owner.Identity().RegistryKey;
    // When the value is missing, the default is now, so a first start reports 0 days since the
    // last search.
    m_lastUpdateSearch = RegReadDateTime(HKEY_CURRENT_USER, key, LastUpdateSearchValue, platform::Now(), true);

    const TUpdateSearchOptions &options = owner.OptionsManager()->Options().UpdateSearch;
    // The address may be set in the registry, for example for a local mirror.
    m_assistant.URL = RegReadString(HKEY_CURRENT_USER, key, UpdateInfoAddressValue, owner.Identity().UpdateInfoAddress, false);
    m_assistant.UseProxy = options.UseProxySettings;
    m_assistant.ProxyInfos = {options.ProxyUsername, options.ProxyPassword, options.ProxyName, options.ProxyPort};

    TBackupAppMainForm *form = owner.MainForm();
    // Without a main form the settings are still read, but nothing is wired. ShowUpdatePanel and
    // SearchNow then do nothing, and SearchNow returns false.
    if (!form)
        return;
    form->UpdateAssistantFrame->SetUpdateAssistant(&m_assistant);
    form->UpdateAssistantFrame->SetCurrentVersion(owner.ProgramVersion());
    form->UpdateAssistantFrame->SetDownloadURL(owner.Identity().CustomerPage);
    connect(form->updateBackBt, &QAbstractButton::clicked, this, &TUpdateManager::PanelButtonClick);
    connect(form->updateHelpBt, &QAbstractButton::clicked, this, &TUpdateManager::PanelButtonClick);
}

quint32 TUpdateManager::DaysSinceLastSearch() const
{
    // The difference is taken as an absolute value, so a clock set back still gives a non-negative
    // count; it is then truncated to whole units. For example, 3.75 becomes 3.
    return quint32(std::trunc(std::fabs(platform::Now() - m_lastUpdateSearch)));
}

void TUpdateManager::ShowUpdatePanel()
{
    TBackupAppMainForm *form = Owner().MainForm();
    if (!form)
        return;
    form->UpdateAssistantFrame->ResetDisplay();
    form->UpdateAssistantPanel->show();
    form->UpdateAssistantPanel->raise();
}

void TUpdateManager::ShowAndSearch()
{
    ShowUpdatePanel();
    SearchNow();
}

bool TUpdateManager::SearchNow()
{
    TBackupAppMainForm *form = Owner().MainForm();
    // The timestamp is stored only when the frame reports the search succeeded, so a failed search
    // is retried on the next check.
    if (!form || !form->UpdateAssistantFrame->SearchForUpdate())
        return false;
    RegWriteDateTime(HKEY_CURRENT_USER, Owner().Identity().RegistryKey, LastUpdateSearchValue, platform::Now());
    return true;
}

void TUpdateManager::PanelButtonClick()
{
    const TBackupAppMainForm *form = Owner().MainForm();
    if (!form)
        return;
    // Both panel buttons share this slot; sender() tells them apart, and any other sender is
    // ignored.
    if (sender() == form->updateBackBt)
        Owner().ShowMainMenu();
    else if (sender() == form->updateHelpBt)
        Owner().ShowHelpTopic(QStringLiteral("updateAssistant.html"));
}
