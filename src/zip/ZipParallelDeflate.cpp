#include "zip/ZipParallelDeflate.h"

#include "zip/ZipCodec.h"
#include "zip/ZipCrc32.h"

#include <zlib.h>

#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kOutputGrowth = 64 * 1024;
// What deflate may add to a block of stored, incompressible data.
constexpr std::size_t kInputSlack = 4 * 1024;

// Bytes that are not cleared when allocated, since every byte is written
// before it is read: clearing the slots of eight workers would hold up the
// start of every entry.
class TUnclearedBuffer
{
public:
    explicit TUnclearedBuffer(std::size_t size = 0)
        : m_data(std::make_unique_for_overwrite<std::uint8_t[]>(size)), m_size(size)
    {
    }

    std::uint8_t *data() { return m_data.get(); }
    const std::uint8_t *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

    // Makes room for at least `size` bytes, keeping the first `keep`.
    void Grow(std::size_t size, std::size_t keep)
    {
        if (size <= m_size)
            return;
        TUnclearedBuffer grown(size);
        std::memcpy(grown.data(), data(), std::min(keep, m_size));
        *this = std::move(grown);
    }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size;
};

} // namespace

struct TZipParallelDeflater::TSlot
{
    enum class TState { Free, Filled, Queued, Compressed, Done };

    TState state = TState::Free;
    std::uint64_t sequence = 0;
    // With room for a compressed block, which may be a little longer: after
    // compression the transform uses it as scratch memory.
    TUnclearedBuffer input{kBlockLength + kInputSlack};
    std::size_t length = 0;
    TUnclearedBuffer dictionary{kDictionaryLength};
    std::size_t dictionaryLength = 0;
    bool last = false;
    // Set by the worker.
    TUnclearedBuffer output;
    std::size_t outputLength = 0;
    std::uint32_t crc = 0;
    bool failed = false;
    // The transform's next round and whether a worker runs it.
    int round = 0;
    bool running = false;
    TUnclearedBuffer spareScratch; // for a block that grew in compression

    // Memory for the transform, once the input is compressed: the next
    // block took its dictionary from the input before this one was queued.
    std::span<std::uint8_t> Scratch()
    {
        if (outputLength <= input.size())
            return {input.data(), outputLength};
        spareScratch.Grow(outputLength, 0);
        return {spareScratch.data(), outputLength};
    }

    // Compresses the input into output; false on an error of the library.
    bool Compress(zip::TRawDeflate *deflater)
    {
        crc = zip::Crc32(0, {input.data(), length});
        outputLength = 0;
        if (!deflater || !deflater->Reset())
            return false;
        if (dictionaryLength > 0 && !deflater->SetDictionary({dictionary.data(), dictionaryLength}))
            return false;
        output.Grow(deflater->Bound(length), 0);
        std::span<const std::uint8_t> rest(input.data(), length);
        const auto flush = last ? zip::TRawDeflate::TFlush::Finish : zip::TRawDeflate::TFlush::Sync;
        for (;;) {
            std::span<std::uint8_t> room(output.data() + outputLength, output.size() - outputLength);
            bool complete = false;
            if (!deflater->Deflate(rest, room, flush, complete))
                return false;
            outputLength = output.size() - room.size();
            if (complete)
                return true;
            if (!room.empty())
                return false; // room left, yet the flush was not carried out
            output.Grow(output.size() + kOutputGrowth, outputLength);
        }
    }
};

namespace {

// A transform of the caller's that sees the blocks one after another.
class TInOrderTransform final : public TZipBlockTransform
{
public:
    explicit TInOrderTransform(TZipParallelDeflater::TTransform transform)
        : m_transform(std::move(transform))
    {
    }

    int Rounds() const override { return 1; }
    bool InOrder(int) const override { return true; }
    void Run(std::uint64_t, int, std::span<std::uint8_t> block, std::span<std::uint8_t>) override
    {
        if (!block.empty())
            m_transform(block);
    }

private:
    TZipParallelDeflater::TTransform m_transform;
};

} // namespace

