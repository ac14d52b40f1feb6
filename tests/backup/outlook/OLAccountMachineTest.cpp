/*
 * Checks Outlook account backup and restore against sample machines' registries: sorting a
 * profile's account keys by kind, exporting them to .reg files, and importing those files into the
 * empty profile with renumbered accounts. OLAccountsOnMachines backs up the default profile once
 * per suite into a shared folder. Each test copies the .reg file it needs into its own folder,
 * because ImportAccountRegFile rewrites the file it is given in place. Parameterized cases build
 * .reg text in several encodings and root spellings. Other tests cover an unreadable file, and the
 * account categories' export, file comment and cleanup.
 */
#include "backup/BackupCategory.h"
#include "backup/outlook/OLAccountImport.h"
#include "backup/outlook/OLAccounts.h"
#include "backup/outlook/OLAccountSearchManager.h"
#include "backup/outlook/OutlookApplication.h"
#include "backup/outlook/OutlookProfile.h"
#include "fixtures/SampleMachine.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Paths.h"
#include "functions/ZqRegistryFunctions.h"
#include "samplemachine/SampleMachine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString ProgramKey = QStringLiteral("\\Software\\Varnholt Software\\Serravel\\");
const QString Profiles =
    QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\");
// Subkey under each profile that holds the numbered accounts.
const QString Section = QStringLiteral("9375CFF0413111d3B88A00104B2A6676");
// Name of the binary value that lists the account numbers; AccountNumbersOf turns its bytes into a
// list.
const QString AccountList = QStringLiteral("{ED475418-B0D6-11D2-8C3B-00104B2A6676}");

// The sample machine names a profile's sections after the MD5 of "profile/role".
QString SectionKey(const QString &profile, const QString &role)
{
    return Profiles + profile + u'\\'
           + QString::fromLatin1(QCryptographicHash::hash((profile + u'/' + role).toUtf8(), QCryptographicHash::Md5).toHex());
}

QString AccountsKey(const QString &profile)
{
    // The trailing backslash lets callers append an account number or a value path.
    return Profiles + profile + u'\\' + Section + u'\\';
}

QStringList Keys(const TRegistryKeys &keys)
{
    // Collects the key paths in the order TRegistryKeys holds them, so comparisons also check the
    // order.
    QStringList paths;
    for (int i = 0; i < keys.Count(); ++i)
        paths << keys.GetKey(i).Key;
    return paths;
}

