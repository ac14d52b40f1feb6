/*
 * Resolves a CSIDL identifier to a Windows path. Identifiers in kFolderVariables come only from
 * expanding an environment placeholder. Those in kFolderNames map to a shell folder value name,
 * whose WineShellFolders entry supplies the common flag and the default, and ShellFolderValue then
 * reads the registry. Either way trailing backslashes are cut, and an identifier in neither table
 * gives an empty string.
 */
#include "platform/SpecialFolders.h"

#include "platform/Environment.h"
#include "platform/RegistryStore.h"
#include "platform/WineDefaults.h"

namespace platform {

namespace {

const QString kShellFolders = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
const QString kUserShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");

struct FolderName
{
    int csidl;
    const char *valueName;
};

// Desktop and DesktopDirectory share the value name "Desktop", so both resolve to the same path.
constexpr FolderName kFolderNames[] = {
    {csidl::Desktop, "Desktop"},
    {csidl::Programs, "Programs"},
    {csidl::Personal, "Personal"},
    {csidl::Favorites, "Favorites"},
    {csidl::Startup, "StartUp"},
    {csidl::Recent, "Recent"},
    {csidl::SendTo, "SendTo"},
    {csidl::StartMenu, "Start Menu"},
    {csidl::MyMusic, "My Music"},
    {csidl::MyVideo, "My Videos"},
    {csidl::DesktopDirectory, "Desktop"},
    {csidl::NetHood, "NetHood"},
    {csidl::Fonts, "Fonts"},
    {csidl::Templates, "Templates"},
    {csidl::CommonStartMenu, "Common Start Menu"},
    {csidl::CommonPrograms, "Common Programs"},
    {csidl::CommonStartup, "Common StartUp"},
    {csidl::CommonDesktopDirectory, "Common Desktop"},
    {csidl::AppData, "AppData"},
    {csidl::PrintHood, "PrintHood"},
    {csidl::LocalAppData, "Local AppData"},
    {csidl::CommonFavorites, "Common Favorites"},
    {csidl::InternetCache, "Cache"},
    {csidl::Cookies, "Cookies"},
    {csidl::History, "History"},
    {csidl::CommonAppData, "Common AppData"},
    {csidl::MyPictures, "My Pictures"},
    {csidl::CommonTemplates, "Common Templates"},
    {csidl::CommonDocuments, "Common Documents"},
};

// Folders that are no shell folder values but environment variables.
struct FolderVariable
{
    int csidl;
    const char *placeholderPath;
};

// Unlike the table above, these never touch the registry.
constexpr FolderVariable kFolderVariables[] = {
    {csidl::Windows, "%SystemRoot%"},
    {csidl::System, "%SystemRoot%\\system32"},
    {csidl::ProgramFiles, "%ProgramFiles%"},
    {csidl::Profile, "%USERPROFILE%"},
    {csidl::ProgramFilesCommon, "%CommonProgramFiles%"},
};

QString WithoutTrailingBackslash(QString path)
{
    // At least three characters stay, so "C:\" keeps its backslash while "C:\Windows\\" becomes
    // "C:\Windows".
    while (path.size() > 3 && path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

QString ShellFolderValue(const ShellFolderDefault &folder)
{
    RegistryStore &store = RegistryStore::Instance();
    // Common folders are read from HKEY_LOCAL_MACHINE and the others from HKEY_CURRENT_USER.
    const RootKey root = folder.common ? RootKey::LocalMachine : RootKey::CurrentUser;
    const QString name = QString::fromLatin1(folder.valueName);
    // A value counts only when it is REG_SZ or REG_EXPAND_SZ and not empty; otherwise the next
    // source is tried.
    if (const auto value = store.ReadValue(root, kShellFolders, name); value && value->IsString() && !value->ToString().isEmpty())
        return value->ToString();
    if (const auto value = store.ReadValue(root, kUserShellFolders, name); value && value->IsString() && !value->ToString().isEmpty())
        return ExpandEnvironmentStrings(value->ToString());
    return ExpandEnvironmentStrings(QString::fromLatin1(folder.placeholderPath));
}

} // namespace

QString SpecialFolderPath(int csidl)
{
    for (const FolderVariable &folder : kFolderVariables)
        if (folder.csidl == csidl)
            return WithoutTrailingBackslash(ExpandEnvironmentStrings(QString::fromLatin1(folder.placeholderPath)));
    for (const FolderName &folder : kFolderNames) {
        if (folder.csidl != csidl)
            continue;
        // If no WineShellFolders entry has that value name, the result is empty.
        for (const ShellFolderDefault &entry : WineShellFolders())
            if (qstrcmp(entry.valueName, folder.valueName) == 0)
                return WithoutTrailingBackslash(ShellFolderValue(entry));
    }
    return {};
}

} // namespace platform
