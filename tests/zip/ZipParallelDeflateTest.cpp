/*
 * Tests TZipParallelDeflater, which takes input in blocks of kBlockLength, deflates them with the
 * given number of threads and returns one raw deflate stream with its CRC-32. Output is inflated
 * with zlib and compared with the data and zlib's crc32, and its size is compared with a
 * single-stream TZipDeflater. Other tests cover a whole-stream transform, multi-round block
 * transforms with ordering rules, and failures thrown from a transform, the output or the read.
 * Reuse through Restart is tested too. Feed and ReadIn drive the deflater in two different ways.
 */
#include "zip/ZipParallelDeflate.h"

#include "zip/DeflateData.h"
#include "zip/ZipDeflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using deflatedata::Bytes;
using deflatedata::Feed;
using deflatedata::MixedData;
using deflatedata::ReadIn;
// The sizes below sit just around multiples of this length so that block edges get exercised.
constexpr std::size_t kBlock = TZipParallelDeflater::kBlockLength;

// Collects every emitted span into one buffer. The CRC is read only after Feed has finished the
// stream.
Bytes ParallelDeflate(const Bytes &data, int threads, std::uint32_t &crc, int level = 6,
                      TZipParallelDeflater::TTransform transform = {})
{
    Bytes compressed;
    const auto output = [&](std::span<std::uint8_t> block) { compressed.insert(compressed.end(), block.begin(), block.end()); };
    TZipParallelDeflater deflater(level, threads, std::move(transform));
    EXPECT_TRUE(Feed(deflater, data, output));
    crc = deflater.Crc();
    return compressed;
}

// Reference compressor for the ratio test. Feed and then Finish must both succeed.
Bytes SingleDeflate(const Bytes &data, int level)
{
    Bytes compressed;
    const auto output = [&](std::span<std::uint8_t> block) { compressed.insert(compressed.end(), block.begin(), block.end()); };
    TZipDeflater deflater(level);
    EXPECT_TRUE(deflater.Feed(data, output));
    EXPECT_TRUE(deflater.Finish(output));
    return compressed;
}

// Inflates one raw deflate stream that must end exactly at the end of `compressed`.
Bytes Inflate(const Bytes &compressed, std::size_t expectedSize)
{
    // Negative window bits select raw deflate, with no zlib header or trailer.
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    // The spare byte lets output longer than expectedSize be caught. Inflate returns Z_STREAM_END
    // only if the whole stream fits, and the resize then shows the extra length.
    Bytes data(expectedSize + 1);
    stream.next_in = const_cast<Bytef *>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = data.data();
    stream.avail_out = static_cast<uInt>(data.size());
    // A single Z_FINISH call needs all the input and enough room. Z_STREAM_END proves that a final
    // block was reached.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the end of the stream";
    data.resize(data.size() - stream.avail_out);
    inflateEnd(&stream);
    return data;
}

struct SizeCase
{
    const char *name;
    std::size_t size;
    int threads;
    int level = 6; // 1 to 3 deflate with ISA-L where built in
};

class ZipParallelDeflateTest : public testing::TestWithParam<SizeCase>
{
};

// The stream must decode exactly to the data. The deflater's CRC must equal zlib's crc32 over the
// same bytes.
TEST_P(ZipParallelDeflateTest, OutputIsOneStreamOfTheDataWithItsCrc)
{
    const Bytes data = MixedData(GetParam().size);
    std::uint32_t crc = 0;
    const Bytes compressed = ParallelDeflate(data, GetParam().threads, crc, GetParam().level);
    EXPECT_EQ(Inflate(compressed, data.size()), data);
    EXPECT_EQ(crc, static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));

    // Read on the deflater's own thread, the same blocks give the same stream.
    Bytes readIn;
    // Byte counts reported by ReadIn. They must never decrease and must end at the data size, even
    // for empty data.
    std::vector<std::uint64_t> progress;
    TZipParallelDeflater deflater(GetParam().level, GetParam().threads);
    EXPECT_TRUE(ReadIn(
        deflater, data, [&](std::span<std::uint8_t> block) { readIn.insert(readIn.end(), block.begin(), block.end()); },
        progress));
    EXPECT_EQ(readIn, compressed);
    EXPECT_EQ(deflater.Crc(), crc);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), data.size());
}

