#include "backup/outlook/OLAccountImport.h"

#include "functions/ZqRegistryFile.h"
#include "functions/ZqRegistryFunctions.h"

namespace {

const QString NextAccountValue = QStringLiteral("NextAccountID");
const QString AccountListValue = QStringLiteral("{ED475418-B0D6-11D2-8C3B-00104B2A6676}");

// The key below HKEY_CURRENT_USER, as the registry helpers take it.
QString BelowCurrentUser(const QString &accountsRegKey)
{
    const QString full = FullAccountsRegKey(accountsRegKey);
    return full.mid(full.indexOf(QLatin1Char('\\')));
}

} // namespace

TOLAccountRestoreTarget ReadAccountRestoreTarget(const QString &accountsRegKey)
{
    const QString key = BelowCurrentUser(accountsRegKey);
    TOLAccountRestoreTarget target;
    target.AccountsRegKey = FullAccountsRegKey(accountsRegKey);
    if (RegValueExists(HKEY_CURRENT_USER, key, NextAccountValue))
        target.NextAccountID = quint32(RegReadInteger(HKEY_CURRENT_USER, key, NextAccountValue, 0));
    target.AccountList = QByteArray::fromHex(RegReadBinaryHex(HKEY_CURRENT_USER, key, AccountListValue).toLatin1());
    target.AccountSubkeys = RegGetKeyNames(HKEY_CURRENT_USER, key);
    return target;
}

TOLAccountImport ImportAccountRegFile(const QString &regFile, const QString &backupAccountsRegKey,
                                      TOfficeVersion backupVersion, const QString &targetAccountsRegKey)
{
    TOLAccountImport result;
    const TOLAccountRestoreTarget target = ReadAccountRestoreTarget(targetAccountsRegKey);
    TZqRegistryFile model(regFile);
    result.Rewrite = RewriteAccountsForTarget(model.Tree(), backupAccountsRegKey, backupVersion, target);
    if (result.Rewrite.Outcome != TOLAccountRewrite::Result::Rewritten)
        return result;
    if (!model.SaveToFile(regFile) || ImportRegistryFile(regFile) != 0)
        return result;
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
