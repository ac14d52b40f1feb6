/*
 * Tests platform::QueryDiskSpace on a temporary folder: a file not yet written is measured on its
 * folder's file system, a path under a missing folder yields nothing, and a ScopedDiskSpaceProbe
 * replaces the answer only while it is alive.
 */
#include "platform/DiskSpace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DiskSpace, AFileYetToBeWrittenLandsOnItsFoldersFileSystem)
{
    QTemporaryDir folder;
    const auto space = platform::QueryDiskSpace(folder.path());
    ASSERT_TRUE(space);
    EXPECT_GT(space->freeBytes, 0);
    EXPECT_GT(space->clusterSize, 0);
    const auto file = platform::QueryDiskSpace(folder.filePath(QStringLiteral("next-volume.zip")));
    ASSERT_TRUE(file);
    // Equal cluster sizes tie the unwritten file's answer to the file system of its folder.
    EXPECT_EQ(file->clusterSize, space->clusterSize);
    EXPECT_FALSE(platform::QueryDiskSpace(QStringLiteral("/no such folder/file")));
}

TEST(DiskSpace, AnInstalledProbeAnswersUntilItsScopeEnds)
{
    QTemporaryDir folder;
    {
        platform::ScopedDiskSpaceProbe probe([](const QString &) {
            return std::optional<platform::DiskSpace>(platform::DiskSpace{1457664, 512});
        });
        EXPECT_EQ(platform::QueryDiskSpace(folder.path())->freeBytes, 1457664);
    }
    const auto real = platform::QueryDiskSpace(folder.path());
    ASSERT_TRUE(real);
    EXPECT_FALSE(real->freeBytes == 1457664 && real->clusterSize == 512);
}

} // namespace
