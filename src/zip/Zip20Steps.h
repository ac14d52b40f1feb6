#pragma once

// The single steps of the traditional PKWARE (ZIP 2.0) cipher, shared by the
// serial cipher and the one that works on blocks in parallel.

#include <zlib.h>

#include <cstdint>

namespace zip::zip20 {

constexpr std::uint32_t kMultiplier = 134775813;

// A CRC-32 register step without the pre- and post-inversion, as the cipher
// uses it for key0 and key2.
inline std::uint32_t CrcStep(const z_crc_t *table, std::uint32_t crc, std::uint8_t byte)
{
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

inline std::uint32_t Key1Step(std::uint32_t key1, std::uint32_t key0)
{
    return (key1 + (key0 & 0xFF)) * kMultiplier + 1;
}

inline std::uint8_t Keystream(std::uint32_t key2)
{
    const std::uint32_t temp = (key2 | 2) & 0xFFFF;
    return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
}

} // namespace zip::zip20
