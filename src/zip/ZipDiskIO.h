#pragma once

#include <QString>

namespace zip {

// The room left on the drive that holds Path (an engine path; the file need
// not exist yet); -1 when it cannot be determined.
qint64 DiskFreeSpace(const QString &path);

// The bytes per cluster of that drive; 4096 when it cannot be determined.
qint64 DiskClusterSize(const QString &path);

} // namespace zip
