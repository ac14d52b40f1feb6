/*
 * Wraps zlib's raw deflate and inflate streams behind the TRawDeflate and TRawInflate interfaces,
 * with factory functions that return owned instances. Each class owns one z_stream. Every call
 * attaches the caller's input and output spans to it, runs one zlib step, then shrinks the spans
 * to the unread input and the unused output, so the caller can loop on the same spans. Negative
 * window bits select raw streams, so no zlib header or checksum is written or expected. A deflater
 * whose init failed is never handed out, while an inflater whose init fails throws.
 */
#include "zip/ZipCodecLibraries.h"

#include "platform/Exception.h"

#include <zlib.h>

namespace zip {

namespace {

// Memory level passed to deflateInit2; zlib accepts 1 to 9, and 8 is its default.
constexpr int kMemoryLevel = 8;

// Maps the interface's flush kinds to zlib's. Finish, and any value outside the enum, falls out of
// the switch to the shared Z_FINISH return.
int ZlibFlush(TRawDeflate::TFlush flush)
{
    switch (flush) {
    case TRawDeflate::TFlush::None:
        return Z_NO_FLUSH;
    case TRawDeflate::TFlush::Sync:
        return Z_SYNC_FLUSH;
    case TRawDeflate::TFlush::Finish:
        break;
    }
    return Z_FINISH;
}

// Points the stream at the spans; zlib does not write through next_in, the
// cast only satisfies its API.
void Attach(z_stream &stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    stream.next_in = const_cast<Bytef *>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
}

// Keeps only the tail of each span that zlib did not touch: zlib advances from the front and
// leaves avail_in and avail_out as the counts remaining. Example: 100 input bytes with 30 left
// unread becomes input.last(30).
void Detach(const z_stream &stream, std::span<const std::uint8_t> &input, std::span<std::uint8_t> &output)
{
    input = input.last(stream.avail_in);
    output = output.last(stream.avail_out);
}

class TZlibDeflate final : public TRawDeflate
{
public:
    // If init fails, m_ready stays false, the destructor skips deflateEnd, and MakeZlibDeflate
    // returns null.
    explicit TZlibDeflate(int level)
    {
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TZlibDeflate() override
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    TZlibDeflate(const TZlibDeflate &) = delete;
    TZlibDeflate &operator=(const TZlibDeflate &) = delete;

    bool IsReady() const { return m_ready; }

    // Starts a new stream on the already allocated state; the level and the other init settings
    // stay.
    bool Reset() override { return deflateReset(&m_stream) == Z_OK; }

    bool SetDictionary(std::span<const std::uint8_t> dictionary) override
    {
        return deflateSetDictionary(&m_stream, dictionary.data(), static_cast<uInt>(dictionary.size())) == Z_OK;
    }

    // Runs one deflate step and reports through complete whether the caller may stop. With Finish,
    // that is only once zlib returns Z_STREAM_END. Otherwise it is when all input was taken and
    // output space is still left, so nothing is pending inside zlib. Returns false only for a
    // negative zlib code other than Z_BUF_ERROR.
    bool Deflate(std::span<const std::uint8_t> &input, std::span<std::uint8_t> &output, TFlush flush,
                 bool &complete) override
    {
        Attach(m_stream, input, output);
        const int result = deflate(&m_stream, ZlibFlush(flush));
        Detach(m_stream, input, output);
        // A buffer error only says that no progress was possible.
        if (result < 0 && result != Z_BUF_ERROR)
            return false;
        complete = flush == TFlush::Finish ? result == Z_STREAM_END : input.empty() && !output.empty();
        return true;
    }

    // The const_cast is needed only because deflateBound takes a non-const stream pointer.
    std::size_t Bound(std::size_t length) const override
    {
        // deflateBound does not count the sync flush's empty stored block.
        return deflateBound(const_cast<z_stream *>(&m_stream), static_cast<uLong>(length)) + 16;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

class TZlibInflate final : public TRawInflate
{
public:
    // Throws instead of reporting readiness, so every constructed object has an initialised stream
    // and the destructor can call inflateEnd unconditionally.
    TZlibInflate()
    {
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            throw Exception(QStringLiteral("zlib: inflateInit2 failed"));
    }
    ~TZlibInflate() override { inflateEnd(&m_stream); }
    TZlibInflate(const TZlibInflate &) = delete;
    TZlibInflate &operator=(const TZlibInflate &) = delete;

    void Reset() override { inflateReset(&m_stream); }

    // Inflates with Z_NO_FLUSH. Z_STREAM_END means the final block was decoded. Z_BUF_ERROR counts
    // as Ok because it only says no progress was possible, and the caller should supply more input
    // or output space. Any other result apart from Z_OK becomes Error.
    TResult Inflate(std::span<const std::uint8_t> &input, std::span<std::uint8_t> &output) override
    {
        Attach(m_stream, input, output);
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        Detach(m_stream, input, output);
        if (result == Z_STREAM_END)
            return TResult::End;
        return result == Z_OK || result == Z_BUF_ERROR ? TResult::Ok : TResult::Error;
    }

private:
    z_stream m_stream{};
};

} // namespace

// Returns null rather than a deflater whose deflateInit2 failed, for example on a rejected level.
std::unique_ptr<TRawDeflate> MakeZlibDeflate(int level)
{
    auto deflater = std::make_unique<TZlibDeflate>(level);
    if (!deflater->IsReady())
        return nullptr;
    return deflater;
}

std::unique_ptr<TRawInflate> MakeZlibInflate()
{
    return std::make_unique<TZlibInflate>();
}

} // namespace zip
