/*
 * Encrypts an entry's stream in independent blocks, four rounds per block, passing each key's
 * summaries between rounds through shared chains. Run does one round of one block. Round 0
 * summarizes the data's CRC for key0. Rounds 1 and 2 fetch start keys with TakeStarts, step one
 * key byte by byte over four lanes and Hand in summaries for the next key. Round 3 XORs the
 * keystream into the data. TakeStarts advances a chain's key over consecutive blocks numbered from
 * 0, so a block's start is found only after every earlier block has handed in that key's summary.
 * One mutex guards all shared state.
 */
#include "zip/Zip20ParallelCipher.h"

#include "zip/Zip20Steps.h"
#include "zip/ZipCrc32.h"

#include "platform/Exception.h"

#include <zlib.h>

#include <utility>

namespace zip {

namespace {

constexpr std::size_t kLanes = TZip20ParallelCipher::kLanes;
using TLaneSummaries = TZip20ParallelCipher::TLaneSummaries;
using TLaneKeys = std::array<std::uint32_t, kLanes>;
// The summaries' kinds: key1 is affine, the others are CRC registers.
enum TSummaryKind { Crc, Affine };

const z_crc_t *const kCrcTable = get_crc_table();

// A block cut into kLanes runs, all but the last of the same length.
struct TLanes
{
    // Example: length 10 gives common 2 and starts 0, 2, 4, 6, and the last lane takes 4 bytes;
    // length 3 gives common 0, every start 0, and all 3 bytes in the last lane.
    explicit TLanes(std::size_t length)
        : common(length / kLanes), total(length)
    {
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            start[lane] = lane * common;
    }

    std::size_t Length(std::size_t lane) const { return lane + 1 < kLanes ? common : total - start[lane]; }

