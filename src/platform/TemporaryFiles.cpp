#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

constexpr int kRandomDigits = 12;

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in the folder is still the file open as `fd`.
bool StillNamed(const TFolderHandle &folder, const QByteArray &name, int fd)
{
    struct stat named;
    struct stat open;
    return ::fstatat(folder.Descriptor(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && ::fstat(fd, &open) == 0 && SameFile(named, open);
}

// Waits for the lock; false when the file system refuses locks at all.
bool Lock(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Removes what the folder holds, its sub-folders with theirs; a link goes
// itself, its target stays.
void RemoveContent(const TFolderHandle &folder)
{
    for (const QByteArray &name : folder.Names()) {
        if (folder.Entry(name).kind != TFolderHandle::TKind::Folder) {
            ::unlinkat(folder.Descriptor(), name.constData(), 0);
            continue;
        }
        QString error;
        if (const std::optional<TFolderHandle> child = folder.OpenChild(name, false, error))
            RemoveContent(*child);
        ::unlinkat(folder.Descriptor(), name.constData(), AT_REMOVEDIR);
    }
}

bool IsScratchName(const QByteArray &name, const QByteArray &prefix, const QByteArray &suffix)
{
    return name.size() == prefix.size() + kRandomDigits + suffix.size() && name.startsWith(prefix)
           && name.endsWith(suffix) && IsRandomNamePart(name.mid(prefix.size(), kRandomDigits));
}

// Removes the scratch folders of this user that no running owner holds.
void RemoveStaleScratchFolders(const TFolderHandle &parent, const QByteArray &prefix)
{
    const uid_t user = ::geteuid();
    for (const QByteArray &name : parent.Names()) {
        if (!IsScratchName(name, prefix, {}))
            continue;
        QString error;
        const std::optional<TFolderHandle> folder = parent.OpenChild(name, false, error);
        if (!folder)
            continue;
        struct stat info;
        // Only a lock we get ourselves shows that the owner is gone.
        if (::fstat(folder->Descriptor(), &info) == 0 && info.st_uid == user
            && ::flock(folder->Descriptor(), LOCK_EX | LOCK_NB) == 0 && StillNamed(parent, name, folder->Descriptor())) {
            RemoveContent(*folder);
            ::unlinkat(parent.Descriptor(), name.constData(), AT_REMOVEDIR);
        }
    }
}

} // namespace

int CreateLockedFile(const TFolderHandle &folder, const QByteArray &name, int permissions)
{
    const int fd = ::openat(folder.Descriptor(), name.constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(permissions));
    if (fd < 0)
        return -1;
    // A file system without locks leaves the file unlocked; the sweep never
    // takes such a file for stale, as it cannot lock it either.
    Lock(fd);
    // Between the creation and the lock, a sweep of another run may have
    // taken the new file for a stale one and removed it.
    if (!StillNamed(folder, name, fd)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

int RemoveStaleTemporaries(const TFolderHandle &folder,
                           const std::function<bool(const QByteArray &name)> &isTemporary)
{
    const uid_t user = ::geteuid();
    int removed = 0;
    for (const QByteArray &name : folder.Names()) {
        if (!isTemporary(name))
            continue;
        const int fd = ::openat(folder.Descriptor(), name.constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        // Only a lock we get ourselves shows that no writer holds the file.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, name, fd)
            && ::unlinkat(folder.Descriptor(), name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

QByteArray RandomNamePart()
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return QByteArray::number(random & 0xFFFFFFFFFFFFull, 16).rightJustified(kRandomDigits, '0');
}

bool IsRandomNamePart(const QByteArray &part)
{
    if (part.isEmpty() || part.size() > kRandomDigits)
        return false;
    for (const char c : part) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::optional<TScratchFile> TScratchFile::Create(const QString &hostFolder, const QByteArray &prefix,
                                                 const QByteArray &suffix, QString &error)
{
    std::optional<TFolderHandle> folder = TFolderHandle::Open(hostFolder, error);
    if (!folder)
        return std::nullopt;
    RemoveStaleTemporaries(*folder, [&](const QByteArray &name) { return IsScratchName(name, prefix, suffix); });
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = prefix + RandomNamePart() + suffix;
        const int fd = CreateLockedFile(*folder, name, 0600);
        if (fd >= 0) {
            const QString path = folder->Path() + QLatin1Char('/') + QFile::decodeName(name);
            return TScratchFile(std::move(*folder), name, fd, path);
        }
        if (errno != EEXIST)
            break;
    }
    error = LastSystemError(hostFolder);
    return std::nullopt;
}

TScratchFile::TScratchFile(TFolderHandle folder, QByteArray name, int fd, QString path)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_fd(fd), m_path(std::move(path)),
      m_inMaking(m_folder.Descriptor(), m_name)
{
}

TScratchFile::TScratchFile(TScratchFile &&other) noexcept
    : m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)),
      m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)),
      m_inMaking(std::move(other.m_inMaking))
{
}

TScratchFile::~TScratchFile()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so no sweep sees it unheld.
    ::unlinkat(m_folder.Descriptor(), m_name.constData(), 0);
    ::close(m_fd);
}

std::optional<TScratchFolder> TScratchFolder::Create(const QString &hostFolder, const QByteArray &prefix,
                                                     QString &error)
{
    std::optional<TFolderHandle> parent = TFolderHandle::Open(hostFolder, error);
    if (!parent)
        return std::nullopt;
    RemoveStaleScratchFolders(*parent, prefix);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = prefix + RandomNamePart();
        if (::mkdirat(parent->Descriptor(), name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        std::optional<TFolderHandle> folder = parent->OpenChild(name, false, error);
        if (!folder)
            return std::nullopt;
        // Between the creation and the lock, another run's sweep may have
        // taken the new folder for a stale one and removed it.
        if (Lock(folder->Descriptor()) && !StillNamed(*parent, name, folder->Descriptor()))
            continue;
        return TScratchFolder(std::move(*parent), std::move(*folder), name);
    }
    error = LastSystemError(hostFolder);
    return std::nullopt;
}

TScratchFolder::TScratchFolder(TFolderHandle parent, TFolderHandle folder, QByteArray name)
    : m_parent(std::move(parent)), m_folder(std::move(folder)), m_name(std::move(name)),
      m_path(m_parent.Path() + (m_parent.Path().endsWith(u'/') ? QString() : QStringLiteral("/")) +
             QFile::decodeName(m_name))
{
}

TScratchFolder::TScratchFolder(TScratchFolder &&other) noexcept
    : m_parent(std::move(other.m_parent)), m_folder(std::exchange(other.m_folder, std::nullopt)),
      m_name(std::move(other.m_name)), m_path(std::move(other.m_path))
{
}

TScratchFolder::~TScratchFolder()
{
    if (!m_folder)
        return;
    // Removed while still locked, so no sweep sees it unheld.
    RemoveContent(*m_folder);
    ::unlinkat(m_parent.Descriptor(), m_name.constData(), AT_REMOVEDIR);
}

} // namespace platform
