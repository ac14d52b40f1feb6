/*
 * Holds one entry's ZIP header record and converts it to and from its local and central headers on
 * disk. The 32-bit size and offset fields and the 16-bit disk field hold all-ones when the true
 * value lives in the Zip64 record. The getters and setters hide that split, and the writers take
 * the Zip64 block's length and layout from those same markers. Names are kept as a directory plus
 * a name, both with backslashes, and are written as slash-separated UTF-8. Reading fills the fixed
 * fields first and then applies the extra blocks, which may replace sizes, method and name.
 */
#include "zip/ZipRecords.h"

#include "zip/ZipBytes.h"
#include "zip/ZipLib.h"
#include "zip/ZipUnicode.h"

namespace zip {

namespace {

constexpr std::uint16_t kUtf8Host = 11;
// Four bytes of tag and size plus the 7 data bytes PutAeBlock writes: version 2, vendor 2,
// strength 1, method 2.
constexpr std::uint16_t kAeBlockSize = 11;

// Any key strength byte outside the AES range read from a header falls back to esPKStandard
// instead of being cast into the enum.
TEncryptStrength StrengthOf(std::uint8_t keyStrength)
{
    return keyStrength >= esAES128 && keyStrength <= esAES256 ? static_cast<TEncryptStrength>(keyStrength)
                                                              : esPKStandard;
}

} // namespace

// AESStrength is set here and not in Init, so calling Init on a record keeps its chosen strength.
TZipHeaderInfo::TZipHeaderInfo()
{
    AESStrength = esPKStandard;
    Init();
}

// Sets the defaults of a new entry: deflated, archive attribute, no name, comment or Zip64 record.
// CRC32 stays all-ones until the writer fills it.
void TZipHeaderInfo::Init()
{
    VersionMadeBy = 45;
    VersionNeeded = 20;
    Flag = 0;
    ModifDateTime = 0;
    CRC32 = 0xFFFFFFFF;
    CompressedSize = 0;
    UncompressedSize = 0;
    FileNameLength = 0;
    ExtraFieldLength = 0;
    LocalExtraFieldLength = 0;
    FileCommentLength = 0;
    DiskNumberStart = 0;
    InternalFileAttributes = 1;
    ExternalFileAttributes = faArchive;
    RelativeOffset = 0;
    CentralHeaderPos = 0;
    m_name.clear();
    m_directory.clear();
    m_zip64.reset();
    m_comment.clear();
    ProcessingMark = 0;
    TestState = 0;
    Selected = false;
    OEMConvert = oemNever;
    CompressionMethod = kMethodDeflated;
}

void TZipHeaderInfo::Assign(const TZipHeaderInfo &source)
{
    // Copying a record onto itself returns at once.
    if (&source == this)
        return;
    VersionMadeBy = source.VersionMadeBy;
    VersionNeeded = source.VersionNeeded;
    Flag = source.Flag;
    ModifDateTime = source.ModifDateTime;
    CRC32 = source.CRC32;
    CompressedSize = source.CompressedSize;
    UncompressedSize = source.UncompressedSize;
    FileNameLength = source.FileNameLength;
    ExtraFieldLength = source.ExtraFieldLength;
    LocalExtraFieldLength = source.LocalExtraFieldLength;
    FileCommentLength = source.FileCommentLength;
    DiskNumberStart = source.DiskNumberStart;
    InternalFileAttributes = source.InternalFileAttributes;
    ExternalFileAttributes = source.ExternalFileAttributes;
    RelativeOffset = source.RelativeOffset;
    CentralHeaderPos = source.CentralHeaderPos;
    m_name = source.m_name;
    m_directory = source.m_directory;
    // The Zip64 record, the AES record and the comment are copied only when the source has them,
    // so a target's own ones stay when the source has none.
    if (source.m_zip64)
        m_zip64 = source.m_zip64;
    if (source.m_ae)
        m_ae = source.m_ae;
    AESStrength = source.AESStrength;
    if (source.FileCommentLength > 0 && !source.m_comment.isEmpty())
        m_comment = source.m_comment;
    ProcessingMark = source.ProcessingMark;
    TestState = source.TestState;
    Selected = source.Selected;
    CompressionMethod = source.CompressionMethod;
}

qint64 TZipHeaderInfo::GetCompressedSize() const
{
    // The Zip64 value is used only when the field holds the marker and a record exists; an
    // all-ones field without a record reads as 4294967295.
    return CompressedSize == kAllOnes32 && m_zip64 ? static_cast<qint64>(m_zip64->CompressedSize) : CompressedSize;
}

qint64 TZipHeaderInfo::GetUncompressedSize() const
{
    return UncompressedSize == kAllOnes32 && m_zip64 ? static_cast<qint64>(m_zip64->UncompressedSize)
                                                     : UncompressedSize;
}

qint64 TZipHeaderInfo::GetLocalHeaderOffset() const
{
    return RelativeOffset == kAllOnes32 && m_zip64 ? static_cast<qint64>(m_zip64->RelativeOffset) : RelativeOffset;
}

std::uint32_t TZipHeaderInfo::GetDiskNumberStart() const
{
    return DiskNumberStart == kAllOnes16 && m_zip64 ? m_zip64->DiskNumberStart : DiskNumberStart;
}

void TZipHeaderInfo::SetCompressedSize(qint64 value)
{
    // Values from 0 up to one below all-ones fit the field. Others go to the Zip64 record, created
    // on demand, and the field becomes the marker. For example, 5368709120 (5 GiB) is stored in
    // the record with the field at 0xFFFFFFFF; exactly 0xFFFFFFFF also goes to the record, since
    // the field would otherwise read as the marker.
    if (value >= 0 && value < kAllOnes32) {
        CompressedSize = static_cast<std::uint32_t>(value);
        return;
    }
    GetZip64Record().CompressedSize = static_cast<std::uint64_t>(value);
    CompressedSize = kAllOnes32;
}

void TZipHeaderInfo::SetUncompressedSize(qint64 value)
{
    if (value >= 0 && value < kAllOnes32) {
        UncompressedSize = static_cast<std::uint32_t>(value);
        return;
    }
    GetZip64Record().UncompressedSize = static_cast<std::uint64_t>(value);
    UncompressedSize = kAllOnes32;
}

void TZipHeaderInfo::SetLocalHeaderOffset(qint64 value)
{
    if (value >= 0 && value < kAllOnes32) {
        RelativeOffset = static_cast<std::uint32_t>(value);
        return;
    }
    GetZip64Record().RelativeOffset = static_cast<std::uint64_t>(value);
    RelativeOffset = kAllOnes32;
}

void TZipHeaderInfo::SetDiskNumberStart(std::uint32_t value)
{
    // Same rule with the 16-bit marker: disk numbers from 65535 up go to the Zip64 record.
    if (value < kAllOnes16) {
        DiskNumberStart = static_cast<std::uint16_t>(value);
        return;
    }
    GetZip64Record().DiskNumberStart = value;
    DiskNumberStart = kAllOnes16;
}

void TZipHeaderInfo::SetEntryName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // FileNameLength is provisional. The header writers replace it with the encoded byte count,
    // and a nonzero value is what makes them encode a name at all.
    FileNameLength = static_cast<std::uint16_t>(2 * (m_directory.size() + m_name.size()));
}

