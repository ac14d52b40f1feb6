/*
 * Asks the platform about the drive under an engine path. Free space falls back to -1. A failed
 * query or a zero cluster size makes the cluster size fall back to 4096.
 */
#include "zip/ZipDiskIO.h"

#include "platform/DiskSpace.h"
#include "zip/ZipLib.h"

namespace zip {

namespace {

constexpr qint64 kDefaultClusterSize = 4096;

} // namespace

qint64 DiskFreeSpace(const QString &path)
{
    const auto space = platform::QueryDiskSpace(HostFileName(path));
    return space ? space->freeBytes : -1;
}

qint64 DiskClusterSize(const QString &path)
{
    const auto space = platform::QueryDiskSpace(HostFileName(path));
    return space && space->clusterSize > 0 ? space->clusterSize : kDefaultClusterSize;
}

} // namespace zip
