#pragma once

#include <QString>

namespace platform {

// The Wine prefix that stands for the Windows machine: WINEPREFIX, else ~/.wine.
QString PrefixPath();

// False when WINEPREFIX is set to a path that does not start with "/" (the
// empty path included): Wine refuses such a prefix, and so does the program.
bool IsPrefixSettingAbsolute();

// The Unix login name, which Wine uses for the user's folders under C:\users\.
QString LoginName();

// The Windows profile folder of the user, "C:\users\<login>".
QString UserProfileWindowsPath();

// Creates a minimal prefix that Wine accepts (drives, user and machine
// registry with the shell folders and environment Wine writes) when the
// prefix folder does not exist or is an empty folder. False with an error
// when it cannot be made or WINEPREFIX is not an absolute path.
bool EnsurePrefix(QString *error = nullptr);

} // namespace platform
