#pragma once

#include <QString>

namespace platform {

// The Wine prefix that stands for the Windows machine: WINEPREFIX, else ~/.wine.
QString PrefixPath();

// The Unix login name, which Wine uses for the user's folders under C:\users\.
QString LoginName();

// The Windows profile folder of the user, "C:\users\<login>".
QString UserProfileWindowsPath();

// Creates a minimal prefix that Wine accepts (drives, user and machine
// registry with the shell folders and environment Wine writes) when the
// prefix folder does not exist. False with an error when it cannot be made.
bool EnsurePrefix(QString *error = nullptr);

} // namespace platform