// The cases cover empty input, one byte, the three sizes around one block, and many blocks on 1, 2
// and 8 threads. The Level cases run levels 1 to 3. Each case's name becomes the test name.
INSTANTIATE_TEST_SUITE_P(Sizes, ZipParallelDeflateTest,
                         testing::Values(SizeCase{"Empty", 0, 4}, SizeCase{"OneByte", 1, 4},
                                         SizeCase{"BlockLess1", kBlock - 1, 4}, SizeCase{"Block", kBlock, 4},
                                         SizeCase{"BlockPlus1", kBlock + 1, 4},
                                         SizeCase{"TwoBlocksOneThread", 2 * kBlock + 5, 1},
                                         SizeCase{"ManyBlocksTwoThreads", 9 * kBlock + 7, 2},
                                         SizeCase{"ManyBlocksEightThreads", 9 * kBlock + 7, 8},
                                         SizeCase{"EmptyLevel1", 0, 4, 1},
                                         SizeCase{"BlockPlus1Level1", kBlock + 1, 4, 1},
                                         SizeCase{"ManyBlocksLevel1", 9 * kBlock + 7, 8, 1},
                                         SizeCase{"ManyBlocksLevel2", 5 * kBlock + 3, 8, 2},
                                         SizeCase{"ManyBlocksLevel3", 5 * kBlock + 3, 8, 3}),
                         [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

TEST(ZipParallelDeflateRatioTest, PresetDictionariesKeepTheSizeWithinOnePercentOfOneStream)
{
    // Eight blocks and a remainder, at levels 1 and 6. If the single stream is 100000 bytes, the
    // parallel one may reach 101000.
    const Bytes data = MixedData(8 * kBlock + 12345);
    for (const int level : {1, 6}) {
        std::uint32_t crc = 0;
        const double parallel = static_cast<double>(ParallelDeflate(data, 4, crc, level).size());
        const double single = static_cast<double>(SingleDeflate(data, level).size());
        EXPECT_LE(parallel, single * 1.01) << "level " << level << ": " << parallel << " against " << single;
    }
}

// A stream cipher's state runs through all blocks: the transform must see
// each compressed byte once, in stream order, even though the workers finish
// blocks out of order.
TEST(ZipParallelDeflateTransformTest, TransformSeesTheWholeStreamOnceInOrder)
{
    const Bytes data = MixedData(9 * kBlock + 7);
    std::uint32_t crc = 0;
    const Bytes plain = ParallelDeflate(data, 8, crc, 1);
    // The key byte is (position * 131) >> 3 truncated to 8 bits: position 0 gives 0, 1 gives 16
    // and 2 gives 32. XOR-ing twice with the same key sequence restores the plain stream only if
    // every byte was seen once, in stream order.
    std::uint64_t position = 0; // keystream: the byte's position in the stream
    const auto cipher = [&position](std::span<std::uint8_t> block) {
        for (std::uint8_t &byte : block)
            byte = static_cast<std::uint8_t>(byte ^ (position++ * 131 >> 3));
    };
    Bytes transformed = ParallelDeflate(data, 8, crc, 1, cipher);
    // The transform works in place, so the size must stay the same.
    ASSERT_EQ(transformed.size(), plain.size());
    position = 0;
    cipher(transformed); // XOR again with the same keystream
    EXPECT_EQ(transformed, plain);
}

TEST(ZipParallelDeflateTransformTest, TransformThatThrowsFailsTheStream)
{
    const Bytes data = MixedData(6 * kBlock);
    int calls = 0;
    const auto output = [](std::span<std::uint8_t>) {};
    // The second call throws. Finish then returns false rather than throwing, and no later block
    // reaches the transform.
    TZipParallelDeflater deflater(1, 4, [&calls](std::span<std::uint8_t>) {
        if (++calls == 2)
            throw std::runtime_error("cipher failed");
    });
    // Drives the deflater by hand. NextInput hands out the next block's buffer and may emit
    // finished blocks through output, and Push passes in the filled length. Six full blocks leave
    // no partial one.
    for (std::size_t done = 0; done < data.size(); done += kBlock) {
        const std::span<std::uint8_t> input = deflater.NextInput(output);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), kBlock, input.begin());
        deflater.Push(kBlock, output);
    }
    EXPECT_FALSE(deflater.Finish(output));
    EXPECT_EQ(calls, 2) << "no block after the failed one reaches the transform";
}

// Records when each round of each block ran, and can fail one of them.
class RecordingRounds final : public TZipBlockTransform
{
public:
    // Three rounds per block. Only round 2 must also follow the same round of the block before.
    static constexpr int kRounds = 3;

    // By default the failing sequence is the largest uint64, so no block fails.
    explicit RecordingRounds(std::uint64_t failingBlock = ~std::uint64_t{0}) : m_failingBlock(failingBlock) {}

