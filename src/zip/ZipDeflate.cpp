/*
 * Compresses through a TRawDeflate into one reusable output block of kOutputBlockLength bytes. The
 * block goes to the callback only when it is full or when the stream finishes, and m_filled
 * carries a partly filled block from one Feed call to the next.
 */
#include "zip/ZipDeflate.h"

#include "zip/ZipCodec.h"

namespace {

// Large blocks keep the number of writes and callbacks low.
constexpr std::size_t kOutputBlockLength = 256 * 1024;

} // namespace

TZipDeflater::TZipDeflater(int level) : m_deflate(zip::MakeRawDeflate(level)), m_block(kOutputBlockLength) {}

TZipDeflater::~TZipDeflater() = default;

bool TZipDeflater::IsReady() const
{
    return m_deflate != nullptr;
}

bool TZipDeflater::Reset()
{
    // Drops any compressed bytes of the partial block that were never emitted.
    m_filled = 0;
    return m_deflate && m_deflate->Reset();
}

bool TZipDeflater::Feed(std::span<const std::uint8_t> input, const TOutput &output)
{
    return Run(input, false, output);
}

bool TZipDeflater::Finish(const TOutput &output)
{
    return Run({}, true, output);
}

bool TZipDeflater::Run(std::span<const std::uint8_t> input, bool finish, const TOutput &output)
{
    if (!m_deflate)
        return false;
    const auto emit = [&] {
        if (m_filled > 0)
            output(std::span<std::uint8_t>(m_block.data(), m_filled));
        m_filled = 0;
    };
    const auto flush = finish ? zip::TRawDeflate::TFlush::Finish : zip::TRawDeflate::TFlush::None;
    for (;;) {
        std::span<std::uint8_t> room(m_block.data() + m_filled, m_block.size() - m_filled);
        const std::size_t inputBefore = input.size();
        const std::size_t roomBefore = room.size();
        bool complete = false;
        // Deflate shrinks input and room to their unused parts; the loop compares their sizes
        // before and after to detect progress.
        if (!m_deflate->Deflate(input, room, flush, complete))
            return false;
        m_filled = m_block.size() - room.size();
        // On finish, the remaining partial block is emitted even if it is short.
        if (complete && finish) {
            emit();
            return true;
        }
        // A full block is emitted and the loop runs again to take in more input. Without finish, a
        // complete report ends the call, and a pass that consumed no input and wrote no output
        // reports failure rather than looping forever.
        if (room.empty())
            emit();
        else if (complete)
            return true;
        else if (input.size() == inputBefore && room.size() == roomBefore)
            return false; // neither done nor moving
    }
}
