#pragma once

// Writes a large file on a thread of its own while the caller decodes what
// comes next, so that inflating and the system's copying into the file take
// turns on two cores instead of one. Blocks are gathered into buffers of
// 1 MiB; one is filled while at most four wait or are written, so the memory
// stays at 5 MiB whatever the file's size. The first failure of the sink is
// kept: the following Write and Finish return false.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace zip {

class TBackgroundWriter
{
public:
    // Called on the writer's thread only, in order; false when fewer bytes
    // than given could be written.
    using TSink = std::function<bool(std::span<const std::uint8_t>)>;

    static constexpr std::size_t kBufferLength = 1 << 20;
    static constexpr std::size_t kBuffers = 4;

    explicit TBackgroundWriter(TSink sink);
    // Stops the thread; what was not written yet is dropped.
    ~TBackgroundWriter();
    TBackgroundWriter(const TBackgroundWriter &) = delete;
    TBackgroundWriter &operator=(const TBackgroundWriter &) = delete;

    // False once a write failed.
    bool Write(std::span<const std::uint8_t> data);
    // Writes what is gathered and waits until everything reached the sink;
    // false when any write failed.
    bool Finish();

private:
    void Hand(std::vector<std::uint8_t> buffer);
    void Run();

    TSink m_sink;
    std::vector<std::uint8_t> m_gathering;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::uint8_t>> m_full; // waiting for the sink, oldest first
    std::vector<std::vector<std::uint8_t>> m_free;
    std::size_t m_inFlight = 0; // buffers handed over and not yet written
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_thread; // last: starts when everything else is in place
};

} // namespace zip
