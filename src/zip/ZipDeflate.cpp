#include "zip/ZipDeflate.h"

#include <zlib.h>

#include <vector>

namespace {

// Large blocks keep the number of writes and callbacks low.
constexpr std::size_t kOutputBlockLength = 256 * 1024;
constexpr int kMemoryLevel = 8;

} // namespace

struct TZipDeflater::TState
{
    z_stream stream{};
    bool ready = false;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(kOutputBlockLength);
    std::size_t filled = 0;

    ~TState()
    {
        if (ready)
            deflateEnd(&stream);
    }
};

TZipDeflater::TZipDeflater(int level) : m_state(std::make_unique<TState>())
{
    m_state->ready = deflateInit2(&m_state->stream, level, Z_DEFLATED, -MAX_WBITS, kMemoryLevel,
                                  Z_DEFAULT_STRATEGY)
                     == Z_OK;
}

TZipDeflater::~TZipDeflater() = default;

bool TZipDeflater::IsReady() const
{
    return m_state->ready;
}

bool TZipDeflater::Reset()
{
    m_state->filled = 0;
    return m_state->ready && deflateReset(&m_state->stream) == Z_OK;
}

bool TZipDeflater::Feed(std::span<const std::uint8_t> input, const TOutput &output)
{
    // zlib does not write through next_in; the cast only satisfies its API.
    m_state->stream.next_in = const_cast<Bytef *>(input.data());
    m_state->stream.avail_in = static_cast<uInt>(input.size());
    return Run(Z_NO_FLUSH, output);
}

bool TZipDeflater::Finish(const TOutput &output)
{
    m_state->stream.next_in = nullptr;
    m_state->stream.avail_in = 0;
    return Run(Z_FINISH, output);
}

bool TZipDeflater::Run(int flush, const TOutput &output)
{
    if (!m_state->ready)
        return false;
    TState &state = *m_state;
    z_stream &stream = state.stream;
    const auto emit = [&] {
        if (state.filled > 0)
            output(std::span<std::uint8_t>(state.block.data(), state.filled));
        state.filled = 0;
    };
    for (;;) {
        stream.next_out = state.block.data() + state.filled;
        stream.avail_out = static_cast<uInt>(state.block.size() - state.filled);
        const int result = deflate(&stream, flush);
        if (result < 0 && result != Z_BUF_ERROR)
            return false;
        state.filled = state.block.size() - stream.avail_out;
        if (result == Z_STREAM_END) {
            emit();
            return true;
        }
        if (state.filled == state.block.size())
            emit();
        else if (flush == Z_NO_FLUSH && stream.avail_in == 0)
            return true;
    }
}
