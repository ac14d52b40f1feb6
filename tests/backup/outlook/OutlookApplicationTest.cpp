/*
 * Tests how TOutlookApplication finds OUTLOOK.EXE on a machine and what it derives from it: the
 * Office version, the application key, the profiles key, the profiles, whether Outlook is set up
 * or running, and the categories of a profile. Most tests write a registry and file layout with
 * MachineWriter inside a fresh TemporaryPrefix, commit it, and call FindOutlook, which creates the
 * application from the program key. When no search step succeeds, a ScopedRecording answers the
 * file dialog with a preset path and records the request.
 */
#include "backup/BackupCategory.h"
#include "backup/outlook/OutlookApplication.h"
#include "backup/outlook/OutlookCategories.h"
#include "backup/outlook/OutlookProfile.h"
#include "fixtures/FakeWineProcess.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/RegistryStore.h"
#include "samplemachine/SampleMachine.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::RootKey;
using samplemachine::MachineWriter;

constexpr RootKey HKCU = RootKey::CurrentUser;
constexpr RootKey HKLM = RootKey::LocalMachine;
constexpr RootKey HKCR = RootKey::ClassesRoot;

// The program's own key, where the path found or chosen is stored as TargetAppEXEPath.
const QString ProgramKey = QStringLiteral("\\Software\\Varnholt Software\\Serravel\\");
// The profiles key on the NT family; every search case expects it.
const QString ProfilesKeyNT =
    QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\");
// The profiles key used by the sample machine, where DefaultProfile is written.
const QString Profiles = QString::fromUtf16(samplemachine::ProfilesKey);

std::unique_ptr<TOutlookApplication> FindOutlook()
{
    return TBackupTargetApplication::Create<TOutlookApplication>(ProgramKey);
}

QStringList ProfileNames(const TBackupTargetApplication &application)
{
    QStringList names;
    for (int i = 0; i < application.Profiles().GetCount(); ++i)
        names.append(application.Profiles().GetProfile(i).Name());
    return names;
}

void Exe(MachineWriter &machine, const QString &path, const QString &version = "14.0.7015.1000")
{
    EXPECT_TRUE(samplemachine::WriteOutlookExecutable(machine, path, version));
}

void Profile(MachineWriter &machine, const QString &name)
{
    samplemachine::AddEmptyProfile(machine, name, true);
}

// One machine per step of the search; every machine also holds what later
// steps would find, so a step that is skipped shows in the path found.
struct SearchCase
{
    const char *name;
    std::function<void(MachineWriter &)> build;
    QString exePath;
    QString version;
    TOfficeVersion officeVersion;
    QString appRegKey;
    // Path given as the dialog's answer; left empty when the dialog must not appear.
    QString chosenInDialog = {};
};

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

// Present in most machines as a last resort, so a search step that fails shows up as this path
// being found.
const QString ProgramFilesExe = "C:\\Program Files\\Microsoft Office\\Office14\\OUTLOOK.EXE";