struct TZipParallelDeflater::TShared
{
    std::mutex mutex;
    std::condition_variable work; // workers wait for blocks and rounds
    std::condition_variable done; // the caller waits for finished blocks
    std::condition_variable freed; // the reading thread waits for free slots
    std::deque<std::uint64_t> queue;
    std::vector<TSlot> slots;
    std::unique_ptr<TZipBlockTransform> ownTransform;
    TZipBlockTransform *transform = nullptr;
    int rounds = 0;
    // Per round: the blocks from the first on that have been through it.
    std::vector<std::uint64_t> roundDone;
    bool transformFailed = false; // later rounds are skipped: the stream is lost
    bool stop = false;
    // The reading thread's end, and why when it failed.
    bool readingStop = false;
    bool readingDone = false;
    std::exception_ptr readingFailure;
    std::vector<std::jthread> workers;
};

TZipParallelDeflater::TZipParallelDeflater(int level, int threads, TTransform transform)
    : m_shared(std::make_unique<TShared>())
{
    Restart(std::move(transform));
    Start(level, threads);
}

TZipParallelDeflater::TZipParallelDeflater(int level, int threads, TZipBlockTransform &transform)
    : m_shared(std::make_unique<TShared>())
{
    Restart(transform);
    Start(level, threads);
}

void TZipParallelDeflater::Restart(TTransform transform)
{
    std::unique_ptr<TZipBlockTransform> own;
    if (transform)
        own = std::make_unique<TInOrderTransform>(std::move(transform));
    TZipBlockTransform *used = own.get();
    Restart(used, std::move(own));
}

void TZipParallelDeflater::Restart(TZipBlockTransform &transform)
{
    Restart(&transform, nullptr);
}

void TZipParallelDeflater::Restart(TZipBlockTransform *transform, std::unique_ptr<TZipBlockTransform> own)
{
    TShared &shared = *m_shared;
    std::lock_guard lock(shared.mutex);
    shared.ownTransform = std::move(own);
    shared.transform = transform;
    shared.rounds = transform ? transform->Rounds() : 0;
    shared.roundDone.assign(static_cast<std::size_t>(shared.rounds), 0);
    shared.transformFailed = false;
    shared.readingStop = false;
    shared.readingDone = false;
    shared.readingFailure = nullptr;
    m_filled = 0;
    m_written = 0;
    m_pending = false;
    m_failed = false;
    m_crc = 0;
}

void TZipParallelDeflater::Start(int level, int threads)
{
    const int workers = std::max(1, threads);
    // Two slots per worker: one being compressed, one filled or waiting meanwhile.
    m_shared->slots.resize(static_cast<std::size_t>(2 * workers));
    m_shared->workers.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        m_shared->workers.emplace_back([this, level] { Work(level); });
}

TZipParallelDeflater::~TZipParallelDeflater()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->work.notify_all();
    m_shared->workers.clear(); // joins
}

TZipParallelDeflater::TSlot &TZipParallelDeflater::SlotOf(std::uint64_t sequence)
{
    return m_shared->slots[static_cast<std::size_t>(sequence % m_shared->slots.size())];
}

bool TZipParallelDeflater::IsFree(const TSlot &slot) const
{
    std::lock_guard lock(m_shared->mutex);
    return slot.state == TSlot::TState::Free;
}

void TZipParallelDeflater::MarkFilled(TSlot &slot)
{
    // The workers look at every slot when they search for a round to run.
    std::lock_guard lock(m_shared->mutex);
    slot.sequence = m_filled;
    slot.failed = false;
    slot.state = TSlot::TState::Filled;
}

std::span<std::uint8_t> TZipParallelDeflater::NextInput(const TOutput &output)
{
    // A busy slot holds an older block than the pending one, so writing the
    // oldest blocks frees it without waiting on the caller itself.
    while (!IsFree(SlotOf(m_filled)))
        WriteOldest(true, output);
    return {SlotOf(m_filled).input.data(), kBlockLength};
}