    std::array<std::size_t, kLanes> start{};
    std::size_t common;
    std::size_t total;
};

// Calls step(lane, position) for every byte, the lanes taking turns byte by
// byte, so that the processor runs their chains side by side.
template <typename TStep>
void Interleaved(const TLanes &lanes, TStep step)
{
    for (std::size_t offset = 0; offset < lanes.common; ++offset) {
        // The fold expands over the compile-time lanes 0 to 3, so at each offset the step runs for
        // lane 0, 1, 2 and then 3, with no loop between them.
        [&]<std::size_t... lane>(std::index_sequence<lane...>) {
            (step(lane, lanes.start[lane] + offset), ...);
        }(std::make_index_sequence<kLanes>{});
    }
    // Only the last lane is longer than common, so its tail runs alone after the shared part.
    for (std::size_t position = lanes.start[kLanes - 1] + lanes.common; position < lanes.total; ++position)
        step(kLanes - 1, position);
}

// The CRC of the bytes from a zero register, without the inversions.
std::uint32_t RawCrc(const std::uint8_t *data, std::size_t length)
{
    return ~Crc32(0xFFFFFFFF, {data, length});
}

// Square-and-multiply modulo 2^32, e.g. exponent 5 (binary 101) multiplies in base and base^4.
std::uint32_t Power(std::uint32_t base, std::uint64_t exponent)
{
    std::uint32_t result = 1;
    for (; exponent > 0; exponent >>= 1, base *= base) {
        if (exponent & 1)
            result *= base;
    }
    return result;
}

std::uint32_t Apply(TSummaryKind kind, std::uint32_t start, const TZip20KeySummary &summary)
{
    if (kind == Affine)
        return summary.factor * start + summary.value;
    // zlib shifts start over `length` bytes and XORs in the run's CRC, the CRC counterpart of the
    // affine case above.
    return static_cast<std::uint32_t>(crc32_combine(start, summary.value, static_cast<z_off_t>(summary.length)));
}

// One run after the other.
TZip20KeySummary Then(TSummaryKind kind, const TZip20KeySummary &first, const TZip20KeySummary &second)
{
    // Applying first and then second gives second.factor * (first.factor * x + first.value) +
    // second.value; for CRCs the factor stays 1 and is unused.
    if (kind == Affine)
        return {second.factor * first.value + second.value, second.factor * first.factor,
                first.length + second.length};
    return {Apply(kind, first.value, second), 1, first.length + second.length};
}

TZip20KeySummary Joined(TSummaryKind kind, const TLaneSummaries &lanes)
{
    // Lanes are joined in order, so the result summarizes the whole block from its first byte.
    TZip20KeySummary block = lanes[0];
    for (std::size_t lane = 1; lane < kLanes; ++lane)
        block = Then(kind, block, lanes[lane]);
    return block;
}

TLaneSummaries CrcSummaries(const TLanes &lanes, const std::uint8_t *bytes)
{
    TLaneSummaries summaries;
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        summaries[lane] = {RawCrc(bytes + lanes.start[lane], lanes.Length(lane)), 1, lanes.Length(lane)};
    return summaries;
}

} // namespace

TZip20ParallelCipher::TZip20ParallelCipher(const TZip20Keys &start)
{
    m_chains[Key0].key = start.key0;
    m_chains[Key1].key = start.key1;
    m_chains[Key2].key = start.key2;
}

void TZip20ParallelCipher::Run(std::uint64_t sequence, int round, std::span<std::uint8_t> block,
                               std::span<std::uint8_t> scratch)
{
    const TLanes lanes(block.size());
    std::uint8_t *const data = block.data();
    const z_crc_t *const table = kCrcTable;
    if (round == 0) {
        // key0 takes in the data itself.
        Hand(Key0, sequence, CrcSummaries(lanes, data));
        return;
    }
    ZqAssert(scratch.size() >= block.size(), QStringLiteral("The scratch memory is shorter than the block"));
    std::uint8_t *const side = scratch.data();
    // Rounds 1 to 3 pass bytes through scratch, so each block must get the same scratch memory for
    // all of its rounds.
    if (round == 1) {
        // key0 byte by byte; its low bytes drive key1, whose map is found from zero.
        TLaneKeys key0s = TakeStarts(Key0, sequence);
        // Key1Step is key1 * kMultiplier + (low byte * kMultiplier + 1), so stepping from 0 leaves
        // the map's constant term, and its factor is kMultiplier to the power of the lane's
        // length.
        TLaneKeys key1s{};
        Interleaved(lanes, [&](std::size_t lane, std::size_t position) {
            key0s[lane] = zip20::CrcStep(table, key0s[lane], data[position]);
            // Only the low byte of key0 feeds key1, so one byte per position holds everything
            // round 2 needs.
            side[position] = static_cast<std::uint8_t>(key0s[lane]);
            key1s[lane] = zip20::Key1Step(key1s[lane], key0s[lane]);
        });
        TLaneSummaries maps;
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            maps[lane] = {key1s[lane], Power(zip20::kMultiplier, lanes.Length(lane)), lanes.Length(lane)};
        Hand(Key1, sequence, maps);
    } else if (round == 2) {
        // key1 byte by byte; its high bytes are what key2 takes in.
        TLaneKeys key1s = TakeStarts(Key1, sequence);
        Interleaved(lanes, [&](std::size_t lane, std::size_t position) {
            key1s[lane] = zip20::Key1Step(key1s[lane], side[position]);
            // The high byte overwrites key0's byte in place; round 2 has already used it and round
            // 3 needs only key1's byte.
            side[position] = static_cast<std::uint8_t>(key1s[lane] >> 24);
        });
        Hand(Key2, sequence, CrcSummaries(lanes, side));
    } else {
        TLaneKeys key2s = TakeStarts(Key2, sequence);
        Interleaved(lanes, [&](std::size_t lane, std::size_t position) {
            // The keystream comes from key2 before this byte is taken in, as in the serial cipher.
            data[position] ^= zip20::Keystream(key2s[lane]);
            key2s[lane] = zip20::CrcStep(table, key2s[lane], side[position]);
        });
    }
}

void TZip20ParallelCipher::Hand(TKey key, std::uint64_t sequence, const TLaneSummaries &lanes)
{
    const TSummaryKind kind = key == Key1 ? Affine : Crc;
    std::lock_guard lock(m_mutex);
    // m_lanes keeps one key's lane summaries per block; each round's Hand replaces the ones the
    // previous TakeStarts took out.
    m_lanes[sequence] = lanes;
    m_chains[key].summaries.emplace(sequence, Joined(kind, lanes));
}

TLaneKeys TZip20ParallelCipher::TakeStarts(TKey key, std::uint64_t sequence)
{
    const TSummaryKind kind = key == Key1 ? Affine : Crc;
    std::lock_guard lock(m_mutex);
    TChain &chain = m_chains[key];
    // Applies summaries of consecutive blocks while they are present, recording each block's
    // start. Example: next 2, summaries for 2, 3 and 5, sequence 3: starts for 2 and 3 are
    // recorded and next stops at 4.
    for (auto next = chain.summaries.find(chain.next); next != chain.summaries.end() && chain.next <= sequence;
         next = chain.summaries.find(chain.next)) {
        chain.starts.emplace(chain.next, chain.key);
        chain.key = Apply(kind, chain.key, next->second);
        chain.summaries.erase(next);
        ++chain.next;
    }
    const auto start = chain.starts.find(sequence);
    auto lanes = m_lanes.extract(sequence);
    ZqAssert(start != chain.starts.end() && !lanes.empty(),
             QStringLiteral("A block's keys were asked for before the blocks before it were through"));
    TLaneKeys starts{};
    starts[0] = start->second;
    chain.starts.erase(start);
    // Each lane starts where the lane before it ends, so lane i's start is the block start with
    // lanes 0 to i-1 applied in turn.
    for (std::size_t lane = 1; lane < kLanes; ++lane)
        starts[lane] = Apply(kind, starts[lane - 1], lanes.mapped()[lane - 1]);
    return starts;
}

} // namespace zip