void TZipHeaderInfo::SetEntryDirectory(QString directory)
{
    // A non-empty directory gets a trailing backslash, so "docs" and "docs\" compare equal and the
    // full name is simply the directory followed by the name.
    if (!directory.isEmpty() && !directory.endsWith(QLatin1Char('\\')))
        directory += QLatin1Char('\\');
    if (directory == m_directory)
        return;
    m_directory = directory;
    FileNameLength = static_cast<std::uint16_t>(m_directory.size() + m_name.size());
}

void TZipHeaderInfo::SetEntryComment(const QByteArray &comment)
{
    m_comment = comment;
    // The length is cut to 16 bits. WriteCentralHeader writes the comment only when both this
    // length and the bytes are non-empty.
    FileCommentLength = static_cast<std::uint16_t>(comment.size());
}

bool TZipHeaderInfo::IsEncrypted() const
{
    // An AES entry counts as encrypted by its method alone, even without the flag bit.
    return (Flag & kFlagEncrypted) != 0 || CompressionMethod == kMethodAes;
}

std::uint16_t TZipHeaderInfo::ActualMethod() const
{
    // For AES entries the real method lives in the AES record; without a record the AES method
    // itself is returned.
    return CompressionMethod == kMethodAes && m_ae ? m_ae->ActualMethod : CompressionMethod;
}

