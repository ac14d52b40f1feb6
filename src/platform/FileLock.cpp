/*
 * Holds an exclusive flock through a single owned descriptor. Acquire opens or creates the file
 * and polls LockWithin until the lock is free or the timeout has passed. It keeps the descriptor
 * only on success, so closing it in the destructor releases the lock. A second Acquire on an
 * object that holds the lock fails and leaves the lock alone.
 */
#include "platform/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FileLock::~FileLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor); // closing the only descriptor releases the lock
}

bool FileLock::Acquire(const QString &path, std::chrono::milliseconds timeout, QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_descriptor >= 0)
        return fail(QStringLiteral("The lock %1 is already held").arg(path));
    // O_CLOEXEC keeps child processes from inheriting the descriptor, and with it the lock.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return fail(QStringLiteral("Cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));

    if (const int reason = LockWithin(descriptor, timeout); reason != 0) {
        ::close(descriptor);
        if (reason == EWOULDBLOCK)
            return fail(QStringLiteral("%1 stayed locked by another program for %2 seconds")
                            .arg(path)
                            .arg(double(timeout.count()) / 1000.0));
        return fail(QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(reason))));
    }
    m_descriptor = descriptor;
    return true;
}

int LockWithin(int descriptor, std::chrono::milliseconds timeout)
{
    QElapsedTimer waited;
    waited.start();
    // Non-blocking attempts every 2 ms give a timeout that flock alone does not offer; an
    // interrupted attempt is simply retried.
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        if (reason != EWOULDBLOCK && reason != EINTR)
            return reason;
        // A zero timeout still makes one attempt.
        if (waited.elapsed() >= timeout.count())
            return EWOULDBLOCK;
        QThread::msleep(2);
    }
    return 0;
}

} // namespace platform
