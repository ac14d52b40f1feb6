#pragma once

#include "functions/ZqRegistryFunctions.h"

class TOutlookProfile;

// Sorts the account sub-keys of an Outlook profile into mail, Exchange and
// fax and mobile service accounts, each followed by the profile sections it
// names. The keys lie below HKEY_CURRENT_USER.
class TOLAccountSearchManager
{
public:
    enum AccountKind : quint8 { Mail = 0, Exchange = 1, FaxMobile = 2 };

    explicit TOLAccountSearchManager(const TOutlookProfile &profile);

    const TOutlookProfile &Profile() const { return m_profile; }
    const TRegistryKeys &MailKeys() const { return m_mailKeys; }
    const TRegistryKeys &ExchangeKeys() const { return m_exchangeKeys; }
    const TRegistryKeys &FaxMobileKeys() const { return m_faxMobileKeys; }

    // The keys of the kind; none for another value.
    TRegistryKeys GetAccountKeys(quint8 kind) const;

private:
    void AddAccount(const QString &accountKey, TRegistryKeys &keys) const;
    void AddReferencedSections(const QString &accountKey, const QString &valueName, TRegistryKeys &keys) const;
    void AddSection(const QString &sectionName, TRegistryKeys &keys) const;

    const TOutlookProfile &m_profile;
    TRegistryKeys m_mailKeys;
    TRegistryKeys m_exchangeKeys;
    TRegistryKeys m_faxMobileKeys;
};
