/*
 * Maps the Windows and Office version enums to their texts through two constant tables indexed by
 * the enum value. The tables must keep the order of TWindowsVersion and TOfficeVersion.
 * std::array::at throws std::out_of_range for a value past the table's end. A null display entry
 * falls back to the program's numbered "Unknown" text.
 */
#include "functions/ZqCommonTypes.h"

#include "functions/ZqGlobalStringIDs.h"

#include <array>

namespace {

// The global text ID shown for a version that has no display name.
constexpr int kUnknownTextId = 1076;

struct WindowsVersionNames
{
    const char *identifier;
    const char *display; // null: the numbered text "Unknown"
};

// Index 0 is wvOther, whose identifier is only ever produced, never matched.
constexpr std::array<WindowsVersionNames, 9> kWindowsVersions{{
    {"wvOther", nullptr},
    {"wv95", "Windows 95"},
    {"wv98", "Windows 98"},
    {"wvME", "Windows ME"},
    {"wvNT", "Windows NT"},
    {"wv2000", "Windows 2000"},
    {"wvXP", "Windows XP"},
    {"wvVista", "Windows Vista"},
    {"wvWin7", "Windows 7"},
}};

struct OfficeVersionNames
{
    const char *display; // null: the numbered text "Unknown"
    const char *registryNumber;
};

// The ovNone entry holds empty texts rather than null, so its name is empty instead of "Unknown".
constexpr std::array<OfficeVersionNames, 9> kOfficeVersions{{
    {nullptr, ""},
    {"Office 98", "8.0"},
    {"Office 2000", "9.0"},
    {"Office XP", "10.0"},
    {"Office 2003", "11.0"},
    {"Office 2007", "12.0"},
    {"Office 2010 v13", "13.0"},
    {"Office 2010", "14.0"},
    {"", ""},
}};

} // namespace

QString WindowsVersionText(TWindowsVersion version, bool identifier)
{
    const WindowsVersionNames &names = kWindowsVersions.at(version);
    if (identifier)
        return QString::fromLatin1(names.identifier);
    // The display text may be null here but the identifier never is.
    return names.display ? QString::fromLatin1(names.display) : GlobalString(kUnknownTextId);
}

TWindowsVersion WindowsVersionOfText(const QString &text)
{
    const QString upper = text.toUpper();
    // Starts at 1: wvOther is the result when nothing matches, so its entry needs no check.
    // Example: "WVXP" and "wvxp" both give wvXP.
    for (std::size_t i = 1; i < kWindowsVersions.size(); ++i) {
        if (upper == QString::fromLatin1(kWindowsVersions[i].identifier).toUpper())
            return TWindowsVersion(i);
    }
    return wvOther;
}

QString OfficeVersionName(TOfficeVersion version)
{
    const OfficeVersionNames &names = kOfficeVersions.at(version);
    return names.display ? QString::fromLatin1(names.display) : GlobalString(kUnknownTextId);
}

QString OfficeVersionNumber(TOfficeVersion version)
{
    return QString::fromLatin1(kOfficeVersions.at(version).registryNumber);
}
