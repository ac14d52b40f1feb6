/*
 * Exercises, in both directions, the program's registry store and .reg reader and writer against
 * real Wine in a temporary prefix. The WinePrefix fixture boots Wine or skips the test.
 * QueryValues parses "reg query" output. ValuesInRegFile keeps the SetValue changes that our
 * parser reads for one key. EveryType supplies a fixed set of values covering each type. The tests
 * write with one side and read with the other, and also cover long names and deep keys, refusal to
 * write while a wineserver runs, detection of running programs, the minimal prefix this program
 * creates, and the stopping of a prefix's wineserver when the prefix object is destroyed.
 */
#include "fixtures/TemporaryPrefix.h"
#include "fixtures/WineRunner.h"
#include "platform/Prefix.h"
#include "platform/Processes.h"
#include "platform/RegFileExport.h"
#include "platform/RegFileImport.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using fixtures::WineRunner;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::RootKey;

// The path carries no root and no leading backslash because the RootKey API takes the root
// separately; it gets "HKCU\\" put in front when it is passed to Wine.
const QString kKey = QStringLiteral("Software\\Serravel Interop");

// A prefix made by real Wine ("wineboot -i").
class WinePrefix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString output;
        if (!WineRunner::Boot(&output))
            GTEST_SKIP() << "Wine cannot start here: " << output.toStdString();
    }

    // Member initialisers run when the fixture is constructed, before SetUp, so the temporary
    // prefix already exists when Boot runs.
    fixtures::TemporaryPrefix m_prefix{fixtures::TemporaryPrefix::Creation::Missing};
};

// The values Wine reports with "reg query": name -> (type, data).
QMap<QString, QPair<QString, QString>> QueryValues(const QString &key)
{
    // EXPECT rather than ASSERT lets a failed query still return, giving an empty map that the
    // caller's checks then reject.
    const WineRunner::Result result = WineRunner::Wine({"reg", "query", key});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    QMap<QString, QPair<QString, QString>> values;
    for (const QString &line : result.output.split(u'\n')) {
        // "reg query" separates its columns with four spaces; for example "    Dword    REG_DWORD
        // 0x1234abcd" splits into name, type and data, and header or key lines are dropped because
        // their second column does not start with REG_.
        const QStringList parts = line.trimmed().split(QStringLiteral("    "));
        if (parts.size() >= 2 && parts[1].startsWith(QLatin1String("REG_")))
            values.insert(parts[0], {parts[1], parts.size() > 2 ? parts[2] : QString()});
    }
    return values;
}

// The values of a key in a .reg file, as our reader understands them.
QMap<QString, RegistryValue> ValuesInRegFile(const QString &path, const QString &fullKey)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QString error;
    const auto changes = platform::ParseRegFile(file.readAll(), &error);
    EXPECT_TRUE(changes) << error.toStdString();
    QMap<QString, RegistryValue> values;
    // value_or gives an empty list when parsing fails, so the map comes back empty once the EXPECT
    // above has recorded the failure.
    for (const platform::RegistryChange &change : changes.value_or(std::vector<platform::RegistryChange>{}))
        if (change.kind == platform::RegistryChange::Kind::SetValue
            && (platform::RootKeyName(change.root) + u'\\' + change.path).compare(fullKey, Qt::CaseInsensitive) == 0)
            values.insert(change.name, change.value);
    return values;
}

const QMap<QString, RegistryValue> &EveryType()
{
    // A function-local static is built once and returned by reference, so the loops that call
    // EveryType() for both begin() and end() walk the same container.
    static const QMap<QString, RegistryValue> values = {
        {"", RegistryValue::FromString("default")},
        {"Text", RegistryValue::FromString(QString::fromUtf8("Grüße aus Köln – €5 \"quoted\" C:\\path"))},
        {"Expand", RegistryValue::FromString("%USERPROFILE%\\Documents", platform::RegExpandSz)},
        {"Multi", RegistryValue::FromMultiString({"first", QString::fromUtf8("zweite Zeile ä")})},
        {"Dword", RegistryValue::FromDword(0x1234abcd)},
        {"Qword", RegistryValue::FromQword(0x1122334455667788ULL)},
        {"Binary", RegistryValue::FromBinary(QByteArray::fromHex("00017f80ff") + QByteArray(60, '\x42'))},
        {"Unusual type", RegistryValue{0x20, QByteArray::fromHex("cafe")}},
    };
    return values;
}