TZip64ExtraRecord &TZipHeaderInfo::GetZip64Record()
{
    // The three Get...Record methods create their record on first use, so calling one also makes
    // later checks for that record succeed.
    if (!m_zip64)
        m_zip64.emplace();
    return *m_zip64;
}

TAESExtraRecord &TZipHeaderInfo::GetAERecord()
{
    if (!m_ae)
        m_ae.emplace();
    return *m_ae;
}

TUnicodePathRecord &TZipHeaderInfo::GetUnicodePathRecord()
{
    if (!m_unicodePath)
        m_unicodePath.emplace();
    return *m_unicodePath;
}

bool TZipHeaderInfo::ChooseNameEncoding(QString &fullName)
{
    // The plain form is kept only where it changes nothing: a name that the
    // OEM mapping would alter goes into the UTF-8 form, so every ZIP tool
    // reads it as written.
    bool plain = false;
    // With oemNever the name always takes the UTF-8 form. Otherwise it stays plain only if the
    // ANSI round trip keeps it (ASCII case-insensitively) and the OEM round trip returns the same
    // ANSI bytes and the exact name.
    if (OEMConvert != oemNever) {
        const QByteArray ansi = StringToAnsi(fullName);
        if (CompareTextAscii(AnsiToString(ansi), fullName) == 0) {
            const QByteArray oem = StringToOem(AnsiToString(ansi));
            plain = SameTextAscii(StringToAnsi(OemToString(oem)), ansi) && AnsiToString(oem) == fullName;
        }
    }
    if (!plain) {
        Flag |= kFlagUtf8;
        // The low byte of VersionMadeBy is kept and kUtf8Host goes into the high byte: 45 becomes
        // 11 * 256 + 45 = 2861.
        VersionMadeBy = static_cast<std::uint16_t>((VersionMadeBy & 0x00FF) | (kUtf8Host << 8));
    }
    return plain;
}

void TZipHeaderInfo::RestoreOemName(QString &name) const
{
    // Only names from DOS and Windows hosts (and local headers, which name no
    // host) can be OEM-mapped; other hosts store their names as they are.
    if ((Flag & kFlagUtf8) != 0 || OEMConvert != oemFlexible || (VersionMadeBy >> 8) != 0)
        return;
    // The ANSI bytes are reinterpreted as OEM text, and that result replaces the name only if
    // mapping it back to OEM reproduces the same bytes. A name that does not round-trip is left as
    // decoded.
    const QByteArray ansi = StringToAnsi(name);
    const QByteArray converted = StringToAnsi(OemToString(ansi));
    if (SameTextAscii(StringToOem(AnsiToString(converted)), ansi))
        name = AnsiToString(converted);
}

QByteArray TZipHeaderInfo::EncodedName()
{
    // The result is always UTF-8 bytes; only the flag set by ChooseNameEncoding tells readers how
    // to take them. Because that call can change Flag and VersionMadeBy, writing a header can
    // change the record.
    QString fullName = BackslashesToSlashes(FullName());
    ChooseNameEncoding(fullName);
    return StringToUtf8(fullName);
}

QString TZipHeaderInfo::DecodeName(const QByteArray &bytes) const
{
    // Without the UTF-8 flag, bytes that are valid UTF-8 are still read as UTF-8 and may then be
    // OEM-restored; only invalid UTF-8 is taken as OEM bytes.
    if ((Flag & kFlagUtf8) == 0 && !IsValidUtf8(bytes)) {
        // Bytes of the OEM code page, as DOS and Windows tools store names.
        return SlashesToBackslashes(OemToString(bytes));
    }
    QString name = SlashesToBackslashes(Utf8ToString(bytes));
    RestoreOemName(name);
    return name;
}

