#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes the bytes to a temporary file beside the target, flushes it to disk
// and renames it into place, so the old file stays whole until the new one is.
// False with a readable error when any step fails; the target is then untouched.
bool WriteFileAtomically(const QString &path, const QByteArray &content, QString *error = nullptr);

// Renames a complete file (host paths, same folder) over the target in one
// step and makes the rename durable; the old target stays until then. False
// with a readable error when it cannot.
bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error = nullptr);

} // namespace platform
