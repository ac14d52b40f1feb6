/*
 * Checks each CRC-32 implementation the processor can run, and the one Crc32 picked, against
 * zlib's crc32_z as reference. A value-parameterised fixture runs every test once per
 * implementation, calling it through its function pointer with a running CRC and a byte span. The
 * tests cover fixed check values, every short length and alignment, large buffers and CRCs
 * continued across splits.
 */
#include "zip/ZipCrc32.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using zip::detail::TCrc32Implementation;

std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    // A fixed seed gives the same bytes on every run, so any failure can be reproduced.
    std::mt19937 generator(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t &value : bytes)
        value = static_cast<std::uint8_t>(byte(generator));
    return bytes;
}

std::uint32_t ZlibCrc(std::uint32_t crc, std::span<const std::uint8_t> data)
{
    return static_cast<std::uint32_t>(crc32_z(crc, data.data(), data.size()));
}

// Every implementation the processor runs, and the one Crc32 chose.
std::vector<TCrc32Implementation> Implementations()
{
    std::vector<TCrc32Implementation> all = zip::detail::AvailableCrc32Implementations();
    all.push_back({"Chosen", &zip::Crc32});
    return all;
}

class Crc32Test : public testing::TestWithParam<TCrc32Implementation>
{
protected:
    std::uint32_t Crc(std::uint32_t crc, std::span<const std::uint8_t> data) const
    {
        return GetParam().function(crc, data);
    }
};

TEST_P(Crc32Test, KnownValues)
{
    const std::string check = "123456789";
    // An empty span leaves any starting value unchanged, and the nine digits give the standard
    // CRC-32 check value.
    EXPECT_EQ(Crc(0, {}), 0U);
    EXPECT_EQ(Crc(0x12345678, {}), 0x12345678U);
    EXPECT_EQ(Crc(0, {reinterpret_cast<const std::uint8_t *>(check.data()), check.size()}), 0xCBF43926U);
}

// Every length through the short-buffer, one-block, four-block and wide
// paths and their tails, at every alignment, from several starting values.
TEST_P(Crc32Test, EqualsZlibForEveryShortLengthAndAlignment)
{
    constexpr std::size_t kMaxLength = 1100;
    constexpr std::size_t kAlignments = 16;
    // The spare bytes past the longest length let each of the 16 offsets still read 1100 bytes; 3
    // starts × 16 offsets × 1101 lengths make 52,848 comparisons.
    const std::vector<std::uint8_t> bytes = RandomBytes(kMaxLength + kAlignments);
    for (const std::uint32_t start : {0x00000000U, 0xFFFFFFFFU, 0x9E3779B9U}) {
        for (std::size_t offset = 0; offset < kAlignments; ++offset) {
            for (std::size_t length = 0; length <= kMaxLength; ++length) {
                const std::span<const std::uint8_t> data(bytes.data() + offset, length);
                // ASSERT stops at the first mismatch, so one wrong path does not flood the log
                // with thousands of failures.
                ASSERT_EQ(Crc(start, data), ZlibCrc(start, data))
                    << "start " << start << ", offset " << offset << ", length " << length;
            }
        }
    }
}

TEST_P(Crc32Test, EqualsZlibOnLargeBuffers)
{
    // Three spare bytes let the 4 MiB length start at offset 3 as well.
    const std::vector<std::uint8_t> bytes = RandomBytes(4 * 1024 * 1024 + 3);
    for (const std::size_t length : {std::size_t{1024 * 1024 + 13}, std::size_t{4 * 1024 * 1024}}) {
        for (const std::size_t offset : {0, 3}) {
            const std::span<const std::uint8_t> data(bytes.data() + offset, length);
            EXPECT_EQ(Crc(0x2468ACE0, data), ZlibCrc(0x2468ACE0, data)) << "offset " << offset << ", length " << length;
        }
    }
}

TEST_P(Crc32Test, ContinuesAcrossSplitsAsOverTheWhole)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(5000);
    const std::span<const std::uint8_t> whole(bytes);
    const std::uint32_t expected = ZlibCrc(0, whole);
    for (const std::size_t split : {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 257, 1000, 4999, 5000}) {
        EXPECT_EQ(Crc(Crc(0, whole.first(split)), whole.subspan(split)), expected) << "split " << split;
        // A second, three-piece split: for split 1000 the pieces hold 333, 667 and 4000 bytes, and
        // each piece is fed the CRC of what came before it.
        const std::size_t third = split / 3;
        EXPECT_EQ(Crc(Crc(Crc(0, whole.first(third)), whole.subspan(third, split - third)), whole.subspan(split)),
                  expected)
            << "splits " << third << ", " << split;
    }
}

// Names each instance after its implementation, so those names must be letters, digits and
// underscores as gtest requires.
INSTANTIATE_TEST_SUITE_P(Implementations, Crc32Test, testing::ValuesIn(Implementations()),
                         [](const testing::TestParamInfo<TCrc32Implementation> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
