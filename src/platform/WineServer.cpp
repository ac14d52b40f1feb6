/*
 * Decides whether a wineserver is running for a prefix by looking for the server folder named
 * after the prefix folder's device and inode numbers. IsWineServerRunning builds that name and
 * tries it under each folder ServerParents lists. IsLiveServerFolder counts a folder as live only
 * when it holds a socket entry and a lock file that another process has locked.
 */
#include "platform/WineServer.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsLockHeld(const QString &lockPath)
{
    // A read-only open is enough because F_GETLK only asks about locks and takes none; a missing
    // or unopenable lock file counts as not held.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // With l_start and l_len left at 0 the probe covers the whole file, and F_GETLK leaves l_type
    // as F_UNLCK only when no lock would block it.
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool IsLiveServerFolder(const QString &folder)
{
    return QFileInfo::exists(folder + QLatin1String("/socket")) && IsLockHeld(folder + QLatin1String("/lock"));
}

// The temporary folders that may hold server folders: the one Wine documents,
// /tmp/.wine-<uid>, and the private one whose name some builds record in the
// prefix's "wineserver" file.
QStringList ServerParents(const QString &prefixPath)
{
    QStringList parents{QStringLiteral("/tmp/.wine-%1").arg(::getuid())};
    QFile named(prefixPath + QLatin1String("/wineserver"));
    if (named.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromLocal8Bit(named.read(256)).trimmed();
        // Rejecting slashes and ".." keeps the recorded name a single entry directly below the
        // temporary folder; at most 256 bytes are read.
        if (!name.isEmpty() && !name.contains(u'/') && name != QLatin1String("..")) {
            parents << QStringLiteral("/tmp/") + name;
            const QString tmpdir = qEnvironmentVariable("TMPDIR");
            if (!tmpdir.isEmpty())
                parents << tmpdir + u'/' + name;
        }
    }
    return parents;
}

} // namespace

bool IsWineServerRunning(const QString &prefixPath)
{
    struct stat info = {};
    // A prefix that cannot be stat'ed has no device or inode to name a server folder, so it counts
    // as not running.
    if (::stat(QFile::encodeName(prefixPath).constData(), &info) != 0)
        return false;
    // Both numbers are lower-case hex without padding, e.g. device 0x803 and inode 0x1a2b give
    // "server-803-1a2b".
    const QString folderName = QStringLiteral("server-%1-%2")
                                   .arg(qulonglong(info.st_dev), 0, 16)
                                   .arg(qulonglong(info.st_ino), 0, 16);
    for (const QString &parent : ServerParents(prefixPath))
        if (IsLiveServerFolder(parent + u'/' + folderName))
            return true;
    return false;
}

} // namespace platform
