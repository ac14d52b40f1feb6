#include "samplemachine/WineAsWritten.h"

#include "platform/Prefix.h"
#include "samplemachine/PeImageWriter.h"

#include <QStringList>

namespace samplemachine {

namespace {

// What `wine reg`, `wine regedit` and `wine cmd` load under Wine 8, besides
// ntdll, which Wine maps itself. Outside a prefix's first start, Wine loads a
// built-in module only where the prefix has a file of that name.
const QStringList Programs = {"cmd.exe", "reg.exe", "regedit.exe", "start.exe"};
const QStringList Libraries = {"advapi32.dll", "gdi32.dll",   "kernel32.dll", "kernelbase.dll", "msvcrt.dll",
                               "sechost.dll",  "shcore.dll",  "shell32.dll",  "shlwapi.dll",    "ucrtbase.dll",
                               "user32.dll",   "version.dll", "win32u.dll",   "zlib1.dll"};

} // namespace

bool LetWineReadAsWritten(MachineWriter &machine)
{
    bool written = machine.File(platform::PrefixPath() + QStringLiteral("/.update-timestamp"), "disable\n");
    const QString system32 = QStringLiteral("C:\\windows\\system32\\");
    for (const QString &program : Programs)
        written = machine.File(system32 + program, MakeWinePlaceholderImage(false)) && written;
    for (const QString &library : Libraries)
        written = machine.File(system32 + library, MakeWinePlaceholderImage(true)) && written;
    return written;
}

} // namespace samplemachine
