#include "platform/FileUse.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// True when a descriptor of another process refers to the file. Processes
// whose descriptors this user may not list are not seen, as with `fuser`.
bool IsOpenElsewhere(const struct stat &file)
{
    const QString self = QString::number(::getpid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        if (process == self || !process.front().isDigit())
            continue;
        const QString fdFolder = QStringLiteral("/proc/%1/fd/").arg(process);
        const QStringList descriptors = QDir(fdFolder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &descriptor : descriptors) {
            struct stat target = {};
            if (::stat(QFile::encodeName(fdFolder + descriptor).constData(), &target) == 0 &&
                target.st_dev == file.st_dev && target.st_ino == file.st_ino)
                return true;
        }
    }
    return false;
}

} // namespace

FileUse TestFileUse(const QString &path)
{
    const QByteArray host = QFile::encodeName(HostPath(path));
    const int fd = ::open(host.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileUse::Missing;
        return errno == EACCES || errno == EPERM ? FileUse::AccessDenied : FileUse::InUse;
    }
    struct stat file = {};
    const bool known = ::fstat(fd, &file) == 0;
    ::close(fd);
    if (!known)
        return FileUse::InUse;
    return IsOpenElsewhere(file) ? FileUse::InUse : FileUse::Free;
}

} // namespace platform
