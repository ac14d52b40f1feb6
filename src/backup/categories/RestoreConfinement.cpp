/*
 * Decides where a restore may write. NormalizeRestorePath reduces a path to one Windows form or
 * rejects it, and every check compares those forms. IsInsideRestoreRoots requires a target to be
 * strictly below a root, both as text and on the host after existing links are followed.
 * ConfineRestoreTarget turns a refusal into an Exception. IsAllowedRestorePlace refuses host-root
 * drives and the environment's Windows and program folders, and ChooseRestorePlace falls back to a
 * default folder when that check fails.
 */
#include "backup/categories/RestoreConfinement.h"

#include "functions/ZqGlobalStringIDs.h"
#include "platform/Exception.h"
#include "platform/Environment.h"
#include "platform/Paths.h"

#include <QFileInfo>

namespace {

constexpr int RestoreTargetRefused = 10351;

// A component Windows would trim to "." or ".." or to nothing.
bool IsDisguisedDotComponent(const QString &component)
{
    // "." and ".." are real components that NormalizeRestorePath resolves itself, so only other
    // runs of dots and blanks, such as "..." or ". .", count as disguised.
    if (component == QLatin1String(".") || component == QLatin1String(".."))
        return false;
    for (const QChar character : component)
        if (character != QLatin1Char('.') && character != QLatin1Char(' '))
            return false;
    return true;
}

bool StartsWithDrive(const QString &path)
{
    // A drive needs an ASCII letter followed by a colon, so "c:" passes while "1:" or a non-Latin
    // letter does not.
    return path.size() >= 2 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == QLatin1Char(':');
}

// The host path with each existing link followed; the part that does not
// exist yet is kept as written.
QString ResolvedHostPath(const QString &hostPath)
{
    QString existing = hostPath;
    QString rest;
    // Walks up until an existing ancestor is found and collects the missing tail: for "/h/a/new/f"
    // with only "/h/a" present, existing is "/h/a" and rest is "/new/f".
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return hostPath;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return canonical.isEmpty() ? hostPath : canonical + rest;
}

bool IsBelow(const QString &path, const QString &root, Qt::CaseSensitivity sensitivity, QChar separator)
{
    // The separator is appended so that a root "C:\Data" does not match "C:\Data2\x". The length
    // test keeps the root itself from counting as below it.
    const QString prefix = root.endsWith(separator) ? root : root + separator;
    return path.startsWith(prefix, sensitivity) && path.size() > prefix.size();
}

// The target's folders below the root must not lead elsewhere on the host.
bool StaysInsideOnHost(const QString &target, const QString &root)
{
    const QString hostRoot = platform::HostPath(root);
    if (hostRoot.isEmpty())
        return false;
    if (!QFileInfo::exists(hostRoot))
        return true; // nothing below a missing root can be a link yet
    const QString resolvedRoot = QFileInfo(hostRoot).canonicalFilePath();
    // The target may not exist yet, so only its existing ancestors are resolved. A link inside the
    // root that points out of it then shows up as a prefix mismatch.
    const QString resolvedTarget = ResolvedHostPath(platform::HostPath(target));
    return IsBelow(resolvedTarget, resolvedRoot, Qt::CaseSensitive, QLatin1Char('/'));
}

// Where Windows and the programs live; a restore never writes there.
QStringList ProtectedFolders()
{
    QStringList folders;
    for (const char *variable : {"SystemRoot", "windir", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432",
                                 "CommonProgramFiles", "CommonProgramFiles(x86)", "CommonProgramW6432"}) {
        // Unset variables and values that do not normalize give an empty folder and are skipped. A
        // folder named by two variables is kept once.
        const QString folder = NormalizeRestorePath(platform::EnvironmentVariable(QString::fromLatin1(variable)));
        if (!folder.isEmpty() && !folders.contains(folder, Qt::CaseInsensitive))
            folders << folder;
    }
    return folders;
}

bool IsAtOrBelow(const QString &path, const QString &folder, Qt::CaseSensitivity sensitivity, QChar separator)
{
    return path.compare(folder, sensitivity) == 0 || IsBelow(path, folder, sensitivity, separator);
}

bool IsInProtectedFolder(const QString &normalPath)
{
    // Each protected folder is checked both in Windows form, ignoring case, and on the host after
    // links, which also catches another drive letter or a link leading into it.
    const QString hostPath = ResolvedHostPath(platform::HostPath(normalPath));
    for (const QString &folder : ProtectedFolders()) {
        if (IsAtOrBelow(normalPath, folder, Qt::CaseInsensitive, QLatin1Char('\\')))
            return true;
        const QString hostFolder = QFileInfo(platform::HostPath(folder)).canonicalFilePath();
        if (!hostFolder.isEmpty() && IsAtOrBelow(hostPath, hostFolder, Qt::CaseSensitive, QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

QString NormalizeRestorePath(const QString &path)
{
    QString text = path;
    if (text.startsWith(QLatin1Char('/')))
        text = platform::WindowsPath(text);
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // For example, "c:/Users//a/./b/../x" comes out below as "C:\Users\a\x".
    if (!StartsWithDrive(text) || text.contains(QChar(0)))
        return {};
    const QStringList components = text.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &component : components) {
        // A colon past the drive could name an alternate stream, so the whole path is refused.
        if (component.contains(QLatin1Char(':')) || IsDisguisedDotComponent(component))
            return {};
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // A ".." with nothing left to remove would climb above the drive, so the path is
            // refused rather than clamped.
            if (kept.isEmpty())
                return {};
            kept.removeLast();
            continue;
        }
        kept << component;
    }
    QString drive = text.left(2).toUpper();
    // The drive root alone keeps its backslash and comes out as "C:\".
    return kept.isEmpty() ? drive + QLatin1Char('\\') : drive + QLatin1Char('\\') + kept.join(QLatin1Char('\\'));
}

bool IsInsideRestoreRoots(const QString &target, const QStringList &roots)
{
    const QString normalTarget = NormalizeRestorePath(target);
    if (normalTarget.isEmpty())
        return false;
    for (const QString &root : roots) {
        const QString normalRoot = NormalizeRestorePath(root);
        if (normalRoot.isEmpty())
            continue;
        // Both tests must hold for the same root. A root that does not normalize is skipped rather
        // than failing the whole check.
        if (IsBelow(normalTarget, normalRoot, Qt::CaseInsensitive, QLatin1Char('\\')) &&
            StaysInsideOnHost(normalTarget, normalRoot))
            return true;
    }
    return false;
}

QString ConfineRestoreTarget(const QString &target, const QStringList &roots, const QString &caption)
{
    if (!IsInsideRestoreRoots(target, roots))
        throw Exception(GlobalStringFmt(RestoreTargetRefused, {target, caption}));
    return NormalizeRestorePath(target);
}

bool IsAllowedRestorePlace(const QString &path)
{
    const QString normal = NormalizeRestorePath(path);
    if (normal.isEmpty())
        return false;
    const QString drive = platform::DriveHostFolder(normal[0]);
    if (drive.isEmpty() || drive == QLatin1String("/"))
        return false;
    return !IsInProtectedFolder(normal);
}

TRestorePlace ChooseRestorePlace(const QString &recordedFolder, const QString &defaultFolder)
{
    const bool allowed = IsAllowedRestorePlace(recordedFolder);
    // The default folder is used as given, not normalized. An empty recorded folder fails
    // normalization and so is always redirected.
    QString folder = allowed ? NormalizeRestorePath(recordedFolder) : defaultFolder;
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    return {folder, !allowed};
}
