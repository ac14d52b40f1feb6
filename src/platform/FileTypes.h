#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Registers a document type (".kel") with the Linux desktop for the current
// user: a shared-MIME-info package that gives files of the extension the type
// "application/x-<type name>" and a ".desktop" entry that opens them with the
// executable, both under $XDG_DATA_HOME. The argument "%1" stands for the file.
// False when the files cannot be written.
bool RegisterFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &executable, const QString &argument);

// Installs the program's icon (a 64 by 64 PNG picture) in the user's icon
// theme folder under $XDG_DATA_HOME, where the desktop entries of the
// registered types find it by its name. False when it cannot be written.
bool InstallDesktopIcon(const QByteArray &png);

// True when the type's desktop entry opens files with a command that contains
// the executable path (compared without regard to case).
bool IsFileTypeRegistered(const QString &typeName, const QString &executable);

// The MIME type name of a document type.
QString MimeTypeName(const QString &typeName);

} // namespace platform
