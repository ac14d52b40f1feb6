/*
 * Tests RewriteAccountsForTarget, which takes a registry export of one profile's mail accounts and
 * rewrites it for a restore target. It renumbers the accounts above every number the target
 * already uses, moves their keys into the target profile, drops keys it will not import and
 * reports an outcome. Each test loads REGEDIT4 text into a TZqRegistryTree through Rewrite, runs
 * the rewrite against a TOLAccountRestoreTarget built by HomeTarget or by hand, and compares the
 * exported tree with the expected text. Two parameterised suites cover how the first new number is
 * chosen and which backup and target storages may be combined; for every outcome other than
 * Rewritten, the tree must stay as it was loaded.
 */
#include "backup/outlook/OLAccountRewrite.h"
#include "functions/ZqRegistryFile.h"

#include <gtest/gtest.h>

namespace {

using Result = TOLAccountRewrite::Result;

// Profile root with its trailing backslash, so AccountsOf and the $P placeholder can append a
// profile name directly.
const QString Profiles =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\");
const QString Section = QStringLiteral("9375CFF0413111d3B88A00104B2A6676");
const QString AccountManager =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts\\");

// Full key of a profile's accounts section, ending in a backslash: "Work" gives Profiles + "Work\"
// + Section + "\".
QString AccountsOf(const QString &profile)
{
    return Profiles + profile + QLatin1Char('\\') + Section + QLatin1Char('\\');
}

QStringList Lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

// Inverse of Lines, plus a closing newline, so an exported key list compares as one string against
// the literals below.
QString Text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Expands $P to the profile root and $S to the section name, which keeps the REGEDIT4 literals
// short enough to read.
QString Arg(QString text)
{
    return text.replace(QLatin1String("$P"), Profiles).replace(QLatin1String("$S"), Section);
}

// Two mail accounts of the profile "Work", each with a section it names,
// and the backed-up account list naming 3 and 4.
const QString WorkMailAccounts = Arg(QStringLiteral(
    "REGEDIT4\n"
    "\n"
    "[$PWork\\$S]\n"
    "\"NextAccountID\"=dword:00000005\n"
    "\"{ED475418-B0D6-11D2-8C3B-00104B2A6676}\"=hex:03,00,00,00,04,00,00,00\n"
    "\n"
    "[$PWork\\$S\\00000003]\n"
    "\"clsid\"=\"{ED475411-B0D6-11D2-8C3B-00104B2A6676}\"\n"
    "\"Service UID\"=hex:0a,0b\n"
    "\n"
    "[$PWork\\$S\\00000004]\n"
    "\"clsid\"=\"{ED475412-B0D6-11D2-8C3B-00104B2A6676}\"\n"
    "\n"
    "[$PWork\\0a0b]\n"
    "\"001f3001\"=hex:41,00,00,00\n"
    "\n"));

// Builds a target in the profile "Home" whose key has no hive prefix. The listed numbers are
// encoded with AppendAccountNumber, the same way the rewrite reads and writes the list, and
// subkeys stand for the account keys that already exist under the target.
TOLAccountRestoreTarget HomeTarget(std::optional<quint32> next, QList<quint32> listed = {}, QStringList subkeys = {})
{
    TOLAccountRestoreTarget target;
    target.AccountsRegKey = QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\Home\\")
                            + Section + QLatin1Char('\\');
    target.NextAccountID = next;
    for (quint32 number : listed)
        AppendAccountNumber(target.AccountList, number);
    target.AccountSubkeys = subkeys;
    return target;
}

// Keeps the rewrite's report together with the whole tree exported after the rewrite, so a test
// can check both the outcome and what would be imported.
struct Rewritten
{
    TOLAccountRewrite rewrite;
    QString text;
};

Rewritten Rewrite(const QString &fileText, const QString &backupKey, const TOLAccountRestoreTarget &target,
                  TOfficeVersion version = ov2010)
{
    TZqRegistryTree tree;
    tree.Load(Lines(fileText));
    Rewritten result;
    // The rewrite changes the tree in place; what is left in it afterwards is what a restore would
    // write.
    result.rewrite = RewriteAccountsForTarget(tree, backupKey, version, target);
    // Exporting from the empty key name gives every key still in the tree.
    result.text = Text(tree.ExportKey(QString()));
    return result;
}

TEST(OLAccountRewrite, RenumbersAfterTheTargetsNextAccountAndMovesIntoTheTargetProfile)
{
    // Worked case: the target's next number is 9 and it lists 1 and 2. Backed-up accounts 3 and 4
    // become 9 and 10 (keys 00000009 and 0000000a), the next number becomes 11 and the list
    // becomes 1, 2, 9, 10. The section 0a0b, named by account 3's Service UID, moves into Home
    // under the same name.
    const Rewritten result = Rewrite(WorkMailAccounts, AccountsOf(QStringLiteral("Work")), HomeTarget(9, {1, 2}));

    ASSERT_EQ(result.rewrite.Outcome, Result::Rewritten);
    EXPECT_EQ(result.rewrite.NextAccountID, 11u);
    EXPECT_EQ(AccountNumbersOf(result.rewrite.AccountList), (QList<quint32>{1, 2, 9, 10}));
    EXPECT_TRUE(result.rewrite.DroppedKeys.isEmpty()) << result.rewrite.DroppedKeys.join(u' ').toStdString();
    EXPECT_EQ(result.text.toStdString(), Arg(QStringLiteral(
        "REGEDIT4\n"
        "\n"
        "[$PHome\\$S\\00000009\\]\n"
        "\"clsid\"=\"{ED475411-B0D6-11D2-8C3B-00104B2A6676}\"\n"
        "\"Service UID\"=hex:0a,0b\n"
        "\n"
        "[$PHome\\$S\\0000000a\\]\n"
        "\"clsid\"=\"{ED475412-B0D6-11D2-8C3B-00104B2A6676}\"\n"
        "\n"
        "[$PHome\\0a0b\\]\n"
        "\"001f3001\"=hex:41,00,00,00\n"
        "\n")).toStdString());
}

// firstNumber is the number the first restored account must get; because WorkMailAccounts holds
// two accounts, the second gets firstNumber + 1 and the next number becomes firstNumber + 2.
struct NumberingCase
{
    const char *name;
    std::optional<quint32> next;
    QList<quint32> listed;
    QStringList subkeys;
    quint32 firstNumber;
};

// Prints only the case name, so gtest shows that name in failures instead of a byte dump of the
// struct.
void PrintTo(const NumberingCase &c, std::ostream *os)
{
    *os << c.name;
}

class OLAccountNumbering : public testing::TestWithParam<NumberingCase>
{
};

// New numbers start above every number the target uses, whatever its
// "NextAccountID" says, so no restored account lands on an existing one.
TEST_P(OLAccountNumbering, StartsAboveEveryNumberInUse)
{
    const NumberingCase &c = GetParam();
    const Rewritten result = Rewrite(WorkMailAccounts, AccountsOf(QStringLiteral("Work")),
                                     HomeTarget(c.next, c.listed, c.subkeys));
    ASSERT_EQ(result.rewrite.Outcome, Result::Rewritten);
    EXPECT_EQ(result.rewrite.NextAccountID, c.firstNumber + 2);
    // Account keys are eight zero-padded lowercase hex digits, so 10 gives 0000000a.
    const QString first = QStringLiteral("%1").arg(c.firstNumber, 8, 16, QLatin1Char('0'));
    const QString second = QStringLiteral("%1").arg(c.firstNumber + 1, 8, 16, QLatin1Char('0'));
    EXPECT_TRUE(result.text.contains(Section + u'\\' + first + QStringLiteral("\\]"))) << result.text.toStdString();
    EXPECT_TRUE(result.text.contains(Section + u'\\' + second + QStringLiteral("\\]"))) << result.text.toStdString();
    // The target's own list entries stay first, and the restored numbers are appended after them
    // in order.
    const QList<quint32> expected = c.listed + QList<quint32>{c.firstNumber, c.firstNumber + 1};
    EXPECT_EQ(AccountNumbersOf(result.rewrite.AccountList), expected);
}

// Worked cases: with no next number and nothing in use, numbering starts at 0. Subkey 00000007
// outranks a stale next number of 2, giving 8. Listed 12 outranks next 3, giving 13. "Defaults" is
// no number, so next 4 beats subkey 2 and gives 4.
INSTANTIATE_TEST_SUITE_P(
    Targets, OLAccountNumbering,
    testing::Values(NumberingCase{"EmptyProfile", std::nullopt, {}, {}, 0},
                    NumberingCase{"NextAccountIdOnly", 5, {}, {}, 5},
                    NumberingCase{"StaleNextAccountIdBelowSubkeys", 2, {1, 2}, {"00000001", "00000002", "00000007"}, 8},
                    NumberingCase{"ListedNumberAboveNextAccountId", 3, {1, 12}, {"00000001"}, 13},
                    NumberingCase{"NonNumericSubkeyIgnored", 4, {}, {"00000002", "Defaults"}, 4}),
    [](const testing::TestParamInfo<NumberingCase> &info) { return std::string(info.param.name); });

TEST(OLAccountRewrite, DropsAccountsTheBackedUpListDoesNotName)
{
    const QString file = Arg(QStringLiteral(
        "REGEDIT4\n\n"
        "[$PWork\\$S]\n"
        "\"{ED475418-B0D6-11D2-8C3B-00104B2A6676}\"=hex:04,00,00,00\n\n"
        "[$PWork\\$S\\00000003]\n\"clsid\"=\"a\"\n\n"
        "[$PWork\\$S\\00000004]\n\"clsid\"=\"b\"\n\n"));
    // The list value names only account 4, so account 3 and its key are dropped. Account 4 takes
    // the target's next number 1, and the next number becomes 2.
    const Rewritten result = Rewrite(file, AccountsOf(QStringLiteral("Work")), HomeTarget(1));
    ASSERT_EQ(result.rewrite.Outcome, Result::Rewritten);
    EXPECT_EQ(result.rewrite.NextAccountID, 2u);
    EXPECT_EQ(result.text.toStdString(),
              Arg(QStringLiteral("REGEDIT4\n\n[$PHome\\$S\\00000001\\]\n\"clsid\"=\"b\"\n\n")).toStdString());
}

TEST(OLAccountRewrite, DropsAndNamesEveryKeyOutsideTheTargetProfile)
{
    // Only Work's account survives; this file has no list value, and the account is kept anyway.
    // It is renamed to Home's next number 7. Every other key is dropped and named in DroppedKeys,
    // including Home's own account and another profile's section.
    const QString file = Arg(QStringLiteral(
        "REGEDIT4\n\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Classes\\exefile\\shell\\open\\command]\n@=\"evil.exe\"\n\n"
        "[-HKEY_CURRENT_USER\\Software\\Microsoft\\Office]\n\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n\"x\"=\"evil.exe\"\n\n"
        "[$P]\n\"DefaultProfile\"=\"Work\"\n\n"
        "[$PWork\\$S\\00000001]\n\"clsid\"=\"a\"\n\n"
        "[$PHome\\$S\\00000001]\n\"clsid\"=\"overwrites Home's first account\"\n\n"
        "[$POther\\0a0b]\n\"x\"=\"y\"\n\n"));
    const Rewritten result = Rewrite(file, AccountsOf(QStringLiteral("Work")), HomeTarget(7));

    ASSERT_EQ(result.rewrite.Outcome, Result::Rewritten);
    EXPECT_EQ(result.text.toStdString(),
              Arg(QStringLiteral("REGEDIT4\n\n[$PHome\\$S\\00000007\\]\n\"clsid\"=\"a\"\n\n")).toStdString());
    QStringList dropped = result.rewrite.DroppedKeys;
    dropped.sort();
    QStringList expected{
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Classes\\exefile\\shell\\open\\command"),
        QStringLiteral("-HKEY_CURRENT_USER\\Software\\Microsoft\\Office"),
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        Profiles.chopped(1),
        Profiles + QStringLiteral("Home\\") + Section + QStringLiteral("\\00000001"),
        Profiles + QStringLiteral("Other\\0a0b"),
    };
    expected.sort();
    EXPECT_EQ(dropped, expected);
}

// file is the backup's export, backupKey the accounts key recorded with the backup and
// backupVersion the Office version it came from. targetKey replaces HomeTarget's key, and outcome
// is the Result expected.
struct StorageCase
{
    const char *name;
    QString file;
    QString backupKey;
    TOfficeVersion backupVersion;
    QString targetKey;
    Result outcome;
};

void PrintTo(const StorageCase &c, std::ostream *os)
{
    *os << c.name;
}

class OLAccountStorage : public testing::TestWithParam<StorageCase>
{
};

// Accounts of one storage never go into the other; a file without accounts
// is not imported either. Either way the file stays as it was.
TEST_P(OLAccountStorage, LeavesTheFileUnchangedUnlessTheStorageFits)
{
    const StorageCase &c = GetParam();
    TOLAccountRestoreTarget target = HomeTarget(3);
    target.AccountsRegKey = c.targetKey;
    const Rewritten result = Rewrite(c.file, c.backupKey, target, c.backupVersion);
    EXPECT_EQ(result.rewrite.Outcome, c.outcome);
    // Refusals and mismatches must leave the tree untouched.
    if (c.outcome != Result::Rewritten) {
        TZqRegistryTree unchanged;
        unchanged.Load(Lines(c.file));
        // Compared with a load-and-export round trip of the same text rather than the raw text,
        // because the export writes key names in its own form, with a trailing backslash.
        EXPECT_EQ(result.text, Text(unchanged.ExportKey(QString())));
    }
}

// One account, 00000001, stored under the Account Manager key instead of a profile.
const QString AccountManagerFile =
    QStringLiteral("REGEDIT4\n\n[") + AccountManager + QStringLiteral("00000001]\n\"Account Name\"=\"mail\"\n\n");

INSTANTIATE_TEST_SUITE_P(
    Files, OLAccountStorage,
    testing::Values(
        StorageCase{"Office2000IntoProfile", AccountManagerFile, AccountManager, ov2000, AccountsOf("Home"),
                    Result::StorageMismatch},
        StorageCase{"Office2000WithoutRecordedKey", AccountManagerFile, QString(), ov2000, AccountsOf("Home"),
                    Result::StorageMismatch},
        StorageCase{"ProfileIntoAccountManager", WorkMailAccounts, AccountsOf("Work"), ov2010,
                    AccountManager.mid(17), Result::StorageMismatch},
        StorageCase{"Office2000IntoAccountManager", AccountManagerFile, AccountManager, ov2000, AccountManager,
                    Result::Rewritten},
        StorageCase{"RecordedKeyMissingUsesFirstProfile", WorkMailAccounts, AccountsOf("Gone"), ov2010,
                    AccountsOf("Home"), Result::Rewritten},
        StorageCase{"NoAccountsKey", QStringLiteral("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=\"b\"\n"),
                    AccountsOf("Work"), ov2010, AccountsOf("Home"), Result::NoAccounts},
        // A hostile backup names a key that is no accounts key.
        StorageCase{"CurrentUserAsAccountsKey", WorkMailAccounts, QStringLiteral("HKEY_CURRENT_USER"), ov2010,
                    AccountsOf("Home"), Result::RefusedAccountsKey},
        StorageCase{"ProfilesKeyAsAccountsKey", WorkMailAccounts, Profiles, ov2010, AccountsOf("Home"),
                    Result::RefusedAccountsKey},
        StorageCase{"KeyBelowAnAccountAsAccountsKey", WorkMailAccounts, AccountsOf("Work") + "00000003", ov2010,
                    AccountsOf("Home"), Result::RefusedAccountsKey},
        StorageCase{"OtherKeyOfTheAccountManagerKind",
                    QStringLiteral("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\OMI Account Manager\\x\\1]\n\"a\"=\"b\"\n"),
                    QStringLiteral("HKEY_CURRENT_USER\\Software\\OMI Account Manager\\x"), ov2000, AccountManager,
                    Result::RefusedAccountsKey}),
    [](const testing::TestParamInfo<StorageCase> &info) { return std::string(info.param.name); });

TEST(OLAccountRewrite, AccountManagerAccountsNumberAboveTheHighestSubkey)
{
    TOLAccountRestoreTarget target;
    target.AccountsRegKey = AccountManager;
    // The subkeys are given unsorted. The restored account still lands one above the highest of
    // them: 9 + 1 = 0000000a.
    target.AccountSubkeys = {QStringLiteral("00000009"), QStringLiteral("00000002")};
    const Rewritten result = Rewrite(AccountManagerFile, AccountManager, target, ov2000);
    ASSERT_EQ(result.rewrite.Outcome, Result::Rewritten);
    // This storage keeps no account list, so the rewrite returns an empty list, and no next number
    // is set on the target.
    EXPECT_TRUE(result.rewrite.AccountList.isEmpty());
    EXPECT_EQ(result.text.toStdString(),
              (QStringLiteral("REGEDIT4\n\n[") + AccountManager + QStringLiteral("0000000a\\]\n\"Account Name\"=\"mail\"\n\n"))
                  .toStdString());
}

} // namespace
