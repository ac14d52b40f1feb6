/*
 * Keeps the record signatures in one process-wide set and orders directory entries for TSortedZip.
 * InitZipSignatures overwrites that set, which ZipSignatures hands out read-only, and derives the
 * byte forms from the chosen values. TSortedZip::Add notes whether any added entry carries a Zip64
 * block, and Compare orders by SortMode, falling back to starting disk and local header offset.
 */
#include "zip/ZipRecords.h"

#include "zip/ZipLib.h"
#include "zip/ZipUnicode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zip {

namespace {

TZipSignatures &MutableSignatures()
{
    // Created with the struct defaults on first use.
    static TZipSignatures signatures;
    return signatures;
}

int SignedLow32Difference(qint64 a, qint64 b)
{
    // Only the low 32 bits are compared; the difference wraps to a signed value, so a=5, b=3 gives
    // 2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The compressed size in percent of the uncompressed one, rounded, at most
// 100, 0 for an empty entry. Sizes are unsigned 64-bit values, taken in
// floating point so that none overflows.
int RateOf(const TZipHeaderInfo &entry)
{
    const auto compressed = static_cast<double>(static_cast<std::uint64_t>(entry.GetCompressedSize()));
    const auto uncompressed = static_cast<double>(static_cast<std::uint64_t>(entry.GetUncompressedSize()));
    if (uncompressed == 0)
        return 0;
    // Compressed 30 of 40 gives 75; compressed 50 of 40 gives 125, capped at 100.
    return static_cast<int>(std::min(std::round(compressed * 100.0 / uncompressed), 100.0));
}

} // namespace

const TZipSignatures &ZipSignatures()
{
    return MutableSignatures();
}

void InitZipSignatures(std::uint32_t central, std::uint32_t local, std::uint32_t end)
{
    TZipSignatures &signatures = MutableSignatures();
    const TZipSignatures defaults;
    signatures.CentralFileHeader = central ? central : defaults.CentralFileHeader;
    signatures.LocalFileHeader = local ? local : defaults.LocalFileHeader;
    signatures.EndCentralDir = end ? end : defaults.EndCentralDir;
    // Byte i takes bits 8i to 8i+7, least significant first, the order in which the signature
    // appears in the file.
    for (int i = 0; i < 4; ++i)
        signatures.LocalSigBytes[i] = static_cast<std::uint8_t>(signatures.LocalFileHeader >> (8 * i));
    signatures.EndSigFirstByte = static_cast<std::uint8_t>(signatures.EndCentralDir);
}

int TSortedZip::Add(TZipHeaderInfo *item)
{
    const bool carriesZip64 = item->HasZip64Record();
    const int index = TSortedObjectList<TZipHeaderInfo>::Add(item);
    // Once any added entry carried a Zip64 block, HasZip64 stays true; nothing here clears it.
    HasZip64 = HasZip64 || carriesZip64;
    return index;
}

int TSortedZip::Compare(const TZipHeaderInfo *a, const TZipHeaderInfo *b) const
{
    switch (SortMode) {
    case ByName: return CompareTextAscii(a->FullName(), b->FullName());
    case ByFileName: return CompareTextAscii(a->EntryName(), b->EntryName());
    case ByDirectoryName: return CompareTextAscii(a->EntryDirectory(), b->EntryDirectory());
    // The date and size modes return 1 when a is smaller and -1 otherwise, including for equal
    // values, so they never report two entries as equal.
    case ByDate: return DosDateTimeToDateTime(a->ModifDateTime) < DosDateTimeToDateTime(b->ModifDateTime) ? 1 : -1;
    case ByCompressedSize: return SignedLow32Difference(a->GetCompressedSize(), b->GetCompressedSize()) < 0 ? 1 : -1;
    case ByUnCompressedSize:
        return SignedLow32Difference(a->GetUncompressedSize(), b->GetUncompressedSize()) < 0 ? 1 : -1;
    // A difference of percentages, for example 75 - 40 gives 35.
    case ByRate: return RateOf(*a) - RateOf(*b);
    case ByNone: break;
    }
    // Reached only for ByNone; two entries compare equal only when disk and offset both match.
    const auto diskA = a->GetDiskNumberStart();
    const auto diskB = b->GetDiskNumberStart();
    if (diskA != diskB)
        return diskA < diskB ? -1 : 1;
    const qint64 offsetA = a->GetLocalHeaderOffset();
    const qint64 offsetB = b->GetLocalHeaderOffset();
    return offsetA > offsetB ? 1 : (offsetA == offsetB ? 0 : -1);
}

} // namespace zip
