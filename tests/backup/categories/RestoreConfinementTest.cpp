/*
 * Checks, through parameterized gtest tables, that restore targets given as Windows paths count as
 * inside a root only when they lie strictly below it, and that restore places are allowed only on
 * drives of the prefix outside the Windows and program folders. Each suite builds one
 * fixtures::TemporaryPrefix in SetUpTestSuite and deletes it in TearDownTestSuite, so folders and
 * links made there are shared by every case of that suite. The link cases expect symbolic links in
 * the prefix's host tree to be followed, so a path that reads as below the root can still be
 * refused. ConfineRestoreTarget is checked for both its exception text and the normalized path it
 * returns.
 */
#include "backup/categories/RestoreConfinement.h"

#include "fixtures/TemporaryPrefix.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the target table: name becomes the test's suffix and its printed form, and inside is
// the expected result of IsInsideRestoreRoots.
struct TargetCase
{
    const char *name;
    const char *target;
    bool inside;
};

// gtest finds this by argument-dependent lookup, so failure messages show the case name instead of
// the struct's raw bytes.
void PrintTo(const TargetCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class RestoreConfinement : public testing::TestWithParam<TargetCase>
{
protected:
    // Runs once before the suite's first case, so every case sees the same prefix and any folders
    // or links made in it.
    static void SetUpTestSuite() { s_prefix = new fixtures::TemporaryPrefix; }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        // The pointer is static and outlives the suite, so it is reset rather than left dangling.
        s_prefix = nullptr;
    }

    static fixtures::TemporaryPrefix *s_prefix;
};

fixtures::TemporaryPrefix *RestoreConfinement::s_prefix = nullptr;

TEST_P(RestoreConfinement, KeepsTargetsBelowTheRoot)
{
    const TargetCase &entry = GetParam();
    // A single root with a trailing backslash; the cases below test it as a whole path component,
    // not as a string prefix.
    EXPECT_EQ(IsInsideRestoreRoots(entry.target, {"C:\\Restore\\"}), entry.inside);
}

// UpAndBackIn collapses Sub\.. back under the root and stays true, while ClimbsOut leaves it.
// SiblingWithSamePrefix shows that C:\RestoreX does not match C:\Restore\. RootItself is false
// because only paths strictly below the root count. Case, forward slashes and doubled separators
// are tolerated, as OtherCaseAndSlashes shows.
INSTANTIATE_TEST_SUITE_P(
    Targets, RestoreConfinement,
    testing::Values(TargetCase{"PlainFile", "C:\\Restore\\a.txt", true},
                    TargetCase{"OtherCaseAndSlashes", "c:/restore//Sub/a.txt", true},
                    TargetCase{"DotInside", "C:\\Restore\\Sub\\.\\a.txt", true},
                    TargetCase{"UpAndBackIn", "C:\\Restore\\Sub\\..\\a.txt", true},
                    TargetCase{"ClimbsOut", "C:\\Restore\\..\\Windows\\win.ini", false},
                    TargetCase{"ClimbsOutWithSlashes", "C:/Restore/Sub/../../x.txt", false},
                    TargetCase{"ClimbsAboveDrive", "C:\\..\\..\\x.txt", false},
                    TargetCase{"OtherDrive", "D:\\Restore\\a.txt", false},
                    TargetCase{"HostRootDrive", "Z:\\etc\\passwd", false},
                    TargetCase{"HostPath", "/etc/passwd", false},
                    TargetCase{"SiblingWithSamePrefix", "C:\\RestoreX\\a.txt", false},
                    TargetCase{"RootItself", "C:\\Restore\\", false},
                    TargetCase{"Relative", "Restore\\a.txt", false},
                    TargetCase{"NetworkShare", "\\\\server\\share\\a.txt", false},
                    TargetCase{"DataStream", "C:\\Restore\\a.txt:hidden", false},
                    TargetCase{"DisguisedDots", "C:\\Restore\\.. \\x.txt", false},
                    TargetCase{"ThreeDots", "C:\\Restore\\...\\x.txt", false}),
    [](const testing::TestParamInfo<TargetCase> &info) { return std::string(info.param.name); });

// Real is an ordinary folder and Link is a symbolic link to a folder outside the prefix. Both
// paths read as below C:\Restore, but only the path through Real may pass, even when the path's
// last parts do not exist yet.
TEST_F(RestoreConfinement, RefusesALinkBelowTheRootThatLeadsOut)
{
    QTemporaryDir outside;
    // The expectations assume that C:\Restore lies at drive_c/Restore in the prefix's host tree.
    ASSERT_TRUE(QDir().mkpath(s_prefix->HostPath("drive_c/Restore/Real")));
    ASSERT_TRUE(QFile::link(outside.path(), s_prefix->HostPath("drive_c/Restore/Link")));

    EXPECT_TRUE(IsInsideRestoreRoots("C:\\Restore\\Real\\a.txt", {"C:\\Restore\\"}));
    EXPECT_FALSE(IsInsideRestoreRoots("C:\\Restore\\Link\\a.txt", {"C:\\Restore\\"}));
    EXPECT_FALSE(IsInsideRestoreRoots("C:\\Restore\\Link\\New\\a.txt", {"C:\\Restore\\"}));
}

