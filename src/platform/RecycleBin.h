#pragma once

#include <QString>

namespace platform {

// Moves a file or folder (host path) to the freedesktop trash. False, with the
// reason, when it cannot, for example on a volume without a trash; the file
// is then left where it is, never deleted for good. `pathInTrash` receives
// where the file went.
bool MoveToTrash(const QString &hostPath, QString *error = nullptr, QString *pathInTrash = nullptr);

// Moves a file that MoveToTrash put into the trash back to its place (host
// paths) and drops its trash record. False when the place is taken or the
// file cannot be moved.
bool RestoreFromTrash(const QString &pathInTrash, const QString &hostPath);

} // namespace platform
