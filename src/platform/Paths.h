#pragma once

#include <QString>

namespace platform {

// The host path of a Windows path in the prefix: the drive letter through the
// prefix's "dosdevices" links, each further component matched without regard
// to case against what exists (as Wine does); components that do not exist
// are kept as written. "/" and "\" both separate; a trailing separator stays.
// A path beginning with "/" is already a host path and is returned unchanged.
// Empty for a path it cannot place (no drive, an unknown form).
QString HostPath(const QString &windowsPath);

// The Windows path of a host path: on the drive whose folder holds it (C: for
// drive_c), else on Z:, which Wine maps to "/". Relative paths are taken from
// the current folder.
QString WindowsPath(const QString &hostPath);

// The host folder a drive letter of the prefix stands for, with its links
// resolved; empty when the prefix has no such drive.
QString DriveHostFolder(QChar letter);

} // namespace platform
