#pragma once

#include <QString>

namespace platform {

// Whether a source file can be read whole right now.
enum class FileUse {
    Free,         // readable, and no other process holds it open
    InUse,        // another process holds it open, or opening it failed otherwise
    AccessDenied, // this user may not read it
    Missing,      // it no longer exists
};

// Tests a file (a Windows path in the prefix or a host path) the way `fuser`
// finds its users: another process of ours holds it open when one of the
// descriptors under /proc/<pid>/fd names the same file; another run of this
// program that has it open for reading only does not count. The file is only
// ever opened for reading, so the test cannot change or truncate it.
FileUse TestFileUse(const QString &path);

} // namespace platform
