// The codec's two libraries: which one works at which level, and that each
// reads what the other writes, as archives written by one build are read by
// another. Damaged streams fail with either.

#include "zip/DeflateData.h"
#include "zip/ZipCodec.h"
#include "zip/ZipCrc32.h"
#include "zip/ZipDeflate.h"
#include "zip/ZipInflate.h"
#include "zip/ZipParallelDeflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

using namespace zip;

namespace {

using deflatedata::Bytes;

// Puts the process-wide choice back after a test that changes it.
class ScopedIsal
{
public:
    // Records whether inflating was on ISA-L before switching, and puts that choice back on
    // destruction.
    explicit ScopedIsal(bool use) : m_before(InflateLibrary() == TCodecLibrary::Isal) { UseIsal(use); }
    ~ScopedIsal() { UseIsal(m_before); }
    // No copies, so the choice is restored exactly once.
    ScopedIsal(const ScopedIsal &) = delete;
    ScopedIsal &operator=(const ScopedIsal &) = delete;

private:
    bool m_before;
};

// Level-`level` deflate on 8 threads through the deflatedata Feed helper.
Bytes DeflateInParallel(const Bytes &data, int level)
{
    Bytes compressed;
    const auto output = [&](std::span<std::uint8_t> block) { compressed.insert(compressed.end(), block.begin(), block.end()); };
    TZipParallelDeflater deflater(level, 8);
    EXPECT_TRUE(deflatedata::Feed(deflater, data, output));
    return compressed;
}

Bytes DeflateAsOneStream(const Bytes &data, int level)
{
    Bytes compressed;
    const auto output = [&](std::span<std::uint8_t> block) { compressed.insert(compressed.end(), block.begin(), block.end()); };
    TZipDeflater deflater(level);
    EXPECT_TRUE(deflater.IsReady());
    EXPECT_TRUE(deflater.Feed(data, output));
    EXPECT_TRUE(deflater.Finish(output));
    return compressed;
}

struct Inflated
{
    // Stays NeedMore when no bytes are fed, for example with an empty stream.
    TZipInflater::TStatus status = TZipInflater::TStatus::NeedMore;
    Bytes data;
};

// Feeds the stream in odd pieces, so that symbols straddle the pieces.
Inflated InflatePieces(const Bytes &compressed, std::size_t piece = 7777)
{
    Inflated result;
    TZipInflater inflater;
    // Stops at the first status other than NeedMore. Bytes in later pieces are then never fed,
    // while bytes after the end in the same piece must be ignored by Feed itself.
    for (std::size_t done = 0; done < compressed.size(); done += piece) {
        const std::size_t length = std::min(piece, compressed.size() - done);
        result.status = inflater.Feed({compressed.data() + done, length}, [&](std::span<const std::uint8_t> block) {
            result.data.insert(result.data.end(), block.begin(), block.end());
        });
        if (result.status != TZipInflater::TStatus::NeedMore)
            break;
    }
    return result;
}

TEST(CodecChoiceTest, IsalTakesTheFastLevelsAndEveryInflateWhereBuiltIn)
{
    {
        const ScopedIsal isal(true);
        for (int level = 0; level <= 9; ++level) {
            // With ISA-L switched on and built in, it deflates only levels 1 to 3 and takes every
            // inflate. Any other level, or a build without it, uses zlib.
            const bool fast = level >= 1 && level <= 3;
            EXPECT_EQ(DeflateLibrary(level), HasIsal() && fast ? TCodecLibrary::Isal : TCodecLibrary::Zlib)
                << "level " << level;
        }
        EXPECT_EQ(InflateLibrary(), HasIsal() ? TCodecLibrary::Isal : TCodecLibrary::Zlib);
    }
    // With ISA-L switched off, every level and the inflate use zlib.
    const ScopedIsal zlibOnly(false);
    for (int level = 0; level <= 9; ++level)
        EXPECT_EQ(DeflateLibrary(level), TCodecLibrary::Zlib) << "level " << level;
    EXPECT_EQ(InflateLibrary(), TCodecLibrary::Zlib);
}

struct CrossCase
{
    const char *name;
    bool isalDeflates;
    bool isalInflates;
    int level;
};

class CodecCrossTest : public testing::TestWithParam<CrossCase>
{
};

// The parallel writer's blocks, primed with the 32 KiB before them, and the
// single stream must both come back byte for byte through the other library.
TEST_P(CodecCrossTest, EachLibraryReadsWhatTheOtherWrites)
{
    if (!HasIsal())
        GTEST_SKIP() << "built without ISA-L";
    const CrossCase c = GetParam();
    // Five full blocks plus 4321 bytes, so the last parallel block is short.
    const Bytes data = deflatedata::MixedData(5 * TZipParallelDeflater::kBlockLength + 4321);
    Bytes parallel, single;
    {
        const ScopedIsal deflating(c.isalDeflates);
        // Confirms the case deflates with the library it is named after, which limits ISA-L cases
        // to levels 1 to 3.
        ASSERT_EQ(DeflateLibrary(c.level), c.isalDeflates ? TCodecLibrary::Isal : TCodecLibrary::Zlib);
        parallel = DeflateInParallel(data, c.level);
        single = DeflateAsOneStream(data, c.level);
    }
    const ScopedIsal inflating(c.isalInflates);
    for (const Bytes *compressed : {&parallel, &single}) {
        const Inflated inflated = InflatePieces(*compressed);
        EXPECT_EQ(inflated.status, TZipInflater::TStatus::End);
        ASSERT_EQ(inflated.data.size(), data.size());
        // Comparing the CRCs first gives a short value to show on a mismatch before the
        // whole-buffer check.
        EXPECT_EQ(Crc32(0, inflated.data), Crc32(0, data));
        EXPECT_TRUE(inflated.data == data);
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, CodecCrossTest,
                         testing::Values(CrossCase{"IsalLevel1ToZlib", true, false, 1},
                                         CrossCase{"IsalLevel2ToZlib", true, false, 2},
                                         CrossCase{"IsalLevel3ToZlib", true, false, 3},
                                         CrossCase{"IsalLevel1ToIsal", true, true, 1},
                                         CrossCase{"ZlibLevel1ToIsal", false, true, 1},
                                         CrossCase{"ZlibLevel6ToIsal", false, true, 6},
                                         CrossCase{"ZlibLevel9ToIsal", false, true, 9}),
                         [](const testing::TestParamInfo<CrossCase> &info) { return std::string(info.param.name); });

// A raw stream whose first bytes refer back into a preset dictionary: read
// without it, its distances reach before the start.
Bytes StreamNeedingADictionary()
{
    // 51 bytes, so the text is 105 bytes: the dictionary twice, then "end".
    const std::string dictionary = "Subject: quarterly figures of the northern region\r\n";
    const std::string text = dictionary + dictionary + "end";
    z_stream stream{};
    // Negative window bits make zlib write a raw deflate stream with no header. Setting the
    // dictionary lets the first copy of it be coded as references into that dictionary.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    EXPECT_EQ(deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary.data()),
                                   static_cast<uInt>(dictionary.size())),
              Z_OK);
    Bytes compressed(256);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    // One Z_FINISH call must end the stream, so the output has to fit in the 256-byte buffer.
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to the bytes deflate wrote.
    compressed.resize(compressed.size() - stream.avail_out);
    deflateEnd(&stream);
    return compressed;
}

