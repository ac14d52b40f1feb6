/*
 * Wraps an open directory descriptor, which a shared TDescriptor closes in its destructor once the
 * last handle that shares it is gone. Open starts from a host path, and OpenChild, Entry, Names
 * and Sync then work relative to the descriptor through the *at calls. Failures are reported as
 * "<path>: <reason>" by LastSystemError, and SystemReasonOf takes the reason back out of that
 * text.
 */
#include "platform/FolderHandle.h"

#include <QFile>

#include <cerrno>
#include <utility>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString LastSystemError(const QString &what)
{
    // errno is read here, so this must run straight after the failing call, before anything else
    // can change errno.
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

QString SystemReasonOf(const QString &error)
{
    // Index -1 takes the part after the last separator: "a: b: c" gives "c".
    return error.section(QStringLiteral(": "), -1);
}

std::optional<TFolderHandle> TFolderHandle::Open(const QString &hostPath, QString &error)
{
    const int fd =
        ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = LastSystemError(hostPath);
        return std::nullopt;
    }
    return TFolderHandle(fd, hostPath);
}

TFolderHandle::TDescriptor::~TDescriptor()
{
    ::close(fd);
}

TFolderHandle::TFolderHandle(int fd, QString path)
    : m_descriptor(std::make_shared<const TDescriptor>(fd)), m_path(std::move(path))
{
}

std::optional<TFolderHandle> TFolderHandle::OpenChild(const QByteArray &name, bool create,
                                                      QString &error, bool *created) const
{
    const QString path = m_path + QLatin1Char('/') + QFile::decodeName(name);
    // The mode is reduced by the umask. A folder that already exists (EEXIST) goes on to openat,
    // where O_NOFOLLOW refuses a link standing in its place. When create is false, errno is never
    // checked.
    const bool made = create && ::mkdirat(Descriptor(), name.constData(), 0777) == 0;
    if (created)
        *created = made;
    if (create && !made && errno != EEXIST) {
        error = LastSystemError(path);
        return std::nullopt;
    }
    const int fd = ::openat(Descriptor(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = LastSystemError(path);
        return std::nullopt;
    }
    return TFolderHandle(fd, path);
}

TFolderHandle::TEntry TFolderHandle::Entry(const QByteArray &name) const
{
    struct stat info;
    // Any failure, such as a missing name or no permission, gives the default entry with kind
    // Missing.
    if (::fstatat(Descriptor(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    const TKind kind = S_ISREG(info.st_mode)   ? TKind::File
                       : S_ISDIR(info.st_mode) ? TKind::Folder
                                               : TKind::Other;
    // Only the owner's write bit is checked, not whether this process may write.
    return {kind, (info.st_mode & S_IWUSR) != 0};
}

QList<QByteArray> TFolderHandle::Names() const
{
    QList<QByteArray> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used to keep the shared descriptor open. The duplicate shares the file position, hence the
    // rewind below.
    const int listing = ::dup(Descriptor());
    if (listing < 0)
        return names;
    DIR *folder = ::fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return names;
    }
    ::rewinddir(folder);
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(folder);
    return names;
}

void TFolderHandle::Sync() const
{
    ::fsync(Descriptor());
}

bool IsSameFile(const QString &path, const QString &other)
{
    struct stat first;
    struct stat second;
    // The first path is looked at with lstat and the second with stat, so a link matches its own
    // target.
    return ::lstat(QFile::encodeName(path).constData(), &first) == 0
           && ::stat(QFile::encodeName(other).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace platform
