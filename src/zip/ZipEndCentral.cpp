/*
 * Holds an archive's classic end-of-central-directory record together with its optional Zip64 end
 * record and locator. When a classic field is too small for its value, the field is set to all
 * ones and the value goes into the Zip64 record. The getters read the Zip64 record only for such
 * fields. LocateAndRead scans the archive's tail backwards for the end signature, then looks
 * directly before it for a Zip64 locator and reads and checks the record the locator points at.
 * Write emits the Zip64 record and locator only while some classic field still holds the all-ones
 * marker, and drops both otherwise.
 */
#include "zip/ZipRecords.h"

#include "zip/ZipBytes.h"

#include <algorithm>

namespace zip {

TEndCentral::TEndCentral()
{
    // A new record starts with the end signature and zero fields, so it is ready to write as it
    // stands.
    Reset();
}

void TEndCentral::Reset()
{
    Signature = ZipSignatures().EndCentralDir;
    ThisDiskNo = 0;
    CentralDirDisk = 0;
    EntriesThisDisk = 0;
    TotalEntries = 0;
    CentralDirSize = 0;
    CentralDirOffset = 0;
    CommentLength = 0;
    m_comment.clear();
    CommentPos = 0;
    Modified = false;
    // The Zip64 records are dropped here, so values read from an earlier archive never reach the
    // getters after a reread.
    m_zip64End.reset();
    m_locator.reset();
    m_zip64Disagrees = false;
    m_endRecordsPosition = 0;
}

// Copies only the classic fields and the comment. The Zip64 records, the disagreement flag and the
// end-record position of this object are left as they were.
void TEndCentral::Assign(const TEndCentral &source)
{
    if (&source == this)
        return;
    Signature = source.Signature;
    ThisDiskNo = source.ThisDiskNo;
    CentralDirDisk = source.CentralDirDisk;
    EntriesThisDisk = source.EntriesThisDisk;
    TotalEntries = source.TotalEntries;
    CentralDirSize = source.CentralDirSize;
    CentralDirOffset = source.CentralDirOffset;
    CommentLength = source.CommentLength;
    // The comment bytes are copied only when the source has both a non-zero length and bytes to
    // copy.
    if (source.CommentLength > 0 && !source.m_comment.isEmpty())
        SetComment(source.m_comment);
    CommentPos = source.CommentPos;
}

std::uint32_t TEndCentral::GetThisDisk() const
{
    // All ones in the classic 16-bit field marks a value held in the Zip64 record. Without that
    // record, the all-ones value itself is returned.
    return ThisDiskNo == kAllOnes16 && m_zip64End ? m_zip64End->ThisDisk : ThisDiskNo;
}

std::uint32_t TEndCentral::GetCentralDirDisk() const
{
    return CentralDirDisk == kAllOnes16 && m_zip64End ? m_zip64End->CentralDirDisk : CentralDirDisk;
}

std::uint32_t TEndCentral::GetEntriesThisDisk() const
{
    // The 64-bit Zip64 count is narrowed to 32 bits here, while GetTotalEntries keeps 64.
    return EntriesThisDisk == kAllOnes16 && m_zip64End ? static_cast<std::uint32_t>(m_zip64End->EntriesThisDisk)
                                                       : EntriesThisDisk;
}

qint64 TEndCentral::GetTotalEntries() const
{
    return TotalEntries == kAllOnes16 && m_zip64End ? static_cast<qint64>(m_zip64End->TotalEntries) : TotalEntries;
}

qint64 TEndCentral::GetCentralDirSize() const
{
    return CentralDirSize == kAllOnes32 && m_zip64End ? static_cast<qint64>(m_zip64End->CentralDirSize)
                                                      : CentralDirSize;
}

qint64 TEndCentral::GetCentralDirOffset() const
{
    return CentralDirOffset == kAllOnes32 && m_zip64End ? static_cast<qint64>(m_zip64End->CentralDirOffset)
                                                        : CentralDirOffset;
}

void TEndCentral::SetThisDisk(std::uint32_t value)
{
    // The all-ones value is the marker, so it cannot be stored plainly. Example: 70000 leaves
    // ThisDiskNo as the marker and puts 70000 into a Zip64 record, which is created if needed.
    if (value < kAllOnes16) {
        ThisDiskNo = static_cast<std::uint16_t>(value);
        return;
    }
    GetZip64EndRecord().ThisDisk = value;
    ThisDiskNo = kAllOnes16;
}

void TEndCentral::SetCentralDirDisk(std::uint32_t value)
{
    if (value < kAllOnes16) {
        CentralDirDisk = static_cast<std::uint16_t>(value);
        return;
    }
    GetZip64EndRecord().CentralDirDisk = value;
    CentralDirDisk = kAllOnes16;
}

void TEndCentral::SetEntriesThisDisk(qint64 value)
{
    // A count that fits also refreshes an existing Zip64 record, so Zip64ValuesAgree sees the same
    // number in both. A negative value takes the Zip64 path and is cast to unsigned.
    if (value >= 0 && value < kAllOnes16) {
        EntriesThisDisk = static_cast<std::uint16_t>(value);
        if (m_zip64End)
            m_zip64End->EntriesThisDisk = static_cast<std::uint64_t>(value);
        return;
    }
    GetZip64EndRecord().EntriesThisDisk = static_cast<std::uint64_t>(value);
    EntriesThisDisk = kAllOnes16;
}

void TEndCentral::SetTotalEntries(qint64 value)
{
    if (value >= 0 && value < kAllOnes16) {
        TotalEntries = static_cast<std::uint16_t>(value);
        if (m_zip64End)
            m_zip64End->TotalEntries = static_cast<std::uint64_t>(value);
        return;
    }
    GetZip64EndRecord().TotalEntries = static_cast<std::uint64_t>(value);
    TotalEntries = kAllOnes16;
}

void TEndCentral::SetCentralDirSize(qint64 value)
{
    if (value >= 0 && value < kAllOnes32) {
        CentralDirSize = static_cast<std::uint32_t>(value);
        if (m_zip64End)
            m_zip64End->CentralDirSize = static_cast<std::uint64_t>(value);
        return;
    }
    GetZip64EndRecord().CentralDirSize = static_cast<std::uint64_t>(value);
    CentralDirSize = kAllOnes32;
}

void TEndCentral::SetCentralDirOffset(qint64 value)
{
    if (value >= 0 && value < kAllOnes32) {
        // Unlike the count setters, this leaves an existing Zip64 record alone. Write copies any
        // field that fits into the record before writing.
        CentralDirOffset = static_cast<std::uint32_t>(value);
        return;
    }
    GetZip64EndRecord().CentralDirOffset = static_cast<std::uint64_t>(value);
    CentralDirOffset = kAllOnes32;
}

void TEndCentral::SetComment(const QByteArray &comment)
{
    m_comment = comment;
    // The bytes are kept whole, but the length is capped at kMaxEndCommentLength. Write emits only
    // that many bytes.
    CommentLength = static_cast<std::uint16_t>(std::min<qsizetype>(comment.size(), kMaxEndCommentLength));
}

TZip64EndCentralRecord &TEndCentral::GetZip64EndRecord()
{
    // The record is created on first use, so only a value too large for a classic field brings the
    // Zip64 part into being.
    if (!m_zip64End)
        m_zip64End.emplace();
    return *m_zip64End;
}

TZip64LocatorRecord &TEndCentral::GetZip64Locator()
{
    if (!m_locator)
        m_locator.emplace();
    return *m_locator;
}

void TEndCentral::Write(TStream &stream)
{
    TLittleEndianWriter out;
    // The locator points at the current stream position, because the Zip64 record is the first
    // thing written there. The stream must therefore stand where the end records belong.
    if (m_zip64End) {
        TZip64LocatorRecord &locator = GetZip64Locator();
        TZip64EndCentralRecord &record = *m_zip64End;
        locator.Zip64EndOffset = static_cast<std::uint64_t>(stream.Position());
        locator.Zip64EndDisk = GetThisDisk();
        // The disk count takes the record's disk as the last one. Example: disk 0 gives 1.
        locator.TotalDisks = GetThisDisk() + 1;
        // Fields held in full by the classic record are copied into the Zip64 record, so the two
        // never carry different values.
        if (ThisDiskNo != kAllOnes16)
            record.ThisDisk = ThisDiskNo;
        if (CentralDirDisk != kAllOnes16)
            record.CentralDirDisk = CentralDirDisk;
        if (EntriesThisDisk != kAllOnes16)
            record.EntriesThisDisk = EntriesThisDisk;
        if (TotalEntries != kAllOnes16)
            record.TotalEntries = TotalEntries;
        if (CentralDirSize != kAllOnes32)
            record.CentralDirSize = CentralDirSize;
        if (CentralDirOffset != kAllOnes32)
            record.CentralDirOffset = CentralDirOffset;
        // A Zip64 record whose values all fit again is dropped together with its locator, and
        // nothing of it is written.
        const bool needed = ThisDiskNo == kAllOnes16 || CentralDirDisk == kAllOnes16 || EntriesThisDisk == kAllOnes16 ||
                            TotalEntries == kAllOnes16 || CentralDirSize == kAllOnes32 ||
                            CentralDirOffset == kAllOnes32;
        if (needed) {
            // The order on disk is the Zip64 end record, then its locator, then the classic
            // record. All three are built in one buffer.
            out.U32(record.Signature);
            out.U64(record.RecordSize);
            out.U16(record.VersionMadeBy);
            out.U16(record.VersionNeeded);
            out.U32(record.ThisDisk);
            out.U32(record.CentralDirDisk);
            out.U64(record.EntriesThisDisk);
            out.U64(record.TotalEntries);
            out.U64(record.CentralDirSize);
            out.U64(record.CentralDirOffset);
            out.U32(locator.Signature);
            out.U32(locator.Zip64EndDisk);
            out.U64(locator.Zip64EndOffset);
            out.U32(locator.TotalDisks);
        } else {
            m_zip64End.reset();
            m_locator.reset();
        }
    }
    out.U32(Signature);
    out.U16(ThisDiskNo);
    out.U16(CentralDirDisk);
    out.U16(EntriesThisDisk);
    out.U16(TotalEntries);
    out.U32(CentralDirSize);
    out.U32(CentralDirOffset);
    out.U16(CommentLength);
    // Only the capped length of the comment is written, matching CommentLength.
    if (CommentLength > 0 && !m_comment.isEmpty())
        out.Bytes(m_comment.left(CommentLength));
    // All the records go to the stream in a single write.
    stream.WriteBytes(out.Data());
}

bool TEndCentral::LocateAndRead(TStream &stream)
{
    const qint64 size = stream.Size();
    // An empty stream counts as an archive with nothing to read. A non-empty stream shorter than
    // the fixed record fails.
    if (size < kEndCentralFixedSize)
        return size == 0;
    // The end record must start within the fixed size plus the longest comment the 16-bit length
    // allows from the end of the stream, or anywhere in a shorter stream.
    const qint64 windowSize = std::min<qint64>(kMaxEndCommentLength + kEndCentralFixedSize, size);
    const qint64 windowStart = size - windowSize;
    QByteArray window(windowSize, Qt::Uninitialized);
    stream.Seek(windowStart, soBeginning);
    if (stream.Read(window.data(), windowSize) != windowSize)
        return false;

    const std::uint32_t signature = ZipSignatures().EndCentralDir;
    const char firstByte = static_cast<char>(ZipSignatures().EndSigFirstByte);
    qint64 found = -1;
    // The scan starts at the last place a whole fixed record fits and moves backwards, so the
    // signature found is the last one in the window. The first-byte test spares most positions the
    // four-byte read.
    for (qint64 i = windowSize - kEndCentralFixedSize; i >= 0 && found < 0; --i) {
        if (window[i] == firstByte && TLittleEndianReader(window.constData() + i, 4).U32() == signature)
            found = i;
    }
    if (found < 0)
        return false;

    // Reset comes only after a signature is found, so a failed search leaves the earlier fields in
    // place.
    Reset();
    TLittleEndianReader in(window.constData() + found, kEndCentralFixedSize);
    Signature = in.U32();
    ThisDiskNo = in.U16();
    CentralDirDisk = in.U16();
    EntriesThisDisk = in.U16();
    TotalEntries = in.U16();
    CentralDirSize = in.U32();
    CentralDirOffset = in.U32();
    CommentLength = in.U16();
    const qint64 endRecordPosition = windowStart + found;
    // Only the position of the comment is kept; its bytes are not read here.
    CommentPos = endRecordPosition + kEndCentralFixedSize;
    m_endRecordsPosition = endRecordPosition;

    // A Zip64 locator can only lie directly before the end record, and only if the window holds
    // all of it.
    if (found >= kZip64LocatorSize) {
        const char *locatorBytes = window.constData() + found - kZip64LocatorSize;
        if (TLittleEndianReader(locatorBytes, 4).U32() == kZip64EndCentralLocatorSig) {
            if (ReadZip64Records(stream, locatorBytes, endRecordPosition)) {
                // A disagreement between the two records is recorded, but it does not fail the
                // read.
                m_zip64Disagrees = !Zip64ValuesAgree();
                // With sound Zip64 records, the end records begin at the Zip64 record rather than
                // at the classic one.
                m_endRecordsPosition = static_cast<qint64>(m_locator->Zip64EndOffset);
                return true;
            }
            // Damaged Zip64 records: the end record stands on its own only
            // when it holds every value itself.
            m_zip64Disagrees = true;
            return !NeedsZip64Values();
        }
    }
    return true;
}

bool TEndCentral::NeedsZip64Values() const
{
    return ThisDiskNo == kAllOnes16 || CentralDirDisk == kAllOnes16 || EntriesThisDisk == kAllOnes16
           || TotalEntries == kAllOnes16 || CentralDirSize == kAllOnes32 || CentralDirOffset == kAllOnes32;
}

// Expects m_zip64End to be set. A classic field agrees when it is the marker or when it equals the
// Zip64 value widened to 64 bits. Example: TotalEntries 5 agrees with a record count of 5 but not
// with 6.
bool TEndCentral::Zip64ValuesAgree() const
{
    const TZip64EndCentralRecord &record = *m_zip64End;
    const auto agrees = [](auto classic, auto allOnes, auto full) {
        return classic == allOnes || static_cast<std::uint64_t>(classic) == static_cast<std::uint64_t>(full);
    };
    return agrees(ThisDiskNo, kAllOnes16, record.ThisDisk) && agrees(CentralDirDisk, kAllOnes16, record.CentralDirDisk)
           && agrees(EntriesThisDisk, kAllOnes16, record.EntriesThisDisk)
           && agrees(TotalEntries, kAllOnes16, record.TotalEntries)
           && agrees(CentralDirSize, kAllOnes32, record.CentralDirSize)
           && agrees(CentralDirOffset, kAllOnes32, record.CentralDirOffset);
}

bool TEndCentral::ReadZip64Records(TStream &stream, const char *locatorBytes, qint64 endRecordPosition)
{
    // The locator is parsed from the bytes already read in the window, with no new stream read.
    TLittleEndianReader locatorIn(locatorBytes, kZip64LocatorSize);
    TZip64LocatorRecord &locator = GetZip64Locator();
    locator.Signature = locatorIn.U32();
    locator.Zip64EndDisk = locatorIn.U32();
    locator.Zip64EndOffset = locatorIn.U64();
    locator.TotalDisks = locatorIn.U32();

    // The Zip64 end record must lie before its locator and carry its
    // signature; its directory must lie before it. Anything else is a
    // damaged end record, not a set of values to trust.
    const std::uint64_t locatorPosition = static_cast<std::uint64_t>(endRecordPosition - kZip64LocatorSize);
    // Example: an end record at 1000 puts the locator at 1000 minus the locator size. The Zip64
    // record must start at least its own size before that. The first test keeps the subtraction in
    // the second from wrapping.
    if (locator.Zip64EndOffset > locatorPosition || locatorPosition - locator.Zip64EndOffset < kZip64EndCentralSize)
        return false;
    // Only the fixed part of the Zip64 record is read; any data after it is not.
    char bytes[kZip64EndCentralSize];
    stream.Seek(static_cast<qint64>(locator.Zip64EndOffset), soBeginning);
    if (stream.Read(bytes, sizeof bytes) != kZip64EndCentralSize)
        return false;
    TLittleEndianReader in(bytes, sizeof bytes);
    TZip64EndCentralRecord &record = GetZip64EndRecord();
    record.Signature = in.U32();
    record.RecordSize = in.U64();
    record.VersionMadeBy = in.U16();
    record.VersionNeeded = in.U16();
    record.ThisDisk = in.U32();
    record.CentralDirDisk = in.U32();
    record.EntriesThisDisk = in.U64();
    record.TotalEntries = in.U64();
    record.CentralDirSize = in.U64();
    record.CentralDirOffset = in.U64();
    // The check on CentralDirOffset comes first, so the subtraction in the size check cannot wrap.
    const bool sound = record.Signature == kZip64EndCentralDirSig &&
                       record.CentralDirOffset <= locator.Zip64EndOffset &&
                       record.CentralDirSize <= locator.Zip64EndOffset - record.CentralDirOffset;
    if (!sound) {
        // Unsound records are dropped, so the getters fall back to the classic values.
        m_zip64End.reset();
        m_locator.reset();
    }
    return sound;
}

} // namespace zip
