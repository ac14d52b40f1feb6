#pragma once

#include "backup/AppProfile.h"
#include "functions/ZqCommonTypes.h"

#include <QString>

// One MAPI profile of Outlook with the product's 30 categories in their
// fixed index order.
class TOutlookProfile : public TAppProfile
{
public:
    using TAppProfile::TAppProfile;

    // The key of the profile's accounts under HKEY_CURRENT_USER.
    const QString &AccountsKey() const { return m_accountsKey; }
    // The folder of the Business Contact Manager databases.
    const QString &BCMFolder() const { return m_bcmFolder; }
    // ovNone when neither an installed Outlook nor a backup gives a version.
    TOfficeVersion OfficeVersion() const { return m_officeVersion; }
    // "\Software\Microsoft\Office\<version>\" under HKEY_CURRENT_USER; empty
    // while no Office version is known.
    QString OfficeKey() const;

    // Bit i is set when the category of index i has files, or entries that a
    // restore refuses and reports.
    quint32 GetCategoriesWithData() const;
    // Whether data of that Office version can be exchanged with this profile's:
    // the same version, or both among Office XP, 2003, 2007 and 2010.
    bool IsVersionCompatible(TOfficeVersion version) const;

protected:
    void SetIdentity() override;
    void InitFromSystem() override;
    void CreateCategories() override;
    void InitCategoryCount() override;

private:
    QString m_accountsKey;
    QString m_bcmFolder;
    TOfficeVersion m_officeVersion = ovNone;
};