QStringList AccountKeys(quint32 number, const QStringList &roles)
{
    // The account number is padded to eight hex digits, so 1 gives 00000001 and 10 gives 0000000a.
    // The sections of each role follow the account key, in the order given.
    QStringList keys{AccountsKey(QStringLiteral("Outlook")) + QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0'))};
    for (const QString &role : roles)
        keys << SectionKey(QStringLiteral("Outlook"), QStringLiteral("account %1 %2").arg(number).arg(role));
    return keys;
}

struct BackedUpAccounts
{
    QStringList mailKeys, exchangeKeys, faxKeys;
};

// Sorts the sample machine's default profile and exports each kind, as a
// backup does, into the folder; the machine is gone afterwards.
BackedUpAccounts BackUpSampleAccounts(const QString &folder)
{
    // The machine exists only inside this function, so the result keeps key paths as strings
    // rather than anything read later.
    fixtures::SampleMachine machine;
    const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>(ProgramKey);
    const auto &profile = dynamic_cast<const TOutlookProfile &>(outlook->Profiles().GetProfile(0));
    const TOLAccountSearchManager accounts(profile);
    ExportRegistryKeys(folder + QStringLiteral("/mail.reg"), accounts.GetAccountKeys(TOLAccountSearchManager::Mail));
    ExportRegistryKeys(folder + QStringLiteral("/exchange.reg"), accounts.GetAccountKeys(TOLAccountSearchManager::Exchange));
    ExportRegistryKeys(folder + QStringLiteral("/fax.reg"), accounts.GetAccountKeys(TOLAccountSearchManager::FaxMobile));
    // The test expects kind number 3 to select no keys.
    EXPECT_EQ(accounts.GetAccountKeys(3).Count(), 0);
    return {Keys(accounts.MailKeys()), Keys(accounts.ExchangeKeys()), Keys(accounts.FaxMobileKeys())};
}

class OLAccountsOnMachines : public testing::Test
{
protected:
    // The backup runs once for all tests. Resetting s_folder in TearDownTestSuite destroys the
    // QTemporaryDir, which removes the folder.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        s_backup = BackUpSampleAccounts(s_folder->path());
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // Imports a copy, never the shared export, because the import rewrites the file it reads. The
    // source is the Outlook profile's accounts key with its HKEY_CURRENT_USER root, and the target
    // is Home's. Returns the rewritten copy so its key lines can be read.
    QString Restore(const QString &name)
    {
        const QString file = m_work.path() + u'/' + name;
        QFile::copy(s_folder->path() + u'/' + name, file);
        const TOLAccountImport import = ImportAccountRegFile(
            file, QStringLiteral("HKEY_CURRENT_USER") + AccountsKey(QStringLiteral("Outlook")), ov2010, AccountsKey(HomeName));
        EXPECT_EQ(import.Rewrite.Outcome, TOLAccountRewrite::Result::Rewritten);
        EXPECT_TRUE(import.Imported);
        EXPECT_TRUE(import.Rewrite.DroppedKeys.isEmpty());
        return file;
    }

    static QList<quint32> HomeAccountList()
    {
        // The value is read as hex text, turned back into bytes and then into account numbers.
        return AccountNumbersOf(QByteArray::fromHex(RegReadBinaryHex(HKEY_CURRENT_USER, AccountsKey(HomeName), AccountList).toLatin1()));
    }

    static inline const QString HomeName = QString::fromUtf16(samplemachine::EmptyProfile);
    static std::unique_ptr<QTemporaryDir> s_folder;
    static BackedUpAccounts s_backup;
    // A fresh folder for each test, since gtest builds a new fixture object per test.
    QTemporaryDir m_work;
};

std::unique_ptr<QTemporaryDir> OLAccountsOnMachines::s_folder;
BackedUpAccounts OLAccountsOnMachines::s_backup;

TEST_F(OLAccountsOnMachines, SortsTheAccountsByKindWithTheSectionsTheyName)
{
    // Mail accounts 1 and 2 each carry service, transport and preferences sections. The Exchange
    // and fax accounts carry only service and preferences.
    EXPECT_EQ(s_backup.mailKeys, AccountKeys(1, {"service", "transport", "preferences"})
                                     + AccountKeys(2, {"service", "transport", "preferences"}));
    EXPECT_EQ(s_backup.exchangeKeys, AccountKeys(3, {"service", "preferences"}));
    EXPECT_EQ(s_backup.faxKeys, AccountKeys(4, {"service", "preferences"}));
}

// Every account restored into "Home" is numbered there, listed, and finds
// the sections its UIDs name below "Home".
TEST_F(OLAccountsOnMachines, RestoresAllKindsIntoTheEmptyProfileWithConsistentLinks)
{
    fixtures::SampleMachine machine(samplemachine::MachineKind::Empty);
    // Restored into an empty Home, the mail accounts 1 and 2 become 00000000 and 00000001.
    const QString mail = Restore(QStringLiteral("mail.reg"));

    QStringList keyLines;
    // Only the key header lines of the rewritten file are kept.
    for (const QString &line : LoadStringListFromFile(mail))
        if (line.startsWith(u'['))
            keyLines << line;
    const QString home = QStringLiteral("[HKEY_CURRENT_USER") + Profiles + HomeName + u'\\';
    const auto homeSection = [&](int account, const QString &role) {
        // Keeps the last component of the source section key, the hashed name, below Home.
        // Sections keep their names and only the profile changes.
        return home + SectionKey(QStringLiteral("Outlook"), QStringLiteral("account %1 %2").arg(account).arg(role)).section(u'\\', -1) + QStringLiteral("\\]");
    };
    // The model writes a key's subtree together: the accounts, then the sections.
    const QStringList expected{home + Section + QStringLiteral("\\00000000\\]"),
                               home + Section + QStringLiteral("\\00000001\\]"),
                               homeSection(1, "service"), homeSection(1, "transport"), homeSection(1, "preferences"),
                               homeSection(2, "service"), homeSection(2, "transport"), homeSection(2, "preferences")};
    // Joined strings give a readable diff when the order or a key differs.
    EXPECT_EQ(keyLines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    Restore(QStringLiteral("exchange.reg"));
    Restore(QStringLiteral("fax.reg"));

    // Four accounts numbered 0 to 3 leave NextAccountID at 4.
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, AccountsKey(HomeName), QStringLiteral("NextAccountID"), -1), 4);
    EXPECT_EQ(HomeAccountList(), (QList<quint32>{0, 1, 2, 3}));
    // Expected clsid for each new number, in the order the files were restored: mail, mail,
    // Exchange, fax.
    const QStringList classes{"{ED475411-B0D6-11D2-8C3B-00104B2A6676}", "{ED475412-B0D6-11D2-8C3B-00104B2A6676}",
                              "{ED475414-B0D6-11D2-8C3B-00104B2A6676}", "{ED475414-B0D6-11D2-8C3B-00104B2A6676}"};
    for (int number = 0; number < 4; ++number) {
        const QString account = AccountsKey(HomeName) + QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0'));
        EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, account, QStringLiteral("clsid"), QString()), classes[number]);
        for (const QString &uid : {QStringLiteral("Service UID"), QStringLiteral("XP Provider UID"), QStringLiteral("Preferences UID")}) {
            const QString section = RegReadBinaryHex(HKEY_CURRENT_USER, account, uid);
            // A UID the account does not have reads as empty and is skipped; any UID present must
            // name a section that exists below Home.
            if (!section.isEmpty())
                EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, Profiles + HomeName + u'\\' + section)) << account.toStdString() << " " << uid.toStdString();
        }
    }
}