void TZipHeaderInfo::SplitFullName(const QString &fullName)
{
    // "a\b\c.txt" gives "a\b\" and "c.txt". A name with no backslash gets an empty directory,
    // because lastIndexOf returns -1 and -1 + 1 is 0.
    const qsizetype split = fullName.lastIndexOf(QLatin1Char('\\')) + 1;
    m_directory = fullName.left(split);
    m_name = fullName.mid(split);
}

void TZipHeaderInfo::SwitchToAesMethod()
{
    // Only encrypted entries with an AES strength switch. After the switch the method is already
    // AES, so a repeated call leaves the actual method saved in the record intact.
    if (CompressionMethod != kMethodAes && IsEncrypted() && AESStrength != esPKStandard) {
        GetAERecord().ActualMethod = CompressionMethod;
        CompressionMethod = kMethodAes;
    }
}

std::uint16_t TZipHeaderInfo::Zip64ExtraSize(bool central) const
{
    std::uint16_t size = 0;
    // The two layouts differ. The local block carries the compressed size whenever it carries the
    // uncompressed size; the central block carries it only when its own field holds the marker.
    // With only the uncompressed size too large, the local block is 8 + 8 = 16 bytes and the
    // central one 8.
    if (UncompressedSize == kAllOnes32)
        size += 8;
    if (CompressedSize == kAllOnes32 || (!central && UncompressedSize == kAllOnes32))
        size += 8;
    if (RelativeOffset == kAllOnes32)
        size += 8;
    if (DiskNumberStart == kAllOnes16)
        size += 4;
    return size;
}

void TZipHeaderInfo::WriteZip64Extra(TStream &stream, bool central)
{
    const std::uint16_t size = Zip64ExtraSize(central);
    // Values are written in the same order and under the same conditions as Zip64ExtraSize counts
    // them, so the data matches the size written before it.
    TZip64ExtraRecord &record = GetZip64Record();
    record.DataSize = size;
    TLittleEndianWriter out;
    out.U16(record.Tag);
    out.U16(size);
    if (UncompressedSize == kAllOnes32)
        out.U64(record.UncompressedSize);
    if (CompressedSize == kAllOnes32)
        out.U64(record.CompressedSize);
    else if (!central && UncompressedSize == kAllOnes32)
        out.U64(CompressedSize);
    if (RelativeOffset == kAllOnes32)
        out.U64(record.RelativeOffset);
    if (DiskNumberStart == kAllOnes16)
        out.U32(record.DiskNumberStart);
    stream.WriteBytes(out.Data());
}

namespace {

void PutAeBlock(TLittleEndianWriter &out, const TAESExtraRecord &record, TEncryptStrength strength)
{
    out.U16(record.Tag);
    // The data size is always 7. The strength byte comes from the argument, not from the record's
    // KeyStrength.
    out.U16(7);
    out.U16(record.VendorVersion);
    out.U8(static_cast<std::uint8_t>(record.VendorId[0]));
    out.U8(static_cast<std::uint8_t>(record.VendorId[1]));
    out.U8(static_cast<std::uint8_t>(strength));
    out.U16(record.ActualMethod);
}

} // namespace

// The entry's offset is taken from the stream position, so the header must be written where the
// entry starts. VersionNeeded becomes 45 with a Zip64 block, 51 for AES, otherwise 20.
void TZipHeaderInfo::WriteLocalHeader(TStream &stream)
{
    QByteArray name;
    if (FileNameLength > 0) {
        name = EncodedName();
        FileNameLength = static_cast<std::uint16_t>(name.size());
    }
    // This must come before Zip64ExtraSize: an offset of 4 GiB or more sets RelativeOffset to the
    // marker and adds 8 bytes to the block.
    SetLocalHeaderOffset(stream.Position());
    const std::uint16_t zip64Size = Zip64ExtraSize(false);
    VersionNeeded = zip64Size > 0 ? 45 : 20;
    SwitchToAesMethod();
    if (CompressionMethod == kMethodAes)
        VersionNeeded = 51;

    TLittleEndianWriter out;
    out.U32(ZipSignatures().LocalFileHeader);
    out.U16(VersionNeeded);
    out.U16(Flag);
    out.U16(CompressionMethod);
    out.U32(ModifDateTime);
    out.U32(CRC32);
    // When the uncompressed size is in the Zip64 block, the compressed field is written as
    // all-ones too, matching the block, which then carries both sizes.
    out.U32(UncompressedSize == kAllOnes32 ? kAllOnes32 : CompressedSize);
    out.U32(UncompressedSize);
    out.U16(FileNameLength);
    // The Zip64 data is counted together with its 4-byte tag and size, and AES adds its 11 bytes,
    // on top of LocalExtraFieldLength.
    const int extraLength = LocalExtraFieldLength + (zip64Size > 0 ? 4 + zip64Size : 0) +
                            (CompressionMethod == kMethodAes ? kAeBlockSize : 0);
    out.U16(static_cast<std::uint16_t>(extraLength));
    out.Bytes(name);
    stream.WriteBytes(out.Data());
    if (zip64Size > 0)
        WriteZip64Extra(stream, false);
    if (CompressionMethod == kMethodAes) {
        TLittleEndianWriter ae;
        PutAeBlock(ae, GetAERecord(), AESStrength);
        stream.WriteBytes(ae.Data());
    }
}

