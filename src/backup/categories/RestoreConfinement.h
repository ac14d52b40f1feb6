#pragma once

#include <QString>
#include <QStringList>

// Where a restore may write. Paths in a backup (entry names, recorded
// original paths) are outside input: a category restores a file only to a
// place inside its own folders on this computer.

// The absolute Windows form of the path: "/" read as "\", "." and ".."
// resolved, repeated separators dropped, the drive letter in upper case, no
// trailing backslash; a host path ("/...") is taken on its Windows drive.
// Empty when the path is not absolute on a drive letter, climbs above the
// drive, or holds a NUL, a stream colon or a component of dots and blanks
// that Windows would read as another one.
QString NormalizeRestorePath(const QString &path);

// True when the target lies below one of the roots, both as written and on
// the host with every link below the root followed.
bool IsInsideRestoreRoots(const QString &target, const QStringList &roots);

// The target when it lies inside the roots; otherwise raises an Exception
// with the text that names the category and the refused path.
QString ConfineRestoreTarget(const QString &target, const QStringList &roots, const QString &caption);

// Whether a file may be restored to the place that a backup recorded or a
// user chose: on a drive of the prefix that does not stand for the host's
// root (Z:), and outside the Windows folder and the program folders, also
// where another drive letter or a link leads there. The restore wizard asks
// the same of the folders a user picks.
bool IsAllowedRestorePlace(const QString &path);

// The folder a category restores recorded data to.
struct TRestorePlace
{
    // With a trailing backslash.
    QString Folder;
    // The recorded folder was not allowed; the default one is used.
    bool Redirected = false;
};

// The recorded folder when it is an allowed place, else the category's
// default folder.
TRestorePlace ChooseRestorePlace(const QString &recordedFolder, const QString &defaultFolder);
