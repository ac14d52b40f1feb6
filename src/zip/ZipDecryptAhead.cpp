/*
 * Runs one worker thread that decrypts a ring of kBuffers buffers. Three counters guarded by
 * m_mutex track the ring: the caller fills and hands buffers (advancing m_handed), the worker
 * decrypts them in order (advancing m_decrypted), and the caller takes them back and releases them
 * (advancing m_released). m_changed wakes each side when the other moves on, and a decryption
 * failure stops the worker and is rethrown to the caller.
 */
#include "zip/ZipDecryptAhead.h"

namespace zip {

TDecryptAhead::TDecryptAhead(TDecrypt decrypt)
    : m_decrypt(std::move(decrypt)), m_thread([this] { Run(); })
{
}

TDecryptAhead::~TDecryptAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock so the worker's wait predicate cannot miss it between check and
        // sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::span<std::uint8_t> TDecryptAhead::NextToFill()
{
    TBuffer &buffer = m_buffers[m_handed % kBuffers];
    buffer.bytes.resize(kBufferLength);
    return buffer.bytes;
}

void TDecryptAhead::Hand(std::size_t length)
{
    m_buffers[m_handed % kBuffers].length = length;
    {
        const std::lock_guard lock(m_mutex);
        ++m_handed;
    }
    m_changed.notify_all();
}

std::span<std::uint8_t> TDecryptAhead::Oldest()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_decrypted > m_released || m_failure; });
    if (m_failure)
        std::rethrow_exception(m_failure);
    TBuffer &buffer = m_buffers[m_released % kBuffers];
    return std::span(buffer.bytes).first(buffer.length);
}

void TDecryptAhead::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_decrypted < m_handed; });
        // After a failure the worker never decrypts again, and m_decrypted stays put, so Oldest
        // meets the stored exception.
        if (m_stopping || m_failure)
            return;
        TBuffer &buffer = m_buffers[m_decrypted % kBuffers];
        // Unlocked while decrypting, so the caller can fill and hand other buffers meanwhile; this
        // buffer is handed but not released, so the caller leaves it alone.
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_decrypt(std::span(buffer.bytes).first(buffer.length));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        if (!failure)
            ++m_decrypted;
        m_changed.notify_all();
    }
}

} // namespace zip
