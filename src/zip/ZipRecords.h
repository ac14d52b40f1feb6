#pragma once

#include "zip/ZipContainers.h"
#include "zip/ZipStream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zip {

// Record signatures, set once by InitZipSignatures; the byte forms serve the
// byte-wise searches of the reader.
struct TZipSignatures
{
    std::uint32_t CentralFileHeader = 0x02014B50;
    std::uint32_t LocalFileHeader = 0x04034B50;
    std::uint32_t EndCentralDir = 0x06054B50;
    std::uint8_t LocalSigBytes[4] = {0x50, 0x4B, 0x03, 0x04};
    std::uint8_t EndSigFirstByte = 0x50;
};
const TZipSignatures &ZipSignatures();
// Sets the three replaceable signatures; 0 keeps the default.
void InitZipSignatures(std::uint32_t central, std::uint32_t local, std::uint32_t end);

constexpr std::uint32_t kZip64EndCentralDirSig = 0x06064B50;
constexpr std::uint32_t kZip64EndCentralLocatorSig = 0x07064B50;
constexpr std::uint32_t kSpanningSig = 0x08074B50;
constexpr std::uint32_t kSingleVolumeSpanningSig = 0x30304B50;

constexpr int kLocalHeaderFixedSize = 30;
constexpr int kCentralHeaderFixedSize = 46;
constexpr int kEndCentralFixedSize = 22;
constexpr int kZip64EndCentralSize = 56;
constexpr int kZip64LocatorSize = 20;
constexpr int kMaxEndCommentLength = 65535;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kMethodAes = 99;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagMaximum = 0x0002;   // deflated at level 8 or 9
constexpr std::uint16_t kFlagSuperFast = 0x0004; // level 2 or below
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8 = 0x0800;

// A 16- or 32-bit field of all ones says the value stands in the Zip64 block.
constexpr std::uint16_t kAllOnes16 = 0xFFFF;
constexpr std::uint32_t kAllOnes32 = 0xFFFFFFFF;

constexpr std::uint16_t kZip64Tag = 0x0001;
constexpr std::uint16_t kAesTag = 0x9901;
// A data descriptor may begin with the same signature that marks a spanned archive.
constexpr std::uint32_t kDataDescriptorSig = kSpanningSig;

enum TEncryptStrength : std::uint8_t { esPKStandard = 0, esAES128 = 1, esAES192 = 2, esAES256 = 3 };
enum TOEMConvert : std::uint8_t { oemNever = 0, oemFlexible = 1 };
enum TZipSortMode : std::uint8_t {
    ByName = 0,
    ByFileName = 1,
    ByDirectoryName = 2,
    ByDate = 3,
    ByCompressedSize = 4,
    ByUnCompressedSize = 5,
    ByRate = 6,
    ByNone = 7,
};

// Zip64 extended information block (tag 0x0001).
struct TZip64ExtraRecord
{
    std::uint16_t Tag = 0x0001;
    std::uint16_t DataSize = 0;
    std::uint64_t UncompressedSize = 0;
    std::uint64_t CompressedSize = 0;
    std::uint64_t RelativeOffset = 0;
    std::uint32_t DiskNumberStart = 0;
};

// WinZip AES block (tag 0x9901, AE-1).
struct TAESExtraRecord
{
    std::uint16_t Tag = 0x9901;
    std::uint16_t DataSize = 7;
    std::uint16_t VendorVersion = 1;
    char VendorId[2] = {'A', 'E'};
    std::uint8_t KeyStrength = 0;
    std::uint16_t ActualMethod = 0;
};

// Info-ZIP Unicode Path block (tag 0x7075); filled only by reading.
struct TUnicodePathRecord
{
    std::uint16_t Tag = 0x7075;
    std::uint16_t DataSize = 0;
    std::uint8_t Version = 1;
    std::uint32_t NameCrc = 0;
};

class TZipHeaderInfo;
// Called by ReadCentralHeader when a header runs past the end of a volume;
// it may replace the stream by the next volume's.
using TNextVolumeCallback = std::function<void(TZipHeaderInfo &record, TStream *&stream)>;

// One entry record: what a local or central header holds, with the 64-bit
// values of the Zip64 block and the AES parameters of the AE block.
class TZipHeaderInfo
{
public:
    TZipHeaderInfo();
    TZipHeaderInfo(const TZipHeaderInfo &) = delete;
    TZipHeaderInfo &operator=(const TZipHeaderInfo &) = delete;