    int Rounds() const override { return kRounds; }
    bool InOrder(int round) const override { return round == 2; }
    void Run(std::uint64_t sequence, int round, std::span<std::uint8_t> block,
             std::span<std::uint8_t> scratch) override
    {
        EXPECT_GE(scratch.size(), block.size());
        // Taken before the possible throw from the atomic clock that all workers share. Start and
        // end stamps are therefore ordered across threads.
        const std::uint64_t started = ++m_clock;
        if (sequence == m_failingBlock && round == 2)
            throw std::runtime_error("round failed");
        // Runs arrive from several worker threads, so the vector needs the lock.
        std::lock_guard lock(m_mutex);
        m_runs.push_back({sequence, round, started, ++m_clock});
    }

    struct TRun
    {
        std::uint64_t sequence;
        int round;
        std::uint64_t started;
        std::uint64_t ended;
    };
    // Returns a copy. Read it after the deflater has finished.
    std::vector<TRun> Runs() const { return m_runs; }

private:
    const std::uint64_t m_failingBlock;
    std::atomic<std::uint64_t> m_clock{0};
    std::mutex m_mutex;
    std::vector<TRun> m_runs;
};

bool DeflateWithRounds(const Bytes &data, TZipBlockTransform &rounds)
{
    // Level 1 and 8 threads, with the rounds object passed by reference. The compressed bytes are
    // dropped, and only Feed's result is returned.
    TZipParallelDeflater deflater(1, 8, rounds);
    return Feed(deflater, data, [](std::span<std::uint8_t>) {});
}

// Round r of a block starts only after round r - 1 of it and of every block
// before it ended, and the in-order round also after the same round of the
// block before.
TEST(ZipParallelDeflateTransformTest, RoundsRunOnlyAfterTheRoundsTheyBuildOn)
{
    // 23 blocks and 5 bytes make 24 blocks, so 24 * 3 = 72 runs are expected.
    const Bytes data = MixedData(23 * kBlock + 5);
    RecordingRounds rounds;
    ASSERT_TRUE(DeflateWithRounds(data, rounds));
    const std::vector<RecordingRounds::TRun> runs = rounds.Runs();
    constexpr std::size_t kBlocks = 24;
    ASSERT_EQ(runs.size(), kBlocks * RecordingRounds::kRounds);
    std::map<std::pair<std::uint64_t, int>, RecordingRounds::TRun> byBlock;
    for (const RecordingRounds::TRun &run : runs)
        byBlock[{run.sequence, run.round}] = run;
    for (const RecordingRounds::TRun &run : runs) {
        // For example, round 1 of block 5 must start after round 0 of blocks 0 to 5 has ended. The
        // comparison is strict on the shared clock.
        for (std::uint64_t earlier = 0; earlier <= run.sequence && run.round > 0; ++earlier) {
            EXPECT_LT((byBlock.at({earlier, run.round - 1}).ended), run.started)
                << "block " << run.sequence << " round " << run.round << " before block " << earlier;
        }
        // In-order round: block n's round 2 must also wait for block n - 1's round 2.
        if (run.round == 2 && run.sequence > 0) {
            EXPECT_LT((byBlock.at({run.sequence - 1, 2}).ended), run.started) << "block " << run.sequence;
        }
    }
}

TEST(ZipParallelDeflateTransformTest, ARoundThatThrowsFailsTheStreamWithoutHanging)
{
    const Bytes data = MixedData(12 * kBlock);
    // Round 2 of block 4 throws before its run is recorded. The stream must fail and no round 2 of
    // a later block may run.
    RecordingRounds rounds(4);
    EXPECT_FALSE(DeflateWithRounds(data, rounds));
    for (const RecordingRounds::TRun &run : rounds.Runs())
        EXPECT_FALSE(run.sequence > 4 && run.round == 2) << "an in-order round after the failed one ran";
}

TEST(ZipParallelDeflateStopTest, OutputThatThrowsEndsTheDeflaterWithoutHanging)
{
    const Bytes data = MixedData(12 * kBlock);
    int blocks = 0;
    // The output throws on the second block. The exception must leave the scope, and destroying
    // the deflater must not hang.
    const auto output = [&](std::span<std::uint8_t>) {
        if (++blocks == 2)
            throw std::runtime_error("canceled");
    };
    EXPECT_THROW(
        {
            TZipParallelDeflater deflater(1, 4);
            for (std::size_t done = 0; done < data.size(); done += kBlock) {
                const std::span<std::uint8_t> input = deflater.NextInput(output);
                std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), kBlock, input.begin());
                deflater.Push(kBlock, output);
            }
            deflater.Finish(output);
        },
        std::runtime_error);
    // No block is emitted after the throwing one.
    EXPECT_EQ(blocks, 2);
}

