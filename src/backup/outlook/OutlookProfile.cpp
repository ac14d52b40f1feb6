/*
 * Sets up an Outlook profile that is either read from a backup file or found on this computer.
 * SetIdentity takes the Office version from the backup's app version or from the installed
 * Outlook, and derives the accounts key from that version. InitFromSystem takes the name and the
 * default flag from the profile's registry key. Categories are created in the order
 * OutlookCategoryCreationOrder gives, and those holding data are reported as a bit mask by index.
 */
#include "backup/outlook/OutlookProfile.h"

#include "backup/BackupCategory.h"
#include "backup/outlook/OutlookApplication.h"
#include "backup/outlook/OutlookCategories.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqRegistryFunctions.h"

namespace {

const QString AccountsSection = QStringLiteral("9375CFF0413111d3B88A00104B2A6676\\");
const QString AccountManagerKey = QStringLiteral("\\Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts\\");

const TOutlookApplication *OutlookOf(const TAppProfile &profile)
{
    return dynamic_cast<const TOutlookApplication *>(&profile.TargetApp());
}

bool IsExchangeableVersion(TOfficeVersion version)
{
    return version == ovXP || version == ov2003 || version == ov2007 || version == ov2010;
}

} // namespace

void TOutlookProfile::SetIdentity()
{
    // A profile from a backup file without a reader gets ovNone.
    if (FromBackupFile())
        m_officeVersion = Reader() ? OfficeVersionOf(AppVersion()) : ovNone;
    else
        m_officeVersion = OutlookOf(*this) ? OutlookOf(*this)->OfficeVersion() : ovNone;
    // Versions above ov2000 keep their accounts in a section of the profile's own key; any other
    // version uses the account manager key.
    m_accountsKey = m_officeVersion > ov2000 ? RegistryKey() + AccountsSection : AccountManagerKey;
    m_bcmFolder = GetLocalAppDataFolder() + QStringLiteral("Microsoft\\Business Contact Manager\\");
}

void TOutlookProfile::InitFromSystem()
{
    m_canHaveCategories = true;
    // The name is the last non-empty part of the key: "...\Profiles\Outlook\" gives "Outlook".
    const QStringList parts = m_registryKey.split(u'\\', Qt::SkipEmptyParts);
    m_name = parts.isEmpty() ? QString() : parts.last();
    m_id = m_name;
    const TOutlookApplication *outlook = OutlookOf(*this);
    // A profile is the default when its name equals DefaultProfile under the application's
    // profiles key; without the application it is never the default.
    m_isDefault = outlook
                  && m_name == RegReadString(HKEY_CURRENT_USER, outlook->ProfilesKey(), QStringLiteral("DefaultProfile"), QString());
}

void TOutlookProfile::InitCategoryCount()
{
    SetCategoryCount(OutlookCategoryCount);
}

void TOutlookProfile::CreateCategories()
{
    for (int index : OutlookCategoryCreationOrder())
        SetCategory(index, CreateOutlookCategory(index, *this));
}

quint32 TOutlookProfile::GetCategoriesWithData() const
{
    quint32 withData = 0;
    for (int index = 0; index < CategoryCount(); ++index)
        if (const TBackupCategory *category = GetCategory(index); category && category->HasFilesOrRefusedEntries())
            withData |= 1u << index;
    return withData;
}

QString TOutlookProfile::OfficeKey() const
{
    const QString number = OfficeVersionNumber(m_officeVersion);
    // An unknown version gives an empty key. A number such as "14.0" gives
    // "\Software\Microsoft\Office\14.0\".
    return number.isEmpty() ? QString() : QStringLiteral("\\Software\\Microsoft\\Office\\") + number + u'\\';
}

bool TOutlookProfile::IsVersionCompatible(TOfficeVersion version) const
{
    // Versions are compatible when they are equal, or when both are among XP, 2003, 2007 and 2010.
    return version == m_officeVersion || (IsExchangeableVersion(version) && IsExchangeableVersion(m_officeVersion));
}