struct DamageCase
{
    const char *name;
    // Builds the stream to inflate from the valid one.
    Bytes (*stream)(const Bytes &valid);
    TZipInflater::TStatus expected;
    // When false, the test only checks that the output is no longer than the data.
    bool keepsData; // what comes out is the original data
};

class ZipInflaterDamageTest : public testing::TestWithParam<DamageCase>
{
};

// Runs with the library this run inflates with (ISA-L where built in, and
// once more on zlib alone).
TEST_P(ZipInflaterDamageTest, DamageFailsTheStreamAndTrailingBytesAreIgnored)
{
    // A 300000-byte stream deflated at level 1, fed in 1000-byte pieces.
    const Bytes data = deflatedata::MixedData(300000);
    const Bytes valid = DeflateAsOneStream(data, 1);
    const DamageCase c = GetParam();
    const Inflated inflated = InflatePieces(c.stream(valid), 1000);
    EXPECT_EQ(inflated.status, c.expected);
    if (c.keepsData)
        EXPECT_TRUE(inflated.data == data);
    else
        EXPECT_LE(inflated.data.size(), data.size());
}

// 0x07 sets the final bit with block type 3, which deflate reserves. 0x01 opens a final stored
// block whose length 5 has 0 as its complement instead of 0xFFFA. Half a stream ends with
// NeedMore. Five bytes after the end still give End and the full data.
INSTANTIATE_TEST_SUITE_P(
    Streams, ZipInflaterDamageTest,
    testing::Values(
        DamageCase{"ReservedBlockType", [](const Bytes &) { return Bytes{0x07, 0x00, 0x00}; },
                   TZipInflater::TStatus::Error, false},
        // A stored block whose length and its complement disagree.
        DamageCase{"StoredLengthMismatch", [](const Bytes &) { return Bytes{0x01, 0x05, 0x00, 0x00, 0x00, 'a', 'b'}; },
                   TZipInflater::TStatus::Error, false},
        DamageCase{"DistanceBeforeTheStart", [](const Bytes &) { return StreamNeedingADictionary(); },
                   TZipInflater::TStatus::Error, false},
        DamageCase{"Truncated", [](const Bytes &valid) { return Bytes(valid.begin(), valid.begin() + valid.size() / 2); },
                   TZipInflater::TStatus::NeedMore, false},
        DamageCase{"TrailingBytes",
                   [](const Bytes &valid) {
                       Bytes stream = valid;
                       stream.insert(stream.end(), {0xde, 0xad, 0xbe, 0xef, 0x07});
                       return stream;
                   },
                   TZipInflater::TStatus::End, true}),
    [](const testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

} // namespace
