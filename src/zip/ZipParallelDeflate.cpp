#include "zip/ZipParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kMemoryLevel = 8;
constexpr std::size_t kOutputGrowth = 64 * 1024;

// A zlib deflate stream that ends with its owner.
class TRawDeflateStream
{
public:
    explicit TRawDeflateStream(int level)
    {
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TRawDeflateStream()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    TRawDeflateStream(const TRawDeflateStream &) = delete;
    TRawDeflateStream &operator=(const TRawDeflateStream &) = delete;

    bool IsReady() const { return m_ready; }
    z_stream &Get() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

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
    TUnclearedBuffer input{kBlockLength};
    std::size_t length = 0;
    TUnclearedBuffer dictionary{kDictionaryLength};
    std::size_t dictionaryLength = 0;
    bool last = false;
    // Set by the worker.
    TUnclearedBuffer output;
    std::size_t outputLength = 0;
    std::uint32_t crc = 0;
    bool failed = false;

    // Compresses the input into output; false on a zlib error.
    bool Compress(TRawDeflateStream *deflater)
    {
        crc = static_cast<std::uint32_t>(crc32(0, input.data(), static_cast<uInt>(length)));
        outputLength = 0;
        if (!deflater)
            return true;
        return Deflate(*deflater);
    }

    bool Deflate(TRawDeflateStream &deflater)
    {
        if (!deflater.IsReady())
            return false;
        z_stream &stream = deflater.Get();
        if (deflateReset(&stream) != Z_OK)
            return false;
        if (dictionaryLength > 0
            && deflateSetDictionary(&stream, dictionary.data(), static_cast<uInt>(dictionaryLength)) != Z_OK)
            return false;
        output.Grow(deflateBound(&stream, static_cast<uLong>(length)) + 16, 0);
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(length);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            stream.next_out = output.data() + outputLength;
            stream.avail_out = static_cast<uInt>(output.size() - outputLength);
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR)
                return false;
            outputLength = output.size() - stream.avail_out;
            const bool complete = last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0;
            if (complete)
                return true;
            if (stream.avail_out == 0)
                output.Grow(output.size() + kOutputGrowth, outputLength);
            else if (result != Z_OK)
                return false;
        }
    }
};

struct TZipParallelDeflater::TShared
{
    std::mutex mutex;
    std::condition_variable queued; // workers wait for blocks
    std::condition_variable done;   // the caller waits for compressed blocks
    std::deque<std::uint64_t> queue;
    std::vector<TSlot> slots;
    TTransform transform;
    std::uint64_t transformed = 0; // blocks the transform has seen
    bool transforming = false;     // a worker runs the transform
    bool transformFailed = false;
    bool stop = false;
    std::vector<std::jthread> workers;
};

TZipParallelDeflater::TZipParallelDeflater(int level, int threads, TTransform transform)
    : m_shared(std::make_unique<TShared>())
{
    m_shared->transform = std::move(transform);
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
    m_shared->queued.notify_all();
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
    TSlot &slot = SlotOf(m_filled);
    slot.length = std::min(length, kBlockLength);
    slot.state = TSlot::TState::Filled;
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
    while (m_written + 1 < m_filled && WriteOldest(false, output)) {
    }
}

bool TZipParallelDeflater::Finish(const TOutput &output)
{
    if (!m_pending) {
        // An empty stream still needs its final block.
        TSlot &slot = SlotOf(m_filled);
        while (!IsFree(slot))
            WriteOldest(true, output);
        slot.length = 0;
        slot.dictionaryLength = 0;
        ++m_filled;
    }
    Queue(m_filled - 1, true);
    m_pending = false;
    while (m_written < m_filled)
        WriteOldest(true, output);
    return !m_failed;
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
    m_shared->queued.notify_one();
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
    ++m_written;
    return true;
}

void TZipParallelDeflater::Work(int level)
{
    std::optional<TRawDeflateStream> deflater;
    if (level != kCrcOnly)
        deflater.emplace(level);
    for (;;) {
        TSlot *slot = nullptr;
        {
            std::unique_lock lock(m_shared->mutex);
            m_shared->queued.wait(lock, [&] { return m_shared->stop || !m_shared->queue.empty(); });
            if (m_shared->stop)
                return;
            slot = &SlotOf(m_shared->queue.front());
            m_shared->queue.pop_front();
        }
        const bool compressed = slot->Compress(deflater ? &*deflater : nullptr);
        {
            std::unique_lock lock(m_shared->mutex);
            slot->failed = !compressed;
            if (m_shared->transform) {
                slot->state = TSlot::TState::Compressed;
                TransformInOrder(lock);
            } else {
                slot->state = TSlot::TState::Done;
            }
        }
        m_shared->done.notify_one();
    }
}

void TZipParallelDeflater::TransformInOrder(std::unique_lock<std::mutex> &lock)
{
    if (m_shared->transforming)
        return; // that worker takes this block too when it comes to it
    m_shared->transforming = true;
    for (;;) {
        TSlot &slot = SlotOf(m_shared->transformed);
        if (slot.state != TSlot::TState::Compressed)
            break;
        // After a failure the stream is lost; the transform sees no more of it.
        m_shared->transformFailed = m_shared->transformFailed || slot.failed;
        const bool transform = !m_shared->transformFailed && slot.outputLength > 0;
        lock.unlock();
        bool threw = false;
        if (transform) {
            try {
                m_shared->transform(std::span<std::uint8_t>(slot.output.data(), slot.outputLength));
            } catch (...) {
                threw = true;
            }
        }
        lock.lock();
        if (threw)
            slot.failed = m_shared->transformFailed = true;
        slot.state = TSlot::TState::Done;
        ++m_shared->transformed;
        m_shared->done.notify_one();
    }
    m_shared->transforming = false;
}
