#pragma once

// Raw-deflate compression of one stream on several threads. The source is cut
// into blocks; each worker compresses a block on its own, primed with the 32
// KiB before it as preset dictionary, and ends it on a byte boundary (a sync
// flush; the last block finishes the stream). Written one after another, the
// blocks form a single deflate stream that any inflater reads.
//
// The calling thread fills the blocks and receives the compressed blocks in
// order through the output callback, so every event of the caller stays on
// its thread. Memory is bounded by the block slots: two per worker, each
// holding one input block and its compressed form.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class TZipParallelDeflater
{
public:
    using TOutput = std::function<void(std::span<std::uint8_t>)>;

    static constexpr std::size_t kBlockLength = 1024 * 1024;
    static constexpr std::size_t kDictionaryLength = 32 * 1024;

    // Level 1 to 9; threads of at least 1.
    TZipParallelDeflater(int level, int threads);
    // Stops the workers and waits for them, also when a callback threw.
    ~TZipParallelDeflater();
    TZipParallelDeflater(const TZipParallelDeflater &) = delete;
    TZipParallelDeflater &operator=(const TZipParallelDeflater &) = delete;

    // The buffer for the next block of source data (kBlockLength bytes).
    // Waits for a free slot, passing finished blocks to `output` meanwhile.
    std::span<std::uint8_t> NextInput(const TOutput &output);
    // Hands over the first `length` bytes of the buffer NextInput gave.
    void Push(std::size_t length, const TOutput &output);
    // Compresses what is left, ends the stream and passes everything on.
    // Raises nothing; false when zlib reported an error.
    bool Finish(const TOutput &output);

    // CRC-32 of all bytes pushed, combined from the blocks' CRCs.
    std::uint32_t Crc() const { return m_crc; }

private:
    struct TSlot;
    struct TShared;

    TSlot &SlotOf(std::uint64_t sequence);
    bool IsFree(const TSlot &slot) const;
    void Queue(std::uint64_t sequence, bool last);
    // Passes on the oldest block, waiting for it when `wait`; false when it
    // was not done and `wait` was not given.
    bool WriteOldest(bool wait, const TOutput &output);
    void Work(int level);

    std::unique_ptr<TShared> m_shared;
    std::uint64_t m_filled = 0;  // blocks pushed
    std::uint64_t m_written = 0; // blocks passed on
    bool m_pending = false;      // the last pushed block is not queued yet
    bool m_failed = false;
    std::uint32_t m_crc = 0;
};
