/*
 * Reads the time of the last update search from the registry, replacing a missing or invalid value
 * with now. It then configures the single update assistant from a registry address and the proxy
 * options. When a main form exists, it hands the assistant, the program version and the customer
 * page to the update frame and routes the panel's Back and Help clicks. A successful SearchNow
 * writes the new time only to the registry, so m_lastUpdateSearch keeps its start value for the
 * whole run.
 */
#include "app/update/UpdateManager.h"

#include "app/options/OptionsManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/ProductIdentity.h"
#include "app/update/UpdateAssistantFrameUnit.h"
#include "functions/ZqRegistryFunctions.h"

#include <QAbstractButton>
#include <QtNumeric>

#include <cmath>

namespace {

const QString LastUpdateSearchValue = QStringLiteral("LastUpdateSearch");
const QString UpdateInfoAddressValue = QStringLiteral("UpdateInfoAddress");

// The dates a TDateTime can hold: 1 January 100 to 31 December 9999.
constexpr TDateTime FirstDate = -657434.0;
constexpr TDateTime EndOfLastDate = 2958466.0;

// NaN and infinities fail isfinite. The range is half-open, so EndOfLastDate itself is rejected.
bool IsDate(TDateTime value)
{
    return std::isfinite(value) && value >= FirstDate && value < EndOfLastDate;
}

} // namespace

TUpdateManager::TUpdateManager(TBackupAppManager &owner) : TBackupAppSubManager(owner)
{
    const QString &key = Identity().RegistryKey;
    // A value that is missing or holds no date counts as never searched: it
    // becomes now, as at the first start, so the offer comes after the interval.
    m_lastUpdateSearch = RegReadDateTime(HKEY_CURRENT_USER, key, LastUpdateSearchValue, qQNaN(), false);
    if (!IsDate(m_lastUpdateSearch)) {
        m_lastUpdateSearch = platform::Now();
        RegWriteDateTime(HKEY_CURRENT_USER, key, LastUpdateSearchValue, m_lastUpdateSearch);
    }

    // Options are read once here. The assistant keeps copies of them, not references.
    const TUpdateSearchOptions &options = OptionsManager()->Options().UpdateSearch;
    // The address may be set in the registry, for example for a local mirror.
    m_assistant.URL = RegReadString(HKEY_CURRENT_USER, key, UpdateInfoAddressValue, Identity().UpdateInfoAddress, false);
    m_assistant.UseProxy = options.UseProxySettings;
    m_assistant.ProxyInfos = {options.ProxyUsername, options.ProxyPassword, options.ProxyName, options.ProxyPort};

    TBackupAppMainForm *form = MainForm();
    // Without a main form the assistant is still configured, but no frame gets it and no buttons
    // are connected.
    if (!form)
        return;
    form->UpdateAssistantFrame->SetUpdateAssistant(&m_assistant);
    form->UpdateAssistantFrame->SetCurrentVersion(ProgramVersion());
    form->UpdateAssistantFrame->SetDownloadURL(Identity().CustomerPage);
    connect(form->updateBackBt, &QAbstractButton::clicked, this, &TUpdateManager::PanelButtonClick);
    connect(form->updateHelpBt, &QAbstractButton::clicked, this, &TUpdateManager::PanelButtonClick);
}

quint32 TUpdateManager::DaysSinceLastSearch() const
{
    // fabs also turns a stored time in the future into a positive count. For example, 10.75 days
    // ago gives 10, and 2.5 days ahead gives 2.
    return quint32(std::trunc(std::fabs(platform::Now() - m_lastUpdateSearch)));
}

void TUpdateManager::ShowUpdatePanel()
{
    TBackupAppMainForm *form = MainForm();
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
    TBackupAppMainForm *form = MainForm();
    // A failed search writes nothing, so the stored time stays that of the last successful search.
    if (!form || !form->UpdateAssistantFrame->SearchForUpdate())
        return false;
    RegWriteDateTime(HKEY_CURRENT_USER, Identity().RegistryKey, LastUpdateSearchValue, platform::Now());
    return true;
}

// Both panel buttons share this slot, and sender() tells them apart.
void TUpdateManager::PanelButtonClick()
{
    const TBackupAppMainForm *form = MainForm();
    if (!form)
        return;
    if (sender() == form->updateBackBt)
        ShowMainMenu();
    else if (sender() == form->updateHelpBt)
        ShowHelpTopic(QStringLiteral("updateAssistant.html"));
}