// A second restore of the same accounts lands above the first, which stays.
TEST_F(OLAccountsOnMachines, RestoringAgainNeverOverwritesAnAccount)
{
    fixtures::SampleMachine machine(samplemachine::MachineKind::Empty);
    // Exchange is restored first and takes 0. The two mail imports then take 1 and 2, and then 3
    // and 4.
    Restore(QStringLiteral("exchange.reg"));
    Restore(QStringLiteral("mail.reg"));
    Restore(QStringLiteral("mail.reg"));
    EXPECT_EQ(HomeAccountList(), (QList<quint32>{0, 1, 2, 3, 4}));
    // Account 0 still carries the Exchange clsid, so the later imports did not replace it.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, AccountsKey(HomeName) + QStringLiteral("00000000"), QStringLiteral("clsid"), QString()),
              "{ED475414-B0D6-11D2-8C3B-00104B2A6676}");
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, AccountsKey(HomeName), QStringLiteral("NextAccountID"), -1), 5);
}

struct AccountFileForm
{
    const char *name;
    // Turns the .reg text into the bytes written to disk.
    QByteArray (*encode)(const QString &text);
    QString header;
    QString accountRoot; // the root as the key lines of the accounts name it
    QString sectionRoot; // and as those of the section
    // The Regedit4 form drops the CJK character because windows-1252 cannot encode it.
    QString displayName; // as it arrives in the target
};

void PrintTo(const AccountFileForm &form, std::ostream *os)
{
    *os << form.name;
}

