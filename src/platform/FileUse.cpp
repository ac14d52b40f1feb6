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

bool IsSameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// True when the process runs this very program (another backup run).
bool RunsThisProgram(const QString &process)
{
    struct stat self = {};
    struct stat other = {};
    return ::stat("/proc/self/exe", &self) == 0 &&
           ::stat(QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(process)).constData(), &other) == 0 &&
           IsSameFile(self, other);
}

// True when the descriptor was opened for reading only ("flags:" in octal).
bool IsReadOnlyDescriptor(const QString &process, const QString &descriptor)
{
    QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(process, descriptor));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("flags:")) {
            bool parsed = false;
            const int flags = line.mid(6).trimmed().toInt(&parsed, 8);
            return parsed && (flags & O_ACCMODE) == O_RDONLY;
        }
    }
    return false;
}

// True when a descriptor of another process refers to the file. Processes
// whose descriptors this user may not list are not seen, as with `fuser`.
// Another run of this program that only reads the file (two automatic
// backups sharing a data file) leaves it as it is, so it is no user of it.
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
            if (::stat(QFile::encodeName(fdFolder + descriptor).constData(), &target) == 0 && IsSameFile(target, file) &&
                !(IsReadOnlyDescriptor(process, descriptor) && RunsThisProgram(process)))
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
