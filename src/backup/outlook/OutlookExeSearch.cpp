/*
 * Each search gathers candidate paths of OUTLOOK.EXE from one source in the registry or file
 * system and returns the first one that exists as a file, or an empty string. Command lines read
 * from the registry are reduced to an executable path by
 * TOutlookApplication::GetExePathFromCommandLine. The functions share no state and can be called
 * in any order.
 */
#include "backup/outlook/OutlookExeSearch.h"

#include "backup/outlook/OutlookApplication.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFunctions.h"

#include <QStringList>

namespace outlookexe {

namespace {

const QString ExeName = QStringLiteral("OUTLOOK.EXE");

QString Existing(const QString &path)
{
    // An empty path is rejected before the file system is asked.
    return !path.isEmpty() && FileExistsQuiet(path) ? path : QString();
}

QString FirstExisting(const QStringList &paths)
{
    // The order of the list is the order of preference.
    for (const QString &path : paths)
        if (const QString found = Existing(path); !found.isEmpty())
            return found;
    return {};
}

QString FirstExistingKey(TRootKey root, const QStringList &keys)
{
    for (const QString &key : keys)
        if (RegKeyExists(root, key))
            return key;
    return {};
}

QString DefaultValue(TRootKey root, const QString &key)
{
    // Reads the value with the empty name, which is the key's default value in the Windows
    // registry.
    return RegReadString(root, key, QString(), QString());
}

QString FromCommandsOf(const QStringList &keys)
{
    QStringList paths;
    for (const QString &key : keys)
        paths.append(TOutlookApplication::GetExePathFromCommandLine(DefaultValue(HKEY_CLASSES_ROOT, key)));
    return FirstExisting(paths);
}

QString FileNamePart(const QString &path)
{
    // Without a backslash, lastIndexOf gives -1 and the whole text is returned:
    // "C:\Office\OUTLOOK.EXE" gives "OUTLOOK.EXE".
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

} // namespace

QString FromAppPaths()
{
    return FirstExisting({
        DefaultValue(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE\\")),
        DefaultValue(HKEY_LOCAL_MACHINE,
                     QStringLiteral("\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE\\")),
    });
}

QString FromMuiCache()
{
    // Only the first cache key that exists is searched, even if it holds no match.
    const QString cache = FirstExistingKey(HKEY_CURRENT_USER, {
        QStringLiteral("\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache"),
        QStringLiteral("\\Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache"),
        QStringLiteral("\\Software\\Classes\\Wow6432Node\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache"),
        QStringLiteral("\\Software\\Wow6432Node\\Microsoft\\Windows\\ShellNoRoam\\MUICache"),
    });
    if (cache.isEmpty())
        return {};
    // Each value name is treated as a file path. Its file name is compared upper-cased, so
    // "outlook.exe" matches too.
    for (const QString &name : RegGetValueNames(HKEY_CURRENT_USER, cache))
        if (FileNamePart(name).toUpper() == ExeName)
            if (const QString found = Existing(name); !found.isEmpty())
                return found;
    return {};
}

QString FromOfficeProgramDir()
{
    // Newest first. All native keys are built before the Wow6432Node ones, so every native version
    // is tried before the 32-bit view.
    const QStringList versions = {QStringLiteral("14.0"), QStringLiteral("12.0"), QStringLiteral("11.0"),
                                  QStringLiteral("10.0"), QStringLiteral("9.0")};
    QStringList keys;
    for (const QString &base : {QStringLiteral("Software\\Microsoft\\Office\\"),
                                QStringLiteral("Software\\Wow6432Node\\Microsoft\\Office\\")})
        for (const QString &version : versions)
            keys.append(base + version);
    const QString office = FirstExistingKey(HKEY_CURRENT_USER, keys);
    if (office.isEmpty())
        return {};
    const QString folder = RegReadString(HKEY_CURRENT_USER, office + QStringLiteral("\\Word\\Options"),
                                         QStringLiteral("PROGRAMDIR"), QString());
    // The executable is looked for directly in the PROGRAMDIR folder.
    return folder.isEmpty() ? QString() : Existing(AddTrailingBackslash(folder) + ExeName);
}

QString FromOpenWithCommands()
{
    return FromCommandsOf({
        QStringLiteral("\\.htm\\OpenWithList\\Excel.exe\\shell\\edit\\command"),
        QStringLiteral("\\.htm\\OpenWithList\\Microsoft Office Excel\\shell\\edit\\command"),
        QStringLiteral("\\.htm\\OpenWithList\\Microsoft Office Word\\shell\\edit\\command"),
        QStringLiteral("\\.htm\\OpenWithList\\WinWord.exe\\shell\\edit\\command"),
    });
}

QString FromComServers()
{
    QStringList keys;
    // Each of the four ids is set into the same class-id pattern to form one key path.
    for (const char *classId : {"0006729A", "0006F01A", "0006F063", "0006F069"})
        keys.append(QStringLiteral("\\CLSID\\{%1-0000-0000-C000-000000000046}\\InprocServer32").arg(QLatin1String(classId)));
    return FromCommandsOf(keys);
}

QString FromProgramFiles()
{
    QString programFiles = QStringLiteral("%PROGRAMFILES%");
    // The placeholder is expanded in place into the Program Files folder.
    ExpandPathPlaceholders(programFiles);
    QStringList paths;
    // From Office14 down to Office8, so a newer installation is preferred.
    for (const char *folder : {"Office14", "Office12", "Office11", "Office10", "Office9", "Office8"})
        paths.append(AddTrailingBackslash(programFiles) + QStringLiteral("Microsoft Office\\") + QLatin1String(folder)
                     + u'\\' + ExeName);
    return FirstExisting(paths);
}

} // namespace outlookexe