void TZipParallelDeflater::Push(std::size_t length, const TOutput &output)
{
    Fill(length);
    while (m_written + 1 < m_filled && WriteOldest(false, output)) {
    }
}

void TZipParallelDeflater::Fill(std::size_t length)
{
    TSlot &slot = SlotOf(m_filled);
    slot.length = std::min(length, kBlockLength);
    MarkFilled(slot);
    slot.dictionaryLength = 0;
    if (m_pending) {
        // Only now is it known that the previous block is not the last one.
        const TSlot &previous = SlotOf(m_filled - 1);
        slot.dictionaryLength = std::min(kDictionaryLength, previous.length);
        std::memcpy(slot.dictionary.data(), previous.input.data() + previous.length - slot.dictionaryLength,
                    slot.dictionaryLength);
        Queue(m_filled - 1, false);
    }
    m_pending = true;
    ++m_filled;
}

void TZipParallelDeflater::QueueLast()
{
    if (!m_pending) {
        // An empty stream still needs its final block.
        TSlot &slot = SlotOf(m_filled);
        slot.length = 0;
        slot.dictionaryLength = 0;
        MarkFilled(slot);
        ++m_filled;
    }
    Queue(m_filled - 1, true);
    m_pending = false;
}

bool TZipParallelDeflater::Finish(const TOutput &output)
{
    if (!m_pending) {
        while (!IsFree(SlotOf(m_filled)))
            WriteOldest(true, output);
    }
    QueueLast();
    while (m_written < m_filled)
        WriteOldest(true, output);
    return !m_failed;
}

bool TZipParallelDeflater::Compress(const TRead &read, const TOutput &output, const TProgress &progress)
{
    TShared &shared = *m_shared;
    std::jthread reader([this, &read] { ReadAll(read); });
    // The reading thread ends before the source and the slots can go, also
    // when a callback of the caller raises.
    const auto joinReader = qScopeGuard([&] {
        {
            std::lock_guard lock(shared.mutex);
            shared.readingStop = true;
        }
        shared.freed.notify_all();
        reader.join();
    });
    std::uint64_t passedOn = 0;
    for (;;) {
        {
            std::unique_lock lock(shared.mutex);
            shared.done.wait(lock, [&] {
                return SlotOf(m_written).state == TSlot::TState::Done
                       || (shared.readingDone && (shared.readingFailure || m_written == m_filled));
            });
            if (SlotOf(m_written).state != TSlot::TState::Done)
                break;
        }
        passedOn += SlotOf(m_written).length;
        WriteOldest(false, output);
        if (progress)
            progress(passedOn);
    }
    if (shared.readingFailure)
        std::rethrow_exception(shared.readingFailure);
    return !m_failed;
}

void TZipParallelDeflater::ReadAll(const TRead &read)
{
    std::exception_ptr failure;
    try {
        bool reading = AwaitFreeSlot();
        for (std::size_t got; reading && (got = read({SlotOf(m_filled).input.data(), kBlockLength})) > 0;) {
            Fill(got);
            reading = AwaitFreeSlot();
        }
        if (reading)
            QueueLast();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->readingFailure = failure;
        m_shared->readingDone = true;
    }
    m_shared->done.notify_one();
}

bool TZipParallelDeflater::AwaitFreeSlot()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->freed.wait(lock, [&] { return m_shared->readingStop || SlotOf(m_filled).state == TSlot::TState::Free; });
    return !m_shared->readingStop;
}

void TZipParallelDeflater::Queue(std::uint64_t sequence, bool last)
{
    TSlot &slot = SlotOf(sequence);
    {
        std::lock_guard lock(m_shared->mutex);
        slot.last = last;
        slot.state = TSlot::TState::Queued;
        m_shared->queue.push_back(sequence);
    }
    m_shared->work.notify_one();
}

