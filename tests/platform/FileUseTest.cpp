/*
 * Tests platform::TestFileUse on files in a temporary prefix. Windows paths reach the host file
 * whatever their case. A file held open by another process through fixtures::FileHolder reads as
 * InUse until released, while the test process's own open files do not count. A missing file is
 * Missing and an unreadable one AccessDenied.
 */
#include "fixtures/FileHolder.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/FileUse.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::FileUse;

TEST(FileUse, FindsAFileHeldOpenByAnotherProcessAndNeverChangesIt)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/Mail/Outlook.pst", "data");
    const QString windowsPath = "C:\\mail\\OUTLOOK.pst";
    const QString hostPath = prefix.HostPath("drive_c/Mail/Outlook.pst");

    EXPECT_EQ(platform::TestFileUse(windowsPath), FileUse::Free);
    {
        // Our own descriptors do not count: the engine reads the file itself.
        QFile own(hostPath);
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(platform::TestFileUse(hostPath), FileUse::Free);
    }
    fixtures::FileHolder holder(hostPath);
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(platform::TestFileUse(windowsPath), FileUse::InUse);
    EXPECT_EQ(platform::TestFileUse(hostPath), FileUse::InUse);
    holder.Release();
    EXPECT_EQ(platform::TestFileUse(windowsPath), FileUse::Free);

    // Probing must leave the file's content untouched.
    EXPECT_EQ(prefix.ReadFile("drive_c/Mail/Outlook.pst"), "data");
    EXPECT_EQ(platform::TestFileUse("C:\\Mail\\gone.pst"), FileUse::Missing);
}

TEST(FileUse, AFileThisUserMayNotReadIsDenied)
{
    // Root bypasses the permission bits, so the denial can only be seen as another user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not deny reads to root";
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/locked.pst", "data");
    const QString hostPath = prefix.HostPath("drive_c/locked.pst");
    // Write-only for the owner leaves no read permission.
    ASSERT_TRUE(QFile::setPermissions(hostPath, QFile::WriteOwner));
    EXPECT_EQ(platform::TestFileUse(hostPath), FileUse::AccessDenied);
}

} // namespace
