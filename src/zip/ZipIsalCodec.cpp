#include "zip/ZipCodecLibraries.h"

#include <isa-l/igzip_lib.h>

#include <vector>

namespace zip {

namespace {

// igzip collects this many tokens before it writes a block with Huffman
// codes of its own. Mail stores, where text and compressed attachments take
// turns, want codes that adapt quickly: with 16 Ki tokens a 1 GiB store comes
// out within 1 % of zip's size at level 1, with the default of 64 Ki 2.5 %
// larger; fewer tokens only cost time.
std::size_t LevelBufferSize(int level)
{
    switch (level) {
    case 1:
        return ISAL_DEF_LVL1_SMALL;
    case 2:
        return ISAL_DEF_LVL2_SMALL;
    default:
        return ISAL_DEF_LVL3_SMALL;
    }
}

class TIsalDeflate final : public TRawDeflate
{
public:
    explicit TIsalDeflate(int level) : m_levelBuffer(LevelBufferSize(level))
    {
        isal_deflate_init(&m_stream);
        m_stream.level = static_cast<std::uint32_t>(level);
        m_stream.level_buf = m_levelBuffer.data();
        m_stream.level_buf_size = static_cast<std::uint32_t>(m_levelBuffer.size());
    }

    bool Reset() override
    {
        // Keeps the level and its buffer.
        isal_deflate_reset(&m_stream);
        return true;
    }

    bool SetDictionary(std::span<const std::uint8_t> dictionary) override
    {
        // igzip copies the dictionary; the cast only satisfies its API.
        return isal_deflate_set_dict(&m_stream, const_cast<std::uint8_t *>(dictionary.data()),
                                     static_cast<std::uint32_t>(dictionary.size()))
               == COMP_OK;
    }

    bool Deflate(std::span<const std::uint8_t> &input, std::span<std::uint8_t> &output, TFlush flush,
                 bool &complete) override
    {
        // igzip does not write through next_in.
        m_stream.next_in = const_cast<std::uint8_t *>(input.data());
        m_stream.avail_in = static_cast<std::uint32_t>(input.size());
        m_stream.next_out = output.data();
        m_stream.avail_out = static_cast<std::uint32_t>(output.size());
        m_stream.flush = flush == TFlush::Sync ? SYNC_FLUSH : NO_FLUSH;
        m_stream.end_of_stream = flush == TFlush::Finish ? 1 : 0;
        const int result = isal_deflate(&m_stream);
        if (result != COMP_OK)
            return false;
        input = input.last(m_stream.avail_in);
        output = output.last(m_stream.avail_out);
        complete = flush == TFlush::Finish ? m_stream.internal_state.state == ZSTATE_END
                                           : input.empty() && !output.empty();
        return true;
    }

    std::size_t Bound(std::size_t length) const override
    {
        // Data that does not shrink goes into stored blocks of 64 KiB, each
        // with five bytes of header; a coded block's header is short.
        return length + (length >> 10) + 2 * ISAL_DEF_MAX_HDR_SIZE;
    }

private:
    std::vector<std::uint8_t> m_levelBuffer;
    isal_zstream m_stream{};
};

class TIsalInflate final : public TRawInflate
{
public:
    TIsalInflate()
    {
        isal_inflate_init(&m_state);
        m_state.crc_flag = ISAL_DEFLATE; // the caller computes the CRC-32
    }

    void Reset() override
    {
        isal_inflate_reset(&m_state);
        m_state.crc_flag = ISAL_DEFLATE;
    }

    TResult Inflate(std::span<const std::uint8_t> &input, std::span<std::uint8_t> &output) override
    {
        // igzip does not write through next_in.
        m_state.next_in = const_cast<std::uint8_t *>(input.data());
        m_state.avail_in = static_cast<std::uint32_t>(input.size());
        m_state.next_out = output.data();
        m_state.avail_out = static_cast<std::uint32_t>(output.size());
        const int result = isal_inflate(&m_state);
        // After an error igzip's counters mean nothing: on an invalid symbol
        // it leaves avail_in at all ones.
        if (result != ISAL_DECOMP_OK && result != ISAL_END_INPUT && result != ISAL_OUT_OVERFLOW)
            return TResult::Error;
        input = input.last(m_state.avail_in);
        output = output.last(m_state.avail_out);
        return m_state.block_state == ISAL_BLOCK_FINISH ? TResult::End : TResult::Ok;
    }

private:
    inflate_state m_state{};
};

} // namespace

std::unique_ptr<TRawDeflate> MakeIsalDeflate(int level)
{
    return std::make_unique<TIsalDeflate>(level);
}

std::unique_ptr<TRawInflate> MakeIsalInflate()
{
    return std::make_unique<TIsalInflate>();
}

} // namespace zip