    std::uint16_t VersionMadeBy;
    std::uint16_t VersionNeeded;
    std::uint16_t Flag;
    std::uint32_t ModifDateTime; // DOS time low, date high
    std::uint32_t CRC32;
    std::uint32_t CompressedSize;   // all ones: the value is in the Zip64 block
    std::uint32_t UncompressedSize; // all ones: the value is in the Zip64 block
    std::uint16_t FileNameLength;
    std::uint16_t ExtraFieldLength;
    std::uint16_t LocalExtraFieldLength;
    std::uint16_t FileCommentLength;
    std::uint16_t DiskNumberStart; // all ones: the value is in the Zip64 block
    std::uint16_t InternalFileAttributes;
    std::uint32_t ExternalFileAttributes;
    std::uint32_t RelativeOffset; // all ones: the value is in the Zip64 block
    qint64 CentralHeaderPos;
    TEncryptStrength AESStrength;
    std::uint8_t ProcessingMark;
    std::uint8_t TestState; // 0 untested, 1 passed, 2 failed
    bool Selected;
    TOEMConvert OEMConvert;
    std::uint16_t CompressionMethod;

    // Resets every field but the AE and Unicode Path blocks and the AES
    // strength; drops the Zip64 block.
    void Init();
    // Copies everything but the Unicode Path block and OEMConvert.
    void Assign(const TZipHeaderInfo &source);
    void AssignTo(TZipHeaderInfo &target) const { target.Assign(*this); }

    qint64 GetCompressedSize() const;
    qint64 GetUncompressedSize() const;
    qint64 GetLocalHeaderOffset() const;
    std::uint32_t GetDiskNumberStart() const;
    void SetCompressedSize(qint64 value);
    void SetUncompressedSize(qint64 value);
    void SetLocalHeaderOffset(qint64 value);
    void SetDiskNumberStart(std::uint32_t value);

    const QString &EntryName() const { return m_name; }           // after the last backslash
    const QString &EntryDirectory() const { return m_directory; } // up to it, inclusive
    QString FullName() const { return m_directory + m_name; }
    void SetEntryName(const QString &name);
    void SetEntryDirectory(QString directory);

    const QByteArray &EntryComment() const { return m_comment; }
    void SetEntryComment(const QByteArray &comment);
    bool HasComment() const { return FileCommentLength > 0; }

    bool IsEncrypted() const;
    std::uint16_t ActualMethod() const;
    bool HasDataDescriptor() const { return (Flag & kFlagDataDescriptor) != 0; }
    qint64 LocalHeaderSize() const { return kLocalHeaderFixedSize + FileNameLength + LocalExtraFieldLength; }
    qint64 CentralHeaderSize() const
    {
        return kCentralHeaderFixedSize + FileNameLength + ExtraFieldLength + FileCommentLength;
    }

    bool HasZip64Record() const { return m_zip64.has_value(); }
    bool HasAERecord() const { return m_ae.has_value(); }
    bool HasUnicodePathRecord() const { return m_unicodePath.has_value(); }
    TZip64ExtraRecord &GetZip64Record();
    TAESExtraRecord &GetAERecord();
    TUnicodePathRecord &GetUnicodePathRecord();
    void DropZip64Record() { m_zip64.reset(); }

    // Decides how the full name (with slashes) is stored: True for the plain
    // form, which keeps the name as it is; False for the UTF-8 form, which
    // sets flag bit 11 and host byte 11 of VersionMadeBy.
    bool ChooseNameEncoding(QString &fullName);
    // Undoes the OEM mapping of names that older writers stored that way.
    void RestoreOemName(QString &name) const;

    void WriteLocalHeader(TStream &stream);
    void WriteCentralHeader(TStream &stream);
    // False (stream back where it was) when no header of that kind is there.
    // A central header leaves the stream after its extra fields (its comment
    // follows); a local header leaves it before them.
    bool ReadCentralHeader(TStream *&stream, const TNextVolumeCallback &nextVolume = {});
    bool ReadLocalHeader(TStream &stream);
    // Interprets the extra field of Length bytes at the stream's position and
    // leaves the stream after it.
    void ReadExtraFields(TStream &stream, std::uint16_t length);

    std::uint16_t Zip64ExtraSize(bool central) const;
    void WriteZip64Extra(TStream &stream, bool central);

private:
    QByteArray EncodedName();
    QString DecodeName(const QByteArray &bytes) const;
    void SplitFullName(const QString &fullName);
    void SwitchToAesMethod();
    void ApplyExtraBlocks(const QByteArray &extra);

    QString m_name;
    QString m_directory;
    QByteArray m_comment;
    std::optional<TZip64ExtraRecord> m_zip64;
    std::optional<TAESExtraRecord> m_ae;
    std::optional<TUnicodePathRecord> m_unicodePath;
};

