#pragma once

#include <span>

namespace platform {

// A shell folder as Wine sets it up: the value name under "Shell Folders" and
// "User Shell Folders" (of HKEY_LOCAL_MACHINE for the common ones) and its
// default with environment placeholders, as "User Shell Folders" holds it.
struct ShellFolderDefault
{
    const char *valueName;
    bool common;
    const char *placeholderPath;
};

std::span<const ShellFolderDefault> WineShellFolders();

// A Windows environment variable that Wine always defines, with its default
// (placeholders expanded on use).
struct EnvironmentDefault
{
    const char *name;
    const char *placeholderValue;
};

std::span<const EnvironmentDefault> WineEnvironmentDefaults();

} // namespace platform
