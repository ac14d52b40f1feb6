#pragma once

#include "functions/ZqCommonTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TZqRegistryTree;

// Where a profile keeps its accounts: up to Office 2000 below the account
// manager key, from Office XP on in the accounts section of the MAPI profile.
enum class TOLAccountStorage { AccountManager, Profile };

TOLAccountStorage AccountStorageOf(const QString &accountsRegKey);

// The accounts key as a full path beginning with "HKEY_CURRENT_USER" and
// ending with a backslash; a key below HKEY_CURRENT_USER may begin with a
// backslash.
QString FullAccountsRegKey(const QString &accountsRegKey);

// What a restore needs to know of the profile the accounts go into.
struct TOLAccountRestoreTarget
{
    // Of the target profile, with or without "HKEY_CURRENT_USER"; for profile
    // storage its last but one component is the profile's name.
    QString AccountsRegKey;
    std::optional<quint32> NextAccountID;
    QByteArray AccountList;     // the bytes of the target's account list value
    QStringList AccountSubkeys; // the names of the target's account sub-keys
};

// The outcome of moving the accounts of one backed-up .reg file into the target.
struct TOLAccountRewrite
{
    enum class Result {
        Rewritten,
        NoAccounts,      // the file holds no accounts key
        StorageMismatch, // account manager accounts against profile accounts, or the reverse
        RefusedAccountsKey, // the backup's accounts key is no accounts key of a profile or of the account manager
        Unreadable,      // the import cannot read the file
    };

    Result Outcome = Result::NoAccounts;
    // Profile storage: the target's next free account number and its account
    // list with the restored accounts appended.
    quint32 NextAccountID = 0;
    QByteArray AccountList;
    // Keys of the file outside the target's accounts (or its profile), removed.
    QStringList DroppedKeys;
    // The file's accounts key (full path), also when it was refused.
    QString AccountsKey;
};

// Renumbers the file's accounts above every number the target uses, keeps
// only those of the file's own account list, renames the backed-up profile
// to the target's and removes every key that would land outside the target.
// The tree is changed only when the result is Rewritten.
TOLAccountRewrite RewriteAccountsForTarget(TZqRegistryTree &file, const QString &backupAccountsRegKey,
                                           TOfficeVersion backupVersion, const TOLAccountRestoreTarget &target);

// The account list value: 32-bit numbers, low byte first.
QList<quint32> AccountNumbersOf(const QByteArray &accountList);
void AppendAccountNumber(QByteArray &accountList, quint32 number);