TEST_F(RestoreConfinement, RefusalNamesThePathAndTheCategory)
{
    try {
        // Must throw; returning normally reaches the FAIL below.
        ConfineRestoreTarget("C:\\Restore\\..\\x.txt", {"C:\\Restore\\"}, "Signatures");
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "The file \"C:\\Restore\\..\\x.txt\" of the data category \"Signatures\" was not "
                                   "restored: its place lies outside the folders of that category.");
    }
    // On success the path comes back normalized: the drive letter in upper case and slashes turned
    // into backslashes.
    EXPECT_EQ(ConfineRestoreTarget("c:/Restore/a.txt", {"C:\\Restore\\"}, "Signatures"), "C:\\Restore\\a.txt");
}

} // namespace

namespace {

// Places that a backup records or a user picks, on a prefix with a data
// drive D:, a drive W: that is another name for the Windows folder and a
// drive Y: that stands for the host's root like Z:.
struct PlaceCase
{
    const char *name;
    const char *place;
    // Expected result of IsAllowedRestorePlace for the place.
    bool allowed;
};

void PrintTo(const PlaceCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class RestorePlaces : public testing::TestWithParam<PlaceCase>
{
protected:
    // Builds the folders and drive links the place table depends on. They are made once and shared
    // by all cases.
    static void SetUpTestSuite()
    {
        s_prefix = new fixtures::TemporaryPrefix;
        QDir().mkpath(s_prefix->HostPath("drive_c/windows/system32"));
        QDir().mkpath(s_prefix->HostPath("drive_c/Program Files/Microsoft Office"));
        QDir().mkpath(s_prefix->HostPath("drive_c/users/Public"));
        QDir().mkpath(s_prefix->HostPath("drive_d/Notizen"));
        // The link target is relative to the dosdevices folder, so d: leads to the prefix's own
        // drive_d.
        QFile::link("../drive_d", s_prefix->HostPath("dosdevices/d:"));
        QFile::link("../drive_c/windows", s_prefix->HostPath("dosdevices/w:"));
        // y: leads to the host's root, so the table can check that any drive reaching the host is
        // refused, not only Z:.
        QFile::link("/", s_prefix->HostPath("dosdevices/y:"));
        // A link inside the user's folder that leads into the Windows folder.
        QFile::link(s_prefix->HostPath("drive_c/windows/system32"), s_prefix->HostPath("drive_c/users/Public/System"));
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }

    static fixtures::TemporaryPrefix *s_prefix;
};

fixtures::TemporaryPrefix *RestorePlaces::s_prefix = nullptr;

TEST_P(RestorePlaces, AllowsThePrefixsDrivesOutsideWindowsAndThePrograms)
{
    const PlaceCase &entry = GetParam();
    // Only the place is passed; the expected results rest on the drives and links the suite made.
    EXPECT_EQ(IsAllowedRestorePlace(entry.place), entry.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RestorePlaces,
    testing::Values(PlaceCase{"DataDrive", "D:\\Notizen\\Team\\", true},
                    PlaceCase{"DataDriveRoot", "D:\\", true},
                    PlaceCase{"UserFolder", "C:\\users\\Public\\Documents\\Outlook Files", true},
                    PlaceCase{"FolderNamedLikeWindowsElsewhere", "D:\\windows\\", true},
                    PlaceCase{"WindowsFolder", "C:\\windows\\", false},
                    PlaceCase{"SystemFolderInOtherCase", "c:/WINDOWS/System32/evil.pst", false},
                    PlaceCase{"ClimbsIntoWindows", "C:\\users\\..\\windows\\system32", false},
                    PlaceCase{"ProgramFolder", "C:\\Program Files\\Microsoft Office\\", false},
                    PlaceCase{"ProgramFolderForX86", "C:\\Program Files (x86)\\x\\", false},
                    PlaceCase{"DriveThatIsTheWindowsFolder", "W:\\system32\\", false},
                    PlaceCase{"LinkIntoTheWindowsFolder", "C:\\users\\Public\\System\\evil.pst", false},
                    PlaceCase{"HostRootDrive", "Z:\\tmp\\", false},
                    PlaceCase{"OtherDriveForTheHostRoot", "Y:\\home\\", false},
                    PlaceCase{"HostPath", "/tmp/notes/", false},
                    PlaceCase{"DriveThePrefixLacks", "E:\\Notes\\", false},
                    PlaceCase{"NetworkShare", "\\\\server\\share\\", false},
                    PlaceCase{"Relative", "Notes\\Team\\", false},
                    PlaceCase{"Empty", "", false}),
    [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

TEST_F(RestorePlaces, RecordedFolderOrTheDefaultOne)
{
    // An allowed recorded folder is kept, normalized to upper case with backslashes and a trailing
    // backslash, and Redirected stays false.
    const TRestorePlace recorded = ChooseRestorePlace("d:/Notizen/Team", "C:\\users\\Public\\Documents\\");
    EXPECT_EQ(recorded.Folder, "D:\\Notizen\\Team\\");
    EXPECT_FALSE(recorded.Redirected);
    // A refused recorded folder is replaced by the default one, which gains a trailing backslash,
    // and Redirected is set.
    const TRestorePlace redirected = ChooseRestorePlace("C:\\windows\\system32\\", "C:\\users\\Public\\Documents");
    EXPECT_EQ(redirected.Folder, "C:\\users\\Public\\Documents\\");
    EXPECT_TRUE(redirected.Redirected);
}

} // namespace
