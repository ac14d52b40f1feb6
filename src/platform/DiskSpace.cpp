/*
 * Answers disk-space queries either from a probe that tests installed in a function-local static
 * or from statvfs on the path. An empty probe selects statvfs.
 */
#include "platform/DiskSpace.h"

#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

#include <utility>

namespace platform {

namespace {

DiskSpaceProbe &InstalledProbe()
{
    static DiskSpaceProbe probe;
    return probe;
}

std::optional<DiskSpace> StatFileSystem(const QString &hostPath)
{
    // A file that does not exist yet lands on the file system of its folder.
    QString existing = hostPath;
    if (!QFileInfo::exists(existing))
        existing = QFileInfo(hostPath).absolutePath();
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(existing).constData(), &info) != 0)
        return std::nullopt;
    // f_bavail counts in units of f_frsize, and f_bsize is used only when f_frsize reports 0.
    const auto unit = static_cast<qint64>(info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
    return DiskSpace{static_cast<qint64>(info.f_bavail) * unit, unit};
}

} // namespace

std::optional<DiskSpace> QueryDiskSpace(const QString &hostPath)
{
    const DiskSpaceProbe &probe = InstalledProbe();
    return probe ? probe(hostPath) : StatFileSystem(hostPath);
}

DiskSpaceProbe SetDiskSpaceProbe(DiskSpaceProbe probe)
{
    return std::exchange(InstalledProbe(), std::move(probe));
}

} // namespace platform