// One deflater serves stream after stream, each read in either way, with
// and without a transform, as a fresh one would.
TEST(ZipParallelDeflateRestartTest, ARestartedDeflaterGivesWhatAFreshOneGives)
{
    const Bytes first = MixedData(9 * kBlock + 7);
    const Bytes second = MixedData(2 * kBlock + 1);
    const auto flip = [](std::span<std::uint8_t> block) {
        for (std::uint8_t &byte : block)
            byte ^= 0x5A;
    };
    const auto collect = [](Bytes &into) {
        return [&into](std::span<std::uint8_t> block) { into.insert(into.end(), block.begin(), block.end()); };
    };
    std::uint32_t crc = 0;
    // Expected results come from fresh deflaters. The crc value is overwritten each time and not
    // checked.
    const Bytes expectedFirst = ParallelDeflate(first, 4, crc, 1);
    const Bytes expectedSecond = ParallelDeflate(second, 4, crc, 1, flip);
    const Bytes expectedEmpty = ParallelDeflate({}, 4, crc, 1);

    TZipParallelDeflater deflater(1, 4);
    std::vector<std::uint64_t> progress;
    for (int stream = 0; stream < 3; ++stream) {
        SCOPED_TRACE(stream);
        Bytes plain;
        Bytes flipped;
        Bytes empty;
        // Each pass runs three streams on the same deflater: the first through Feed, the second
        // through ReadIn with the flip transform, and an empty one through ReadIn. Each must equal
        // the fresh result.
        deflater.Restart();
        EXPECT_TRUE(Feed(deflater, first, collect(plain)));
        deflater.Restart(flip);
        EXPECT_TRUE(ReadIn(deflater, second, collect(flipped), progress));
        deflater.Restart();
        EXPECT_TRUE(ReadIn(deflater, {}, collect(empty), progress));
        EXPECT_EQ(plain, expectedFirst);
        EXPECT_EQ(flipped, expectedSecond);
        EXPECT_EQ(empty, expectedEmpty);
        // The last stream is empty, and a CRC of no bytes is 0. This shows the CRC restarts with
        // each stream.
        EXPECT_EQ(deflater.Crc(), 0u);
    }
    RecordingRounds rounds;
    deflater.Restart(rounds);
    EXPECT_TRUE(Feed(deflater, second, [](std::span<std::uint8_t>) {}));
    // 2 blocks and 1 byte make 3 blocks, so 3 * 3 = 9 runs, with none left over from earlier
    // streams.
    EXPECT_EQ(rounds.Runs().size(), 3 * RecordingRounds::kRounds);
}

TEST(ZipParallelDeflateStopTest, ReadingThatThrowsReachesTheCallerWithoutHanging)
{
    int reads = 0;
    // Fills each whole block and throws on the 20th call. The exception must reach Compress's
    // caller, with no read after it.
    const auto read = [&](std::span<std::uint8_t> block) -> std::size_t {
        if (++reads == 20)
            throw std::runtime_error("unreadable");
        return block.size();
    };
    TZipParallelDeflater deflater(1, 4);
    EXPECT_THROW(deflater.Compress(read, [](std::span<std::uint8_t>) {}, {}), std::runtime_error);
    EXPECT_EQ(reads, 20);
}

TEST(ZipParallelDeflateStopTest, OutputThatThrowsStopsTheReadingThread)
{
    // A source without end: only the stop ends the reading.
    std::atomic<int> reads = 0;
    // The read never returns 0, so only the stop after the output's third call can end it. The
    // counter is atomic because the read runs on the reading thread.
    const auto read = [&](std::span<std::uint8_t> block) {
        ++reads;
        return block.size();
    };
    int blocks = 0;
    const auto output = [&](std::span<std::uint8_t>) {
        if (++blocks == 3)
            throw std::runtime_error("canceled");
    };
    TZipParallelDeflater deflater(1, 4);
    EXPECT_THROW(deflater.Compress(read, output, {}), std::runtime_error);
    // At most 3 + 8 + 1 = 12 reads may happen before the reading stops.
    EXPECT_LE(reads, 3 + 8 + 1) << "the reading ran ahead of the free slots";
}

} // namespace