void TZipHeaderInfo::WriteCentralHeader(TStream &stream)
{
    QByteArray name;
    if (FileNameLength > 0) {
        name = EncodedName();
        FileNameLength = static_cast<std::uint16_t>(name.size());
    }
    const std::uint16_t zip64Size = Zip64ExtraSize(true);
    VersionNeeded = zip64Size > 0 ? 45 : 20;
    if (CompressionMethod == kMethodAes)
        VersionNeeded = 51;
    SwitchToAesMethod();
    // ExtraFieldLength is rebuilt from the Zip64 and AES blocks alone, so a central header read
    // from an older archive loses its other extra blocks when written again.
    ExtraFieldLength = static_cast<std::uint16_t>((zip64Size > 0 ? 4 + zip64Size : 0) +
                                                  (CompressionMethod == kMethodAes ? kAeBlockSize : 0));

    TLittleEndianWriter out;
    out.U32(ZipSignatures().CentralFileHeader);
    out.U16(VersionMadeBy);
    out.U16(VersionNeeded);
    out.U16(Flag);
    out.U16(CompressionMethod);
    out.U32(ModifDateTime);
    out.U32(CRC32);
    out.U32(CompressedSize);
    out.U32(UncompressedSize);
    out.U16(FileNameLength);
    out.U16(ExtraFieldLength);
    out.U16(FileCommentLength);
    out.U16(DiskNumberStart);
    out.U16(InternalFileAttributes);
    out.U32(ExternalFileAttributes);
    out.U32(RelativeOffset);
    out.Bytes(name);
    stream.WriteBytes(out.Data());
    if (zip64Size == 0)
        DropZip64Record();
    else
        WriteZip64Extra(stream, true);
    if (CompressionMethod == kMethodAes) {
        TLittleEndianWriter ae;
        PutAeBlock(ae, GetAERecord(), AESStrength);
        stream.WriteBytes(ae.Data());
    }
    // The comment follows the name and the extra blocks, in the order the length fields announce
    // them.
    if (FileCommentLength > 0 && !m_comment.isEmpty())
        stream.WriteBytes(m_comment);
}

