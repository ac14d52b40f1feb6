#pragma once

// The CRC-32 of ZIP and zlib (reflected polynomial 0xEDB88320), computed with
// carry-less multiplication where the processor has it. It is the hot loop of
// writing and checking entries: every source byte passes through it.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zip {

// Continues crc over data with the meaning of zlib's crc32(crc, buf, len):
// Crc32(0, {}) == 0 and Crc32(Crc32(0, a), b) is the CRC of a followed by b.
// No data leaves crc as it is, also when the span holds no pointer.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data);

namespace detail {

struct TCrc32Implementation
{
    std::string_view name;
    std::uint32_t (*function)(std::uint32_t crc, std::span<const std::uint8_t> data);
};

// Every implementation this processor can run, the portable one first, so
// that each can be checked against the others whichever Crc32 picks.
std::vector<TCrc32Implementation> AvailableCrc32Implementations();

} // namespace detail

} // namespace zip
