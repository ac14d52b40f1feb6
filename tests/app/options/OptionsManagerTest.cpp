/*
 * Tests that the options manager writes every option at a first start, reads each stored value
 * back or falls back to the default, and saves changes. It also checks that the proxy password is
 * stored protected and that the message options follow their remembered dialog answers. Rows gives
 * one row per value name: its first-start value, a changed value, a wrongly typed value, its
 * out-of-range values and a lambda that renders the matching options field as text. The tests can
 * therefore compare registry values and fields as strings. Each test starts from the shared sample
 * machine reset in SetUp and creates managers through Options. Several tests reset a manager and
 * then read the registry, so destroying a manager saves.
 */
#include "OptionsTestSupport.h"

#include "app/options/OptionsManager.h"
#include "fixtures/FakeAddOn.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/WineRunner.h"
#include "functions/ZqRegistryFunctions.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace optionstest;
using platform::RegistryValue;

RegistryValue Dword(quint32 number)
{
    return RegistryValue::FromDword(number);
}

RegistryValue Sz(const QString &text)
{
    return RegistryValue::FromString(text);
}

// A stored value as the options manager's field shows it: numbers and
// Booleans as decimal numbers, strings as they are.
QString TextOf(const RegistryValue &value)
{
    return value.type == platform::RegDword ? QString::number(*value.ToDword()) : value.ToString();
}

