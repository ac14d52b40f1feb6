#pragma once

// ZIP 2.0 encryption of one entry's compressed stream, block by block on the
// deflate workers instead of one byte after another on a single thread.
//
// Each key step depends on all bytes before it, but in a way that can be
// split: key0 and key2 are CRC registers, whose value after a run of bytes is
// the value before it shifted by the run's length, plus the run's own CRC
// from zero; key1 takes an affine step per byte, so a run's steps add up to
// one affine map. A block's keys at its start are therefore found from short
// summaries of the blocks before it. The work goes in four rounds: the CRC of
// the block's data (for key0); key0 byte by byte, whose low bytes give key1's
// map; key1 byte by byte, whose high bytes give the CRC that leads to key2;
// and the encryption. Each round needs the summaries that the round before
// found for the earlier blocks. Within a block the same is done for four
// lanes, so that each core works on four independent chains at once.

#include "zip/ZipCrypto.h"
#include "zip/ZipParallelDeflate.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>

namespace zip {

// What a run of bytes does to one key: a CRC register (key0, key2) is
// shifted by `length` bytes and takes in `value`, the run's CRC from zero;
// key1 becomes factor * key1 + value.
struct TZip20KeySummary
{
    std::uint32_t value = 0;
    std::uint32_t factor = 1;
    std::uint64_t length = 0;
};

class TZip20ParallelCipher final : public TZipBlockTransform
{
public:
    static constexpr std::size_t kLanes = 4;
    using TLaneSummaries = std::array<TZip20KeySummary, kLanes>;

    // `start`: the keys after the entry's cipher header.
    explicit TZip20ParallelCipher(const TZip20Keys &start);

    int Rounds() const override { return 4; }
    bool InOrder(int) const override { return false; }
    void Run(std::uint64_t sequence, int round, std::span<std::uint8_t> block,
             std::span<std::uint8_t> scratch) override;

private:
    enum TKey { Key0, Key1, Key2, KeyCount };

    struct TChain
    {
        std::uint64_t next = 0;   // the first block whose summary is not applied
        std::uint32_t key = 0;    // the key at the start of block `next`
        std::map<std::uint64_t, TZip20KeySummary> summaries; // of later blocks
        std::map<std::uint64_t, std::uint32_t> starts; // found, not yet taken
    };

    // Hands in a block's summaries for `key`, kept for the block's next round.
    void Hand(TKey key, std::uint64_t sequence, const TLaneSummaries &lanes);
    // The key at the start of each lane of a block whose earlier blocks all
    // handed in their summaries; the block's own summaries are taken back.
    std::array<std::uint32_t, kLanes> TakeStarts(TKey key, std::uint64_t sequence);

    std::mutex m_mutex;
    std::array<TChain, KeyCount> m_chains;
    std::map<std::uint64_t, TLaneSummaries> m_lanes;
};

} // namespace zip
