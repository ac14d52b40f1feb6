/*
 * Raises the soft limit on open descriptors to the requested count plus a reserve of 256. It does
 * so only when the current soft limit is lower and the hard limit allows the new value.
 */
#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

namespace platform {

namespace {

// Descriptors the process needs for everything else it does.
constexpr rlim_t kOtherFiles = 256;

} // namespace

bool AllowOpenFiles(int count)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    const rlim_t wanted = static_cast<rlim_t>(count) + kOtherFiles;
    // An unlimited or large enough soft limit is left alone, so the limit is never lowered.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace platform
