/*
 * Runs fdatasync on a worker thread that Request starts lazily under the mutex. The shared
 * m_requested flag merges the requests that arrive during a sync, and m_error keeps the first
 * nonzero errno. Finish stops the thread through its stop token, joins it, then reads the error
 * under the lock; a Request after that starts a new thread.
 */
#include "platform/BackgroundFlush.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

TBackgroundFlush::TBackgroundFlush(int fd)
    : m_fd(fd)
{
}

TBackgroundFlush::~TBackgroundFlush()
{
    Finish();
}

void TBackgroundFlush::Request()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    m_wake.notify_one();
}

int TBackgroundFlush::Finish()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    return m_error;
}

void TBackgroundFlush::Run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    // A request still open when the stop comes is flushed before the thread ends.
    while (m_wake.wait(lock, stop, [this] { return m_requested; })) {
        m_requested = false;
        lock.unlock();
        // The lock is released during the sync so that Request can set the flag again without
        // waiting for the disk.
        const int error = ::fdatasync(m_fd) == 0 ? 0 : errno;
        lock.lock();
        if (m_error == 0)
            m_error = error;
    }
}

} // namespace platform
