/*
 * Imports a restored .reg file of mail accounts into the target account store.
 * ImportAccountRegFile reads the file's changes into a registry tree and reads the target's
 * account facts. RewriteAccountsForTarget then renumbers and confines the accounts, and the tree
 * is saved back over the file. A filtered copy, limited to the target's root key, is what gets
 * imported. For profile storage, the target's next account number and account list, as extended by
 * the rewrite, are written afterwards.
 */
#include "backup/outlook/OLAccountImport.h"

#include "backup/categories/RegistryImportFilter.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFile.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"

#include <QFile>

namespace {

const QString NextAccountValue = QStringLiteral("NextAccountID");
const QString AccountListValue = QStringLiteral("{ED475418-B0D6-11D2-8C3B-00104B2A6676}");

// The key below HKEY_CURRENT_USER, as the registry helpers take it.
QString BelowCurrentUser(const QString &accountsRegKey)
{
    const QString full = FullAccountsRegKey(accountsRegKey);
    // Drops the hive name: "HKEY_CURRENT_USER\A\B\" gives "\A\B\".
    return full.mid(full.indexOf(QLatin1Char('\\')));
}

// The key a restore of accounts may write below: the target profile, or
// the account manager's accounts.
TRegistryKeys ImportRoot(const QString &targetAccountsRegKey)
{
    QString key = BelowCurrentUser(targetAccountsRegKey);
    if (AccountStorageOf(key) == TOLAccountStorage::Profile)
        key = key.left(key.lastIndexOf(QLatin1Char('\\'), -2) + 1);
    TRegistryKeys keys;
    keys.Add(HKEY_CURRENT_USER, key);
    return keys;
}

// Imports only what the importer itself reads below the root.
bool ImportBelow(const QString &regFile, const TRegistryKeys &root, QStringList &droppedKeys)
{
    // The filter writes to a fresh file next to the original, and that copy is removed whether or
    // not the import succeeds.
    const QString filtered = MakeUniqueFileName(regFile + QStringLiteral(".import"));
    const TFilteredRegFile filter = FilterRegFile(regFile, root, filtered);
    // Dropped keys are merged without duplicates, compared without case.
    for (const QString &key : filter.DroppedKeys)
        if (!droppedKeys.contains(key, Qt::CaseInsensitive))
            droppedKeys << key;
    // Only a readable filter result is imported, and only a return value of 0 from the import
    // counts as success.
    const bool imported = filter.Readable && ImportRegistryFile(filtered) == 0;
    QFile::remove(platform::HostPath(filtered));
    return imported;
}

} // namespace

TOLAccountRestoreTarget ReadAccountRestoreTarget(const QString &accountsRegKey)
{
    const QString key = BelowCurrentUser(accountsRegKey);
    TOLAccountRestoreTarget target;
    target.AccountsRegKey = FullAccountsRegKey(accountsRegKey);
    // A missing value leaves NextAccountID empty, which FirstNewAccountNumber treats as 0.
    if (RegValueExists(HKEY_CURRENT_USER, key, NextAccountValue))
        target.NextAccountID = quint32(RegReadInteger(HKEY_CURRENT_USER, key, NextAccountValue, 0));
    // The hex text is turned back into the list's raw bytes.
    target.AccountList = QByteArray::fromHex(RegReadBinaryHex(HKEY_CURRENT_USER, key, AccountListValue).toLatin1());
    target.AccountSubkeys = RegGetKeyNames(HKEY_CURRENT_USER, key);
    return target;
}

TOLAccountImport ImportAccountRegFile(const QString &regFile, const QString &backupAccountsRegKey,
                                      TOfficeVersion backupVersion, const QString &targetAccountsRegKey)
{
    TOLAccountImport result;
    // The accounts are moved in what the import itself reads of the file,
    // whatever its encoding and the form of its key lines.
    const auto changes = ReadRegFileChanges(regFile);
    // A file the import cannot read is neither changed nor imported.
    if (!changes) {
        result.Rewrite.Outcome = TOLAccountRewrite::Result::Unreadable;
        return result;
    }
    TZqRegistryTree model;
    model.LoadChanges(*changes);
    const TOLAccountRestoreTarget target = ReadAccountRestoreTarget(targetAccountsRegKey);
    result.Rewrite = RewriteAccountsForTarget(model, backupAccountsRegKey, backupVersion, target);
    // Any other outcome returns before the file is saved, so the file stays unchanged.
    if (result.Rewrite.Outcome != TOLAccountRewrite::Result::Rewritten)
        return result;
    // If saving or the filtered import fails, Imported stays false.
    if (!model.SaveToFile(regFile) || !ImportBelow(regFile, ImportRoot(target.AccountsRegKey), result.Rewrite.DroppedKeys))
        return result;
    // Only profile storage writes the counter and list; for account manager storage a successful
    // import alone sets Imported.
    if (AccountStorageOf(target.AccountsRegKey) == TOLAccountStorage::Profile) {
        const QString key = BelowCurrentUser(target.AccountsRegKey);
        const TByteArray list(result.Rewrite.AccountList.begin(), result.Rewrite.AccountList.end());
        result.Imported = RegWriteInteger(HKEY_CURRENT_USER, key, NextAccountValue, int(result.Rewrite.NextAccountID))
                          && RegWriteBinary(HKEY_CURRENT_USER, key, AccountListValue, list);
    } else {
        result.Imported = true;
    }
    return result;
}
