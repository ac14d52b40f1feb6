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

// A path as the user is shown it, whichever form it is kept in, so a place
// reads the same in every control, page, report and message: a place on one
// of the prefix's drives in its Windows form ("C:\users\..."), a place only
// the drive of the host's root reaches (Wine's Z:) as its host path
// ("/home/..."). A path it cannot place (a drive the prefix lacks, a network
// share, a relative path) is shown as written.
QString ShownPath(const QString &path);

// A file named on the program's command line, where the shell hands over
// paths of this machine: a Windows path (with a drive letter, or beginning
// with "\") stays as it is; a relative host path becomes absolute against the
// current folder, an absolute one stays as written.
QString CommandLinePath(const QString &argument);

// The host folder a drive letter of the prefix stands for, with its links
// resolved; empty when the prefix has no such drive.
QString DriveHostFolder(QChar letter);

} // namespace platform
