/*
 * Carries out the locked read-and-replace of one file. Each pass opens the path read-only, locks
 * that descriptor within what is left of the deadline, and checks that the path still names the
 * locked file. It then reads the file whole, asks the change for new content and writes that
 * content through a TAtomicFile. The lock rides on the read-only descriptor held by a TDescriptor,
 * so it is released when the pass ends, after the replacement has been committed. A pass that
 * finds the file replaced starts over on the new file, under the same deadline.
 */
#include "platform/LockedFileUpdate.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/FolderHandle.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The text for an errno value, decoded from the local 8-bit encoding that strerror produces.
QString SystemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// An open descriptor, closed (and so unlocked) with the object.
class TDescriptor
{
public:
    explicit TDescriptor(int fd) : m_fd(fd) {}
    ~TDescriptor()
    {
        // A failed open leaves -1, which holds nothing to close.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;

    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Reads from the current position to the end of the file in 16 KiB chunks. A read interrupted by a
// signal is retried; any other error returns false and leaves errno for the caller.
bool ReadAll(int fd, QByteArray &content)
{
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0 && errno != EINTR)
            return false;
        if (count > 0)
            content.append(buffer, count);
    }
}

// Whether the path still names the open file.
bool NamesFile(const QByteArray &path, int fd, int &errorNumber)
{
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0) {
        errorNumber = errno;
        return false;
    }
    errorNumber = 0;
    // The same device and inode means the path still leads to the locked file; a file renamed over
    // the path has a different inode.
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

bool UpdateFileLocked(const QString &hostPath, std::chrono::milliseconds timeout, const TContentChange &change,
                      QString &reason)
{
    const QByteArray path = QFile::encodeName(hostPath);
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        const TDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        if (file.Get() < 0) {
            reason = SystemReason(errno);
            return false;
        }
        // The wait is clamped at zero, so a pass that starts after the deadline passes a zero wait
        // rather than a negative one.
        const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
        if (const int error = LockWithin(file.Get(), left); error != 0) {
            // EWOULDBLOCK means the wait ran out. The message gives the whole timeout even on a
            // later pass; for example, 2500 ms reads as 2.5 seconds.
            reason = error == EWOULDBLOCK ? QStringLiteral("another program kept it locked for %1 seconds")
                                                .arg(double(timeout.count()) / 1000.0)
                                          : SystemReason(error);
            return false;
        }
        int error = 0;
        if (!NamesFile(path, file.Get(), error)) {
            // A path that can no longer be stat'ed, for example because it was removed meanwhile,
            // is an error rather than a reason to retry.
            if (error != 0) {
                reason = SystemReason(error);
                return false;
            }
            continue; // replaced while this waited: the lock goes with the new file
        }
        QByteArray current;
        if (!ReadAll(file.Get(), current)) {
            reason = SystemReason(errno);
            return false;
        }
        // The change sees the content as read under the lock. No content means nothing to write,
        // and the call counts as a success.
        const std::optional<QByteArray> content = change(current);
        if (!content)
            return true;
        QString failure;
        // The locked file is untouched until Commit renames the replacement into place, so a
        // failure at any step before that leaves it as it was.
        std::optional<TAtomicFile> replacement =
            TAtomicFile::Create(hostPath, TAtomicFile::TPermissions::KeepReplaced, failure);
        const bool written = replacement && replacement->Write(content->constData(), content->size()) &&
                             replacement->Commit(true);
        // The reason comes from the replacement's last error when it was created, and otherwise
        // from why it could not be created.
        if (!written)
            reason = SystemReasonOf(replacement ? replacement->LastError() : failure);
        return written;
    }
}

} // namespace platform
