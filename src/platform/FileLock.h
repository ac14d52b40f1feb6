#pragma once

#include <QString>

#include <chrono>

namespace platform {

// An exclusive advisory lock (flock) on a file, held until the object is
// destroyed. Processes that take the same lock file run one after the other.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock on the file (created when missing), waiting at most the
    // timeout for another holder to let go. False with a readable error when
    // the file cannot be opened or the lock stays taken.
    bool Acquire(const QString &path, std::chrono::milliseconds timeout, QString *error = nullptr);

private:
    int m_descriptor = -1;
};

// Takes an exclusive advisory lock (flock) on the open file, waiting at most
// the timeout for another holder to let go. 0 once it holds the lock, else
// the system's error number: EWOULDBLOCK when the lock stayed taken.
int LockWithin(int descriptor, std::chrono::milliseconds timeout);

} // namespace platform