TEST_F(WinePrefix, LoadsAPrefixThatWineMade)
{
    RegistryStore store;
    const QString profile = platform::UserProfileWindowsPath();
    // The AppData folder Wine wrote has to equal the user profile path reported by platform, plus
    // AppData\Roaming.
    EXPECT_EQ(store.ReadValue(RootKey::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                              "AppData")
                  ->ToString(),
              profile + "\\AppData\\Roaming");
    EXPECT_TRUE(store.KeyExists(RootKey::LocalMachine, "System\\CurrentControlSet\\Control\\Session Manager\\Environment"));
    EXPECT_FALSE(store.SubkeyNames(RootKey::ClassesRoot, "").isEmpty());

    // A write through the store keeps everything else Wine wrote readable for Wine.
    ASSERT_TRUE(store.WriteValue(RootKey::LocalMachine, kKey, "x", RegistryValue::FromDword(1))) << store.LastError().toStdString();
    // Wine reads an unrelated value after our write, which shows that rewriting the hive kept the
    // rest of it readable.
    const auto fonts = QueryValues("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink");
    EXPECT_EQ(fonts.value("Tahoma").first, "REG_MULTI_SZ");
    EXPECT_EQ(QueryValues("HKLM\\" + kKey).value("x"), qMakePair(QString("REG_DWORD"), QString("0x1")));
}