bool TZipParallelDeflater::WriteOldest(bool wait, const TOutput &output)
{
    TSlot &slot = SlotOf(m_written);
    {
        std::unique_lock lock(m_shared->mutex);
        if (slot.state != TSlot::TState::Done) {
            if (!wait)
                return false;
            m_shared->done.wait(lock, [&] { return slot.state == TSlot::TState::Done; });
        }
    }
    m_failed = m_failed || slot.failed;
    if (!m_failed) {
        m_crc = static_cast<std::uint32_t>(crc32_combine(m_crc, slot.crc, static_cast<z_off_t>(slot.length)));
        if (slot.outputLength > 0)
            output(std::span<std::uint8_t>(slot.output.data(), slot.outputLength));
    }
    {
        std::lock_guard lock(m_shared->mutex);
        slot.state = TSlot::TState::Free;
    }
    m_shared->freed.notify_one();
    ++m_written;
    return true;
}

void TZipParallelDeflater::Work(int level)
{
    const std::unique_ptr<zip::TRawDeflate> deflater = zip::MakeRawDeflate(level);
    TShared &shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    for (;;) {
        TSlot *round = nullptr;
        shared.work.wait(lock, [&] {
            return shared.stop || (round = RunnableRound()) != nullptr || !shared.queue.empty();
        });
        if (shared.stop)
            return;
        bool failed = false;
        TSlot *slot = round;
        if (round) {
            // Rounds come first: they finish blocks the caller waits for.
            round->running = true;
            const bool skip = shared.transformFailed;
            lock.unlock();
            try {
                if (!skip)
                    shared.transform->Run(round->sequence, round->round,
                                          {round->output.data(), round->outputLength}, round->Scratch());
            } catch (...) {
                failed = true;
            }
            lock.lock();
            round->running = false;
        } else {
            slot = &SlotOf(shared.queue.front());
            shared.queue.pop_front();
            lock.unlock();
            failed = !slot->Compress(deflater.get());
            lock.lock();
            slot->round = 0;
            slot->state = TSlot::TState::Compressed;
            if (!failed && shared.rounds > 0) {
                shared.work.notify_all();
                continue;
            }
        }
        if (EndRound(*slot, failed))
            shared.done.notify_one();
        // A round of this block or of a later one may have become possible.
        if (shared.rounds > 0)
            shared.work.notify_all();
    }
}

TZipParallelDeflater::TSlot *TZipParallelDeflater::RunnableRound() const
{
    const TShared &shared = *m_shared;
    TSlot *oldest = nullptr;
    for (TSlot &slot : m_shared->slots) {
        if (slot.state != TSlot::TState::Compressed || slot.running || slot.round >= shared.rounds)
            continue;
        const auto round = static_cast<std::size_t>(slot.round);
        const bool earlierRoundsDone = round == 0 || shared.roundDone[round - 1] > slot.sequence;
        const bool turn = !shared.transform->InOrder(slot.round) || shared.roundDone[round] == slot.sequence;
        if (earlierRoundsDone && turn && (!oldest || slot.sequence < oldest->sequence))
            oldest = &slot;
    }
    return oldest;
}

bool TZipParallelDeflater::EndRound(TSlot &slot, bool failed)
{
    TShared &shared = *m_shared;
    if (failed) {
        slot.failed = true;
        shared.transformFailed = true;
    }
    // A failed block goes through no more rounds; the others skip theirs.
    slot.round = slot.failed ? shared.rounds : slot.round + 1;
    for (int round = 0; round < shared.rounds; ++round) {
        std::uint64_t &done = shared.roundDone[static_cast<std::size_t>(round)];
        for (;;) {
            const TSlot &next = SlotOf(done);
            const bool through = next.state == TSlot::TState::Done
                                 || (next.state == TSlot::TState::Compressed && next.round > round);
            if (next.sequence != done || !through)
                break;
            ++done;
        }
    }
    if (slot.round < shared.rounds)
        return false;
    slot.state = TSlot::TState::Done;
    return true;
}
