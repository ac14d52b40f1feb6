#pragma once

// Raw-deflate compression of one stream on several threads. The source is cut
// into blocks; each worker compresses a block on its own, primed with the 32
// KiB before it as preset dictionary, and ends it on a byte boundary (a sync
// flush; the last block finishes the stream). Written one after another, the
// blocks form a single deflate stream that any inflater reads.
//
// The calling thread fills the blocks, or a reading thread of the deflater's
// own does, and the calling thread receives the compressed blocks in order
// through the output callback, so every event of the caller stays on its
// thread. A transform (the entry's cipher) may be given: it works on the
// compressed blocks on the workers, in order or in rounds over several blocks
// at once, so that it keeps pace with the workers instead of holding up the
// caller. Memory is bounded by the block slots: two per worker, each holding
// one input block and its compressed form; once compressed, the input's room
// is the transform's scratch memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

// A change of the compressed blocks, made on the deflate workers in rounds.
// Round r of a block runs after round r - 1 of that block and of every block
// before it, so that a round can build on what the round before found for
// the whole stream so far; an in-order round also waits for the same round of
// the block before. Different blocks' rounds run on several workers at once.
class TZipBlockTransform
{
public:
    virtual ~TZipBlockTransform() = default;
    virtual int Rounds() const = 0;
    virtual bool InOrder(int round) const = 0;
    // Runs one round over a block (numbered from 0, empty ones included), in
    // place. `scratch`, at least as long as the block, belongs to the block
    // through all its rounds. May raise; the stream is then lost.
    virtual void Run(std::uint64_t sequence, int round, std::span<std::uint8_t> block,
                     std::span<std::uint8_t> scratch) = 0;
};

class TZipParallelDeflater
{
public:
    using TOutput = std::function<void(std::span<std::uint8_t>)>;
    // Changes a compressed block in place; called for one block at a time.
    using TTransform = std::function<void(std::span<std::uint8_t>)>;
    // Fills a block with the next bytes of the source and returns how many it
    // put there; 0 at the end. Runs on the reading thread.
    using TRead = std::function<std::size_t(std::span<std::uint8_t>)>;
    // The source bytes whose compressed form was passed on so far.
    using TProgress = std::function<void(std::uint64_t)>;

    static constexpr std::size_t kBlockLength = 1024 * 1024;
    static constexpr std::size_t kDictionaryLength = 32 * 1024;

    // Level 1 to 9; threads of at least 1. The transform sees
    // every non-empty compressed block once, in order.
    TZipParallelDeflater(int level, int threads, TTransform transform = {});
    // The same with a transform in rounds, which must last until the
    // stream ends.
    TZipParallelDeflater(int level, int threads, TZipBlockTransform &transform);
    // Starts a new stream once the last one ended (through Finish or
    // Compress), keeping the workers and their memory; a transform as in the
    // constructors, none by default.
    void Restart(TTransform transform = {});
    void Restart(TZipBlockTransform &transform);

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
    // Raises nothing; false when the deflate library reported an error or
    // the transform threw.
    bool Finish(const TOutput &output);

    // Compresses a whole source that `read` delivers on a thread of its own,
    // while the calling thread passes the compressed blocks to `output` and
    // reports after each. Raises what `read`, `output` or `progress` raised;
    // false when the deflate library reported an error or the transform
    // threw. Instead of NextInput, Push and Finish, not after them.
    bool Compress(const TRead &read, const TOutput &output, const TProgress &progress);

    // CRC-32 of all bytes pushed, combined from the blocks' CRCs.
    std::uint32_t Crc() const { return m_crc; }

private:
    struct TSlot;
    struct TShared;

    TSlot &SlotOf(std::uint64_t sequence);
    bool IsFree(const TSlot &slot) const;
    void MarkFilled(TSlot &slot);
    void Queue(std::uint64_t sequence, bool last);
    // Takes the next block, `length` bytes in its slot's input, and queues
    // the one before, now known not to be the last.
    void Fill(std::size_t length);
    // Queues the last block: with nothing filled, an empty one in the next
    // slot, which must be free.
    void QueueLast();
    // On the reading thread: reads the source into the slots as they come
    // free, then queues the last block.
    void ReadAll(const TRead &read);
    // Waits until the slot of the next block is free; false when the
    // reading is to stop.
    bool AwaitFreeSlot();
    // Passes on the oldest block, waiting for it when `wait`; false when it
    // was not done and `wait` was not given.
    bool WriteOldest(bool wait, const TOutput &output);
    void Restart(TZipBlockTransform *transform, std::unique_ptr<TZipBlockTransform> own);
    void Start(int level, int threads);
    void Work(int level);
    // A compressed block with a round that may run now, the oldest first.
    TSlot *RunnableRound() const;
    // Books a finished round (or all of them, when the block failed); true
    // when the block is done.
    bool EndRound(TSlot &slot, bool failed);

    std::unique_ptr<TShared> m_shared;
    // Blocks pushed; while a reading thread runs, only it changes them.
    std::uint64_t m_filled = 0;
    std::uint64_t m_written = 0; // blocks passed on
    bool m_pending = false;      // the last pushed block is not queued yet
    bool m_failed = false;
    std::uint32_t m_crc = 0;
};