// The 56-byte Zip64 end of central directory record.
struct TZip64EndCentralRecord
{
    std::uint32_t Signature = kZip64EndCentralDirSig;
    std::uint64_t RecordSize = 44;
    std::uint16_t VersionMadeBy = 45;
    std::uint16_t VersionNeeded = 45;
    std::uint32_t ThisDisk = 0;
    std::uint32_t CentralDirDisk = 0;
    std::uint64_t EntriesThisDisk = 0;
    std::uint64_t TotalEntries = 0;
    std::uint64_t CentralDirSize = 0;
    std::uint64_t CentralDirOffset = 0;
};

// The 20-byte Zip64 end of central directory locator.
struct TZip64LocatorRecord
{
    std::uint32_t Signature = kZip64EndCentralLocatorSig;
    std::uint32_t Zip64EndDisk = 0;
    std::uint64_t Zip64EndOffset = 0;
    std::uint32_t TotalDisks = 1;
};

// The end records of one archive and its comment.
class TEndCentral
{
public:
    TEndCentral();
    TEndCentral(const TEndCentral &) = delete;
    TEndCentral &operator=(const TEndCentral &) = delete;

    void Reset();
    // Copies the fixed fields, the comment and its position; neither the
    // Modified flag nor the Zip64 records.
    void Assign(const TEndCentral &source);

    std::uint32_t Signature;
    std::uint16_t ThisDiskNo;
    std::uint16_t CentralDirDisk;
    std::uint16_t EntriesThisDisk;
    std::uint16_t TotalEntries;
    std::uint32_t CentralDirSize;
    std::uint32_t CentralDirOffset;
    std::uint16_t CommentLength;
    qint64 CommentPos; // where the comment begins in the archive
    bool Modified;     // a comment was changed and not yet saved

    std::uint32_t GetThisDisk() const;
    std::uint32_t GetCentralDirDisk() const;
    std::uint32_t GetEntriesThisDisk() const;
    qint64 GetTotalEntries() const;
    qint64 GetCentralDirSize() const;
    qint64 GetCentralDirOffset() const;
    void SetThisDisk(std::uint32_t value);
    void SetCentralDirDisk(std::uint32_t value);
    void SetEntriesThisDisk(qint64 value);
    void SetTotalEntries(qint64 value);
    void SetCentralDirSize(qint64 value);
    void SetCentralDirOffset(qint64 value);

    const QByteArray &Comment() const { return m_comment; }
    void SetComment(const QByteArray &comment);
    bool HasComment() const { return CommentLength > 0; }
    qint64 RecordSize() const { return kEndCentralFixedSize + CommentLength; }

    bool HasZip64EndRecord() const { return m_zip64End.has_value(); }
    std::uint32_t LocatorTotalDisks() const { return m_locator ? m_locator->TotalDisks : 0; }
    TZip64EndCentralRecord &GetZip64EndRecord();
    TZip64LocatorRecord &GetZip64Locator();

    void Write(TStream &stream);
    // Finds the end record in the last 65,557 bytes and reads it, with the
    // Zip64 records when a sound locator precedes it. True for an empty stream.
    bool LocateAndRead(TStream &stream);
    // After LocateAndRead: the Zip64 records contradict the end record (a
    // value that fits the end record differs there, or they are damaged
    // while the end record needs none of their values; the end record's own
    // values are used then).
    bool Zip64Disagrees() const { return m_zip64Disagrees; }
    // After LocateAndRead: where the end records begin (the Zip64 end record,
    // when there is one).
    qint64 EndRecordsPosition() const { return m_endRecordsPosition; }

private:
    bool ReadZip64Records(TStream &stream, const char *locatorBytes, qint64 endRecordPosition);
    bool NeedsZip64Values() const;
    bool Zip64ValuesAgree() const;

    QByteArray m_comment;
    bool m_zip64Disagrees = false;
    qint64 m_endRecordsPosition = 0;
    std::optional<TZip64EndCentralRecord> m_zip64End;
    std::optional<TZip64LocatorRecord> m_locator;
};

// The directory of an archive in the order of its sort mode.
class TSortedZip : public TSortedObjectList<TZipHeaderInfo>
{
public:
    explicit TSortedZip(TDuplicates duplicates, bool ownsObjects = true)
        : TSortedObjectList<TZipHeaderInfo>(duplicates, ownsObjects)
    {
    }

    TZipSortMode SortMode = ByNone;
    bool HasZip64 = false;

    int Add(TZipHeaderInfo *item) override;
    int Compare(const TZipHeaderInfo *a, const TZipHeaderInfo *b) const override;
};

} // namespace zip
