#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// What an update makes of a file's current content: the new content, or
// none to leave the file as it is.
using TContentChange = std::function<std::optional<QByteArray>(const QByteArray &current)>;

// Replaces an existing file (a host path) by what `change` makes of its
// current content, holding an exclusive advisory lock (flock) on the file
// from the reading until its replacement is renamed into place: processes
// that update one file this way run one after the other, and none loses
// another's update. An updater that waited while the file was replaced
// locks the new file and reads that. Waits at most `timeout` for the lock.
// The file itself is only read, so the lock needs no file beside it.
// False when the file cannot be read, locked or replaced, with the system's
// reason in `reason` (the path is the caller's to name); the file is then
// unchanged. What `change` throws passes through, the file unchanged.
bool UpdateFileLocked(const QString &hostPath, std::chrono::milliseconds timeout, const TContentChange &change,
                      QString &reason);

} // namespace platform