QString Text(bool flag)
{
    // Booleans become "1" or "0", the same text TextOf gives for Dword(1) and Dword(0), so a
    // Boolean field compares equal to the DWORD that stores it.
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// One stored option: what a first start stores, another valid value, a value
// of the wrong type, values out of range (each read as the default), and the
// field that holds it.
struct OptionRow
{
    QString name;
    RegistryValue stored;
    RegistryValue changed;
    RegistryValue wrongType;
    // Empty for options without a range; each entry is stored and read on its own by
    // WrongTypeOrOutOfRangeReadsAsTheDefault.
    std::vector<RegistryValue> outOfRange;
    // Built by one of the macros below, so every field type ends up as text comparable with TextOf
    // of a stored value.
    std::function<QString(const TBackupAppOptions &)> field;
};

// Each macro's lambda names its parameter o, and the expressions written in Rows refer to that
// name.
#define FIELD(expression) [](const TBackupAppOptions &o) { return Text(expression); }
#define NUMBER(expression) [](const TBackupAppOptions &o) { return QString::number(expression); }
#define STRING(expression) [](const TBackupAppOptions &o) { return expression; }

// Every stored option in the order of the options table.
std::vector<OptionRow> Rows()
{
    // Both default folders are a Backups subfolder appended directly to the documents folder.
    const QString documents = GetMyDocumentsFolder() + QStringLiteral("Backups\\");
    const RegistryValue yes = Dword(1);
    const RegistryValue no = Dword(0);
    // The text "1" as a string is the wrong type for a Boolean even though it reads like yes.
    const RegistryValue boolWrong = Sz(QStringLiteral("1"));
    const RegistryValue stringWrong = Dword(1);
    // Counts as out of range only for folders whose default is not empty; RecentBackupFolder and
    // RecentRestoreFolder default to an empty string and list no such value.
    const RegistryValue emptyFolder = Sz(QString());
    // Numeric rows bracket their valid range, for example DeleteAge keeps 999 but reads 0, 1000,
    // 65536 and 0xFFFFFFFF as its default 30.
    return {
        {"OpenInViewer", yes, no, boolWrong, {}, FIELD(o.General.OpenInViewer)},
        {"AppDataFolder", Sz(GetAppDataFolder() + QStringLiteral("Varnholt\\Serravel\\")), Sz("D:\\Data\\"),
         stringWrong, {emptyFolder}, STRING(o.General.AppDataFolder)},
        {"DefaultBackupFolder", Sz(documents), Sz("E:\\Sicherung\\"), stringWrong, {emptyFolder},
         STRING(o.Backup.DefaultBackupFolder)},
        {"RecentBackupFolder", Sz(""), Sz("F:\\Last\\"), stringWrong, {}, STRING(o.Backup.RecentBackupFolder)},
        {"UseRecentBackupFolder", yes, no, boolWrong, {}, FIELD(o.Backup.UseRecentBackupFolder)},
        {"DefaultRestoreFolder", Sz(documents), Sz("Z:\\home\\user\\restore\\"), stringWrong, {emptyFolder},
         STRING(o.Backup.DefaultRestoreFolder)},
        {"RecentRestoreFolder", Sz(""), Sz("G:\\From\\"), stringWrong, {}, STRING(o.Backup.RecentRestoreFolder)},
        {"UseRecentRestoreFolder", yes, no, boolWrong, {}, FIELD(o.Backup.UseRecentRestoreFolder)},
        {"TempFolder", Sz(GetTempFolder()), Sz("C:\\Scratch\\"), stringWrong, {emptyFolder},
         STRING(o.Backup.TempFolder)},
        {"CompressionLevel", Dword(1), Dword(2), Sz("2"), {Dword(3), Dword(7), Dword(0xFFFFFFFF)},
         NUMBER(o.Backup.CompressionLevel)},
        {"DoEnctyption", no, yes, boolWrong, {}, FIELD(o.Backup.DoEnctyption)},
        {"DoCRCCheck", yes, no, boolWrong, {}, FIELD(o.Backup.DoCRCCheck)},
        {"DoCompleteCheck", yes, no, boolWrong, {}, FIELD(o.Backup.DoCompleteCheck)},
        {"AllwaysDoManualBackup", no, yes, boolWrong, {}, FIELD(o.Backup.AllwaysDoManualBackup)},
        {"DoSilentBackup", yes, no, boolWrong, {}, FIELD(o.AutoBackup.DoSilentBackup)},
        {"DoDeleteCount", yes, no, boolWrong, {}, FIELD(o.AutoBackup.DoDeleteCount)},
        {"DoDeleteAge", yes, no, boolWrong, {}, FIELD(o.AutoBackup.DoDeleteAge)},
        {"DeleteCount", Dword(10), Dword(300), Sz("300"), {Dword(0), Dword(1000), Dword(0xFFFFFFFF)},
         NUMBER(o.AutoBackup.DeleteCount)},
        {"DeleteAge", Dword(30), Dword(999), Sz("7"), {Dword(0), Dword(1000), Dword(65536), Dword(0xFFFFFFFF)},
         NUMBER(o.AutoBackup.DeleteAge)},
        {"ShowAppActiveMsg", yes, no, boolWrong, {}, FIELD(o.Messages.ShowAppActiveMsg)},
        {"ShowOverrideBackupMsg", yes, no, boolWrong, {}, FIELD(o.Messages.ShowOverrideBackupMsg)},
        {"ShowOverrideExistingMsg", yes, no, boolWrong, {}, FIELD(o.Messages.ShowOverrideExistingMsg)},
        {"ShowConfirmCancelMsg", yes, no, boolWrong, {}, FIELD(o.Messages.ShowConfirmCancelMsg)},
        {"ShowParamfileInfoPage", yes, no, boolWrong, {}, FIELD(o.Messages.ShowParamfileInfoPage)},
        {"DoAutoRun", yes, no, boolWrong, {}, FIELD(o.AddOn.DoAutoRun)},
        {"CloseOnlyWhenInactive", yes, no, boolWrong, {}, FIELD(o.AddOn.CloseOnlyWhenInactive)},
        {"DoUpdateSearch", yes, no, boolWrong, {}, FIELD(o.UpdateSearch.DoUpdateSearch)},
        {"SearchInterval", Dword(90), Dword(14), Sz("14"), {Dword(0), Dword(260), Dword(0xFFFFFFFF)},
         NUMBER(o.UpdateSearch.SearchInterval)},
        {"UseProxySettings", no, yes, boolWrong, {}, FIELD(o.UpdateSearch.UseProxySettings)},
        {"ProxyUsername", Sz(""), Sz("J\u00fcrgen"), stringWrong, {}, STRING(o.UpdateSearch.ProxyUsername)},
        // Protected when saved; its own tests below follow it further.
        {"ProxyPassword", Sz(""), Sz("clear"), stringWrong, {}, STRING(o.UpdateSearch.ProxyPassword)},
        {"ProxyPort", Dword(0), Dword(8080), Sz("8080"), {Dword(65536), Dword(0xFFFFFFFF)},
         NUMBER(o.UpdateSearch.ProxyPort)},
        {"ProxyName", Sz(""), Sz("proxy.example.com"), stringWrong, {}, STRING(o.UpdateSearch.ProxyName)},
    };
}

#undef FIELD
#undef NUMBER
#undef STRING

// Supplies the test parameters and must match Rows name for name and in order, as
// TheTableNamesEveryValueAFirstStartWrites checks.
const char *const RowNames[] = {
    "OpenInViewer", "AppDataFolder", "DefaultBackupFolder", "RecentBackupFolder", "UseRecentBackupFolder",
    "DefaultRestoreFolder", "RecentRestoreFolder", "UseRecentRestoreFolder", "TempFolder", "CompressionLevel",
    "DoEnctyption", "DoCRCCheck", "DoCompleteCheck", "AllwaysDoManualBackup", "DoSilentBackup", "DoDeleteCount",
    "DoDeleteAge", "DeleteCount", "DeleteAge", "ShowAppActiveMsg", "ShowOverrideBackupMsg",
    "ShowOverrideExistingMsg", "ShowConfirmCancelMsg", "ShowParamfileInfoPage", "DoAutoRun",
    "CloseOnlyWhenInactive", "DoUpdateSearch", "SearchInterval", "UseProxySettings", "ProxyUsername",
    "ProxyPassword", "ProxyPort", "ProxyName",
};

// The sample machine is built once per suite and reset before each test, so the first manager a
// test creates sees no application key.
class OptionsSuite : public testing::Test
{
protected:
    static void SetUpTestSuite() { SharedSampleMachine::Create(); }
    static void TearDownTestSuite() { SharedSampleMachine::Destroy(); }
    void SetUp() override { SharedSampleMachine::Reset(); }

    // Each call builds a fresh manager on the same m_app, so reading after a reset sees only what
    // the previous manager saved.
    std::unique_ptr<TBackupOptionsManager> Options() { return std::make_unique<TBackupOptionsManager>(m_app); }

    IdentifiedApp m_app{SharedSampleMachine::Program()};
    fixtures::ScopedRecording m_recording;
};

class StoredOption : public OptionsSuite, public testing::WithParamInterface<const char *>
{
protected:
    // Rebuilds the whole table on every call and copies out the row named by the parameter.
    OptionRow Row() const
    {
        for (OptionRow &row : Rows())
            if (row.name == QLatin1String(GetParam()))
                return row;
        // An unknown name records a failure but still returns an empty row, so the test body runs
        // on empty values instead of stopping.
        ADD_FAILURE() << "no row for " << GetParam();
        return {};
    }
};

TEST_F(OptionsSuite, TheTableNamesEveryValueAFirstStartWrites)
{
    // The temporary manager is created and destroyed in this one statement, which is enough to
    // write the first-start values.
    Options();
    const QStringList written = RegGetValueNames(HKEY_CURRENT_USER, AppKey);
    // 33 is the number of names in RowNames; together with the containment check below, the
    // written names and the table are the same set.
    EXPECT_EQ(written.size(), 33) << written.join(u' ').toStdString();
    QStringList named;
    for (const OptionRow &row : Rows())
        named << row.name;
    EXPECT_EQ(named, QStringList(std::begin(RowNames), std::end(RowNames)));
    for (const QString &name : written)
        EXPECT_TRUE(named.contains(name)) << name.toStdString();
}

TEST_P(StoredOption, FirstStartStoresTheDefault)
{
    const OptionRow row = Row();
    const auto options = Options();
    // The comparison includes the value type, so an empty ProxyPassword default must be stored as
    // an empty string rather than as protected bytes.
    EXPECT_EQ(Stored(row.name), row.stored) << TextOf(Stored(row.name).value_or(RegistryValue{})).toStdString();
    EXPECT_EQ(row.field(options->Options()), TextOf(row.stored));
}

TEST_P(StoredOption, ChangedValueIsReadAndSavedBack)
{
    const OptionRow row = Row();
    // The value is stored before any manager exists, so the first manager has to read it rather
    // than write its default.
    Store(row.name, row.changed);
    auto options = Options();
    EXPECT_EQ(row.field(options->Options()), TextOf(row.changed));
    options.reset();
    // ProxyPassword is saved protected, so its stored value no longer equals the changed string;
    // for it only the read through the next manager is checked.
    if (row.name != QLatin1String("ProxyPassword")) {
        EXPECT_EQ(Stored(row.name), row.changed);
    }
    EXPECT_EQ(row.field(Options()->Options()), TextOf(row.changed));
}

TEST_P(StoredOption, WrongTypeOrOutOfRangeReadsAsTheDefault)
{
    const OptionRow row = Row();
    Store(row.name, row.wrongType);
    EXPECT_EQ(row.field(Options()->Options()), TextOf(row.stored)) << "wrong type";
    // Every out-of-range value gets a new manager, so one value's fallback cannot carry over to
    // the next.
    for (const RegistryValue &value : row.outOfRange) {
        Store(row.name, value);
        // A compression level beyond the known ones means none.
        const QString expected = row.name == QLatin1String("CompressionLevel") ? "0" : TextOf(row.stored);
        EXPECT_EQ(row.field(Options()->Options()), expected) << "stored " << TextOf(value).toStdString();
    }
}

// The parameter becomes the test name, giving names such as
// Options/StoredOption.FirstStartStoresTheDefault/DeleteAge.
INSTANTIATE_TEST_SUITE_P(Options, StoredOption, testing::ValuesIn(RowNames),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST_F(OptionsSuite, FoldersGetTheirTrailingSeparator)
{
    Store("DefaultBackupFolder", Sz("D:\\Backups"));
    Store("DefaultRestoreFolder", Sz("/home/user/restore"));
    Store("RecentBackupFolder", Sz("E:\\Last"));
    Store("TempFolder", Sz("C:\\Temp\\"));
    const auto options = Options();
    const TBackupOptions &backup = options->Options().Backup;
    EXPECT_EQ(backup.DefaultBackupFolder, "D:\\Backups\\");
    EXPECT_EQ(backup.DefaultRestoreFolder, "Z:\\home\\user\\restore\\") << "a host path in Windows form";
    EXPECT_EQ(backup.RecentBackupFolder, "E:\\Last\\");
    EXPECT_EQ(backup.TempFolder, "C:\\Temp\\");
    EXPECT_TRUE(options->DefaultFolder().endsWith("\\Backups\\")) << options->DefaultFolder().toStdString();
    EXPECT_EQ(m_app.GetTempFolder(), GetTempFolder()) << "without an options manager of its own";
}

TEST_F(OptionsSuite, SaveWritesEveryChangedFieldInOneGo)
{
    auto options = Options();
    TBackupAppOptions &o = options->Options();
    o.General.OpenInViewer = false;
    o.Backup.DefaultBackupFolder = "D:\\Neu\\";
    o.Backup.CompressionLevel = 2;
    o.AutoBackup.DeleteCount = 300;
    o.UpdateSearch.ProxyPort = 3128;
    // The copy is taken before Save so the later comparison does not depend on what Save does to
    // o.
    const TBackupAppOptions changed = o;
    ASSERT_TRUE(options->Save());
    options.reset();
    // Comparing whole option structs also catches any untouched field that fails to survive the
    // save.
    EXPECT_EQ(Options()->Options(), changed);
    EXPECT_EQ(Stored("DeleteCount"), Dword(300));
}

// The per-user data protection holds the proxy password.
class ProxyPassword : public OptionsSuite
{
protected:
    // Returns empty bytes when the value is absent.
    QByteArray StoredBytes() { return Stored("ProxyPassword").value_or(RegistryValue{}).data; }
};

TEST_F(ProxyPassword, IsStoredProtectedAndReadBack)
{
    const QString secret = QStringLiteral("p\u00e4ssw\u00f6rd 42");
    auto options = Options();
    options->Options().UpdateSearch.ProxyPassword = secret;
    ASSERT_TRUE(options->Save());
    const RegistryValue stored = Stored("ProxyPassword").value();
    EXPECT_EQ(stored.type, platform::RegBinary);
    // The stored bytes may contain neither the UTF-8 nor the UTF-16LE form of the secret.
    EXPECT_FALSE(stored.data.contains(secret.toUtf8()));
    EXPECT_FALSE(stored.data.contains(platform::Utf16LeBytes(secret)));

    // Saving again with the same password must not produce a different blob.
    ASSERT_TRUE(options->Save());
    EXPECT_EQ(StoredBytes(), stored.data) << "an unchanged password keeps its stored bytes";
    options.reset();
    EXPECT_EQ(Options()->Options().UpdateSearch.ProxyPassword, secret);
}

// A plain string from before is read as is and is not flagged unreadable; destroying the manager
// then saves it again, this time as binary.
TEST_F(ProxyPassword, ClearTextOfEarlierVersionsIsReadAndProtectedAtTheNextSave)
{
    Store("ProxyPassword", Sz("old secret"));
    auto options = Options();
    EXPECT_EQ(options->Options().UpdateSearch.ProxyPassword, "old secret");
    EXPECT_FALSE(options->ProxyPasswordUnreadable());
    options.reset();
    const RegistryValue stored = Stored("ProxyPassword").value();
    EXPECT_EQ(stored.type, platform::RegBinary);
    EXPECT_FALSE(stored.data.contains("old secret"));
    EXPECT_EQ(Options()->Options().UpdateSearch.ProxyPassword, "old secret");
}

TEST_F(ProxyPassword, OneThisUserCannotOpenReadsEmptyWithAHintAndIsKept)
{
    auto options = Options();
    options->Options().UpdateSearch.ProxyPassword = "someone else's";
    ASSERT_TRUE(options->Save());
    options.reset();
    // Another user's key: this one's is gone.
    ASSERT_TRUE(QDir(SharedSampleMachine::Prefix().DataHome() + "/serravel").removeRecursively());
    const QByteArray blob = StoredBytes();

    options = Options();
    // An unopenable password reads as empty and sets ProxyPasswordUnreadable, and destroying the
    // manager leaves the old blob in place.
    EXPECT_EQ(options->Options().UpdateSearch.ProxyPassword, "");
    EXPECT_TRUE(options->ProxyPasswordUnreadable());
    options.reset();
    EXPECT_EQ(StoredBytes(), blob) << "saving without a new password keeps the stored one";

    // Binary data that was never protected behaves like a blob whose key is gone.
    Store("ProxyPassword", RegistryValue::FromBinary(QByteArray("not a protected blob at all")));
    options = Options();
    EXPECT_EQ(options->Options().UpdateSearch.ProxyPassword, "");
    EXPECT_TRUE(options->ProxyPasswordUnreadable());

    // A newly typed password replaces the unreadable one, and the next load reads it and clears
    // the flag.
    options->Options().UpdateSearch.ProxyPassword = "new";
    ASSERT_TRUE(options->Save());
    options.reset();
    options = Options();
    EXPECT_EQ(options->Options().UpdateSearch.ProxyPassword, "new");
    EXPECT_FALSE(options->ProxyPasswordUnreadable());
}

// The message options stand for the remembered answers of their dialogs.
TEST_F(OptionsSuite, MessageOptionsFollowTheirRememberedAnswers)
{
    // A remembered answer is a DWORD 0 under the Messages key, named by a message number; its
    // option reads false while the answer exists.
    Store("10256", Dword(0), MessagesKey);
    Store("10260", Dword(0), MessagesKey);
    auto options = Options();
    EXPECT_FALSE(options->Options().Messages.ShowAppActiveMsg);
    EXPECT_FALSE(options->Options().Messages.ShowConfirmCancelMsg);
    EXPECT_TRUE(options->Options().Messages.ShowOverrideBackupMsg);

    options->Options().Messages.ShowAppActiveMsg = true;
    ASSERT_TRUE(options->Save());
    // Saving with an option switched on deletes its answer, while an option that is still off
    // keeps its answer.
    EXPECT_FALSE(Stored("10256", MessagesKey)) << "switched on: its dialog shows again";
    EXPECT_EQ(Stored("10260", MessagesKey), Dword(0)) << "still off: still remembered";

    options->Options().Messages.ShowConfirmCancelMsg = true;
    ASSERT_TRUE(options->Save());
    EXPECT_FALSE(Stored("10260", MessagesKey));
}

TEST_F(OptionsSuite, AnswersRememberedDuringTheRunSurviveTheSaveAtExit)
{
    auto options = Options();
    // The loaded option still says the dialog shows, but the answers written later under the
    // Messages key must outlive the save on destruction, and the next manager reads them.
    ASSERT_TRUE(options->Options().Messages.ShowAppActiveMsg);
    // The user ticks "Don't show this dialog again" in the running program.
    for (const char *message : {"10256", "10259", "10301"})
        Store(message, Dword(0), MessagesKey);
    options.reset();
    for (const char *message : {"10256", "10259", "10301"})
        EXPECT_EQ(Stored(message, MessagesKey), Dword(0)) << message;
    options = Options();
    EXPECT_FALSE(options->Options().Messages.ShowAppActiveMsg);
    EXPECT_FALSE(options->Options().Messages.ShowConfirmCancelMsg);
}

TEST_F(OptionsSuite, AddOnStateIsReadAtEveryLoad)
{
    const auto options = Options();
    // On this host no add-on is installed at first. Load then reads the fake one registered here,
    // with its running state and version. The fake's registeredPaths holds m_app's program path
    // only.
    EXPECT_FALSE(options->AddOnState().Installed) << "no add-on can run on Linux";
    EXPECT_FALSE(options->AddOnState().Running);

    fixtures::ScopedFakeAddOn addOn;
    fixtures::RegisterFakeAddOn(true);
    addOn.state().running = true;
    options->Load();
    EXPECT_TRUE(options->AddOnState().Installed);
    EXPECT_TRUE(options->AddOnState().Running);
    EXPECT_EQ(options->AddOnState().Version.GetText(), "1.21.0.0");
    EXPECT_EQ(addOn.state().registeredPaths, QStringList{m_app.ProgramPath()});
}

// What a first start writes, as real Wine reads it.
TEST_F(OptionsSuite, WineReadsTheStoredOptions)
{
    // Parses the output of wine reg query for the application key and checks each row's type and
    // data as Wine reports them; the test is skipped when Wine cannot start.
    auto options = Options();
    options->Options().UpdateSearch.ProxyPassword = "hidden";
    options->Options().AutoBackup.DeleteCount = 300;
    // Destroying the manager saves both changes before Wine reads the key.
    options.reset();

    const fixtures::WineRunner::Result query =
        fixtures::WineRunner::Wine({"reg", "query", "HKCU\\" + AppKey});
    if (!query.started)
        GTEST_SKIP() << "Wine cannot start here";
    ASSERT_EQ(query.exitCode, 0) << query.output.toStdString();
    QMap<QString, QPair<QString, QString>> values;
    for (const QString &line : query.output.split(QRegularExpression("\r?\n"))) {
        // reg query separates name, type and data by four spaces; lines whose second part does not
        // start with REG_ are headers or blanks and are skipped, and parts.value(2) gives an empty
        // string for an empty REG_SZ.
        const QStringList parts = line.trimmed().split(QStringLiteral("    "));
        if (parts.size() >= 2 && parts[1].startsWith(QLatin1String("REG_")))
            values.insert(parts[0], {parts[1], parts.value(2)});
    }
    for (const OptionRow &row : Rows()) {
        ASSERT_TRUE(values.contains(row.name)) << row.name.toStdString() << "\n" << query.output.toStdString();
        if (row.name == QLatin1String("ProxyPassword")) {
            EXPECT_EQ(values[row.name].first, "REG_BINARY");
            // The hex form of "hidden" must not appear in the binary data in either letter case.
            EXPECT_FALSE(values[row.name].second.contains(QString::fromLatin1(QByteArray("hidden").toHex()),
                                                          Qt::CaseInsensitive));
        } else if (row.name == QLatin1String("DeleteCount")) {
            // DeleteCount was set to 300, which reg prints as 0x12c.
            EXPECT_EQ(values[row.name], qMakePair(QString("REG_DWORD"), QString("0x12c")));
        } else if (row.stored.type == platform::RegDword) {
            EXPECT_EQ(values[row.name],
                      qMakePair(QString("REG_DWORD"), "0x" + QString::number(*row.stored.ToDword(), 16)))
                << row.name.toStdString();
        } else {
            EXPECT_EQ(values[row.name], qMakePair(QString("REG_SZ"), row.stored.ToString())) << row.name.toStdString();
        }
    }
}

} // namespace