const SearchCase SearchCases[] = {
    {"AppPaths",
     [](MachineWriter &m) {
         Exe(m, "C:\\Office\\OUTLOOK.EXE");
         samplemachine::RegisterAppPath(m, "C:\\Office\\OUTLOOK.EXE");
         Exe(m, ProgramFilesExe);
     },
     "C:\\Office\\OUTLOOK.EXE", "14.0.7015.1000", ov2010, "\\Software\\Microsoft\\Office\\14.0\\"},
    {"StaleAppPathsThenWow6432Node",
     [](MachineWriter &m) {
         samplemachine::RegisterAppPath(m, "C:\\Gone\\OUTLOOK.EXE");
         Exe(m, "C:\\Office32\\OUTLOOK.EXE", "12.0.6425.1000");
         samplemachine::RegisterAppPath(m, "C:\\Office32\\OUTLOOK.EXE", true);
         Exe(m, ProgramFilesExe);
     },
     "C:\\Office32\\OUTLOOK.EXE", "12.0.6425.1000", ov2007, "\\Software\\Microsoft\\Office\\12.0\\"},
    {"MuiCacheAfterStaleAppPaths",
     [](MachineWriter &m) {
         samplemachine::RegisterAppPath(m, "C:\\Gone\\OUTLOOK.EXE");
         const QString cache = "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
         m.String(HKCU, cache, "C:\\Gone\\OUTLOOK.EXE", "Microsoft Outlook");
         m.String(HKCU, cache, "C:\\Apps\\Office\\OUTLOOK.EXE.old", "Microsoft Outlook");
         m.String(HKCU, cache, "C:\\Apps\\Office\\outlook.exe", "Microsoft Outlook");
         Exe(m, "C:\\Apps\\Office\\outlook.exe", "11.0.8169.0");
         Exe(m, ProgramFilesExe);
     },
     "C:\\Apps\\Office\\outlook.exe", "11.0.8169.0", ov2003, "\\Software\\Microsoft\\Office\\11.0\\"},
    {"MuiCacheOf32BitPrograms",
     [](MachineWriter &m) {
         m.String(HKCU, "Software\\Classes\\Wow6432Node\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache",
                  "C:\\Office32\\OUTLOOK.EXE", "Microsoft Outlook");
         Exe(m, "C:\\Office32\\OUTLOOK.EXE");
         Exe(m, ProgramFilesExe);
     },
     "C:\\Office32\\OUTLOOK.EXE", "14.0.7015.1000", ov2010, "\\Software\\Microsoft\\Office\\14.0\\"},
    {"OfficeProgramDir",
     [](MachineWriter &m) {
         m.String(HKCU, "Software\\Microsoft\\Office\\12.0\\Word\\Options", "PROGRAMDIR", "C:\\Office12");
         // An older Office key is not looked at once a newer one exists.
         m.String(HKCU, "Software\\Microsoft\\Office\\11.0\\Word\\Options", "PROGRAMDIR", "C:\\Office11\\");
         // PROGRAMDIR without a trailing backslash still joins to C:\\Office12\\OUTLOOK.EXE.
         Exe(m, "C:\\Office12\\OUTLOOK.EXE", "12.0.6425.1000");
         Exe(m, "C:\\Office11\\OUTLOOK.EXE", "11.0.8169.0");
         Exe(m, ProgramFilesExe);
     },
     "C:\\Office12\\OUTLOOK.EXE", "12.0.6425.1000", ov2007, "\\Software\\Microsoft\\Office\\12.0\\"},
    {"OpenWithCommand",
     [](MachineWriter &m) {
         m.String(HKCR, ".htm\\OpenWithList\\WinWord.exe\\shell\\edit\\command", QString(),
                  "\"C:\\Program Files\\Office 11\\WINWORD.EXE\" /n /dde");
         Exe(m, "C:\\Program Files\\Office 11\\OUTLOOK.EXE", "11.0.8169.0");
         Exe(m, ProgramFilesExe);
     },
     "C:\\Program Files\\Office 11\\OUTLOOK.EXE", "11.0.8169.0", ov2003, "\\Software\\Microsoft\\Office\\11.0\\"},
    {"ComServer",
     [](MachineWriter &m) {
         m.String(HKCR, "CLSID\\{0006F063-0000-0000-C000-000000000046}\\InprocServer32", QString(),
                  "C:\\Office10\\OUTLLIB.DLL");
         Exe(m, "C:\\Office10\\OUTLOOK.EXE", "10.0.6515.0");
         Exe(m, ProgramFilesExe);
     },
     "C:\\Office10\\OUTLOOK.EXE", "10.0.6515.0", ovXP, "\\Software\\Microsoft\\Office\\10.0\\"},
    {"ProgramFiles",
     [](MachineWriter &m) {
         Exe(m, "C:\\Program Files\\Microsoft Office\\Office9\\OUTLOOK.EXE", "9.0.0.2711");
         Exe(m, "C:\\Program Files\\Microsoft Office\\Office12\\OUTLOOK.EXE", "12.0.6425.1000");
     },
     "C:\\Program Files\\Microsoft Office\\Office12\\OUTLOOK.EXE", "12.0.6425.1000", ov2007,
     "\\Software\\Microsoft\\Office\\12.0\\"},
    {"StoredPath",
     [](MachineWriter &m) {
         m.String(HKCU, ProgramKey, "TargetAppEXEPath", "C:\\Portable\\Outlook\\OUTLOOK.EXE");
         Exe(m, "C:\\Portable\\Outlook\\OUTLOOK.EXE", "9.0.0.2711");
     },
     "C:\\Portable\\Outlook\\OUTLOOK.EXE", "9.0.0.2711", ov2000, "\\Software\\Microsoft\\Office\\9.0\\"},
    {"ChosenInDialog",
     [](MachineWriter &m) {
         m.String(HKCU, ProgramKey, "TargetAppEXEPath", "C:\\Gone\\OUTLOOK.EXE");
         Exe(m, "C:\\Chosen\\OUTLOOK.EXE");
     },
     "C:\\Chosen\\OUTLOOK.EXE", "14.0.7015.1000", ov2010, "\\Software\\Microsoft\\Office\\14.0\\",
     "C:\\Chosen\\OUTLOOK.EXE"},
    {"NowhereAndNoneChosen", [](MachineWriter &m) { m.String(HKCU, ProgramKey, "TargetAppEXEPath", "C:\\Gone\\OUTLOOK.EXE"); },
     "", "0.0.0.0", ovUnknown, "", "C:\\Gone\\OUTLOOK.EXE"},
};

