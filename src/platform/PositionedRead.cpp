/*
 * Wraps pread and retries a call that a signal interrupted, so callers see only a real count or a
 * real error.
 */
#include "platform/PositionedRead.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

qint64 ReadAt(int fd, qint64 position, void *buffer, qint64 count)
{
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, static_cast<std::size_t>(count), static_cast<off_t>(position));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace platform