bool TZipHeaderInfo::ReadCentralHeader(TStream *&stream, const TNextVolumeCallback &nextVolume)
{
    const qint64 start = stream->Position();
    char fixed[kCentralHeaderFixedSize];
    qint64 got = stream->Read(fixed, sizeof fixed);
    const auto startsWithSignature = [&] {
        return got >= 4 && TLittleEndianReader(fixed, got).U32() == ZipSignatures().CentralFileHeader;
    };
    // Nothing read, or a partial header that begins with the central signature, is treated as a
    // volume boundary. The callback may replace the stream, which the caller sees through the
    // pointer reference, and the missing bytes are then read from there.
    if (nextVolume && (got == 0 || (got < kCentralHeaderFixedSize && startsWithSignature()))) {
        nextVolume(*this, stream);
        // A negative Read result counts as no bytes.
        got += std::max<qint64>(0, stream->Read(fixed + got, kCentralHeaderFixedSize - got));
    }
    // On any short read or a wrong signature, the stream seeks back to the start offset and false
    // is returned with the record's fields unchanged.
    if (got != kCentralHeaderFixedSize || !startsWithSignature()) {
        stream->Seek(start, soBeginning);
        return false;
    }
    TLittleEndianReader in(fixed, sizeof fixed);
    in.U32();
    const std::uint16_t versionMadeBy = in.U16();
    const std::uint16_t versionNeeded = in.U16();
    const std::uint16_t flag = in.U16();
    const std::uint16_t method = in.U16();
    const std::uint32_t dateTime = in.U32();
    const std::uint32_t crc = in.U32();
    const std::uint32_t compressedSize = in.U32();
    const std::uint32_t uncompressedSize = in.U32();
    const std::uint16_t nameLength = in.U16();
    const std::uint16_t extraLength = in.U16();
    const std::uint16_t commentLength = in.U16();
    const std::uint16_t diskNumberStart = in.U16();
    const std::uint16_t internalAttributes = in.U16();
    const std::uint32_t externalAttributes = in.U32();
    const std::uint32_t offset = in.U32();

    QByteArray rawName(nameLength, Qt::Uninitialized);
    if (stream->Read(rawName.data(), nameLength) != nameLength) {
        stream->Seek(start, soBeginning);
        return false;
    }
    // Fields are assigned only after the whole name has been read, so a failed read never leaves
    // half a record.
    VersionMadeBy = versionMadeBy;
    VersionNeeded = versionNeeded;
    Flag = flag;
    CompressionMethod = method;
    ModifDateTime = FixDosDateTime(dateTime);
    CRC32 = crc;
    CompressedSize = compressedSize;
    UncompressedSize = uncompressedSize;
    FileNameLength = nameLength;
    ExtraFieldLength = extraLength;
    FileCommentLength = commentLength;
    DiskNumberStart = diskNumberStart;
    InternalFileAttributes = internalAttributes;
    ExternalFileAttributes = externalAttributes;
    RelativeOffset = offset;
    // The raw name splits into directory and name; a Unicode path block read afterwards may
    // replace both.
    SplitFullName(DecodeName(rawName));
    m_comment.clear();
    ProcessingMark = 0;
    Selected = false;
    CentralHeaderPos = start;

    // The extra blocks are applied after the 32-bit fields are set, because the Zip64 parsing
    // depends on which fields hold the marker.
    if (ExtraFieldLength > 0)
        ReadExtraFields(*stream, ExtraFieldLength);
    // After reading, the record holds the actual method and the strength from the AES block.
    // Writing it again switches back to AES only if its encryption flag bit is set and the
    // strength is an AES one.
    if (CompressionMethod == kMethodAes && m_ae) {
        AESStrength = StrengthOf(m_ae->KeyStrength);
        CompressionMethod = m_ae->ActualMethod;
    }
    return true;
}

bool TZipHeaderInfo::ReadLocalHeader(TStream &stream)
{
    const qint64 start = stream.Position();
    char fixed[kLocalHeaderFixedSize];
    if (stream.Read(fixed, sizeof fixed) != kLocalHeaderFixedSize ||
        TLittleEndianReader(fixed, 4).U32() != ZipSignatures().LocalFileHeader) {
        stream.Seek(start, soBeginning);
        return false;
    }
    TLittleEndianReader in(fixed, sizeof fixed);
    in.U32();
    const std::uint16_t versionNeeded = in.U16();
    const std::uint16_t flag = in.U16();
    const std::uint16_t method = in.U16();
    const std::uint32_t dateTime = in.U32();
    const std::uint32_t crc = in.U32();
    const std::uint32_t compressedSize = in.U32();
    const std::uint32_t uncompressedSize = in.U32();
    const std::uint16_t nameLength = in.U16();
    const std::uint16_t extraLength = in.U16();

    QByteArray rawName(nameLength, Qt::Uninitialized);
    if (stream.Read(rawName.data(), nameLength) != nameLength) {
        stream.Seek(start, soBeginning);
        return false;
    }
    // A local header names no host, disk, attributes or comment, so those are zeroed.
    // VersionMadeBy 0 lets RestoreOemName treat the name like one from a DOS or Windows host.
    VersionMadeBy = 0;
    VersionNeeded = versionNeeded;
    Flag = flag;
    CompressionMethod = method;
    ModifDateTime = FixDosDateTime(dateTime);
    CRC32 = crc;
    CompressedSize = compressedSize;
    UncompressedSize = uncompressedSize;
    FileNameLength = nameLength;
    LocalExtraFieldLength = extraLength;
    FileCommentLength = 0;
    DiskNumberStart = 0;
    InternalFileAttributes = 0;
    ExternalFileAttributes = 0;
    // The whole offset is kept, also beyond 4 GiB.
    SetLocalHeaderOffset(start);
    CentralHeaderPos = 0;
    SplitFullName(DecodeName(rawName));
    m_comment.clear();
    ProcessingMark = 0;
    Selected = false;

    if (LocalExtraFieldLength > 0) {
        // The caller finds the data after the extra fields by their length.
        const qint64 extraStart = stream.Position();
        ReadExtraFields(stream, LocalExtraFieldLength);
        stream.Seek(extraStart, soBeginning);
    }
    return true;
}

