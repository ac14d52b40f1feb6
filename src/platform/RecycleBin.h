#pragma once

#include <QString>

namespace platform {

// Moves a file or folder (host path) to the freedesktop trash. False, with the
// reason, when it cannot, for example on a volume without a trash; the file
// is then left where it is, never deleted for good.
bool MoveToTrash(const QString &hostPath, QString *error = nullptr);

} // namespace platform