class OutlookSearch : public testing::TestWithParam<SearchCase>
{
};

TEST_P(OutlookSearch, FindsTheExecutableItsVersionAndTheProfiles)
{
    const SearchCase &c = GetParam();
    fixtures::TemporaryPrefix prefix;
    fixtures::ScopedRecording recording;
    // Preloads one dialog answer; an empty answer is still queued but should never be requested.
    recording.recorder().targetApplicationAnswers = {c.chosenInDialog};
    MachineWriter machine;
    c.build(machine);
    // Every machine has a profile, but it is listed only when Outlook was found.
    Profile(machine, "Outlook");
    ASSERT_TRUE(machine.Commit());

    const auto outlook = FindOutlook();
    EXPECT_EQ(outlook->ExePath(), c.exePath);
    EXPECT_EQ(outlook->IsInstalled(), !c.exePath.isEmpty());
    EXPECT_EQ(outlook->Version().GetText(), c.version);
    EXPECT_EQ(outlook->OfficeVersion(), c.officeVersion);
    EXPECT_EQ(outlook->AppRegKey(), c.appRegKey);
    EXPECT_EQ(outlook->ProfilesKey(), ProfilesKeyNT);
    EXPECT_EQ(ProfileNames(*outlook), c.exePath.isEmpty() ? QStringList() : QStringList({"Outlook"}));

    const bool asked = !c.chosenInDialog.isEmpty();
    // The dialog must come up exactly once in the dialog cases and never otherwise.
    EXPECT_EQ(recording.recorder().targetApplicationRequests.size(), asked ? 1 : 0);
    if (asked) {
        // The request starts with the application name and the executable name to look for.
        EXPECT_TRUE(recording.recorder().targetApplicationRequests.first().startsWith("Outlook|OUTLOOK.EXE|"));
        // Only a path that names a file is kept for the next start.
        EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, ProgramKey, "TargetAppEXEPath", QString()),
                  c.exePath.isEmpty() ? "C:\\Gone\\OUTLOOK.EXE" : c.exePath);
    }
}