void TZipHeaderInfo::ReadExtraFields(TStream &stream, std::uint16_t length)
{
    const qint64 extraStart = stream.Position();
    QByteArray extra(length, Qt::Uninitialized);
    // A short read shrinks the buffer, and only the bytes that arrived are parsed.
    extra.resize(std::max<qint64>(0, stream.Read(extra.data(), length)));
    ApplyExtraBlocks(extra);
    // Fields cut short by the end of the file still count as their length.
    if (extra.size() < length)
        stream.Seek(extraStart + length, soBeginning);
}

void TZipHeaderInfo::ApplyExtraBlocks(const QByteArray &extra)
{
    TLittleEndianReader blocks(extra);
    // Each block is a 16-bit tag and a 16-bit size followed by its data. The loop ends when fewer
    // than 4 bytes remain, or at the first block whose data runs past the end. Unknown tags are
    // skipped by their size.
    while (blocks.Remaining() >= 4) {
        const std::uint16_t tag = blocks.U16();
        const std::uint16_t size = blocks.U16();
        const QByteArray block = blocks.Bytes(size);
        TLittleEndianReader data(block);
        if (blocks.Overrun())
            break;
        switch (tag) {
        case kZip64Tag: {
            TZip64ExtraRecord &record = GetZip64Record();
            record.DataSize = size;
            // Values are present only for fields holding the marker, in this order, and each is
            // read only if enough bytes remain, so a short block leaves the later values as they
            // were.
            if (UncompressedSize == kAllOnes32 && data.Remaining() >= 8)
                record.UncompressedSize = data.U64();
            if (CompressedSize == kAllOnes32 && data.Remaining() >= 8)
                record.CompressedSize = data.U64();
            if (RelativeOffset == kAllOnes32 && data.Remaining() >= 8)
                record.RelativeOffset = data.U64();
            if (DiskNumberStart == kAllOnes16 && data.Remaining() >= 4)
                record.DiskNumberStart = data.U32();
            break;
        }
        case kAesTag: {
            TAESExtraRecord &record = GetAERecord();
            record.DataSize = size;
            // The fields are read in the order PutAeBlock writes them.
            record.VendorVersion = data.U16();
            record.VendorId[0] = static_cast<char>(data.U8());
            record.VendorId[1] = static_cast<char>(data.U8());
            record.KeyStrength = data.U8();
            record.ActualMethod = data.U16();
            break;
        }
        case 0x7075: {
            TUnicodePathRecord &record = GetUnicodePathRecord();
            record.DataSize = size;
            // A version byte and a name CRC come before the UTF-8 name. A name that is present and
            // complete replaces the decoded one; the CRC is stored but not compared here.
            record.Version = data.U8();
            record.NameCrc = data.U32();
            const QByteArray unicodeName = data.Bytes(data.Remaining());
            if (!data.Overrun() && !unicodeName.isEmpty())
                SplitFullName(SlashesToBackslashes(Utf8ToString(unicodeName)));
            break;
        }
        default: break;
        }
    }
}

} // namespace zip
