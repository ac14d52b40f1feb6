/*
 * Runs a full round trip of mail accounts through sample machines and real Wine. The default
 * profile's three account categories are backed up from the sample machine, and the backup is
 * restored into the profile "Home" of an empty twin machine. Both the program's own read-back of
 * "Home" and Wine's "reg query" of it are then compared with what the backup held. All the heavy
 * work happens once, in SetUpTestSuite. Each test only parses the stored query output in SetUp,
 * and tests skip when Wine cannot start.
 */
#include "OutlookBackup.h"

#include "backup/AppProfile.h"
#include "backup/categories/ZqCommonBackupCategories.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/RegistryReadBack.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/WineRunner.h"
#include "samplemachine/SampleMachine.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

namespace {

using fixtures::Described;
using fixtures::KeyValues;
using fixtures::ParseRegQuery;
using fixtures::StoreValues;
using fixtures::WineRunner;

const QString Profiles = QString::fromUtf16(samplemachine::ProfilesKey);
const QString AccountsSection = QString::fromUtf16(samplemachine::AccountsSection);
const QString AccountList = QStringLiteral("{ED475418-B0D6-11D2-8C3B-00104B2A6676}");
// Indices of the categories, passed to GetCategory, that hold the account data; backup and restore
// both use them.
const QList<int> AccountCategories{1, 2, 3};

// Account key name: eight zero-padded hex digits, so 3 gives 00000003.
QString AccountName(quint32 number)
{
    return QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0'));
}

// The sample machine's default profile's accounts, with the sections they
// name, are backed up by their categories and restored with the loader
// into "Home" of the empty twin; then real Wine reads that profile.
class OLAccountsInWine : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        fixtures::ScopedRecording recording;
        s_folder = std::make_unique<QTemporaryDir>();
        const QString file = s_folder->filePath(QStringLiteral("accounts.kel"));
        {
            fixtures::SampleMachine machine;
            const auto outlook = outlooktest::FindOutlook();
            TAppProfile &profile = outlooktest::ProfileNamed(*outlook, QString::fromUtf16(samplemachine::DefaultProfile));
            for (int index : AccountCategories) {
                const TRegistryKeys &keys = dynamic_cast<TBasicRegistryCategory &>(*profile.GetCategory(index)).RegistryKeys();
                for (int i = 0; i < keys.Count(); ++i)
                    s_backedUp.merge(StoreValues(keys.GetKey(i).Key.split(u'\\', Qt::SkipEmptyParts).join(u'\\')));
            }
            outlooktest::WriteProfileBackup(profile, AccountCategories, file);
        }
        // Kept in a static member so the restored registry still exists when Wine queries it and
        // when every test runs.
        s_twin = std::make_unique<fixtures::SampleMachine>(samplemachine::MachineKind::Empty);
        {
            const auto outlook = outlooktest::FindOutlook();
            TAppProfile &home = outlooktest::ProfileNamed(*outlook, QString::fromUtf16(samplemachine::EmptyProfile));
            outlooktest::OutlookBackupReader reader;
            ASSERT_TRUE(reader.Open(file));
            outlooktest::RestoreIntoProfile(reader, home, AccountCategories, s_folder->path());
        }
        // The program's own reading of "Home", compared with the same expectation as Wine's.
        s_restored = StoreValues(HomeKey());
        // Recursive query of the whole "Home" key. Its result, including whether Wine started at
        // all, is stored for SetUp.
        s_query = WineRunner::Wine({QStringLiteral("reg"), QStringLiteral("query"),
                                    QStringLiteral("HKCU\\") + HomeKey(), QStringLiteral("/s")});
    }

    static void TearDownTestSuite()
    {
        s_twin.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        // started is false only when Wine could not run. Any other failure reaches the exit-code
        // assertion with Wine's output attached.
        if (!s_query.started)
            GTEST_SKIP() << "Wine cannot start here";
        ASSERT_EQ(s_query.exitCode, 0) << s_query.output.toStdString();
        m_wine = ParseRegQuery(s_query.output);
    }

    static QString HomeKey() { return Profiles + u'\\' + QString::fromUtf16(samplemachine::EmptyProfile); }
    static QString HomePath() { return QStringLiteral("HKEY_CURRENT_USER\\") + HomeKey(); }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<fixtures::SampleMachine> s_twin;
    static inline KeyValues s_backedUp; // of the sample's default profile
    static inline KeyValues s_restored; // of "Home", as our store reads it
    static inline WineRunner::Result s_query;
    KeyValues m_wine;
};

