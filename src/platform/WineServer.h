#pragma once

#include <QString>

namespace platform {

// True while a wineserver runs for the prefix: its server folder (named by
// the prefix folder's device and inode) holds a socket and a lock that a
// running server keeps locked.
bool IsWineServerRunning(const QString &prefixPath);

} // namespace platform
