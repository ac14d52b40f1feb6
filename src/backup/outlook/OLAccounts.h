#pragma once

#include "backup/categories/ZqCommonBackupCategories.h"

// The accounts of one kind of an Outlook profile as a .reg file. On restore
// the accounts move into the target profile with fresh numbers.
class TOLAccounts : public TBasicRegistryCategory
{
public:
    using TBasicRegistryCategory::TBasicRegistryCategory;

    // 0 mail, 1 Exchange, 2 fax and mobile service.
    quint8 AccountKind() const { return m_accountKind; }
    // Of this computer: the profile's accounts key below HKEY_CURRENT_USER;
    // of a backup: the recorded full key beginning with "HKEY_CURRENT_USER".
    const QString &AccountsRegKey() const { return m_accountsRegKey; }

    void GetFileInfoText(const QString &file, QString &text) const override;
    bool FinishRestore() override;

protected:
    void InitForRestore() override;
    void InitForBackup() override;

    quint8 m_accountKind = 0;

private:
    QString m_accountsRegKey;
};

class TOLMailAccounts : public TOLAccounts
{
public:
    using TOLAccounts::TOLAccounts;

protected:
    void SetIdentity() override;
};

class TOLExchangeAccounts : public TOLAccounts
{
public:
    using TOLAccounts::TOLAccounts;

protected:
    void SetIdentity() override;
};

class TOLFaxMobileAccounts : public TOLAccounts
{
public:
    using TOLAccounts::TOLAccounts;

protected:
    void SetIdentity() override;
};
