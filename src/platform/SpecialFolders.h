#pragma once

#include <QString>

namespace platform {

// Shell folder identifiers (CSIDL) the program asks for.
namespace csidl {
inline constexpr int Desktop = 0x00;
inline constexpr int Programs = 0x02;
inline constexpr int Personal = 0x05;
inline constexpr int Favorites = 0x06;
inline constexpr int Startup = 0x07;
inline constexpr int Recent = 0x08;
inline constexpr int SendTo = 0x09;
inline constexpr int StartMenu = 0x0b;
inline constexpr int MyMusic = 0x0d;
inline constexpr int MyVideo = 0x0e;
inline constexpr int DesktopDirectory = 0x10;
inline constexpr int NetHood = 0x13;
inline constexpr int Fonts = 0x14;
inline constexpr int Templates = 0x15;
inline constexpr int CommonStartMenu = 0x16;
inline constexpr int CommonPrograms = 0x17;
inline constexpr int CommonStartup = 0x18;
inline constexpr int CommonDesktopDirectory = 0x19;
inline constexpr int AppData = 0x1a;
inline constexpr int PrintHood = 0x1b;
inline constexpr int LocalAppData = 0x1c;
inline constexpr int CommonFavorites = 0x1f;
inline constexpr int InternetCache = 0x20;
inline constexpr int Cookies = 0x21;
inline constexpr int History = 0x22;
inline constexpr int CommonAppData = 0x23;
inline constexpr int Windows = 0x24;
inline constexpr int System = 0x25;
inline constexpr int ProgramFiles = 0x26;
inline constexpr int MyPictures = 0x27;
inline constexpr int Profile = 0x28;
inline constexpr int ProgramFilesCommon = 0x2b;
inline constexpr int CommonTemplates = 0x2d;
inline constexpr int CommonDocuments = 0x2e;
} // namespace csidl

// The Windows path of a special folder, without trailing backslash: the
// prefix's "Shell Folders" value (of HKEY_LOCAL_MACHINE for the common
// folders), else its "User Shell Folders" value expanded, else Wine's
// default. Empty for an identifier it does not know.
QString SpecialFolderPath(int csidl);

} // namespace platform
