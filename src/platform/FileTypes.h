#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Registers a document type (".kel") with the Linux desktop for the current
// user: a shared-MIME-info package that gives files of the extension the type
// "application/x-<type name>", named by the description and shown with the
// type's icon (InstallFileTypeIcon), and a ".desktop" entry that opens them
// with the executable in the current prefix, both under $XDG_DATA_HOME, made
// the type's default application in $XDG_CONFIG_HOME/mimeapps.list. The
// argument "%1" stands for the file. Registering again (from another prefix, say)
// rewrites them. False when the files cannot be written, with the folder
// that refused them in `unwritableFolder`.
bool RegisterFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &executable, const QString &argument, QString *unwritableFolder = nullptr);

// The sizes in pixels at which menus and file managers look for an icon.
const QList<int> &DesktopIconSizes();

// Installs the program's icon at one of those sizes (a PNG picture of size by
// size pixels) in the user's icon theme folder under $XDG_DATA_HOME, where the
// desktop entries of the registered types find it by its name. False when it
// cannot be written.
bool InstallDesktopIcon(int size, const QByteArray &png);

// Installs a document type's own icon at one of those sizes, under the name
// its MIME package gives it, so that file managers show files of each type
// with their icon. False when it cannot be written.
bool InstallFileTypeIcon(const QString &typeName, int size, const QByteArray &png);

// True when the type's desktop entry opens files with the executable (its
// path compared without regard to case) in the current prefix, and the
// desktop opens files of the type with that entry (the user's default
// application for the type, or where none is set, the entries' cache).
bool IsFileTypeRegistered(const QString &typeName, const QString &executable);

// The MIME type name of a document type.
QString MimeTypeName(const QString &typeName);

// The icon name of a document type ("application-x-<type name>").
QString MimeTypeIconName(const QString &typeName);

} // namespace platform