INSTANTIATE_TEST_SUITE_P(EachStep, OutlookSearch, testing::ValuesIn(SearchCases),
                         [](const testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

TEST(OutlookExePath, FromCommandLine)
{
    // The file part of the command line is replaced by OUTLOOK.EXE and its folder is kept. Quotes,
    // switches and "%1" are dropped, and an unterminated quote ending in a backslash still yields
    // its folder. A bare name or an empty line gives just "OUTLOOK.EXE".
    const std::pair<QString, QString> cases[] = {
        {"\"C:\\Program Files\\Office\\WINWORD.EXE\" /n \"%1\"", "C:\\Program Files\\Office\\OUTLOOK.EXE"},
        {"C:\\Office\\EXCEL.EXE /e", "C:\\Office\\OUTLOOK.EXE"},
        {"C:\\Office\\OUTLLIB.DLL", "C:\\Office\\OUTLOOK.EXE"},
        {"\"C:\\Office\\", "C:\\Office\\OUTLOOK.EXE"},
        {"winword.exe", "OUTLOOK.EXE"},
        {"", "OUTLOOK.EXE"},
    };
    for (const auto &[commandLine, path] : cases)
        EXPECT_EQ(TOutlookApplication::GetExePathFromCommandLine(commandLine), path) << commandLine.toStdString();
}

// Builds Outlook 2010 and runs the adjustment, then finds Outlook.
std::unique_ptr<TOutlookApplication> OutlookOn(fixtures::TemporaryPrefix &, const std::function<void(MachineWriter &)> &adjust)
{
    // Outlook 2010 is written first, so the adjustment can add to it or override it before the
    // commit.
    MachineWriter machine;
    EXPECT_TRUE(samplemachine::AddOutlook2010(machine));
    adjust(machine);
    EXPECT_TRUE(machine.Commit());
    return FindOutlook();
}

TEST(OutlookSetUp, FollowsFirstRun)
{
    const struct
    {
        const char *name;
        std::optional<platform::RegistryValue> firstRun;
        // FirstRun 1 marks Outlook as never started. In these cases HasProfiles follows IsSetUp,
        // so a never-started Outlook lists no profiles.
        bool isSetUp;
    } cases[] = {
        {"run once", platform::RegistryValue::FromDword(0), true},
        {"never run", platform::RegistryValue::FromDword(1), false},
        {"no value", std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TemporaryPrefix prefix;
        MachineWriter machine;
        Exe(machine, ProgramFilesExe);
        Profile(machine, "Outlook");
        if (c.firstRun)
            machine.Value(HKCU, "Software\\Microsoft\\Office\\14.0\\Common\\General", "FirstRun", *c.firstRun);
        ASSERT_TRUE(machine.Commit());
        const auto outlook = FindOutlook();
        EXPECT_EQ(outlook->IsSetUp(), c.isSetUp);
        EXPECT_EQ(outlook->HasProfiles(), c.isSetUp);
    }
}

// An Office version the program does not know leaves no key to read or write
// below, says that the version is not supported and loads no profiles.
TEST(OutlookVersion, UnknownVersionIsNotSupportedAndHasNoKeys)
{
    // Versions 15.0 and 8.0 lie outside the supported Office versions; the executable is still
    // found and its version reported.
    for (const QString version : {"15.0.4569.1506", "8.0.0.4212"}) {
        SCOPED_TRACE(version.toStdString());
        fixtures::TemporaryPrefix prefix;
        MachineWriter machine;
        Exe(machine, ProgramFilesExe, version);
        Profile(machine, "Outlook");
        // FirstRun is set under the version-less Office key. IsSetUp is still expected to be true,
        // because no key of this version is read.
        machine.Dword(HKCU, "Software\\Microsoft\\Office\\Common\\General", "FirstRun", 1);
        ASSERT_TRUE(machine.Commit());
        const auto outlook = FindOutlook();
        EXPECT_TRUE(outlook->IsInstalled());
        EXPECT_EQ(outlook->Version().GetText(), version);
        EXPECT_EQ(outlook->OfficeVersion(), ovUnknown);
        EXPECT_EQ(outlook->AppRegKey(), "");
        EXPECT_TRUE(outlook->IsSetUp());
        EXPECT_FALSE(outlook->IsVersionSupported());
        EXPECT_FALSE(outlook->HasProfiles());
    }
}

TEST(OutlookProfiles, NineXFamilyKeepsProfilesInItsOwnKey)
{
    fixtures::TemporaryPrefix prefix;
    // Removing CurrentVersion from the NT key, together with the VersionNumber set below, makes
    // the machine look like the 9x family.
    platform::RegistryStore::Instance().DeleteValue(HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion");
    const auto outlook = OutlookOn(prefix, [](MachineWriter &m) {
        m.String(HKLM, "Software\\Microsoft\\Windows\\CurrentVersion", "VersionNumber", "4.10.2222");
        m.Key(HKCU, "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles\\Old Profile");
        Profile(m, "Outlook");
    });
    EXPECT_EQ(outlook->ProfilesKey(), "\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles\\");
    // Only the profile under the 9x profiles key is listed; the one written by Profile is not.
    EXPECT_EQ(ProfileNames(*outlook), QStringList({"Old Profile"}));
}

TEST(OutlookProfiles, ScannerProfilesAreSkippedAndOnlyTheExactDefaultCounts)
{
    const struct
    {
        const char *name;
        QString defaultProfile;
        QString expectedDefault;
    } cases[] = {
        {"exact", "Work", "Work"},
        {"other case", "work", ""},
        {"none", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TemporaryPrefix prefix;
        const auto outlook = OutlookOn(prefix, [&](MachineWriter &m) {
            // Names that start with "AvastPst" are skipped, but "MyAvastPst" is kept because the
            // text only appears inside it.
            for (const QString name : {"AvastPst1", "Home", "MyAvastPst", "Work", "AvastPst"})
                samplemachine::AddEmptyProfile(m, name, false);
            if (!c.defaultProfile.isEmpty())
                m.String(HKCU, Profiles, "DefaultProfile", c.defaultProfile);
        });
        EXPECT_EQ(ProfileNames(*outlook), QStringList({"Home", "MyAvastPst", "Work"}));
        QStringList defaults;
        for (int i = 0; i < outlook->Profiles().GetCount(); ++i)
            if (outlook->Profiles().GetProfile(i).IsDefault())
                defaults.append(outlook->Profiles().GetProfile(i).Name());
        // The default must match the profile name with the same case; "work" marks no profile as
        // default.
        EXPECT_EQ(defaults, c.expectedDefault.isEmpty() ? QStringList() : QStringList({c.expectedDefault}));
    }
}

class OnSampleMachine : public testing::Test
{
protected:
    // One full sample machine is shared by all tests of this suite.
    static void SetUpTestSuite() { s_machine = std::make_unique<fixtures::SampleMachine>(); }
    static void TearDownTestSuite() { s_machine.reset(); }

    static std::unique_ptr<fixtures::SampleMachine> s_machine;
};

std::unique_ptr<fixtures::SampleMachine> OnSampleMachine::s_machine;

TEST_F(OnSampleMachine, FindsOutlook2010AndTwoUsableProfiles)
{
    const auto outlook = FindOutlook();
    EXPECT_EQ(outlook->AppID(), "Outlook");
    EXPECT_EQ(outlook->AppName(), "Outlook");
    EXPECT_EQ(outlook->ExePath(), QString::fromUtf16(samplemachine::OutlookExePath));
    EXPECT_EQ(outlook->Version().GetText(), "14.0.7015.1000");
    EXPECT_TRUE(outlook->IsSetUp());
    EXPECT_TRUE(outlook->IsVersionSupported());
    EXPECT_TRUE(outlook->HasProfiles());
    const QList<TProfileName> names = outlook->GetProfileNames();
    // Both profiles come back in key order, each with its built profile object.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].Name, "Outlook");
    EXPECT_EQ(names[1].Name, "Work");

    const auto &profile = dynamic_cast<TOutlookProfile &>(*names[0].Profile);
    EXPECT_TRUE(profile.IsDefault());
    EXPECT_EQ(profile.ID(), "Outlook");
    EXPECT_EQ(profile.RegistryKey(), ProfilesKeyNT + "Outlook\\");
    // The accounts key is the profile key plus the fixed accounts subkey.
    EXPECT_EQ(profile.AccountsKey(), ProfilesKeyNT + "Outlook\\9375CFF0413111d3B88A00104B2A6676\\");
    EXPECT_EQ(profile.BCMFolder(), GetLocalAppDataFolder() + "Microsoft\\Business Contact Manager\\");
    EXPECT_EQ(profile.OfficeVersion(), ov2010);
    EXPECT_EQ(profile.CategoryCount(), 30);
    EXPECT_EQ(outlook->GetCategoryCount(), 30);
}

// Only an OUTLOOK.EXE that runs in this prefix counts.
TEST_F(OnSampleMachine, OutlookRunsOnlyWhenItsProcessRunsInThisPrefix)
{
    const auto outlook = FindOutlook();
    const QString exePath = QString::fromUtf16(samplemachine::OutlookExePath);
    EXPECT_FALSE(outlook->IsRunning());
    {
        // A process with this executable in another prefix does not count; one in this machine's
        // prefix does. Both fakes end at the closing brace.
        fixtures::FakeWineProcess elsewhere(s_machine->Prefix().HostPath(""), exePath, "/nonexistent/other-prefix");
        EXPECT_FALSE(outlook->IsRunning());
        fixtures::FakeWineProcess running(s_machine->Prefix().HostPath(""), exePath, s_machine->Prefix().Path());
        EXPECT_TRUE(outlook->IsRunning());
    }
    EXPECT_FALSE(outlook->IsRunning());
}

TEST_F(OnSampleMachine, ProfileCreatesItsCategoriesInIndexOrder)
{
    const auto outlook = FindOutlook();
    auto &profile = dynamic_cast<TOutlookProfile &>(outlook->Profiles().GetProfile(0));
    // Categories are rebuilt, so their IDs and file flags reflect the machine as it is now.
    profile.RecreateCategories();
    const QStringList expected = {
        "OL_Datafiles",        "OL_MailAccount",      "OL_ExchangeAccount",      "OL_FaxMobileAccount",
        "OL_RSSFeeds",         "OL_SenderSettings",   "Common_WinContacts",      "Common_WindowsAddressBook",
        "OL_OfflineAddressBook", "OL_Signatures",     "OL_Categories",           "OL_Templates",
        "OL_Nicknames",        "OL_Forms",            "OL_Settings",             "OL_MenuBar",
        "OL_OutlookBar",       "OL_NaviBar",          "Common_WinCalendars",     "OL_Dictionary",
        "OL_CorrectionLists",  "OL_PrinterSettings",  "OL_VBAProjects",          "Common_FirefoxBookmarks",
        "Common_IEFavorites",  "Common_IECookieSettings", "Common_IESiteSettings", "OL_Ribbons",
        "OL_OneNoteNotebooks", "OL_LookeenData"};
    QStringList ids;
    quint32 withFiles = 0;
    for (int index = 0; index < profile.CategoryCount(); ++index) {
        const TBackupCategory *category = profile.GetCategory(index);
        ASSERT_NE(category, nullptr) << index;
        ids.append(category->CategoryID());
        // Bit n is set when category n has files, and 30 categories fit in 32 bits. If only
        // categories 0 and 12 had files, the mask would be 0x1001, and GetCategoriesWithData must
        // return the same mask.
        withFiles |= quint32(category->HasFiles()) << index;
        // Each category must point back to the profile that created it.
        EXPECT_EQ(&category->Profile(), &profile);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(profile.GetCategoriesWithData(), withFiles);
}

TEST(OutlookProfile, VersionCompatibility)
{
    fixtures::TemporaryPrefix prefix;
    const auto outlook = OutlookOn(prefix, [](MachineWriter &m) { Profile(m, "Outlook"); });
    const auto &profile = dynamic_cast<const TOutlookProfile &>(outlook->Profiles().GetProfile(0));
    ASSERT_EQ(profile.OfficeVersion(), ov2010);
    // A 2010 profile accepts XP, 2003, 2007 and 2010 backups, and rejects ov2010v13, 2000, 98,
    // unknown and none.
    const std::pair<TOfficeVersion, bool> cases[] = {
        {ov2010, true}, {ovXP, true}, {ov2003, true}, {ov2007, true},
        {ov2010v13, false}, {ov2000, false}, {ov98, false}, {ovUnknown, false}, {ovNone, false},
    };
    for (const auto &[version, compatible] : cases)
        EXPECT_EQ(profile.IsVersionCompatible(version), compatible) << version;
}

} // namespace
