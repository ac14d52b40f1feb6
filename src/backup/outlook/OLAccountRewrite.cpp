/*
 * Rewrites the accounts of a backed-up registry tree so that importing it adds them to a target
 * store beside the target's existing accounts. RewriteAccountsForTarget finds the file's accounts
 * key, checks that it and the target use the same storage, and takes the first free number from
 * the target's sub-keys, account list and next number. It then renames each account sub-key to
 * consecutive eight-digit hex numbers. For profile storage it keeps only the accounts named in the
 * file's own list and renames the backed-up profile to the target's; ConfineTo then strips every
 * key off the path to the target.
 */
#include "backup/outlook/OLAccountRewrite.h"

#include "functions/ZqRegistryFile.h"

#include <QtEndian>

#include <algorithm>

namespace {

const QString CurrentUser = QStringLiteral("HKEY_CURRENT_USER");
const QString ProfilesRoot = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\");
const QString AccountManagerAccounts =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts\\");
const QString AccountsSection = QStringLiteral("9375CFF0413111d3B88A00104B2A6676");
const QString AccountListValue = QStringLiteral("{ED475418-B0D6-11D2-8C3B-00104B2A6676}");

QStringList Components(const QString &keyPath)
{
    // Empty parts are skipped, so leading, trailing or doubled backslashes add no components.
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString PathOf(const TRegTreeNode &node)
{
    QStringList names;
    // The root is left out because it is the only node without a parent.
    for (const TRegTreeNode *walk = &node; walk->Parent; walk = walk->Parent)
        names.prepend(walk->Name);
    return names.join(QLatin1Char('\\'));
}

std::optional<quint32> AccountNumberOf(const QString &keyName)
{
    bool ok = false;
    // Names are read as hex: "0000000a" gives 10, and a non-hex name gives nullopt.
    const quint32 number = keyName.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(number) : std::nullopt;
}

QString AccountKeyName(quint32 number)
{
    // Eight zero-padded lower-case hex digits: 10 gives "0000000a".
    return QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0'));
}

// The accounts key of the file: the recorded one, else where the backed-up
// Office version kept its accounts.
QString FileAccountsKey(const TZqRegistryTree &file, const QString &backupAccountsRegKey,
                        TOfficeVersion backupVersion)
{
    if (!backupAccountsRegKey.isEmpty() && file.KeyExists(backupAccountsRegKey))
        return FullAccountsRegKey(backupAccountsRegKey);
    // Backups older than ovXP kept their accounts under the account manager key.
    if (backupVersion < ovXP)
        return AccountManagerAccounts;
    const TRegTreeNode *profiles = file.FindKey(ProfilesRoot);
    if (!profiles || profiles->SubkeyNames.isEmpty())
        return {};
    // Otherwise the first profile in the file is used, with the accounts section below it.
    return ProfilesRoot + profiles->SubkeyNames.first() + QLatin1Char('\\') + AccountsSection + QLatin1Char('\\');
}

// The accounts key lies where Outlook keeps accounts: directly below a
// profile, or the account manager's key itself.
bool IsAccountsKeyOfItsStorage(const QString &accountsKey, TOLAccountStorage storage)
{
    if (storage == TOLAccountStorage::AccountManager)
        return accountsKey.compare(AccountManagerAccounts, Qt::CaseInsensitive) == 0;
    // Exactly two components below the profiles root: the profile, then the accounts section.
    return accountsKey.startsWith(ProfilesRoot, Qt::CaseInsensitive)
           && Components(accountsKey).size() == Components(ProfilesRoot).size() + 2;
}

// Every number the target's accounts use: its sub-keys and its account list.
std::optional<quint32> HighestNumberInUse(const TOLAccountRestoreTarget &target, TOLAccountStorage storage)
{
    std::optional<quint32> highest;
    // With no numbers at all, highest stays empty.
    const auto consider = [&](quint32 number) { highest = std::max(highest.value_or(0), number); };
    for (const QString &name : target.AccountSubkeys)
        if (const auto number = AccountNumberOf(name))
            consider(*number);
    if (storage == TOLAccountStorage::Profile)
        for (quint32 number : AccountNumbersOf(target.AccountList))
            consider(number);
    return highest;
}

quint32 FirstNewAccountNumber(const TOLAccountRestoreTarget &target, TOLAccountStorage storage)
{
    const std::optional<quint32> highest = HighestNumberInUse(target, storage);
    // Sub-keys 00000001 and 00000003 give 4; no numbers at all give 0.
    const quint32 aboveHighest = highest ? *highest + 1 : 0;
    if (storage == TOLAccountStorage::AccountManager)
        return aboveHighest;
    // Profile storage also honours the recorded next number: a next number of 7 with a highest of
    // 3 gives 7.
    return std::max(target.NextAccountID.value_or(0), aboveHighest);
}

// The sections a key's subtree would write, in order.
void CollectSections(const TRegTreeNode &node, QStringList &sections)
{
    // A node counts as a section if it has values or other lines, or if it has no sub-keys; empty
    // intermediate keys are not listed.
    if (!node.Values.empty() || !node.OtherLines.empty() || node.Subkeys.empty())
        sections << PathOf(node);
    for (const auto &child : node.Subkeys)
        CollectSections(*child, sections);
}

void RemoveChild(TRegTreeNode &parent, std::size_t index)
{
    // SubkeyNames and Subkeys run in parallel, so both must lose the same index.
    parent.SubkeyNames.removeAt(qsizetype(index));
    parent.Subkeys.erase(parent.Subkeys.begin() + qsizetype(index));
}

// Removes everything that does not lie at or below the allowed key; the
// keys on the way to it keep no values of their own.
void ConfineTo(TRegTreeNode &node, const QStringList &allowed, qsizetype depth, QStringList &dropped)
{
    // Once the allowed key itself is reached, everything below it is kept.
    if (depth >= allowed.size())
        return;
    // The root is exempt; keys on the way down lose their own values, and their paths are recorded
    // as dropped.
    if (node.Parent && (!node.Values.empty() || !node.OtherLines.empty())) {
        dropped << PathOf(node);
        node.Values.clear();
        node.ValueNames.clear();
        node.OtherLines.clear();
    }
    // i only advances when a child is kept, because a removal shifts the next child into slot i.
    for (std::size_t i = 0; i < node.Subkeys.size();) {
        if (node.Subkeys[i]->Name.compare(allowed[depth], Qt::CaseInsensitive) == 0) {
            ConfineTo(*node.Subkeys[i], allowed, depth + 1, dropped);
            ++i;
        } else {
            CollectSections(*node.Subkeys[i], dropped);
            RemoveChild(node, i);
        }
    }
}

} // namespace

TOLAccountStorage AccountStorageOf(const QString &accountsRegKey)
{
    // Any key containing the account manager's segment counts as that storage; every other key
    // counts as profile storage.
    return accountsRegKey.contains(QLatin1String("\\OMI Account Manager\\"), Qt::CaseInsensitive)
               ? TOLAccountStorage::AccountManager
               : TOLAccountStorage::Profile;
}

QString FullAccountsRegKey(const QString &accountsRegKey)
{
    QString key = accountsRegKey;
    // "\Software\X" becomes "HKEY_CURRENT_USER\Software\X\".
    if (key.startsWith(QLatin1Char('\\')))
        key.prepend(CurrentUser);
    if (!key.endsWith(QLatin1Char('\\')))
        key += QLatin1Char('\\');
    return key;
}

QList<quint32> AccountNumbersOf(const QByteArray &accountList)
{
    QList<quint32> numbers;
    // Trailing bytes short of four are ignored: 10 bytes give two numbers.
    for (qsizetype at = 0; at + 4 <= accountList.size(); at += 4)
        numbers << qFromLittleEndian<quint32>(accountList.constData() + at);
    return numbers;
}

void AppendAccountNumber(QByteArray &accountList, quint32 number)
{
    char bytes[4];
    qToLittleEndian(number, bytes);
    accountList.append(bytes, 4);
}

TOLAccountRewrite RewriteAccountsForTarget(TZqRegistryTree &file, const QString &backupAccountsRegKey,
                                           TOfficeVersion backupVersion, const TOLAccountRestoreTarget &target)
{
    TOLAccountRewrite rewrite;
    const QString accountsKey = FileAccountsKey(file, backupAccountsRegKey, backupVersion);
    rewrite.AccountsKey = accountsKey;
    TRegTreeNode *accounts = accountsKey.isEmpty() ? nullptr : file.FindKey(accountsKey);
    // Without an accounts key, Outcome stays NoAccounts and the tree is untouched.
    if (!accounts)
        return rewrite;
    const TOLAccountStorage storage = AccountStorageOf(accountsKey);
    if (!IsAccountsKeyOfItsStorage(accountsKey, storage)) {
        rewrite.Outcome = TOLAccountRewrite::Result::RefusedAccountsKey;
        return rewrite;
    }
    const QString targetAccountsKey = FullAccountsRegKey(target.AccountsRegKey);
    // A profile's accounts key lies below HKEY_CURRENT_USER, its profiles key and the profile.
    const bool targetHasProfile = Components(targetAccountsKey).size() >= 3;
    if (storage != AccountStorageOf(targetAccountsKey)
        || (storage == TOLAccountStorage::Profile && !targetHasProfile)) {
        rewrite.Outcome = TOLAccountRewrite::Result::StorageMismatch;
        return rewrite;
    }
    rewrite.Outcome = TOLAccountRewrite::Result::Rewritten;

    quint32 number = FirstNewAccountNumber(target, storage);
    rewrite.AccountList = target.AccountList;

    if (storage == TOLAccountStorage::Profile) {
        // The file's own list names the accounts it holds; its numbers and
        // its next number belong to the backed-up profile.
        file.OpenKey(accountsKey);
        // The list is read before ClearValues removes the key's values, so the backup's list and
        // next number are not imported over the target's.
        const QList<quint32> listed = AccountNumbersOf(file.ReadBinaryData(AccountListValue));
        file.ClearValues();
        if (!listed.isEmpty()) {
            // A copy is iterated because keys are deleted during the loop; an empty list keeps
            // every account.
            const QStringList names = accounts->SubkeyNames;
            for (const QString &name : names) {
                const std::optional<quint32> account = AccountNumberOf(name);
                if (!account || !listed.contains(*account))
                    file.DeleteKey(accountsKey + name);
            }
        }
    }

    // Numbering follows the order of Subkeys: with 4 as the first number, three accounts become
    // 00000004 to 00000006, and NextAccountID becomes 7.
    for (std::size_t i = 0; i < accounts->Subkeys.size(); ++i, ++number) {
        accounts->Subkeys[i]->Name = AccountKeyName(number);
        accounts->SubkeyNames[qsizetype(i)] = accounts->Subkeys[i]->Name;
        if (storage == TOLAccountStorage::Profile)
            AppendAccountNumber(rewrite.AccountList, number);
    }
    rewrite.NextAccountID = number;

    QStringList allowed = Components(targetAccountsKey);
    if (storage == TOLAccountStorage::Profile) {
        // The accounts and the sections they name move into the target profile.
        allowed.removeLast();
        TRegTreeNode *profile = accounts->Parent;
        TRegTreeNode *profiles = profile->Parent;
        const QString targetName = allowed.last();
        if (profile->Name != targetName) {
            // Walks backwards so that removals do not shift entries still to be visited; any other
            // profile with the target's name is removed, and its sections are recorded as dropped.
            for (std::size_t i = profiles->Subkeys.size(); i-- > 0;) {
                if (profiles->Subkeys[i].get() != profile
                    && profiles->Subkeys[i]->Name.compare(targetName, Qt::CaseInsensitive) == 0) {
                    CollectSections(*profiles->Subkeys[i], rewrite.DroppedKeys);
                    RemoveChild(*profiles, i);
                }
            }
            const qsizetype index = profiles->SubkeyNames.indexOf(profile->Name);
            profile->Name = targetName;
            profiles->SubkeyNames[index] = targetName;
        }
    }
    // Removes every key off the path to the allowed key.
    ConfineTo(file.Root(), allowed, 0, rewrite.DroppedKeys);
    // Deletions recorded by DeleteKey are reported with a leading minus, the .reg notation for
    // deleting a key.
    for (const QString &deleted : file.TakeKeyDeletions())
        rewrite.DroppedKeys << QLatin1Char('-') + deleted;
    file.OpenKey(QString());
    return rewrite;
}
