/*
 * Checks that TZip20ParallelCipher, built from a TZipCrypto's keys after its ZIP 2.0 header, gives
 * the same ciphertext as that TZipCrypto encrypting the whole stream in one call. One test drives
 * Run by hand for every block and round, in two orders. The other plugs the cipher into the
 * parallel deflater as its block transform, on eight threads.
 */
#include "zip/Zip20ParallelCipher.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using zip::TZip20ParallelCipher;

// The same seed always gives the same bytes, each in 0..255.
Bytes RandomBytes(std::size_t size, quint32 seed)
{
    Bytes bytes(size);
    QRandomGenerator generator(seed);
    for (std::uint8_t &byte : bytes)
        byte = static_cast<std::uint8_t>(generator.bounded(256));
    return bytes;
}

// The stream encrypted one byte after another, as the reference.
Bytes SerialCipher(zip::TZipCrypto &crypto, Bytes data)
{
    // Encrypting moves crypto's keys on, so every comparison builds a new TZipCrypto and cipher.
    crypto.EncryptBlock(data);
    return data;
}

// Consecutive block lengths cut from one plain stream; their sum is the stream length.
struct BlockCut
{
    const char *name;
    std::vector<std::size_t> lengths;
    bool roundByRound; // every block through one round before the next round
};

void PrintTo(const BlockCut &cut, std::ostream *out)
{
    *out << cut.name;
}

class Zip20ParallelCipherCut : public testing::TestWithParam<BlockCut>
{
};

// Blocks shorter than the lanes, lanes of one byte, a remainder in the last
// lane and empty blocks between others: every cut must give the serial bytes.
TEST_P(Zip20ParallelCipherCut, GivesTheSerialCiphertext)
{
    const BlockCut &cut = GetParam();
    const std::size_t total = std::accumulate(cut.lengths.begin(), cut.lengths.end(), std::size_t{0});
    const Bytes plain = RandomBytes(total, 7);
    zip::TZipCrypto crypto;
    crypto.MakeZip20Header("secret", 0x12345678);
    // The cipher takes the keys here, before SerialCipher below runs crypto, so both start from
    // the state the header left.
    TZip20ParallelCipher cipher(crypto.Zip20Keys());

    std::vector<Bytes> blocks;
    std::vector<Bytes> scratch;
    // Block i takes the bytes from the sum of the earlier lengths onward, with a scratch buffer of
    // its own length. A zero length gives an empty block.
    for (std::size_t done = 0; const std::size_t length : cut.lengths) {
        blocks.emplace_back(plain.begin() + static_cast<std::ptrdiff_t>(done),
                            plain.begin() + static_cast<std::ptrdiff_t>(done + length));
        scratch.emplace_back(length);
        done += length;
    }
    const auto run = [&](std::size_t block, int round) { cipher.Run(block, round, blocks[block], scratch[block]); };
    // Both orders must agree with the serial bytes. One runs every block through a round before
    // any block starts the next; the other finishes each block before the next block begins.
    if (cut.roundByRound) {
        for (int round = 0; round < cipher.Rounds(); ++round)
            for (std::size_t block = 0; block < blocks.size(); ++block)
                run(block, round);
    } else {
        for (std::size_t block = 0; block < blocks.size(); ++block)
            for (int round = 0; round < cipher.Rounds(); ++round)
                run(block, round);
    }
    Bytes encrypted;
    for (const Bytes &block : blocks)
        encrypted.insert(encrypted.end(), block.begin(), block.end());
    EXPECT_EQ(encrypted, SerialCipher(crypto, plain));
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cuts, Zip20ParallelCipherCut,
    testing::Values(BlockCut{"OneEmptyBlock", {0}, false},
                    BlockCut{"TinyBlocks", {1, 2, 3, 4, 5, 7, 8, 9}, false},
                    BlockCut{"EmptyBlocksBetween", {1000, 0, 0, 333, 0, 4}, true},
                    BlockCut{"LargeAndOdd", {65536, 4099, 1, 70001}, true},
                    BlockCut{"BlockAfterBlock", {4096, 4097, 4098, 4099, 17}, false}),
    [](const testing::TestParamInfo<BlockCut> &info) { return std::string(info.param.name); });

// Deflates at level 1 on the given threads, copying data into each input buffer the deflater hands
// out, at most that buffer's size at a time. With a transform, every output block has already
// passed through it.
Bytes Compress(const Bytes &data, int threads, TZipBlockTransform *transform)
{
    Bytes compressed;
    const auto output = [&](std::span<std::uint8_t> block) {
        compressed.insert(compressed.end(), block.begin(), block.end());
    };
    std::optional<TZipParallelDeflater> deflater;
    if (transform)
        deflater.emplace(1, threads, *transform);
    else
        deflater.emplace(1, threads);
    for (std::size_t done = 0; done < data.size();) {
        const std::span<std::uint8_t> input = deflater->NextInput(output);
        const std::size_t length = std::min(input.size(), data.size() - done);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), length, input.begin());
        deflater->Push(length, output);
        done += length;
    }
    // Empty data pushes nothing and goes straight to Finish.
    EXPECT_TRUE(deflater->Finish(output));
    return compressed;
}

// On eight workers, with blocks of random (incompressible) and of zero bytes
// (a few bytes each once compressed), as many times as it takes the workers'
// timing to vary.
TEST(Zip20ParallelCipher, OnTheDeflateWorkersGivesTheSerialCiphertext)
{
    constexpr std::size_t kBlock = TZipParallelDeflater::kBlockLength;
    // Six random blocks plus 11 bytes, then five blocks of zeros.
    Bytes data = RandomBytes(6 * kBlock + 11, 3);
    data.insert(data.end(), 5 * kBlock, 0);
    // The reference is the same data deflated without a cipher and then encrypted serially. The
    // test relies on deflate giving the same bytes with and without the transform.
    const Bytes plain = Compress(data, 8, nullptr);
    // Five runs, each with a new crypto and cipher, since worker timing differs between runs while
    // the bytes must not.
    for (int attempt = 0; attempt < 5; ++attempt) {
        zip::TZipCrypto crypto;
        crypto.MakeZip20Header("secret", 0xCAFEF00D);
        TZip20ParallelCipher cipher(crypto.Zip20Keys());
        EXPECT_EQ(Compress(data, 8, &cipher), SerialCipher(crypto, plain)) << "attempt " << attempt;
    }
}

} // namespace
