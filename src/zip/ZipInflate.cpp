#include "zip/ZipInflate.h"

#include "platform/Exception.h"

#include <zlib.h>

#include <array>

namespace zip {

namespace {

constexpr std::size_t kOutputBlockLength = 32768;

} // namespace

struct TZipInflater::TState
{
    z_stream stream{};
    // Safe also after a failed init: zlib refuses a stream it did not set up.
    ~TState() { inflateEnd(&stream); }
};

TZipInflater::TZipInflater() : m_state(std::make_unique<TState>())
{
    if (inflateInit2(&m_state->stream, -MAX_WBITS) != Z_OK)
        throw Exception(QStringLiteral("zlib: inflateInit2 failed"));
}

TZipInflater::~TZipInflater() = default;

TZipInflater::TStatus TZipInflater::Feed(std::span<const std::uint8_t> input, const TOutput &output)
{
    if (m_status != TStatus::NeedMore)
        return m_status;
    z_stream &stream = m_state->stream;
    std::array<std::uint8_t, kOutputBlockLength> block;
    // zlib does not write through next_in; the cast only satisfies its API.
    stream.next_in = const_cast<Bytef *>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    do {
        stream.next_out = block.data();
        stream.avail_out = static_cast<uInt>(block.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = block.size() - stream.avail_out;
        if (produced > 0)
            output(std::span<const std::uint8_t>(block.data(), produced));
        if (result == Z_STREAM_END)
            m_status = TStatus::End;
        else if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break; // all input taken, more is needed
        else if (result != Z_OK)
            m_status = TStatus::Error;
    } while (m_status == TStatus::NeedMore
             && (stream.avail_in > 0 || stream.avail_out == 0));
    return m_status;
}

} // namespace zip