TEST_F(WinePrefix, WineReadsValuesOfEveryTypeThatWeWrite)
{
    for (auto value = EveryType().begin(); value != EveryType().end(); ++value)
        m_prefix.WithValue(RootKey::CurrentUser, kKey, value.key(), value.value());

    // Wine prints a DWORD as lower-case hex with 0x and binary as upper-case hex with no
    // separators, hence "0x1234abcd" and "00017F80FF4242".
    const auto queried = QueryValues("HKCU\\" + kKey);
    EXPECT_EQ(queried.value("Expand"), qMakePair(QString("REG_EXPAND_SZ"), QString("%USERPROFILE%\\Documents")));
    EXPECT_EQ(queried.value("Dword"), qMakePair(QString("REG_DWORD"), QString("0x1234abcd")));
    EXPECT_EQ(queried.value("Binary").first, "REG_BINARY");
    EXPECT_TRUE(queried.value("Binary").second.startsWith("00017F80FF4242"));
    EXPECT_EQ(queried.value("Multi").first, "REG_MULTI_SZ");
    EXPECT_EQ(queried.value("Qword").first, "REG_QWORD");

    const QString exported = m_prefix.HostPath("wine-export.reg");
    // "/y" lets Wine overwrite the export file without asking.
    const WineRunner::Result result = WineRunner::Wine({"reg", "export", "HKCU\\" + kKey, exported, "/y"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    // The map comparison needs every value, including the default value and type 0x20, to come
    // back byte for byte.
    EXPECT_EQ(ValuesInRegFile(exported, "HKEY_CURRENT_USER\\" + kKey), EveryType());
}

TEST_F(WinePrefix, WeImportWhatWineExported)
{
    const QString key = "HKCU\\Software\\From Wine";
    // "a\\0b" is reg add's separator syntax for a multi-string, expected back as {"a", "b"}; "/ve"
    // sets the default value and "/f" suppresses the overwrite prompt.
    for (const QStringList &add : {QStringList{"/v", "Text", "/t", "REG_SZ", "/d", "plain text"},
                                   QStringList{"/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%\\x"},
                                   QStringList{"/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "a\\0b"},
                                   QStringList{"/v", "Dword", "/t", "REG_DWORD", "/d", "42"},
                                   QStringList{"/v", "Binary", "/t", "REG_BINARY", "/d", "0a0b0c"},
                                   QStringList{"/ve", "/d", "default"}}) {
        const WineRunner::Result result = WineRunner::Wine(QStringList{"reg", "add", key} + add + QStringList{"/f"});
        ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    }
    ASSERT_EQ(WineRunner::Wine({"reg", "add", key + "\\Child", "/v", "n", "/t", "REG_DWORD", "/d", "1", "/f"}).exitCode, 0);
    const QString exported = m_prefix.HostPath("from-wine.reg");
    ASSERT_EQ(WineRunner::Wine({"reg", "export", key, exported, "/y"}).exitCode, 0);

    RegistryStore &store = RegistryStore::Instance();
    // Deleting the key removes Child with it, so the later read of Child's value proves the import
    // recreated it.
    ASSERT_TRUE(store.DeleteKey(RootKey::CurrentUser, "Software\\From Wine")) << store.LastError().toStdString();
    QString error;
    ASSERT_TRUE(platform::ImportRegFile(exported, &error)) << error.toStdString();

    const QString path = "Software\\From Wine";
    EXPECT_EQ(*store.ReadValue(RootKey::CurrentUser, path, "Text"), RegistryValue::FromString("plain text"));
    EXPECT_EQ(*store.ReadValue(RootKey::CurrentUser, path, "Expand"), RegistryValue::FromString("%TEMP%\\x", platform::RegExpandSz));
    EXPECT_EQ(*store.ReadValue(RootKey::CurrentUser, path, "Multi"), RegistryValue::FromMultiString({"a", "b"}));
    EXPECT_EQ(*store.ReadValue(RootKey::CurrentUser, path, "Dword"), RegistryValue::FromDword(42));
    EXPECT_EQ(*store.ReadValue(RootKey::CurrentUser, path, "Binary"), RegistryValue::FromBinary(QByteArray::fromHex("0a0b0c")));
    EXPECT_EQ(*store.ReadValue(RootKey::CurrentUser, path, ""), RegistryValue::FromString("default"));
    EXPECT_EQ(store.ReadValue(RootKey::CurrentUser, path + "\\Child", "n")->ToDword(), 1u);
}

TEST_F(WinePrefix, WineImportsWhatWeExported)
{
    for (auto value = EveryType().begin(); value != EveryType().end(); ++value)
        m_prefix.WithValue(RootKey::CurrentUser, kKey, value.key(), value.value());
    m_prefix.WithValue(RootKey::CurrentUser, kKey + QString::fromUtf8("\\Unterschlüssel"), "n", RegistryValue::FromDword(5));
    const QString file = m_prefix.HostPath("ours.reg");
    QString error;
    ASSERT_TRUE(platform::ExportRegFile(file, {{RootKey::CurrentUser, kKey}}, &error)) << error.toStdString();

    // Wine's own export of the same key is the same text.
    const QString wineFile = m_prefix.HostPath("wine.reg");
    ASSERT_EQ(WineRunner::Wine({"reg", "export", "HKCU\\" + kKey, wineFile, "/y"}).exitCode, 0);
    QFile ours(file), theirs(wineFile);
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
    // Our export has to match Wine's export of the same key byte for byte.
    EXPECT_EQ(ours.readAll(), theirs.readAll());

    ASSERT_TRUE(RegistryStore::Instance().DeleteKey(RootKey::CurrentUser, kKey));
    const WineRunner::Result result = WineRunner::Wine({"reg", "import", file});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    RegistryStore fresh;
    for (auto value = EveryType().begin(); value != EveryType().end(); ++value)
        EXPECT_EQ(fresh.ReadValue(RootKey::CurrentUser, kKey, value.key()), value.value()) << value.key().toStdString();
    // The subkey was written with a lower-case ü and is read back in upper case, so lookup has to
    // fold case beyond ASCII.
    EXPECT_EQ(fresh.ReadValue(RootKey::CurrentUser, kKey + QString::fromUtf8("\\UNTERSCHLÜSSEL"), "n")->ToDword(), 5u);
}

TEST_F(WinePrefix, WineLoadsWhatTheStoreSavesAtWindowsLimits)
{
    RegistryStore store;
    // This gives 512 path components: two named ones followed by 510 of "k". The next key name has
    // 255 characters and the value name has 16383.
    const QString deep = QStringLiteral("Software\\Serravel Deep") + QStringLiteral("\\k").repeated(510);
    const QString longKey = kKey + u'\\' + QString(255, u'n');
    const QString longName(16383, u'v');
    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, deep, "x", RegistryValue::FromDword(7))) << store.LastError().toStdString();
    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, longKey, longName, RegistryValue::FromDword(9)));
    // Names that Wine keeps apart, each with its own data.
    const std::pair<const char *, const char *> apart[] = {
        {"\u00df", "small sharp s"}, {"\u1e9e", "capital sharp s"}, {"\u01c6", "small dz"}, {"\u01c5", "title dz"}};
    // Each name gets its own data, so if any write had landed on another name, one of the data
    // strings would be missing from Wine's query.
    for (const auto &[name, data] : apart)
        ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, kKey, QString::fromUtf8(name), RegistryValue::FromString(data)));
    const QString file = m_prefix.HostPath("users.reg");
    QFile users(file);
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    // The key is written under this HKEY_USERS path, and the last check expects to find it under
    // HKCU, so importing through HKEY_USERS has to reach the current user's hive.
    users.write("REGEDIT4\r\n\r\n[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Serravel Interop\\From Users]\r\n"
                "\"v\"=\"imported\"\r\n");
    users.close();
    QString error;
    ASSERT_TRUE(platform::ImportRegFile(file, &error)) << error.toStdString();

    EXPECT_EQ(QueryValues("HKCU\\" + deep).value("x"), qMakePair(QString("REG_DWORD"), QString("0x7")));
    EXPECT_EQ(QueryValues("HKCU\\" + longKey).value(longName), qMakePair(QString("REG_DWORD"), QString("0x9")));
    const WineRunner::Result query = WineRunner::Wine({"reg", "query", "HKCU\\" + kKey});
    ASSERT_EQ(query.exitCode, 0) << query.output.toStdString();
    for (const auto &[name, data] : apart)
        EXPECT_TRUE(query.output.contains(QLatin1String("REG_SZ    ") + QLatin1String(data))) << data;
    EXPECT_EQ(QueryValues("HKCU\\" + kKey + "\\From Users").value("v"), qMakePair(QString("REG_SZ"), QString("imported")));
}

