/*
 * Passes filled buffers from the caller's thread to a writer thread that hands them to the sink in
 * order. Write gathers bytes, and Hand queues each full buffer in m_full, blocking while kBuffers
 * are in flight. Run writes outside the lock and returns the emptied vector to m_free for reuse.
 * Finish queues the partial buffer and waits for m_inFlight to reach zero.
 */
#include "zip/ZipBackgroundWriter.h"

#include <algorithm>

namespace zip {

TBackgroundWriter::TBackgroundWriter(TSink sink)
    : m_sink(std::move(sink)), m_thread([this] { Run(); })
{
    m_gathering.reserve(kBufferLength);
}

TBackgroundWriter::~TBackgroundWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Run returns at its next wait, so a buffer already in the sink is finished before join
        // returns.
        m_full.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

bool TBackgroundWriter::Write(std::span<const std::uint8_t> data)
{
    while (!data.empty()) {
        // Example: with 1,048,000 bytes gathered and 1,000 given, 576 fill the buffer and go to
        // Hand, and the other 424 start the next one.
        const std::size_t taken = std::min(data.size(), kBufferLength - m_gathering.size());
        m_gathering.insert(m_gathering.end(), data.begin(), data.begin() + taken);
        data = data.subspan(taken);
        if (m_gathering.size() == kBufferLength)
            Hand(std::move(m_gathering));
    }
    const std::lock_guard lock(m_mutex);
    return !m_failed;
}

bool TBackgroundWriter::Finish()
{
    if (!m_gathering.empty())
        Hand(std::move(m_gathering));
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_inFlight == 0; });
    return !m_failed;
}

void TBackgroundWriter::Hand(std::vector<std::uint8_t> buffer)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_inFlight < kBuffers; });
    m_full.push_back(std::move(buffer));
    ++m_inFlight;
    if (!m_free.empty()) {
        m_gathering = std::move(m_free.back());
        m_free.pop_back();
    } else {
        m_gathering = {};
        m_gathering.reserve(kBufferLength);
    }
    lock.unlock();
    m_changed.notify_all();
}

void TBackgroundWriter::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_full.empty(); });
        if (m_stopping)
            return;
        std::vector<std::uint8_t> buffer = std::move(m_full.front());
        m_full.pop_front();
        const bool failed = m_failed;
        lock.unlock();
        // After a failure the rest is only counted off, so Finish returns.
        const bool written = failed || m_sink(buffer);
        buffer.clear();
        lock.lock();
        m_failed = m_failed || !written;
        m_free.push_back(std::move(buffer));
        --m_inFlight;
        m_changed.notify_all();
    }
}

} // namespace zip
