/*
 * Checks environment variables, %NAME% expansion and special folder paths as read from a temporary
 * Wine prefix's registry. Each test reads the Wine defaults first, then changes registry values
 * through WithValue or RegistryStore deletions. The next lookup must reflect those changes, so
 * results have to follow registry edits made after earlier lookups.
 */
#include "fixtures/TemporaryPrefix.h"
#include "platform/Environment.h"
#include "platform/Prefix.h"
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

namespace {

using platform::RegistryValue;
using platform::RootKey;

const QString kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const QString kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(Environment, VariablesComeFromThePrefixWithWineDefaults)
{
    fixtures::TemporaryPrefix prefix;
    const QString profile = "C:\\users\\" + platform::LoginName();
    struct Case { const char *name; QString value; };
    // Lookups ignore the case of the name, and an unknown name gives an empty string rather than
    // failing.
    const Case cases[] = {
        {"USERPROFILE", profile},
        {"userprofile", profile},
        {"SYSTEMDRIVE", "C:"},
        {"PROGRAMFILES", "C:\\Program Files"},
        {"TEMP", profile + "\\Temp"},
        {"windir", "C:\\windows"},
        {"APPDATA", profile + "\\AppData\\Roaming"},
        {"NO_SUCH_VARIABLE", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::EnvironmentVariable(c.name), c.value) << c.name;

    // These values are set after the first lookups and must be seen: TEMP as an expandable string
    // naming SystemDrive, ProgramFilesDir feeding PROGRAMFILES, and LOOP naming itself.
    prefix.WithValue(RootKey::CurrentUser, "Environment", "TEMP", RegistryValue::FromString("%SystemDrive%\\my temp", platform::RegExpandSz))
        .WithValue(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", RegistryValue::FromString("D:\\Apps"))
        .WithValue(RootKey::CurrentUser, "Environment", "LOOP", RegistryValue::FromString("%LOOP%x", platform::RegExpandSz));
    EXPECT_EQ(platform::EnvironmentVariable("TEMP"), "C:\\my temp");
    EXPECT_EQ(platform::EnvironmentVariable("ProgramFiles"), "D:\\Apps");
    // Expanding LOOP reaches %LOOP% again; the check only needs expansion to stop and return
    // something.
    EXPECT_FALSE(platform::EnvironmentVariable("LOOP").isEmpty()) << "a cycle ends";
}

TEST(Environment, ExpandsKnownVariablesOnly)
{
    fixtures::TemporaryPrefix prefix;
    struct Case { QString text; QString expanded; };
    // Only defined names are replaced; an unknown %NAME% stays as written, and a lone or doubled
    // percent sign is kept.
    const Case cases[] = {
        {"%SystemDrive%\\x", "C:\\x"},
        {"%systemdrive%%SYSTEMDRIVE%", "C:C:"},
        {"100% sure %SystemDrive%", "100% sure C:"},
        {"%UNKNOWN%\\%SystemDrive%", "%UNKNOWN%\\C:"},
        {"50%", "50%"},
        {"%%", "%%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::ExpandEnvironmentStrings(c.text), c.expanded) << c.text.toStdString();
}

TEST(SpecialFolders, ComeFromTheShellFolderKeys)
{
    fixtures::TemporaryPrefix prefix;
    const QString profile = "C:\\users\\" + platform::LoginName();
    namespace csidl = platform::csidl;
    struct Case { int csidl; QString path; };
    // An unknown CSIDL value yields an empty path.
    const Case cases[] = {
        {csidl::Personal, profile + "\\Documents"},
        {csidl::Favorites, profile + "\\Favorites"},
        {csidl::DesktopDirectory, profile + "\\Desktop"},
        {csidl::AppData, profile + "\\AppData\\Roaming"},
        {csidl::LocalAppData, profile + "\\AppData\\Local"},
        {csidl::CommonAppData, "C:\\ProgramData"},
        {csidl::ProgramFiles, "C:\\Program Files"},
        {csidl::Windows, "C:\\windows"},
        {0x7777, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::SpecialFolderPath(c.csidl), c.path) << c.csidl;

    // "Shell Folders" wins; without it "User Shell Folders" is expanded; without both, Wine's default.
    prefix.WithValue(RootKey::CurrentUser, kShellFolders, "Personal", RegistryValue::FromString("D:\\Docs\\"));
    // The trailing backslash of the stored value is dropped from the result.
    EXPECT_EQ(platform::SpecialFolderPath(csidl::Personal), "D:\\Docs");
    // AppData is removed from Shell Folders, so the User Shell Folders value holding %SystemDrive%
    // is read and expanded.
    ASSERT_TRUE(platform::RegistryStore::Instance().DeleteValue(RootKey::CurrentUser, kShellFolders, "AppData"));
    prefix.WithValue(RootKey::CurrentUser, kUserShellFolders, "AppData",
                     RegistryValue::FromString("%SystemDrive%\\Roam", platform::RegExpandSz));
    EXPECT_EQ(platform::SpecialFolderPath(csidl::AppData), "C:\\Roam");
    // Deleting the whole machine Explorer key removes both folder keys for CommonAppData, so the
    // Wine default must come back.
    ASSERT_TRUE(platform::RegistryStore::Instance().DeleteKey(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"));
    EXPECT_EQ(platform::SpecialFolderPath(csidl::CommonAppData), "C:\\ProgramData");
}

} // namespace