// Every backed-up value reaches "Home": the accounts numbered from 0 in the
// order mail, Exchange, fax, the sections under their own names, and the
// account list and next number written for the four accounts.
TEST_F(OLAccountsInWine, WineReadsEveryRestoredValueUnderTheTargetProfile)
{
    const QString source = QStringLiteral("HKEY_CURRENT_USER\\") + Profiles + u'\\'
                           + QString::fromUtf16(samplemachine::DefaultProfile) + u'\\';
    const QRegularExpression account(QStringLiteral("^%1\\\\(\\d{8})$").arg(AccountsSection));
    KeyValues expected;
    for (const auto &[key, values] : s_backedUp) {
        ASSERT_TRUE(key.startsWith(source)) << key.toStdString();
        QString below = key.mid(source.size());
        // Account keys match eight decimal digits, which are then read as hex. Each account lands
        // one number lower, so 00000001 becomes 00000000 and the four accounts end up as 0 to 3.
        // Section keys keep their names.
        if (const QRegularExpressionMatch match = account.match(below); match.hasMatch())
            below = AccountsSection + u'\\' + AccountName(match.captured(1).toUInt(nullptr, 16) - 1);
        expected[HomePath() + u'\\' + below] = values;
    }
    // The accounts key's own values are replaced outright: next number 4, and a list holding 0, 1,
    // 2, 3 as little-endian 32-bit numbers.
    expected[HomePath() + u'\\' + AccountsSection] = {
        {QStringLiteral("NextAccountID"), QStringLiteral("REG_DWORD    0x4")},
        {AccountList, QStringLiteral("REG_BINARY    00000000010000000200000003000000")}};
    // Pins the key count, 4 + 10 + 1 = 15, so a changed sample cannot make both sides agree on
    // fewer keys.
    ASSERT_EQ(expected.size(), 4u + 10u + 1u) << "four accounts, their ten sections and the accounts key";

    EXPECT_EQ(Described(m_wine), Described(expected));
    EXPECT_EQ(Described(s_restored), Described(expected));
}

// Seen by Wine alone: each account is listed once, numbered below the next
// number, and every section its UIDs name exists in "Home".
TEST_F(OLAccountsInWine, WineSeesConsistentAccountLinks)
{
    const QString accountsKey = HomePath() + u'\\' + AccountsSection;
    const std::map<QString, QString> &accountValues = m_wine[accountsKey];
    ASSERT_TRUE(accountValues.count(QStringLiteral("NextAccountID"))) << s_query.output.toStdString();
    // "reg query" prints a DWORD as "0x" followed by hex, so the part after "0x" is read in base
    // 16.
    const quint32 next = accountValues.at(QStringLiteral("NextAccountID")).section(QStringLiteral("0x"), 1).toUInt(nullptr, 16);
    // The fields of a "reg query" line are separated by four spaces; the part after the first such
    // gap is the binary data in hex.
    const QByteArray list = QByteArray::fromHex(accountValues.at(AccountList).section(QStringLiteral("    "), 1).toLatin1());
    QList<quint32> listed;
    // The list holds four bytes per account. A trailing fragment shorter than four bytes is not
    // read.
    for (qsizetype at = 0; at + 4 <= list.size(); at += 4)
        listed << qFromLittleEndian<quint32>(list.constData() + at);

    QList<quint32> found;
    for (const auto &[key, values] : m_wine) {
        if (!key.startsWith(accountsKey + u'\\'))
            continue;
        // The last path segment of an account key is its number in hex.
        const quint32 number = key.section(u'\\', -1).toUInt(nullptr, 16);
        found << number;
        EXPECT_LT(number, next) << key.toStdString();
        for (const QString uid : {"Service UID", "XP Provider UID", "Preferences UID"}) {
            if (!values.count(uid))
                continue;
            // The value's data is lowered before it is used as a key name under "Home".
            const QString section = values.at(uid).section(QStringLiteral("    "), 1).toLower();
            // A section name has 32 characters.
            EXPECT_EQ(section.size(), 32) << key.toStdString() << ' ' << uid.toStdString();
            EXPECT_TRUE(m_wine.count(HomePath() + u'\\' + section)) << key.toStdString() << ' ' << uid.toStdString();
        }
    }
    // The numbers are collected in the order the keys are iterated, so the check also fixes their
    // order.
    EXPECT_EQ(found, (QList<quint32>{0, 1, 2, 3}));
    // The list must name exactly the accounts that exist, in the same order.
    EXPECT_EQ(listed, found);
}

} // namespace
