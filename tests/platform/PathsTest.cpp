/*
 * Tests for translating between the Windows paths a Wine program sees and the host paths of a
 * prefix. Each test builds a throwaway prefix with TemporaryPrefix. HostPath resolves a Windows
 * path through the prefix's drives, matching each component case-insensitively against what exists
 * on disk. WindowsPath maps a host path back to a drive letter, using Z: as the fallback for
 * places outside the prefix. ShownPath picks whichever of the two forms a user should see. The
 * tests also cover user folders linked out of drive_c.
 */
#include "fixtures/TemporaryPrefix.h"
#include "platform/Paths.h"
#include "platform/Prefix.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using platform::HostPath;
using platform::WindowsPath;

TEST(Paths, WindowsPathsResolveThroughTheDrivesWhateverTheCase)
{
    fixtures::TemporaryPrefix prefix;
    const QString login = platform::LoginName();
    // The folder that every Windows spelling in the cases below has to resolve to.
    const QString roaming = prefix.HostPath("drive_c/users/" + login + "/AppData/Roaming");
    prefix.WithFile("drive_c/users/" + login + "/AppData/Roaming/Mixed Case/File.TXT");

    struct Case { QString windows; QString host; };
    // Existing components take the case they have on disk, and a trailing separator is kept. For
    // "." and "..", excess ".." is stopped at the drive root. A rooted path without a drive is
    // read as C:, and a host path passes through unchanged. Empty, relative and UNC paths give "".
    const Case cases[] = {
        {"C:\\USERS\\" + login.toUpper() + "\\appdata\\roaming", roaming},
        {"c:\\users\\" + login + "\\AppData\\ROAMING\\", roaming + "/"},
        {"C:/Users/" + login + "/appdata/roaming/mixed case/file.txt", roaming + "/Mixed Case/File.TXT"},
        {"C:\\users\\" + login + "\\AppData\\Roaming\\New Folder\\NEW.txt", roaming + "/New Folder/NEW.txt"},
        {"C:\\users\\.\\..\\..\\users\\" + login + "\\AppData\\Roaming", roaming},
        {"\\users\\" + login + "\\appdata\\roaming", roaming},
        {"Z:\\tmp\\x", "/tmp/x"},
        {"/already/a/host/path", "/already/a/host/path"},
        {"", ""},
        {"relative\\path", ""},
        {"\\\\server\\share\\file", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HostPath(c.windows), c.host) << c.windows.toStdString();
}

TEST(Paths, HostPathsMapBackToTheirDrive)
{
    fixtures::TemporaryPrefix prefix;
    const QString login = platform::LoginName();
    struct Case { QString host; QString windows; };
    const Case cases[] = {
        {"/tmp/x", "Z:\\tmp\\x"},
        {"/", "Z:\\"},
        {prefix.HostPath("drive_c"), "C:\\"},
        {prefix.HostPath("drive_c/users/" + login + "/Documents/"), "C:\\users\\" + login + "\\Documents\\"},
        {prefix.HostPath("drive_c/not/yet/there.txt"), "C:\\not\\yet\\there.txt"},
        {prefix.HostPath("dosdevices/c:/windows"), "C:\\windows"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WindowsPath(c.host), c.windows) << c.host.toStdString();
        // HostPath resolves C: through drive_c rather than the dosdevices link, so the expected
        // host path is rewritten the same way before comparing. cleanPath evens out trailing
        // slashes.
        EXPECT_EQ(QDir::cleanPath(HostPath(c.windows)), QDir::cleanPath(QFileInfo(c.host).absoluteFilePath()).replace("dosdevices/c:", "drive_c"))
            << c.windows.toStdString();
    }
}

TEST(Paths, OtherDrivesFollowTheirLinks)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("elsewhere/Data/a.pst");
    // Adding d: under dosdevices as a link is all it takes to give the prefix a D: drive.
    ASSERT_TRUE(QFile::link(prefix.HostPath("elsewhere"), prefix.HostPath("dosdevices/d:")));
    // Upper-case components resolve to the case found on disk under the linked folder.
    EXPECT_EQ(HostPath("D:\\DATA\\A.PST"), prefix.HostPath("elsewhere/Data/a.pst"));
    EXPECT_EQ(WindowsPath(prefix.HostPath("elsewhere/Data/a.pst")), "D:\\Data\\a.pst");
}

// A user folder Wine links out of drive_c (Documents to ~/Documents) is still
// a place on C: for a path through it.
TEST(Paths, AUserFolderLinkedOutOfTheDriveStaysOnIt)
{
    fixtures::TemporaryPrefix prefix;
    const QString login = platform::LoginName();
    prefix.WithFile("home/Linked/Backups/a.kel");
    QDir().mkpath(prefix.HostPath("drive_c/users/" + login));
    // A link inside drive_c that points outside it, as Wine makes for user folders.
    ASSERT_TRUE(QFile::link(prefix.HostPath("home/Linked"), prefix.HostPath("drive_c/users/" + login + "/Linked")));
    // A path through the link stays on C: because it is mapped by where it was reached, not by the
    // link's target.
    EXPECT_EQ(WindowsPath(prefix.HostPath("drive_c/users/" + login + "/Linked/Backups/")),
              "C:\\users\\" + login + "\\Linked\\Backups\\");
    // The folder the link leads to is reached through Z: only.
    EXPECT_EQ(WindowsPath(prefix.HostPath("home/Linked/Backups/a.kel")),
              "Z:" + prefix.HostPath("home/Linked/Backups/a.kel").replace(u'/', u'\\'));
}

TEST(Paths, APlaceIsShownInTheWindowsFormOnTheMachinesDrivesAndAsItsHostPathElsewhere)
{
    fixtures::TemporaryPrefix prefix;
    const QString login = platform::LoginName();
    prefix.WithFile("drive_c/users/" + login + "/Documents/Backups/a.kel");
    prefix.WithFile("elsewhere/Data/a.pst");
    ASSERT_TRUE(QFile::link(prefix.HostPath("elsewhere"), prefix.HostPath("dosdevices/d:")));
    const QString documents = "C:\\users\\" + login + "\\Documents\\";

    struct Case { const char *what; QString path; QString shown; };
    // Places under drive_c or a linked drive are shown in Windows form. Z: paths and host paths
    // outside the prefix are shown as host paths. A drive letter the prefix lacks, a UNC path, a
    // relative path and an empty string come back unchanged.
    const Case cases[] = {
        {"Windows path on C:", documents + "Backups\\", documents + "Backups\\"},
        {"host path on C:", prefix.HostPath("drive_c/users/" + login + "/Documents/Backups/"), documents + "Backups\\"},
        {"host file on C:", prefix.HostPath("drive_c/users/" + login + "/Documents/Backups/a.kel"),
         documents + "Backups\\a.kel"},
        {"host path on D:", prefix.HostPath("elsewhere/Data/a.pst"), "D:\\Data\\a.pst"},
        {"host path elsewhere", "/tmp/Backups/", "/tmp/Backups/"},
        {"Z: path", "Z:\\tmp\\Backups\\", "/tmp/Backups/"},
        {"Z: path to the root", "Z:\\", "/"},
        {"a drive the prefix lacks", "Q:\\Backups\\", "Q:\\Backups\\"},
        {"network share", "\\\\server\\share\\", "\\\\server\\share\\"},
        {"relative", "Backups\\a.kel", "Backups\\a.kel"},
        {"empty", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::ShownPath(c.path), c.shown) << c.what;
}

} // namespace
