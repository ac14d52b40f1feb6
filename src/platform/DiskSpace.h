#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {

// What a file system offers to a file written on it.
struct DiskSpace
{
    qint64 freeBytes = 0;   // bytes an unprivileged writer may still use
    qint64 clusterSize = 0; // the unit in which files take up room
};

// Looks up the file system of a host path: a file or folder, or one that is
// still to be created (then its folder). Tests install their own probe to
// simulate small volumes.
using DiskSpaceProbe = std::function<std::optional<DiskSpace>(const QString &hostPath)>;

// Empty when the file system cannot be asked.
std::optional<DiskSpace> QueryDiskSpace(const QString &hostPath);

// Installs a probe and returns the one it replaces (empty for the default).
DiskSpaceProbe SetDiskSpaceProbe(DiskSpaceProbe probe);

// Installs a probe for the lifetime of the object.
class ScopedDiskSpaceProbe
{
public:
    explicit ScopedDiskSpaceProbe(DiskSpaceProbe probe) : m_previous(SetDiskSpaceProbe(std::move(probe))) {}
    ~ScopedDiskSpaceProbe() { SetDiskSpaceProbe(std::move(m_previous)); }
    ScopedDiskSpaceProbe(const ScopedDiskSpaceProbe &) = delete;
    ScopedDiskSpaceProbe &operator=(const ScopedDiskSpaceProbe &) = delete;

private:
    DiskSpaceProbe m_previous;
};

} // namespace platform
