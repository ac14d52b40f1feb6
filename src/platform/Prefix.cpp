/*
 * Locates the Wine prefix and, when it is missing or empty, builds a minimal one: the drive_c
 * folder tree, the c: and z: drive links, and the user and machine registry files. The registry
 * contents are assembled in memory as RegistryHive trees by NewUserHive and NewMachineHive. They
 * are then written whole through WriteFileAtomically, user.reg first. The profile path comes from
 * the login name, so the folders, the registry values and the profile list agree.
 */
#include "platform/Prefix.h"

#include "platform/AtomicFile.h"
#include "platform/WineDefaults.h"
#include "platform/WineRegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// Wine gives the prefix's user this security identifier.
const QString kUserSid = QStringLiteral("S-1-5-21-0-0-0-1000");
const QString kShellFolders = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
const QString kUserShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");

// The placeholders of Wine's shell folder defaults, as a new prefix has them.
QString ExpandDefault(const char *placeholderPath)
{
    QString path = QString::fromLatin1(placeholderPath);
    path.replace(QLatin1String("%USERPROFILE%"), UserProfileWindowsPath());
    path.replace(QLatin1String("%ProgramData%"), QLatin1String("C:\\ProgramData"));
    path.replace(QLatin1String("%PUBLIC%"), QLatin1String("C:\\users\\Public"));
    path.replace(QLatin1String("%SystemRoot%"), QLatin1String("C:\\windows"));
    return path;
}

void AddShellFolders(RegistryHive &hive, bool common)
{
    RegistryKey &shell = hive.root.Force(SplitKeyPath(kShellFolders));
    RegistryKey &userShell = hive.root.Force(SplitKeyPath(kUserShellFolders));
    // Shell Folders get the expanded paths as plain strings, while User Shell Folders keep the
    // placeholders as expandable strings. Each hive gets only the folders whose common flag
    // matches.
    for (const ShellFolderDefault &folder : WineShellFolders()) {
        if (folder.common != common)
            continue;
        const QString name = QString::fromLatin1(folder.valueName);
        shell.SetValue(name, RegistryValue::FromString(ExpandDefault(folder.placeholderPath)));
        userShell.SetValue(name, RegistryValue::FromString(QString::fromLatin1(folder.placeholderPath), RegExpandSz));
    }
}

void SetString(RegistryKey &key, const QString &name, const QString &text, RegistryType type = RegSz)
{
    key.SetValue(name, RegistryValue::FromString(text, type));
}

RegistryHive NewUserHive()
{
    RegistryHive hive = NewWineHive(QStringLiteral("REGISTRY\\User\\") + kUserSid);
    const QString profile = UserProfileWindowsPath();
    AddShellFolders(hive, false);
    RegistryKey &environment = hive.root.Force({QStringLiteral("Environment")});
    SetString(environment, QStringLiteral("TEMP"), profile + QLatin1String("\\Temp"));
    SetString(environment, QStringLiteral("TMP"), profile + QLatin1String("\\Temp"));
    RegistryKey &volatileEnvironment = hive.root.Force({QStringLiteral("Volatile Environment")});
    SetString(volatileEnvironment, QStringLiteral("APPDATA"), profile + QLatin1String("\\AppData\\Roaming"));
    SetString(volatileEnvironment, QStringLiteral("HOMEDRIVE"), QStringLiteral("C:"));
    SetString(volatileEnvironment, QStringLiteral("HOMEPATH"), profile.mid(2));
    SetString(volatileEnvironment, QStringLiteral("LOCALAPPDATA"), profile + QLatin1String("\\AppData\\Local"));
    SetString(volatileEnvironment, QStringLiteral("USERNAME"), LoginName());
    SetString(volatileEnvironment, QStringLiteral("USERPROFILE"), profile);
    return hive;
}