TEST_F(WinePrefix, WritesWaitForTheRunningWineserver)
{
    ASSERT_TRUE(WineRunner::StartPersistentServer());
    RegistryStore &store = RegistryStore::Instance();
    // While a persistent wineserver is running, writes are refused and the error tells the user to
    // run "wineserver -k"; reads still go on.
    EXPECT_FALSE(store.WriteValue(RootKey::CurrentUser, kKey, "x", RegistryValue::FromDword(1)));
    EXPECT_TRUE(store.LastError().contains("wineserver -k")) << store.LastError().toStdString();
    EXPECT_TRUE(store.KeyExists(RootKey::CurrentUser, "Environment")) << "reads go on";
    WineRunner::StopServer();
    // After the server stops, the same write succeeds.
    EXPECT_TRUE(store.WriteValue(RootKey::CurrentUser, kKey, "x", RegistryValue::FromDword(1))) << store.LastError().toStdString();
}

TEST_F(WinePrefix, FindsARunningWindowsProgram)
{
    const QString cmd = "C:\\windows\\system32\\cmd.exe";
    EXPECT_FALSE(platform::IsWindowsProgramRunning(cmd));
    QProcess wine;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEDEBUG", "-all");
    wine.setProcessEnvironment(environment);
    // The ping keeps cmd alive for about 30 seconds, and WINEDEBUG=-all silences Wine's debug
    // output.
    wine.start("wine", {"cmd", "/c", "ping -n 30 127.0.0.1 > nul"});
    ASSERT_TRUE(wine.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    bool found = false;
    // The loop polls every 200 ms for up to 30 s; the path is given in a different case, so the
    // match has to ignore case.
    while (!found && timer.elapsed() < 30000) {
        QThread::msleep(200);
        found = platform::IsWindowsProgramRunning("c:\\WINDOWS\\system32\\CMD.EXE");
    }
    EXPECT_TRUE(found);
    // The final check expects cmd to be gone once the server is stopped and the wine process has
    // been waited for.
    WineRunner::StopServer();
    wine.waitForFinished();
    EXPECT_FALSE(platform::IsWindowsProgramRunning(cmd));
}

TEST(MinimalPrefix, WineAcceptsThePrefixWeCreate)
{
    // This prefix is created with the default Creation, not Missing, and that is the one Wine is
    // tested against.
    fixtures::TemporaryPrefix prefix;
    const auto appData = QueryValues("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    // A skip only happens when the query found nothing and Wine also fails to start, so a prefix
    // that Wine rejects still fails the test.
    if (appData.isEmpty() && !WineRunner::Wine({"cmd", "/c", "exit"}).started)
        GTEST_SKIP() << "Wine cannot start here";
    EXPECT_EQ(appData.value("AppData").second, platform::UserProfileWindowsPath() + "\\AppData\\Roaming");

    RegistryStore store; // what Wine made of it is still ours to read and write
    EXPECT_TRUE(store.KeyExists(RootKey::LocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion"));
    EXPECT_TRUE(store.WriteValue(RootKey::CurrentUser, kKey, "x", RegistryValue::FromDword(1))) << store.LastError().toStdString();
}

// The wineservers that serve a prefix ("wineserver" or "wineserver64"), found by
// the WINEPREFIX they were started with.
QStringList WineServersOf(const QString &prefixPath)
{
    // Each entry in /proc/<pid>/environ is NUL-separated and has to equal "WINEPREFIX=<path>"
    // exactly; processes whose comm or environ cannot be read are skipped.
    const QByteArray setting = "WINEPREFIX=" + QFile::encodeName(prefixPath);
    QStringList servers;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile command("/proc/" + pid + "/comm");
        // A prefix test on comm matches both "wineserver" and "wineserver64".
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().startsWith("wineserver"))
            continue;
        QFile environment("/proc/" + pid + "/environ");
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(setting))
            servers << pid;
    }
    return servers;
}

TEST(WineCleanup, ATestThatEndsEarlyLeavesNoWineserverOfItsPrefixBehind)
{
    QString path;
    {
        // The inner scope ends the prefix's lifetime while its server is still running, so the
        // check after the scope sees what the destructor left behind.
        fixtures::TemporaryPrefix prefix;
        path = prefix.Path();
        if (!WineRunner::StartPersistentServer())
            GTEST_SKIP() << "Wine cannot start here";
        ASSERT_FALSE(WineServersOf(path).isEmpty());
        // The scope ends with the server still running, as when an assertion ends a test.
    }
    EXPECT_EQ(WineServersOf(path), QStringList());
}

} // namespace
