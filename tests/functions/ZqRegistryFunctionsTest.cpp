/*
 * Tests the registry helper functions against a temporary prefix whose registry the fixtures seed.
 * It then covers small lookups built on them: the Windows version and platform, the folder browser
 * hook, services, file-type registration and special folders. Each read helper takes a root, key
 * path, value name and default; the tests fix which stored types it accepts, when the default
 * comes back and when the create flag writes it. Services and the folder browser are replaced
 * through setters and restored afterwards, so later tests see the defaults.
 */
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Prefix.h"
#include "platform/RegistryStore.h"
#include "platform/Services.h"


#include <gtest/gtest.h>

namespace {

using platform::RegistryValue;

// Key paths are written here with a leading backslash; the write test shows the helpers also
// accept one without it and with a trailing backslash.
const QString kKey = QStringLiteral("\\Software\\Serravel\\Test");

QByteArray Utf16(const QString &text)
{
    // Binary values holding text store it as UTF-16 LE bytes, built here.
    return platform::Utf16LeBytes(text);
}

class RegistryFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Seeds one value of each kind under kKey: strings, numbers, plain bytes, UTF-16 text in
        // binary with and without an inner NUL, and a long binary block.
        prefix.WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Text"), RegistryValue::FromString(QStringLiteral("plain")))
            .WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Expand"),
                       RegistryValue::FromString(QStringLiteral("%TEMP%\\x"), platform::RegExpandSz))
            .WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Number"), RegistryValue::FromDword(42))
            .WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Big"), RegistryValue::FromQword(7))
            .WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Bytes"), RegistryValue::FromBinary(QByteArray("\x0a\xff", 2)))
            .WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("BinaryText"),
                       RegistryValue::FromBinary(Utf16(QStringLiteral("Pfad")) + QByteArray(2, '\0')))
            .WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("NulInside"),
                       RegistryValue::FromBinary(Utf16(QStringLiteral("ab")) + QByteArray(2, '\0') + Utf16(QStringLiteral("cd"))))
            .WithValue(HKEY_CURRENT_USER, kKey, QStringLiteral("LongBinary"),
                       RegistryValue::FromBinary(QByteArray(4100, 'a')));
    }

    fixtures::TemporaryPrefix prefix;
};

TEST_F(RegistryFunctionsTest, StringReadsTakeStringsAndBinaryTextElseTheDefault)
{
    struct Case
    {
        const char *name;
        const char *expected;
    };
    // String reads take string and expand-string values unexpanded, and binary values holding
    // UTF-16 text, with terminating and inner NULs dropped. Numbers, the 4100-byte binary and
    // missing values give the default.
    const Case cases[] = {
        {"Text", "plain"},    {"Expand", "%TEMP%\\x"}, {"BinaryText", "Pfad"}, {"NulInside", "abcd"},
        {"Number", "dflt"},   {"Big", "dflt"},         {"LongBinary", "dflt"}, {"Missing", "dflt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKey, QLatin1String(c.name), QStringLiteral("dflt")),
                  QLatin1String(c.expected))
            << c.name;

    EXPECT_EQ(RegReadStringReadOnly(HKEY_CURRENT_USER, kKey, QStringLiteral("Text")), QStringLiteral("plain"));
    // The read-only form has no default and gives an empty string for a non-string value.
    EXPECT_EQ(RegReadStringReadOnly(HKEY_CURRENT_USER, kKey, QStringLiteral("Number")), QString());
    // RegReadBinaryString on a string value gives empty text, not the default passed.
    EXPECT_EQ(RegReadBinaryString(HKEY_CURRENT_USER, kKey, QStringLiteral("Text"), QStringLiteral("dflt")), QString());
    // A missing key gives the default.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, QStringLiteral("\\No\\Key"), QStringLiteral("Text"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(RegistryFunctionsTest, NumberAndBinaryReadsKeepToTheirTypes)
{
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, kKey, QStringLiteral("Number"), -1), 42);
    // A nonzero dword reads as true.
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, kKey, QStringLiteral("Number"), false));
    // Only dwords count as numbers: a string, a qword, bytes or a missing value give the default.
    for (const char *other : {"Text", "Big", "Bytes", "Missing"}) {
        EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, kKey, QLatin1String(other), -1), -1) << other;
        EXPECT_FALSE(RegReadBool(HKEY_CURRENT_USER, kKey, QLatin1String(other), false)) << other;
    }
    // Hex comes out as lowercase digits without separators.
    EXPECT_EQ(RegReadBinaryHex(HKEY_CURRENT_USER, kKey, QStringLiteral("Bytes")), QStringLiteral("0aff"));
    EXPECT_EQ(RegReadBinaryHex(HKEY_CURRENT_USER, kKey, QStringLiteral("Missing")), QString());
    // A two-byte binary value does not read as a date, so the default comes back.
    EXPECT_EQ(RegReadDateTime(HKEY_CURRENT_USER, kKey, QStringLiteral("Bytes"), 1.5), 1.5);

    TByteArray data{9};
    // A missing value leaves the buffer as it was.
    RegReadBinary(HKEY_CURRENT_USER, kKey, QStringLiteral("Missing"), data);
    EXPECT_EQ(data, TByteArray{9});
    RegReadBinary(HKEY_CURRENT_USER, kKey, QStringLiteral("Bytes"), data);
    EXPECT_EQ(data, (TByteArray{0x0a, 0xff}));
    // A dword read as binary gives its four bytes.
    RegReadBinary(HKEY_CURRENT_USER, kKey, QStringLiteral("Number"), data);
    EXPECT_EQ(data.size(), 4u);
}

