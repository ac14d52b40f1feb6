#pragma once

#include <QtGlobal>

namespace platform {

// Reads up to `count` bytes at `position` of an open file without moving its
// position, so that several threads may read one file at once. Returns the
// bytes read (0 at the end of the file), or -1 with errno set.
qint64 ReadAt(int fd, qint64 position, void *buffer, qint64 count);

} // namespace platform