RegistryHive NewMachineHive()
{
    RegistryHive hive = NewWineHive(QStringLiteral("REGISTRY\\Machine"));
    RegistryKey &version = hive.root.Force(SplitKeyPath(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion")));
    SetString(version, QStringLiteral("CommonFilesDir"), QStringLiteral("C:\\Program Files\\Common Files"));
    SetString(version, QStringLiteral("ProgramFilesDir"), QStringLiteral("C:\\Program Files"));
    SetString(version, QStringLiteral("ProgramFilesDir (x86)"), QStringLiteral("C:\\Program Files (x86)"));

    AddShellFolders(hive, true);

    RegistryKey &nt = hive.root.Force(SplitKeyPath(QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion")));
    SetString(nt, QStringLiteral("CurrentBuild"), QStringLiteral("7601"));
    SetString(nt, QStringLiteral("CurrentBuildNumber"), QStringLiteral("7601"));
    SetString(nt, QStringLiteral("CurrentVersion"), QStringLiteral("6.1"));
    SetString(nt, QStringLiteral("CSDVersion"), QStringLiteral("Service Pack 1"));
    SetString(nt, QStringLiteral("ProductName"), QStringLiteral("Microsoft Windows 7"));

    RegistryKey &profiles = nt.Force({QStringLiteral("ProfileList")});
    SetString(profiles, QStringLiteral("ProfilesDirectory"), QStringLiteral("C:\\users"), RegExpandSz);
    SetString(profiles, QStringLiteral("ProgramData"), QStringLiteral("C:\\ProgramData"), RegExpandSz);
    SetString(profiles, QStringLiteral("Public"), QStringLiteral("C:\\users\\Public"), RegExpandSz);
    // The profile entry is keyed by the same identifier that names the user hive.
    SetString(profiles.AddSubkey(kUserSid), QStringLiteral("ProfileImagePath"), UserProfileWindowsPath());

    RegistryKey &environment = hive.root.Force(
        SplitKeyPath(QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment")));
    SetString(environment, QStringLiteral("ComSpec"), QStringLiteral("%SystemRoot%\\system32\\cmd.exe"), RegExpandSz);
    SetString(environment, QStringLiteral("OS"), QStringLiteral("Windows_NT"));
    SetString(environment, QStringLiteral("PATH"),
              QStringLiteral("%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\system32\\wbem"), RegExpandSz);
    SetString(environment, QStringLiteral("TEMP"), QStringLiteral("%SystemRoot%\\temp"), RegExpandSz);
    SetString(environment, QStringLiteral("TMP"), QStringLiteral("%SystemRoot%\\temp"), RegExpandSz);
    SetString(environment, QStringLiteral("windir"), QStringLiteral("%SystemRoot%"), RegExpandSz);
    return hive;
}

bool IsEmptyFolder(const QString &path)
{
    // Hidden and system entries count, so a folder that holds only dotfiles is not empty.
    return QFileInfo(path).isDir()
           && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

QString PrefixPath()
{
    // An unset or empty WINEPREFIX means ~/.wine; cleanPath also drops a trailing slash and
    // doubled separators.
    QString path = qEnvironmentVariable("WINEPREFIX");
    if (path.isEmpty())
        path = QDir::homePath() + QLatin1String("/.wine");
    return QDir::cleanPath(path);
}

bool IsPrefixSettingAbsolute()
{
    // Unset means the home default, which is absolute. A set value must begin with "/", so an
    // empty one fails too.
    return !qEnvironmentVariableIsSet("WINEPREFIX") || qEnvironmentVariable("WINEPREFIX").startsWith(u'/');
}

QString LoginName()
{
    // The password database is consulted first, and USER is used when it has no entry for the uid.
    if (const struct passwd *entry = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString UserProfileWindowsPath()
{
    return QStringLiteral("C:\\users\\") + LoginName();
}

bool EnsurePrefix(QString *error)
{
    // A relative prefix is refused before anything is created.
    if (!IsPrefixSettingAbsolute()) {
        if (error)
            *error = QStringLiteral("WINEPREFIX \"%1\" is not an absolute path").arg(qEnvironmentVariable("WINEPREFIX"));
        return false;
    }
    const QString prefix = PrefixPath();
    // Wine fills an empty folder as it fills a missing one.
    if (QFileInfo::exists(prefix) && !IsEmptyFolder(prefix))
        return true;

    const QString driveC = prefix + QLatin1String("/drive_c");
    const QString profile = driveC + QLatin1String("/users/") + LoginName();
    // mkpath creates every missing parent, so these deepest folders also create windows, users,
    // AppData and the profile itself.
    const QStringList folders = {
        prefix + QLatin1String("/dosdevices"),
        driveC + QLatin1String("/windows/system32"),
        driveC + QLatin1String("/windows/temp"),
        driveC + QLatin1String("/Program Files/Common Files"),
        driveC + QLatin1String("/Program Files (x86)"),
        driveC + QLatin1String("/ProgramData"),
        driveC + QLatin1String("/users/Public/Desktop"),
        driveC + QLatin1String("/users/Public/Documents"),
        profile + QLatin1String("/AppData/Roaming/Microsoft/Windows"),
        profile + QLatin1String("/AppData/Local/Microsoft/Windows"),
        profile + QLatin1String("/Desktop"),
        profile + QLatin1String("/Documents"),
        profile + QLatin1String("/Favorites"),
        profile + QLatin1String("/Temp"),
    };
    for (const QString &folder : folders) {
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Cannot create the folder %1").arg(folder);
            return false;
        }
    }
    // The c: link is relative to dosdevices, and z: maps to the root. If either link already
    // exists, QFile::link fails and the build stops.
    if (!QFile::link(QStringLiteral("../drive_c"), prefix + QLatin1String("/dosdevices/c:"))
        || !QFile::link(QStringLiteral("/"), prefix + QLatin1String("/dosdevices/z:"))) {
        if (error)
            *error = QStringLiteral("Cannot create the drives of %1").arg(prefix);
        return false;
    }
    // The && stops after a failed user.reg, which leaves system.reg unwritten and keeps the error
    // from the first write.
    return WriteFileAtomically(prefix + QLatin1String("/user.reg"), FormatWineRegistry(NewUserHive()), error)
           && WriteFileAtomically(prefix + QLatin1String("/system.reg"), FormatWineRegistry(NewMachineHive()), error);
}

} // namespace platform