TEST_F(RegistryFunctionsTest, CreateFlagWritesTheDefaultOfAMissingValueOnly)
{
    const QString key = QStringLiteral("\\Software\\Serravel\\Created");
    // Without the create flag nothing is written, and the key is not even created.
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, key, QStringLiteral("Flag"), true));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, key));

    // With the flag, each missing value is written with its default, which is also returned.
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, key, QStringLiteral("Flag"), true, true));
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, key, QStringLiteral("Count"), 7, true), 7);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, key, QStringLiteral("Name"), QStringLiteral("n"), true), QStringLiteral("n"));
    EXPECT_EQ(RegReadDateTime(HKEY_CURRENT_USER, key, QStringLiteral("When"), 45000.25, true), 45000.25);

    platform::RegistryStore &store = platform::RegistryStore::Instance();
    // The bool is stored as dword 1, integers as dwords, strings as plain strings.
    EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, key, QStringLiteral("Flag")), RegistryValue::FromDword(1));
    EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, key, QStringLiteral("Count")), RegistryValue::FromDword(7));
    EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, key, QStringLiteral("Name")),
              RegistryValue::FromString(QStringLiteral("n")));
    // The date written under the create flag reads back exactly.
    EXPECT_EQ(RegReadDateTime(HKEY_CURRENT_USER, key, QStringLiteral("When"), 0.0), 45000.25);

    // An existing value of another type stays as it is.
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, kKey, QStringLiteral("Text"), 3, true), 3);
    EXPECT_EQ(RegReadStringReadOnly(HKEY_CURRENT_USER, kKey, QStringLiteral("Text")), QStringLiteral("plain"));
}

