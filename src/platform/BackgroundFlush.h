#pragma once

// Flushes an open file to disk on a thread of its own while the file is still
// being written, so that the last flush before the file is used only waits
// for the part written since. Requests that come while a flush runs are
// taken together into the next one; the thread starts with the first request.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class TBackgroundFlush
{
public:
    // `fd` stays open and owned by the caller for this object's lifetime.
    explicit TBackgroundFlush(int fd);
    // Waits for a flush that runs.
    ~TBackgroundFlush();
    TBackgroundFlush(const TBackgroundFlush &) = delete;
    TBackgroundFlush &operator=(const TBackgroundFlush &) = delete;

    // Asks for a flush without waiting for it.
    void Request();
    // Waits until no flush runs and returns the error number of the first one
    // that failed, or 0. The system reports a write error to one flush only,
    // so the final flush would not see it again.
    int Finish();

private:
    void Run(std::stop_token stop);

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    bool m_requested = false;
    int m_error = 0;
    std::jthread m_thread;
};

} // namespace platform