QByteArray Utf16WithByteOrderMark(const QString &text)
{
    // The code units are written in host byte order, which matches the FF FE mark only on a
    // little-endian host.
    return QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray Utf8WithoutByteOrderMark(const QString &text)
{
    return text.toUtf8();
}

QByteArray Utf8WithByteOrderMark(const QString &text)
{
    return "\xef\xbb\xbf" + text.toUtf8();
}

QByteArray Windows1252(const QString &text)
{
    // Characters outside windows-1252 would not survive, which is why the Regedit4 row uses a name
    // without the CJK character.
    return QStringEncoder("windows-1252")(text);
}

const QString Version5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString Regedit4 = QStringLiteral("REGEDIT4");
// Mixes a Latin-1 character with a CJK one, so a wrong decoding shows in the restored name.
const QString Baerbel = QStringLiteral("B\u00e4rbel \u4e2d");
const QString Home = QString::fromUtf16(samplemachine::EmptyProfile);
// Used both as the section key's name and, as bytes, as the account's Service UID, so the restore
// must keep the two linked.
const QString SectionName = QStringLiteral("0a0b0c0d0e0f00112233445566778899");

// The rows vary the encoding, the byte order mark, the header and how the root is spelled: long,
// short, lower case, and different spellings in the account and section lines.
const AccountFileForm AccountFileForms[] = {
    {"Version5Utf16LongRoots", Utf16WithByteOrderMark, Version5, "HKEY_CURRENT_USER", "HKEY_CURRENT_USER", Baerbel},
    {"Version5Utf8WithoutByteOrderMarkLongRoots", Utf8WithoutByteOrderMark, Version5, "HKEY_CURRENT_USER",
     "HKEY_CURRENT_USER", Baerbel},
    {"Version5Utf8WithoutByteOrderMarkShortRoots", Utf8WithoutByteOrderMark, Version5, "HKCU", "HKCU", Baerbel},
    {"Version5Utf8WithByteOrderMarkMixedRoots", Utf8WithByteOrderMark, Version5, "hkcu", "hkey_current_user", Baerbel},
    {"Version5Utf16ShortRoots", Utf16WithByteOrderMark, Version5, "HKCU", "HKEY_CURRENT_USER", Baerbel},
    {"Regedit4AnsiShortRoots", Windows1252, Regedit4, "HKCU", "HKCU", QStringLiteral("B\u00e4rbel")},
};

class OLAccountFileForms : public testing::TestWithParam<AccountFileForm>
{
};

// Whatever encoding and key form the import reads, the accounts restore
// renumbers the same account into "Home" with its name and its section.
TEST_P(OLAccountFileForms, RestoreEveryFormTheImportReads)
{
    const AccountFileForm &form = GetParam();
    // Drops the leading backslash because the root and a backslash come before it in each key
    // line.
    const QString outlook = Profiles.mid(1) + QStringLiteral("Outlook\\");
    // Builds a .reg text with CRLF line ends that declares one source account, 00000005, with a
    // display name and a Service UID naming SectionName. The UID is written as comma-separated hex
    // bytes by toHex(',').
    const QString text = form.header + QStringLiteral("\r\n\r\n[") + form.accountRoot + u'\\' + outlook + Section
                         + QStringLiteral("]\r\n\"") + AccountList + QStringLiteral("\"=hex:05,00,00,00\r\n"
                         "\"NextAccountID\"=dword:00000006\r\n\r\n[") + form.accountRoot + u'\\' + outlook + Section
                         + QStringLiteral("\\00000005]\r\n\"clsid\"=\"{ED475411-B0D6-11D2-8C3B-00104B2A6676}\"\r\n"
                         "\"Display Name\"=\"") + form.displayName + QStringLiteral("\"\r\n\"Service UID\"=hex:")
                         + QString::fromLatin1(QByteArray::fromHex(SectionName.toLatin1()).toHex(',')) + QStringLiteral(
                         "\r\n\r\n[") + form.sectionRoot + u'\\' + outlook + SectionName
                         + QStringLiteral("]\r\n\"Display Name\"=\"") + form.displayName + QStringLiteral("\"\r\n");
    fixtures::SampleMachine machine(samplemachine::MachineKind::Empty);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("EMailAccounts.reg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(form.encode(text));
    out.close();

    const TOLAccountImport import = ImportAccountRegFile(
        file, QStringLiteral("HKEY_CURRENT_USER") + AccountsKey(QStringLiteral("Outlook")), ov2010, AccountsKey(Home));
    // Fatal, because the reads below mean nothing if the file was not rewritten.
    ASSERT_EQ(import.Rewrite.Outcome, TOLAccountRewrite::Result::Rewritten);
    EXPECT_TRUE(import.Imported);
    EXPECT_EQ(import.Rewrite.DroppedKeys, QStringList());

    // Account 5 of the file arrives as 00000000 in the empty Home, so NextAccountID becomes 1 and
    // the list holds only 0.
    const QString account = AccountsKey(Home) + QStringLiteral("00000000");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, account, QStringLiteral("Display Name"), QString()), form.displayName);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, Profiles + Home + u'\\' + SectionName, QStringLiteral("Display Name"), QString()),
              form.displayName);
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, AccountsKey(Home), QStringLiteral("NextAccountID"), -1), 1);
    EXPECT_EQ(AccountNumbersOf(QByteArray::fromHex(RegReadBinaryHex(HKEY_CURRENT_USER, AccountsKey(Home), AccountList).toLatin1())),
              (QList<quint32>{0}));
}