TEST_F(RegistryFunctionsTest, WritesReadBackAndDeletesReportWhatHappened)
{
    // No leading backslash but a trailing one, both accepted.
    const QString key = QStringLiteral("Software\\Serravel\\Written\\");
    const TDateTime when = platform::EncodeDateTime(2011, 3, 4, 5, 6, 7);
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, key, QStringLiteral("S"), QStringLiteral("Gr\u00fc\u00dfe \u65e5")));
    EXPECT_TRUE(RegWriteBool(HKEY_CURRENT_USER, key, QStringLiteral("B"), true));
    EXPECT_TRUE(RegWriteInteger(HKEY_CURRENT_USER, key, QStringLiteral("I"), -2));
    EXPECT_TRUE(RegWriteDateTime(HKEY_CURRENT_USER, key, QStringLiteral("D"), when));
    EXPECT_TRUE(RegWriteBinary(HKEY_CURRENT_USER, key, QStringLiteral("X"), TByteArray{1, 2, 3}));
    // Writing an empty binary fails and creates no value.
    EXPECT_FALSE(RegWriteBinary(HKEY_CURRENT_USER, key, QStringLiteral("Empty"), TByteArray{}));

    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, key, QStringLiteral("S"), QString()), QStringLiteral("Gr\u00fc\u00dfe \u65e5"));
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, key, QStringLiteral("B"), false));
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, key, QStringLiteral("I"), 0), -2);
    EXPECT_EQ(RegReadDateTime(HKEY_CURRENT_USER, key, QStringLiteral("D"), 0.0), when);
    EXPECT_EQ(RegReadBinaryHex(HKEY_CURRENT_USER, key, QStringLiteral("X")), QStringLiteral("010203"));
    // Value names come back sorted, not in the order written.
    EXPECT_EQ(RegGetValueNames(HKEY_CURRENT_USER, key),
              QStringList({QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("I"), QStringLiteral("S"), QStringLiteral("X")}));
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, key, QStringLiteral("Empty")));

    EXPECT_TRUE(RegDeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("S")));
    // A second delete of the same value reports false.
    EXPECT_FALSE(RegDeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("S")));
    // Deleting under a missing key fails and does not create the key.
    EXPECT_FALSE(RegDeleteValue(HKEY_CURRENT_USER, QStringLiteral("\\No\\Such"), QStringLiteral("S")));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("\\No\\Such")));

    // Subkey names come back sorted.
    EXPECT_EQ(RegGetKeyNames(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel")),
              QStringList({QStringLiteral("Test"), QStringLiteral("Written")}));
    // Deleting a key removes its subkeys too.
    EXPECT_TRUE(RegDeleteKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel")));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, key));
    // Deleting a key that is already gone still reports true.
    EXPECT_TRUE(RegDeleteKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel")));
    EXPECT_TRUE(RegGetKeyNames(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel")).isEmpty());
}

TEST(RegistryKeys, HoldsCopiesInOrderAndAssertsOnABadIndex)
{
    TRegistryKeys keys;
    TRegistryKey key{HKEY_LOCAL_MACHINE, QStringLiteral("\\A")};
    // AddKey stores a copy, so changing key afterwards does not reach the list.
    keys.AddKey(key);
    key.Key = QStringLiteral("\\Changed");
    keys.Add(HKEY_CURRENT_USER, QStringLiteral("\\B"));
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.GetKey(0).Key, QStringLiteral("\\A"));
    EXPECT_EQ(keys.GetKey(1).RootKey, HKEY_CURRENT_USER);
    try {
        // An index past the end raises EAssertionFailed instead of returning a value.
        keys.GetKey(2);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed &error) {
        // The message begins with a fixed text ending in a CR.
        EXPECT_TRUE(error.Message().startsWith(
            QStringLiteral("Ungültiger Index beim Zugriff auf einen RegistryKey. Meldung:\r")));
    }
    // A negative index raises it too.
    EXPECT_THROW(keys.GetKey(-1), EAssertionFailed);
}

TEST(GetWindowsVersion, FollowsTheVersionThePrefixReports)
{
    struct Case
    {
        const char *ntVersion; // empty: no NT key values
        int major;             // -1: no CurrentMajorVersionNumber
        const char *version9x;
        TWindowsVersion expected;
        int platform;
    };
    // NT versions map by CurrentVersion alone: 5.2 counts as wvXP, and 6.3 stays wvWin7 even with
    // a major version number of 10. Without NT values, the 9x VersionNumber picks wv95, wv98 or
    // wvME; with neither, the result is wvOther and platform 0. The platform is 2 for NT and 1 for
    // 9x.
    const Case cases[] = {
        {"4.0", -1, "", wvNT, 2},     {"5.0", -1, "", wv2000, 2},   {"5.1", -1, "", wvXP, 2},
        {"5.2", -1, "", wvXP, 2},     {"6.0", -1, "", wvVista, 2},  {"6.1", -1, "", wvWin7, 2},
        {"6.3", -1, "", wvWin7, 2},   {"6.3", 10, "", wvWin7, 2},   {"", -1, "4.00.950", wv95, 1},
        {"", -1, "4.10.2222", wv98, 1}, {"", -1, "4.90.3000", wvME, 1}, {"", -1, "", wvOther, 0},
    };
    const QString ntKey = QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion");
    const QString key9x = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion");
    for (const Case &c : cases) {
        // A fresh prefix for each case keeps values from one case out of the next.
        fixtures::TemporaryPrefix prefix;
        // Cleared first so that the cases without an NT version have none, whatever the new prefix
        // seeds.
        RegDeleteValue(HKEY_LOCAL_MACHINE, ntKey, QStringLiteral("CurrentVersion"));
        if (*c.ntVersion)
            RegWriteString(HKEY_LOCAL_MACHINE, ntKey, QStringLiteral("CurrentVersion"), QLatin1String(c.ntVersion));
        if (c.major >= 0) {
            RegWriteInteger(HKEY_LOCAL_MACHINE, ntKey, QStringLiteral("CurrentMajorVersionNumber"), c.major);
            RegWriteInteger(HKEY_LOCAL_MACHINE, ntKey, QStringLiteral("CurrentMinorVersionNumber"), 0);
        }
        if (*c.version9x)
            RegWriteString(HKEY_LOCAL_MACHINE, key9x, QStringLiteral("VersionNumber"), QLatin1String(c.version9x));
        EXPECT_EQ(GetWindowsVersion(), c.expected) << c.ntVersion << c.version9x;
        EXPECT_EQ(GetWindowsPlatform(), c.platform) << c.ntVersion << c.version9x;
    }
}

TEST(BrowseForFolder, UsesTheInstalledBrowserAndGivesEmptyWithoutOne)
{
    // With no browser function installed, the result is empty.
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Title"), QStringLiteral("C:\\")), QString());
    QString askedTitle;
    SetBrowseForFolderFunction([&](const QString &title, const QString &) {
        askedTitle = title;
        return QStringLiteral("C:\\Backups");
    });
    // The installed function's answer gets a trailing backslash, and the title passes through to
    // it.
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Pick"), QStringLiteral("C:\\")), QStringLiteral("C:\\Backups\\"));
    EXPECT_EQ(askedTitle, QStringLiteral("Pick"));
    SetBrowseForFolderFunction([](const QString &, const QString &) { return QString(); });
    // An empty answer stays empty rather than becoming a lone backslash.
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Pick"), QString()), QString());
    // An empty function restores the uninstalled state for later tests.
    SetBrowseForFolderFunction({});
}

} // namespace

namespace {

// A service manager that reports one named service as running, accepts every start and refuses
// every stop.
class RunningService final : public platform::ServiceManager
{
public:
    std::optional<platform::ServiceStatus> Query(const QString &name, const QString &) override
    {
        // Every other name is unknown to it.
        if (name != QLatin1String("MSSQL$MSSMLBIZ"))
            return std::nullopt;
        return platform::ServiceStatus{platform::service::Running, 0};
    }
    bool RequestStart(const QString &, const QString &) override { return true; }
    bool RequestStop(const QString &, const QString &) override { return false; }
};

TEST(Services, WithoutServicesNothingRunsAndNothingStarts)
{
    // Before a manager is installed, the state is 0 and nothing starts or stops.
    EXPECT_EQ(GetServiceState(QStringLiteral("MSSQL$MSSMLBIZ"), QString()), 0);
    EXPECT_FALSE(IsServiceRunning(QStringLiteral("MSSQL$MSSMLBIZ"), QString()));
    EXPECT_FALSE(StartServiceAndWait(QStringLiteral("MSSQL$MSSMLBIZ"), QString()));
    EXPECT_FALSE(StopServiceAndWait(QStringLiteral("MSSQL$MSSMLBIZ"), QString()));

    // SetServices returns the manager it replaces, which is put back at the end.
    auto previous = platform::SetServices(std::make_unique<RunningService>());
    EXPECT_TRUE(IsServiceRunning(QStringLiteral("MSSQL$MSSMLBIZ"), QString()));
    // Start succeeds: RequestStart returns true and the service already reports Running.
    EXPECT_TRUE(StartServiceAndWait(QStringLiteral("MSSQL$MSSMLBIZ"), QString()));
    // An unknown service is not running.
    EXPECT_FALSE(IsServiceRunning(QStringLiteral("Other"), QString()));
    platform::SetServices(std::move(previous));
}

TEST(FileTypes, RegisteredTypeIsFoundForItsExecutableInAnyCase)
{
    fixtures::TemporaryPrefix prefix;
    const QString executable = QStringLiteral("/opt/Serravel/bin/serravel");
    // Nothing is registered in a fresh prefix.
    EXPECT_FALSE(IsFileTypeRegistered(QStringLiteral("Serravel.Backup"), executable));
    ASSERT_TRUE(RegisterFileType(QStringLiteral(".kel"), QStringLiteral("Serravel.Backup"),
                                 QStringLiteral("Serravel backup"), executable, QStringLiteral("%1"), 1));
    // The executable is matched in any letter case.
    EXPECT_TRUE(IsFileTypeRegistered(QStringLiteral("Serravel.Backup"), executable.toUpper()));
    // A type registered for another executable does not count.
    EXPECT_FALSE(IsFileTypeRegistered(QStringLiteral("Serravel.Backup"), QStringLiteral("/usr/bin/other")));
    // A type name never registered is not found.
    EXPECT_FALSE(IsFileTypeRegistered(QStringLiteral("Serravel.Params"), executable));
}

TEST(Folders, SpecialFoldersEndInABackslashAndAppDataFollowsShellFolders)
{
    fixtures::TemporaryPrefix prefix;
    const QString profile = platform::UserProfileWindowsPath() + QLatin1Char('\\');
    EXPECT_TRUE(GetMyDocumentsFolder().startsWith(profile, Qt::CaseInsensitive)) << GetMyDocumentsFolder().toStdString();
    for (const QString &folder : {GetDesktopFolder(), GetFavoritesFolder(), GetMyDocumentsFolder(), GetTempFolder(),
                                  GetAppDataFolder(), GetLocalAppDataFolder()})
        EXPECT_TRUE(folder.endsWith(QLatin1Char('\\')) && folder.size() > 3) << folder.toStdString();
    // An id with no folder gives an empty string.
    EXPECT_EQ(GetSpecialFolder(0x7777), QString());

    // The folder is created on disk before the registry entry points at it.
    prefix.WithFile(QStringLiteral("drive_c/Roaming/.keep"));
    RegWriteString(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                   QStringLiteral("AppData"), QStringLiteral("C:\\Roaming"));
    // AppData comes from the Shell Folders entry, with a trailing backslash added.
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("C:\\Roaming\\"));
}

} // namespace
