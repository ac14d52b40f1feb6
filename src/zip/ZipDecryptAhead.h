#pragma once

// Decrypts an entry's stored bytes on a thread of its own while the caller
// inflates and checks the bytes before them, so that reading an encrypted
// entry costs about what reading a plain one does. The caller reads the
// archive into the buffers (its reads and cancel checks stay on its thread),
// hands them over in order and takes them back decrypted in the same order;
// everything it reports happens on its own thread. At most kBuffers buffers
// of kBufferLength are in use, whatever the entry's size.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace zip {

class TDecryptAhead
{
public:
    // Runs on the thread only, over the handed bytes in the order handed.
    using TDecrypt = std::function<void(std::span<std::uint8_t>)>;

    static constexpr std::size_t kBufferLength = 256 * 1024;
    static constexpr std::size_t kBuffers = 4;

    explicit TDecryptAhead(TDecrypt decrypt);
    // Stops the thread after the buffer it works on; what it did not reach
    // is dropped.
    ~TDecryptAhead();
    TDecryptAhead(const TDecryptAhead &) = delete;
    TDecryptAhead &operator=(const TDecryptAhead &) = delete;

    // Buffers handed over and not yet released.
    std::size_t Pending() const { return m_handed - m_released; }
    bool HasRoom() const { return Pending() < kBuffers; }

    // The next buffer to fill (kBufferLength bytes); only while HasRoom.
    std::span<std::uint8_t> NextToFill();
    // Hands over the first `length` bytes of the buffer NextToFill gave.
    void Hand(std::size_t length);
    // The oldest handed buffer, decrypted; waits for it. Only while Pending.
    // Rethrows what the decryption raised.
    std::span<std::uint8_t> Oldest();
    // Gives the oldest buffer back for filling.
    void ReleaseOldest() { ++m_released; }

private:
    struct TBuffer
    {
        std::vector<std::uint8_t> bytes;
        std::size_t length = 0;
    };

    void Run();

    TDecrypt m_decrypt;
    std::array<TBuffer, kBuffers> m_buffers;
    // Counts since the start; buffer n is m_buffers[n % kBuffers].
    std::size_t m_handed = 0;    // written by the caller under the lock
    std::size_t m_decrypted = 0; // written by the thread under the lock
    std::size_t m_released = 0;  // the caller's alone
    std::exception_ptr m_failure;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread; // last: starts when everything else is in place
};

} // namespace zip
