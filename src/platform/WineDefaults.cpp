/*
 * Provides Wine's default shell folders and Windows environment variables as two constant tables,
 * exposed as spans. Paths keep their %NAME% placeholders for callers to expand. Some entries name
 * others in the tables, such as windir through %SystemRoot% to C:\windows, or name per-login
 * variables such as USERPROFILE.
 */
#include "platform/WineDefaults.h"

namespace platform {

namespace {

// Per-user folders come first, with common set to false; the Common entries, with common set to
// true, belong under HKEY_LOCAL_MACHINE. Each path is the unexpanded form kept under "User Shell
// Folders".
constexpr ShellFolderDefault kShellFolders[] = {
    {"AppData", false, "%USERPROFILE%\\AppData\\Roaming"},
    {"Cache", false, "%USERPROFILE%\\AppData\\Local\\Microsoft\\Windows\\INetCache"},
    {"Cookies", false, "%USERPROFILE%\\AppData\\Local\\Microsoft\\Windows\\INetCookies"},
    {"Desktop", false, "%USERPROFILE%\\Desktop"},
    {"Favorites", false, "%USERPROFILE%\\Favorites"},
    {"Fonts", false, "%SystemRoot%\\Fonts"},
    {"History", false, "%USERPROFILE%\\AppData\\Local\\Microsoft\\Windows\\History"},
    {"Local AppData", false, "%USERPROFILE%\\AppData\\Local"},
    {"My Music", false, "%USERPROFILE%\\Music"},
    {"My Pictures", false, "%USERPROFILE%\\Pictures"},
    {"My Videos", false, "%USERPROFILE%\\Videos"},
    {"NetHood", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Network Shortcuts"},
    {"Personal", false, "%USERPROFILE%\\Documents"},
    {"PrintHood", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts"},
    {"Programs", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"Recent", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},
    {"SendTo", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\SendTo"},
    {"Start Menu", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {"StartUp", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {"Templates", false, "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
    {"Common AppData", true, "%ProgramData%"},
    {"Common Desktop", true, "%PUBLIC%\\Desktop"},
    {"Common Documents", true, "%PUBLIC%\\Documents"},
    {"Common Favorites", true, "%USERPROFILE%\\Favorites"},
    {"Common Programs", true, "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"Common Start Menu", true, "%ProgramData%\\Microsoft\\Windows\\Start Menu"},
    {"Common StartUp", true, "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {"Common Templates", true, "%ProgramData%\\Microsoft\\Windows\\Templates"},
};

// USERPROFILE, USERNAME and HOMEPATH depend on the login and are computed.
constexpr EnvironmentDefault kEnvironment[] = {
    {"SystemDrive", "C:"},
    {"SystemRoot", "C:\\windows"},
    {"windir", "%SystemRoot%"},
    {"ProgramFiles", "C:\\Program Files"},
    {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
    {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
    {"ProgramData", "C:\\ProgramData"},
    {"ALLUSERSPROFILE", "C:\\ProgramData"},
    {"PUBLIC", "C:\\users\\Public"},
    {"HOMEDRIVE", "C:"},
    {"APPDATA", "%USERPROFILE%\\AppData\\Roaming"},
    {"LOCALAPPDATA", "%USERPROFILE%\\AppData\\Local"},
    {"TEMP", "%USERPROFILE%\\Temp"},
    {"TMP", "%USERPROFILE%\\Temp"},
    {"ComSpec", "%SystemRoot%\\system32\\cmd.exe"},
    {"OS", "Windows_NT"},
};

} // namespace

// The span views a static constexpr array, so it stays valid for the whole program and keeps the
// table's order.
std::span<const ShellFolderDefault> WineShellFolders()
{
    return kShellFolders;
}

// The same holds for the environment table. USERPROFILE, USERNAME and HOMEPATH are not in it and
// must be supplied by the caller.
std::span<const EnvironmentDefault> WineEnvironmentDefaults()
{
    return kEnvironment;
}

} // namespace platform
