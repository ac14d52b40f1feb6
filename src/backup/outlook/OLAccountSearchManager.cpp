/*
 * Sorts the accounts of a MAPI profile into three groups: mail accounts, and two MAPI provider
 * kinds chosen by the provider value. The constructor fills all three groups. Each kept account
 * key is added together with the existing profile sections its UID values name. GetAccountKeys
 * therefore returns a whole registry key set for each kind.
 */
#include "backup/outlook/OLAccountSearchManager.h"

#include "backup/outlook/OutlookProfile.h"

namespace {

const QStringList MailClasses{
    QStringLiteral("{ED475411-B0D6-11D2-8C3B-00104B2A6676}"),
    QStringLiteral("{ED475412-B0D6-11D2-8C3B-00104B2A6676}"),
    QStringLiteral("{4DB5CBF0-3B77-4852-BC8E-BB81908861F3}"),
};
const QString MapiClass = QStringLiteral("{ED475414-B0D6-11D2-8C3B-00104B2A6676}");
const QString ClassValue = QStringLiteral("clsid");
const QString MapiProviderValue = QStringLiteral("MAPI Provider");
constexpr int ExchangeProvider = 5;
constexpr int FaxMobileProvider = 1;
// A section identifier: 16 bytes as 32 hex digits.
constexpr qsizetype SectionDigits = 32;

} // namespace

TOLAccountSearchManager::TOLAccountSearchManager(const TOutlookProfile &profile) : m_profile(profile)
{
    const QString accountsKey = profile.AccountsKey();
    // Only above ov2000 must an account carry a class value; at ov2000 and below, every sub-key is
    // taken as a mail account.
    const bool profileStorage = profile.OfficeVersion() > ov2000;
    for (const QString &name : RegGetKeyNames(HKEY_CURRENT_USER, accountsKey)) {
        const QString key = accountsKey + name;
        if (profileStorage && !RegValueExists(HKEY_CURRENT_USER, key, ClassValue))
            continue;
        const QString accountClass = RegReadString(HKEY_CURRENT_USER, key, ClassValue, QString()).toUpper();
        if (!profileStorage || MailClasses.contains(accountClass)) {
            AddAccount(key, m_mailKeys);
        } else if (accountClass == MapiClass && RegValueExists(HKEY_CURRENT_USER, key, MapiProviderValue)) {
            // Provider values other than the two constants are skipped.
            const int provider = RegReadInteger(HKEY_CURRENT_USER, key, MapiProviderValue, 0);
            if (provider == FaxMobileProvider)
                AddAccount(key, m_faxMobileKeys);
            else if (provider == ExchangeProvider)
                AddAccount(key, m_exchangeKeys);
        }
    }
}

TRegistryKeys TOLAccountSearchManager::GetAccountKeys(quint8 kind) const
{
    switch (kind) {
    case Mail:
        return m_mailKeys;
    case Exchange:
        return m_exchangeKeys;
    case FaxMobile:
        return m_faxMobileKeys;
    }
    // An unknown kind gives an empty set.
    return {};
}

void TOLAccountSearchManager::AddAccount(const QString &accountKey, TRegistryKeys &keys) const
{
    keys.Add(HKEY_CURRENT_USER, accountKey);
    AddReferencedSections(accountKey, QStringLiteral("Service UID"), keys);
    AddReferencedSections(accountKey, QStringLiteral("XP Provider UID"), keys);
    const QString preferences = RegReadBinaryHex(HKEY_CURRENT_USER, accountKey, QStringLiteral("Preferences UID"));
    // Preferences UID names a single section and is used whole, not split into pieces.
    if (!preferences.isEmpty())
        AddSection(preferences, keys);
}

void TOLAccountSearchManager::AddReferencedSections(const QString &accountKey, const QString &valueName,
                                                    TRegistryKeys &keys) const
{
    // The lower-cased hex is cut into 32-digit section names; 64 digits give two sections, and a
    // shorter remainder is ignored.
    const QString digits = RegReadBinaryHex(HKEY_CURRENT_USER, accountKey, valueName).toLower();
    for (qsizetype at = 0; at + SectionDigits <= digits.size(); at += SectionDigits)
        AddSection(digits.mid(at, SectionDigits), keys);
}

void TOLAccountSearchManager::AddSection(const QString &sectionName, TRegistryKeys &keys) const
{
    const QString key = m_profile.RegistryKey() + sectionName;
    // Only sections that exist in the profile are added.
    if (RegKeyExists(HKEY_CURRENT_USER, key))
        keys.Add(HKEY_CURRENT_USER, key);
}
