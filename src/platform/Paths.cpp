/*
 * Translates between Windows paths of the Wine prefix and host paths through the prefix's
 * dosdevices links. HostPath starts at a drive's link target and walks each component, matching
 * names without regard to case while the folders walked exist. WindowsPath picks the drive whose
 * folder holds the path most deeply, first as the links name their folders and then with the links
 * resolved, and falls back to Z:. ShownPath and CommandLinePath choose which form to show or keep.
 */
#include "platform/Paths.h"

#include "platform/Prefix.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString DosDevices()
{
    return PrefixPath() + QLatin1String("/dosdevices/");
}

// The folder a drive stands for: the target of its "dosdevices" link.
QString DriveFolder(QChar letter)
{
    // The link is named with a lower-case letter, so "D" and "d" give the same folder. A drive
    // that is not a link gives the path of the dosdevices entry itself.
    const QFileInfo drive(DosDevices() + letter.toLower() + u':');
    const QString target = drive.isSymLink() ? drive.symLinkTarget() : drive.absoluteFilePath();
    return QDir::cleanPath(target);
}

// The name of an entry of the folder that matches without regard to case.
QString MatchingEntry(const QString &folder, const QString &name)
{
    // A name that exists as written is kept without listing the folder; among several case
    // variants, the first one listed wins.
    if (QFileInfo::exists(folder + u'/' + name))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

QString CanonicalPrefixOf(const QString &absolutePath)
{
    // The deepest existing ancestor resolved, the rest appended as written.
    QString existing = absolutePath;
    QString rest;
    // Example: with only /home/u existing, "/home/u/a/b" splits into "/home/u" and "/a/b", and the
    // result is the canonical /home/u followed by "/a/b".
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        rest = existing.mid(slash) + rest;
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool IsBelow(const QString &path, const QString &folder)
{
    // Every path lies below the root. For any other folder, the slash check keeps "/data2" from
    // counting as below "/data".
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + u'/');
}

struct DrivePlace
{
    QChar drive = u'z';
    QString folder = QStringLiteral("/");
    QString path;
};

// The drive whose folder holds the path most closely; Z: (the root) when no
// other does. The drives' folders are taken as their links name them, or
// with every link resolved.
DrivePlace DeepestDrive(const QString &path, bool resolved)
{
    DrivePlace place;
    place.path = path;
    // Z: is left out of the loop because it is the default, and entries that are not links are
    // skipped. Only a strictly longer folder replaces the current pick, so on a tie the earlier
    // letter stays.
    for (char16_t letter = u'a'; letter < u'z'; ++letter) {
        if (!QFileInfo(DosDevices() + QChar(letter) + u':').isSymLink())
            continue;
        const QString named = DriveFolder(QChar(letter));
        const QString folder = resolved ? CanonicalPrefixOf(named) : named;
        if (IsBelow(path, folder) && folder.size() > place.folder.size()) {
            place.drive = QChar(letter);
            place.folder = folder;
        }
    }
    return place;
}

} // namespace

QString HostPath(const QString &windowsPath)
{
    if (windowsPath.startsWith(u'/'))
        return windowsPath;
    QString path = windowsPath;
    path.replace(u'/', u'\\');
    // Paths of the form "\\server\share" have no drive and give an empty result. A path that
    // starts at the root is taken on C:.
    if (path.startsWith(QLatin1String("\\\\")))
        return {};
    if (path.startsWith(u'\\'))
        path.prepend(QLatin1String("C:"));
    // The drive must be a single ASCII letter followed by a colon, as in "C:" or "d:".
    if (path.size() < 2 || path[1] != u':' || !path[0].isLetter() || path[0].unicode() > 0x7f)
        return {};

    QString host = DriveFolder(path[0]);
    const QString root = host;
    const bool trailing = path.size() > 2 && path.endsWith(u'\\');
    bool matching = true;
    for (const QString &component : path.mid(2).split(u'\\', Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // ".." never climbs above the drive's folder. After it, matching resumes only if the
            // folder reached exists.
            if (host != root)
                host = QFileInfo(host).path();
            matching = QFileInfo(host).isDir();
            continue;
        }
        QString name = component;
        // Once a component is missing, the remaining components are kept as written, since nothing
        // below it can be listed.
        if (matching) {
            const QString found = MatchingEntry(host, component);
            matching = !found.isEmpty();
            if (matching)
                name = found;
        }
        // Avoids a double slash when the drive maps to the root.
        host = host == QLatin1String("/") ? u'/' + name : host + u'/' + name;
    }
    if (trailing && !host.endsWith(u'/'))
        host += u'/';
    return host;
}

QString WindowsPath(const QString &hostPath)
{
    const QString absolute = QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath());
    // As Wine does, the folders the path names come first: a user folder
    // linked out of drive_c (Documents to ~/Documents) stays on C:.
    DrivePlace place = DeepestDrive(absolute, false);
    // Only when no drive's folder holds the path as written is the path tried again with links
    // resolved on both sides.
    if (place.folder == QLatin1String("/"))
        place = DeepestDrive(CanonicalPrefixOf(absolute), true);
    QString rest = place.folder == QLatin1String("/") ? place.path.mid(1) : place.path.mid(place.folder.size() + 1);
    rest.replace(u'/', u'\\');
    QString windows = place.drive.toUpper() + QStringLiteral(":\\") + rest;
    if (hostPath.endsWith(u'/') && !windows.endsWith(u'\\'))
        windows += u'\\';
    return windows;
}

QString ShownPath(const QString &path)
{
    const bool hostForm = path.startsWith(u'/');
    const QString windows = hostForm ? WindowsPath(path) : path;
    const bool onADrive = windows.size() >= 2 && windows[1] == u':' && windows[0].isLetter()
                          && windows[0].unicode() <= 0x7f;
    // A drive the prefix lacks gives an empty folder, and the path is shown as written. A drive
    // mapped to "/" shows the host form instead.
    const QString driveFolder = onADrive ? DriveHostFolder(windows[0]) : QString();
    if (driveFolder.isEmpty())
        return path;
    if (driveFolder != QLatin1String("/"))
        return windows;
    return hostForm ? path : HostPath(windows);
}

QString CommandLinePath(const QString &argument)
{
    const bool windowsPath = argument.startsWith(u'\\')
                             || (argument.size() >= 2 && argument[1] == u':' && argument[0].isLetter()
                                 && argument[0].unicode() <= 0x7f);
    if (argument.isEmpty() || windowsPath || argument.startsWith(u'/'))
        return argument;
    return QDir::current().absoluteFilePath(argument);
}

QString DriveHostFolder(QChar letter)
{
    if (!letter.isLetter() || letter.unicode() > 0x7f)
        return {};
    // Empty when the link is missing or its target does not exist, because canonicalFilePath gives
    // empty for a file that does not exist.
    return QFileInfo(DosDevices() + letter.toLower() + u':').canonicalFilePath();
}

} // namespace platform