INSTANTIATE_TEST_SUITE_P(Files, OLAccountFileForms, testing::ValuesIn(AccountFileForms),
                         [](const testing::TestParamInfo<AccountFileForm> &info) { return std::string(info.param.name); });

// A file the import cannot read is neither rewritten nor imported, and the
// restore says so instead of finding no accounts in it.
TEST(OLAccountFileForms, AFileTheImportCannotReadIsLeftAsItIs)
{
    fixtures::SampleMachine machine(samplemachine::MachineKind::Empty);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("EMailAccounts.reg"));
    // dword:xyz is not a hex number, which makes the otherwise well-formed file unreadable to the
    // import.
    const QByteArray damaged = "REGEDIT4\r\n\r\n[HKCU" + AccountsKey(QStringLiteral("Outlook")).toLatin1()
                               + "00000005]\r\n\"clsid\"=dword:xyz\r\n";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(damaged);
    out.close();

    const TOLAccountImport import = ImportAccountRegFile(
        file, QStringLiteral("HKEY_CURRENT_USER") + AccountsKey(QStringLiteral("Outlook")), ov2010, AccountsKey(Home));
    EXPECT_EQ(import.Rewrite.Outcome, TOLAccountRewrite::Result::Unreadable);
    EXPECT_FALSE(import.Imported);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The bytes must be unchanged, so an unreadable file is neither rewritten nor truncated.
    EXPECT_EQ(in.readAll(), damaged);
    // No account key is created in Home either.
    EXPECT_TRUE(RegGetKeyNames(HKEY_CURRENT_USER, AccountsKey(Home)).isEmpty());
}

// Each account category of a profile exports its kind into its own .reg
// file and records where the accounts were kept.
TEST(OLAccountCategories, ExportTheirKindWithTheAccountsKeyInTheEntryComment)
{
    struct Expected
    {
        int index;
        QString regFile;
        int keyCount;
    };
    // The key counts follow from the sections: mail has 2 accounts × (1 key + 3 sections) = 8,
    // while Exchange and fax each have 1 + 2 = 3.
    const Expected expected[] = {{1, "EMailAccounts.reg", 8}, {2, "ExchangeAccounts.reg", 3}, {3, "FaxMobileAccounts.reg", 3}};
    {
        fixtures::SampleMachine machine;
        const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>(ProgramKey);
        auto &profile = dynamic_cast<TOutlookProfile &>(outlook->Profiles().GetProfile(0));
        // Categories are rebuilt before GetCategory reads them by index.
        profile.RecreateCategories();
        for (const Expected &e : expected) {
            auto &category = dynamic_cast<TOLAccounts &>(*profile.GetCategory(e.index));
            EXPECT_EQ(category.ArchiveFolder(), "Accounts\\");
            EXPECT_EQ(category.RegFileName(), e.regFile);
            EXPECT_TRUE(category.IsTargetAppData());
            EXPECT_EQ(category.RegistryKeys().Count(), e.keyCount) << e.regFile.toStdString();
            // The temporary path must be set before GetFileList, which exports the .reg file
            // there.
            category.SetBackupTempPath(GetTempFolder());
            const QStringList files = category.GetFileList();
            ASSERT_EQ(files.size(), 1);
            EXPECT_TRUE(files.first().endsWith(e.regFile));
            QString comment;
            // The comment is INI text, and its AccountsRegKey entry holds the source accounts key
            // with the full HKEY_CURRENT_USER root.
            category.GetFileInfoText(files.first(), comment);
            EXPECT_EQ(TFileInfoIni::CreateFromText(comment).ReadString("OLAccountInfos", "AccountsRegKey"),
                      QStringLiteral("HKEY_CURRENT_USER") + AccountsKey(QStringLiteral("Outlook")));
            // The cleanup must delete the exported file.
            category.CleanUpAfterBackup();
            EXPECT_FALSE(QFile::exists(platform::HostPath(files.first())));
        }
    }
    // On the empty machine, built after the first one is gone, none of Home's account categories
    // has anything to back up.
    fixtures::SampleMachine empty(samplemachine::MachineKind::Empty);
    const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>(ProgramKey);
    auto &home = outlook->Profiles().GetProfile(0);
    home.RecreateCategories();
    for (const Expected &e : expected)
        EXPECT_FALSE(home.GetCategory(e.index)->HasFiles()) << e.regFile.toStdString();
}

} // namespace
