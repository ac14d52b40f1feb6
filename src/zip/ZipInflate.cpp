/*
 * Drives a raw inflater in a loop: each fed span is decoded into a 32 KiB block on the stack, and
 * every filled part of that block goes to the caller's callback. The status persists between
 * calls, so after End or Error, Feed returns at once until Reset starts a new stream.
 */
#include "zip/ZipInflate.h"

#include "zip/ZipCodec.h"

#include <array>

namespace zip {

namespace {

constexpr std::size_t kOutputBlockLength = 32768;

} // namespace

TZipInflater::TZipInflater() : m_inflate(MakeRawInflate()), m_library(InflateLibrary()) {}

TZipInflater::~TZipInflater() = default;

void TZipInflater::Reset()
{
    // When InflateLibrary() now names another library, a new decoder replaces the old one instead
    // of being reset.
    if (m_library == InflateLibrary()) {
        m_inflate->Reset();
    } else {
        m_inflate = MakeRawInflate();
        m_library = InflateLibrary();
    }
    m_status = TStatus::NeedMore;
}

TZipInflater::TStatus TZipInflater::Feed(std::span<const std::uint8_t> input, const TOutput &output)
{
    std::array<std::uint8_t, kOutputBlockLength> block;
    // A full block means more output may be pending, so the loop goes on; it stops when all input
    // is used up with room to spare.
    while (m_status == TStatus::NeedMore) {
        std::span<std::uint8_t> room(block);
        const std::size_t inputBefore = input.size();
        const TRawInflate::TResult result = m_inflate->Inflate(input, room);
        const std::size_t produced = block.size() - room.size();
        if (produced > 0)
            output(std::span<const std::uint8_t>(block.data(), produced));
        if (result == TRawInflate::TResult::End)
            m_status = TStatus::End;
        else if (result == TRawInflate::TResult::Error)
            m_status = TStatus::Error;
        else if (!room.empty() && input.empty())
            break; // all input taken: more is needed
        else if (produced == 0 && input.size() == inputBefore)
            m_status = TStatus::Error; // stuck with input and room left
    }
    return m_status;
}

} // namespace zip
