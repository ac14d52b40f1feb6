/*
 * Tests the ZIP record classes. Local and central headers are written and compared byte for byte.
 * Names in several encodings, AES extra fields and short or damaged headers are read back.
 * End-of-central-directory records are written and located, with and without Zip64, and the sorted
 * entry list is ordered. Expected bytes are built field by field from the little-endian helpers,
 * in on-disk order. OffsetStream stands in for output, so header positions past 4 GiB need no
 * large file.
 */
#include "zip/ZipRecords.h"

#include "zip/ZipLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {

using zip::TZipHeaderInfo;

// Little-endian field bytes for expected headers.
QByteArray Le(std::uint64_t value, int size)
{
    // Emits the low byte first and drops bits above size bytes, so Le(0x1234, 2) gives 34 12 and
    // U16(0x10000) gives 00 00.
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}
QByteArray U16(std::uint64_t v)
{
    return Le(v, 2);
}
QByteArray U32(std::uint64_t v)
{
    return Le(v, 4);
}
QByteArray U64(std::uint64_t v)
{
    return Le(v, 8);
}

// Reports a chosen position and keeps what is written after it, so headers
// of archives beyond 4 GiB can be written without such a file.
class OffsetStream : public zip::TStream
{
public:
    explicit OffsetStream(qint64 base) : m_base(base) {}
    // Only the write path is exercised, so reading yields nothing.
    qint64 Read(void *, qint64) override { return 0; }
    qint64 Write(const void *buffer, qint64 count) override
    {
        m_bytes.append(static_cast<const char *>(buffer), count);
        return count;
    }
    // Ignores its arguments and reports base plus bytes written so far. With base 5,000,000,000
    // and nothing written, a header writer asking for its position gets 5,000,000,000.
    qint64 Seek(qint64, int) override { return m_base + m_bytes.size(); }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    qint64 m_base;
    QByteArray m_bytes;
};

// Every Entry gets this stamp and every expected header repeats it unchanged; the reader test
// derives a bad seconds value from it.
constexpr std::uint32_t kTime = 0x5A2B1C3D;

// Fixes CRC, time and both sizes at 10 so expected headers differ only in the fields a case's
// prepare step changes.
std::unique_ptr<TZipHeaderInfo> Entry(const QString &folder, const QString &name, zip::TOEMConvert convert)
{
    auto entry = std::make_unique<TZipHeaderInfo>();
    entry->OEMConvert = convert;
    entry->SetEntryDirectory(folder);
    entry->SetEntryName(name);
    entry->ModifDateTime = kTime;
    entry->CRC32 = 0x12345678;
    entry->SetCompressedSize(10);
    entry->SetUncompressedSize(10);
    entry->InternalFileAttributes = 0;
    return entry;
}

// position is what the stream reports when the local header is written; prepare adjusts the entry
// before either header is written.
struct HeaderCase
{
    const char *label;
    qint64 position;
    std::function<void(TZipHeaderInfo &)> prepare;
    QByteArray local;
    QByteArray central;
};

// The 30-byte fixed part of a local header: 4+2+2+2+4+4+4+4+2+2; the name and extra field follow
// it.
QByteArray LocalFixed(int versionNeeded, int flags, int method, std::uint32_t compressed, std::uint32_t uncompressed,
                      int nameLength, int extraLength)
{
    return U32(0x04034B50) + U16(versionNeeded) + U16(flags) + U16(method) + U32(kTime) + U32(0x12345678) +
           U32(compressed) + U32(uncompressed) + U16(nameLength) + U16(extraLength);
}

// The 46-byte fixed part of a central header. Disk number and internal attributes are 0, external
// attributes 0x20, followed by the local header offset; the name, extra field and comment follow.
QByteArray CentralFixed(int madeBy, int versionNeeded, int flags, int method, std::uint32_t compressed,
                        std::uint32_t uncompressed, int nameLength, int extraLength, int commentLength,
                        std::uint32_t offset)
{
    return U32(0x02014B50) + U16(madeBy) + U16(versionNeeded) + U16(flags) + U16(method) + U32(kTime) +
           U32(0x12345678) + U32(compressed) + U32(uncompressed) + U16(nameLength) + U16(extraLength) +
           U16(commentLength) + U16(0) + U16(0) + U32(0x20) + U32(offset);
}

// AES extra block: ID 0x9901, 7 data bytes (vendor version 1, "AE", strength byte 3, real method
// 8), 11 bytes in all, matching the extra length 11 expected for the AES case.
const QByteArray kAeBlock256Deflated = U16(0x9901) + U16(7) + U16(1) + QByteArray("AE") + Le(3, 1) + U16(8);

std::vector<HeaderCase> HeaderCases()
{
    const QByteArray name = "docs/readme.txt";
    // Name length 15 is "docs/readme.txt". At 0xFFFFFFFF the size equals the Zip64 marker and
    // moves into a Zip64 block (ID 1). The local block holds both sizes: 16 bytes, extra 4+16=20.
    // The central block holds only the uncompressed one: 8 bytes, extra 12, while 1000 stays in
    // the fixed field. 0xFFFFFFFE still fits, so no block and version 20. AES sets flag 1, method
    // 99 and version 51. The comment goes only into the central header.
    return {
        {"plain ASCII name", 0, [](TZipHeaderInfo &) {}, LocalFixed(20, 0, 8, 10, 10, 15, 0) + name,
         CentralFixed(45, 20, 0, 8, 10, 10, 15, 0, 0, 0) + name},
        {"entry of 0xFFFFFFFF bytes", 0,
         [](TZipHeaderInfo &e) {
             e.SetUncompressedSize(0xFFFFFFFFLL);
             e.SetCompressedSize(1000);
         },
         LocalFixed(45, 0, 8, 0xFFFFFFFF, 0xFFFFFFFF, 15, 20) + name + U16(1) + U16(16) + U64(0xFFFFFFFF) + U64(1000),
         CentralFixed(45, 45, 0, 8, 1000, 0xFFFFFFFF, 15, 12, 0, 0) + name + U16(1) + U16(8) + U64(0xFFFFFFFF)},
        {"entry of 0xFFFFFFFE bytes", 0, [](TZipHeaderInfo &e) { e.SetUncompressedSize(0xFFFFFFFELL); },
         LocalFixed(20, 0, 8, 10, 0xFFFFFFFE, 15, 0) + name,
         CentralFixed(45, 20, 0, 8, 10, 0xFFFFFFFE, 15, 0, 0, 0) + name},
        {"local header at 5,000,000,000", 5000000000LL, [](TZipHeaderInfo &) {},
         LocalFixed(45, 0, 8, 10, 10, 15, 12) + name + U16(1) + U16(8) + U64(5000000000ULL),
         CentralFixed(45, 45, 0, 8, 10, 10, 15, 12, 0, 0xFFFFFFFF) + name + U16(1) + U16(8) + U64(5000000000ULL)},
        {"AES-256 entry", 0,
         [](TZipHeaderInfo &e) {
             e.Flag = zip::kFlagEncrypted;
             e.AESStrength = zip::esAES256;
         },
         LocalFixed(51, 1, 99, 10, 10, 15, 11) + name + kAeBlock256Deflated,
         CentralFixed(45, 51, 1, 99, 10, 10, 15, 11, 0, 0) + name + kAeBlock256Deflated},
        {"entry with comment", 0, [](TZipHeaderInfo &e) { e.SetEntryComment("note"); },
         LocalFixed(20, 0, 8, 10, 10, 15, 0) + name, CentralFixed(45, 20, 0, 8, 10, 10, 15, 0, 4, 0) + name + "note"},
    };
}

TEST(HeaderWriterTest, WritesTheFieldsByteForByte)
{
    // Each case starts from a fresh entry, so prepare steps never leak between cases.
    for (const HeaderCase &c : HeaderCases()) {
        auto entry = Entry(QStringLiteral("docs"), QStringLiteral("readme.txt"), zip::oemFlexible);
        c.prepare(*entry);
        OffsetStream local(c.position);
        entry->WriteLocalHeader(local);
        EXPECT_EQ(local.Bytes().toHex(' '), c.local.toHex(' ')) << c.label;
        // The central header goes to a stream at 0. The 5,000,000,000 offset expected there must
        // come from the position seen during WriteLocalHeader.
        OffsetStream central(0);
        entry->WriteCentralHeader(central);
        // Hex with spaces makes a mismatch show which byte differs.
        EXPECT_EQ(central.Bytes().toHex(' '), c.central.toHex(' ')) << c.label;
    }
}

struct NameCase
{
    const char *label;
    QString folder;
    QString name;
    zip::TOEMConvert convert;
    QByteArray stored;
    bool utf8Flag;
};

TEST(HeaderNamesTest, ChoosesTheStoredFormAndReadsTheNameBack)
{
    // oemFlexible stores pure ASCII as is, without the UTF-8 flag. Non-ASCII names are stored as
    // UTF-8 with the flag. oemNever sets the flag even for ASCII.
    const NameCase cases[] = {
        {"ASCII", QStringLiteral("docs"), QStringLiteral("readme.txt"), zip::oemFlexible, "docs/readme.txt", false},
        {"Greek letter", QString(), QStringLiteral("\u03B1.txt"), zip::oemFlexible, "\xCE\xB1.txt", true},
        {"German umlaut", QStringLiteral("dir"), QStringLiteral("\u00E4.txt"), zip::oemFlexible, "dir/\xC3\xA4.txt",
         true},
        {"ASCII with oemNever", QString(), QStringLiteral("a.txt"), zip::oemNever, "a.txt", true},
    };
    for (const NameCase &c : cases) {
        auto entry = Entry(c.folder, c.name, c.convert);
        zip::TMemoryStream stream;
        entry->WriteCentralHeader(stream);
        const QByteArray bytes = stream.Bytes();
        // With no extra field or comment, everything past the 46-byte fixed part is the stored
        // name.
        EXPECT_EQ(bytes.mid(46), c.stored) << c.label;
        EXPECT_EQ((entry->Flag & zip::kFlagUtf8) != 0, c.utf8Flag) << c.label;
        // Both expected values have low byte 45; only the high byte changes with the UTF-8 flag.
        EXPECT_EQ(entry->VersionMadeBy, c.utf8Flag ? 0x0B2D : 45) << c.label;

        TZipHeaderInfo back;
        back.OEMConvert = zip::oemFlexible;
        // Rewinds to the signature, since writing left the position at the end.
        stream.SetPosition(0);
        zip::TStream *reading = &stream;
        ASSERT_TRUE(back.ReadCentralHeader(reading)) << c.label;
        EXPECT_EQ(back.FullName(), entry->FullName()) << c.label;
    }
}

// Raw central header with CRC 1, compressed 2 and uncompressed 3, so readers can be fed bytes this
// library would never write.
QByteArray CentralHeader(const QByteArray &name, int flags, int madeBy, const QByteArray &extra = {},
                         std::uint32_t time = kTime, int method = 8)
{
    return U32(0x02014B50) + U16(madeBy) + U16(20) + U16(flags) + U16(method) + U32(time) + U32(1) + U32(2) + U32(3) +
           U16(name.size()) + U16(extra.size()) + U16(0) + U16(0) + U16(0) + U32(0x20) + U32(0) + name + extra;
}

TEST(HeaderReaderTest, UnderstandsTheNameFormsOfOtherWriters)
{
    struct Case
    {
        const char *label;
        QByteArray header;
        QString folder;
        QString name;
    };
    // Folders read back with backslashes and a trailing separator. In the Unicode Path block, 5+10
    // is a version byte, a 4-byte CRC and the 10-byte UTF-8 name "dir/ä.txt". That CRC does not
    // match the plain name, yet the test expects the block's name to be used.
    const Case cases[] = {
        {"OEM-mapped UTF-8 of older archives", CentralHeader("dir/\xE2\x80\x9E.txt", 0, 45), QStringLiteral("dir\\"),
         QStringLiteral("\u00E4.txt")},
        {"raw OEM bytes", CentralHeader("\x84.txt", 0, 45), QString(), QStringLiteral("\u00E4.txt")},
        {"UTF-8 flag", CentralHeader("a/b/\xC3\xA4", 0x800, 45), QStringLiteral("a\\b\\"), QStringLiteral("\u00E4")},
        {"Unicode Path block",
         CentralHeader("dir/a.txt", 0, 0x031E,
                       U16(0x7075) + U16(5 + 10) + Le(1, 1) + U32(0xDEADBEEF) + "dir/\xC3\xA4.txt"),
         QStringLiteral("dir\\"), QStringLiteral("\u00E4.txt")},
    };
    for (const Case &c : cases) {
        zip::TMemoryStream stream(c.header);
        zip::TStream *reading = &stream;
        TZipHeaderInfo entry;
        entry.OEMConvert = zip::oemFlexible;
        ASSERT_TRUE(entry.ReadCentralHeader(reading)) << c.label;
        EXPECT_EQ(entry.EntryDirectory(), c.folder) << c.label;
        EXPECT_EQ(entry.EntryName(), c.name) << c.label;
    }
}

TEST(HeaderReaderTest, TakesAesParametersAndCorrectsTimes)
{
    const QByteArray ae = U16(0x9901) + U16(7) + U16(1) + QByteArray("AE") + Le(3, 1) + U16(8);
    // Sets the low five bits, the two-second count, to 31, a seconds value of 62 that the reader
    // must pull back to 29.
    const std::uint32_t odd = (kTime & ~0x1Fu) | 31;
    // Flag 1 and method 99 with an AE block, so method and strength can only come from the block.
    zip::TMemoryStream stream(CentralHeader("x.bin", 1, 45, ae, odd, 99));
    zip::TStream *reading = &stream;
    TZipHeaderInfo entry;
    ASSERT_TRUE(entry.ReadCentralHeader(reading));
    EXPECT_EQ(entry.CompressionMethod, 8);
    EXPECT_EQ(entry.AESStrength, zip::esAES256);
    EXPECT_TRUE(entry.IsEncrypted());
    EXPECT_EQ(entry.ModifDateTime & 0x1F, 29u) << "31 two-second units read back as 58 seconds";
    // 46 fixed bytes, the 5-byte name "x.bin", then the 11-byte AE block.
    EXPECT_EQ(stream.Position(), 46 + 5 + ae.size()) << "the stream waits after the extra field";

    zip::TMemoryStream again;
    entry.WriteCentralHeader(again);
    // Bytes 10-11 are the method field; rewriting restores 99 there and the same AE block after
    // the name.
    EXPECT_EQ(again.Bytes().mid(10, 2), U16(99));
    EXPECT_EQ(again.Bytes().mid(46 + 5), kAeBlock256Deflated);
}

TEST(HeaderReaderTest, RefusesMissingOrShortHeadersAndSurvivesDamagedExtraFields)
{
    const QByteArray good = CentralHeader("name.txt", 0, 45);
    // Empty, one byte short of the 46-byte fixed part, and a full fixed part with the 8-byte name
    // cut off after 4 bytes. The last has the end-record signature in place of the central one.
    const QByteArray cases[] = {
        QByteArray(),
        good.left(45),
        good.left(50),
        QByteArray("PK\x05\x06") + good.mid(4),
    };
    for (const QByteArray &bytes : cases) {
        // Two leading bytes make the expected rewind point 2, not the start of the data, so
        // failures must restore the position they began at.
        zip::TMemoryStream stream(QByteArray("xx") + bytes);
        stream.SetPosition(2);
        zip::TStream *reading = &stream;
        TZipHeaderInfo entry;
        EXPECT_FALSE(entry.ReadCentralHeader(reading)) << bytes.toHex().toStdString();
        EXPECT_EQ(stream.Position(), 2);
    }

    // Blocks whose sizes overrun the field, and a Zip64 block too short for
    // the values its header asks for.
    const QByteArray damaged[] = {U16(0x0001) + U16(200) + U64(1), U16(0x9901) + U16(2) + U16(1),
                                  U16(0x7075) + U16(3) + Le(1, 1) + U16(0), QByteArray("\x01")};
    for (const QByteArray &extra : damaged) {
        QByteArray header = CentralHeader("n", 0, 45, extra);
        // Bytes 24-27 are the uncompressed size. Setting them to 0xFFFFFFFF makes the reader look
        // for a Zip64 value the damaged field cannot supply.
        header.replace(24, 4, U32(0xFFFFFFFF));
        zip::TMemoryStream stream(header);
        zip::TStream *reading = &stream;
        TZipHeaderInfo entry;
        EXPECT_TRUE(entry.ReadCentralHeader(reading)) << extra.toHex().toStdString();
        EXPECT_EQ(entry.EntryName(), QStringLiteral("n"));
        // The position must land right after the declared extra field whichever block is broken.
        EXPECT_EQ(stream.Position(), header.size()) << extra.toHex().toStdString();
    }

    // Extra fields cut short by the end of the data still count as their
    // declared length, so the next header is looked for where it should be.
    QByteArray cut = CentralHeader("n", 0, 45, U16(0x5455) + U16(16) + QByteArray(16, 'x'));
    // Leaves 10 of the declared 20 extra bytes missing.
    cut.chop(10);
    zip::TMemoryStream stream(cut);
    zip::TStream *reading = &stream;
    TZipHeaderInfo entry;
    EXPECT_TRUE(entry.ReadCentralHeader(reading));
    // 46 fixed bytes plus the 1-byte name plus the declared 20, which is past the end of the
    // chopped data.
    EXPECT_EQ(stream.Position(), 46 + 1 + 20);
}

TEST(HeaderReaderTest, LocalHeadersKeepOffsetsBeyond4GiB)
{
    auto entry = Entry(QString(), QStringLiteral("big.bin"), zip::oemFlexible);
    entry->SetUncompressedSize(6000000000LL);
    entry->SetCompressedSize(5900000000LL);
    zip::TMemoryStream stream;
    entry->WriteLocalHeader(stream);
    TZipHeaderInfo back;
    stream.SetPosition(0);
    // Both sizes exceed 32 bits, so the round trip only passes if the Zip64 values are read back
    // from the local header.
    ASSERT_TRUE(back.ReadLocalHeader(stream));
    EXPECT_EQ(back.GetUncompressedSize(), 6000000000LL);
    EXPECT_EQ(back.GetCompressedSize(), 5900000000LL);
    EXPECT_EQ(back.EntryName(), QStringLiteral("big.bin"));
    EXPECT_EQ(back.LocalHeaderSize(), stream.Size());
}

TEST(EndRecordWriterTest, MovesLargeValuesIntoTheZip64Records)
{
    zip::TEndCentral end;
    // 70,000 entries exceed the 16-bit count, which forces the Zip64 record and locator ahead of
    // the classic record.
    end.SetTotalEntries(70000);
    end.SetEntriesThisDisk(70000);
    end.SetCentralDirSize(5000000);
    end.SetCentralDirOffset(123456);
    end.SetComment("hello");
    OffsetStream stream(7000000);
    end.Write(stream);
    // The Zip64 record has size 44 and versions 45. The locator points to offset 7,000,000, the
    // stream's position when the Zip64 record began, and counts 1 disk. The classic record then
    // has 0xFFFF counts but keeps the size and offset, which fit in 32 bits.
    const QByteArray expected = U32(0x06064B50) + U64(44) + U16(45) + U16(45) + U32(0) + U32(0) + U64(70000) +
                                U64(70000) + U64(5000000) + U64(123456) + U32(0x07064B50) + U32(0) + U64(7000000) +
                                U32(1) + U32(0x06054B50) + U16(0) + U16(0) + U16(0xFFFF) + U16(0xFFFF) + U32(5000000) +
                                U32(123456) + U16(5) + "hello";
    EXPECT_EQ(stream.Bytes().toHex(' '), expected.toHex(' '));

    zip::TEndCentral small;
    small.SetTotalEntries(3);
    OffsetStream plain(0);
    small.Write(plain);
    // Three entries and no comment need only the 22-byte classic record.
    EXPECT_EQ(plain.Bytes().size(), 22);
}

// The 22-byte classic end record followed by its comment; both disk numbers are 0.
QByteArray EndRecord(std::uint16_t entries, std::uint32_t size, std::uint32_t offset, const QByteArray &comment)
{
    return U32(0x06054B50) + U16(0) + U16(0) + U16(entries) + U16(entries) + U32(size) + U32(offset) +
           U16(comment.size()) + comment;
}

TEST(EndRecordReaderTest, FindsTheLastEndRecordWithinTheCommentWindow)
{
    struct Case
    {
        const char *label;
        QByteArray file;
        bool found;
        qint64 commentPos;
    };
    const QByteArray prefix(100, 'x');
    // CommentPos is the record start plus 22, so 100+22=122 and 22+22=44. An empty stream counts
    // as found. Ten bytes cannot hold a record. 65,535 comment bytes is the longest reach back.
    // Trailing bytes past the record's declared comment, 65,536 here, push the record out of the
    // search window.
    const Case cases[] = {
        {"empty file", QByteArray(), true, 0},
        {"ten bytes", QByteArray(10, 'P'), false, 0},
        {"record at the end", prefix + EndRecord(0, 0, 0, {}), true, 122},
        {"65,535-byte comment", prefix + EndRecord(0, 0, 0, QByteArray(65535, 'c')), true, 122},
        {"longer comment", prefix + EndRecord(0, 0, 0, {}) + QByteArray(65536, 'c'), false, 0},
        {"no signature", QByteArray(5000, 'P'), false, 0},
        {"two records: the last wins", EndRecord(1, 0, 0, {}) + EndRecord(0, 0, 0, {}), true, 44},
    };
    for (const Case &c : cases) {
        zip::TMemoryStream stream(c.file);
        zip::TEndCentral end;
        EXPECT_EQ(end.LocateAndRead(stream), c.found) << c.label;
        if (c.found) {
            EXPECT_EQ(end.CommentPos, c.commentPos) << c.label;
        }
    }
}

TEST(EndRecordReaderTest, TrustsZip64RecordsOnlyWhenSound)
{
    // 50 directory bytes, the 56-byte Zip64 record at 50, a 20-byte locator, then a classic record
    // with every field at its Zip64 marker.
    const auto archive = [](std::uint32_t signature, std::uint64_t zip64Offset, std::uint64_t dirOffset) {
        const QByteArray directory(50, 'd');
        return directory + U32(signature) + U64(44) + U16(45) + U16(45) + U32(0) + U32(0) + U64(70000) + U64(70000) +
               U64(50) + U64(dirOffset) + U32(0x07064B50) + U32(0) + U64(zip64Offset) + U32(1) +
               EndRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {});
    };
    {
        zip::TMemoryStream stream(archive(0x06064B50, 50, 0));
        zip::TEndCentral end;
        ASSERT_TRUE(end.LocateAndRead(stream));
        EXPECT_EQ(end.GetTotalEntries(), 70000);
        EXPECT_EQ(end.GetCentralDirOffset(), 0);
        EXPECT_EQ(end.GetCentralDirSize(), 50);
        EXPECT_EQ(end.LocatorTotalDisks(), 1u);
    }
    // Rejected in turn: a wrong signature, a locator offset past the data, an offset 80 where no
    // record starts, a directory at 40 whose 50 bytes run past the Zip64 record at 50, and an
    // offset whose end would overflow. No fallback to the marker values is accepted.
    const QByteArray damaged[] = {archive(0x06064B51, 50, 0), archive(0x06064B50, 1ULL << 40, 0),
                                  archive(0x06064B50, 80, 0), archive(0x06064B50, 50, 40),
                                  archive(0x06064B50, 50, ~0ULL)};
    for (const QByteArray &bytes : damaged) {
        zip::TMemoryStream stream(bytes);
        zip::TEndCentral end;
        EXPECT_FALSE(end.LocateAndRead(stream));
    }
}

TEST(SortedZipTest, OrdersRecordsBySortMode)
{
    const auto record = [](const char *name, std::uint32_t time, qint64 size, qint64 offset) {
        auto entry = std::make_unique<TZipHeaderInfo>();
        entry->SetEntryName(QString::fromLatin1(name));
        entry->ModifDateTime = time;
        entry->SetCompressedSize(size);
        entry->SetUncompressedSize(size * 2);
        entry->SetLocalHeaderOffset(offset);
        return entry.release();
    };
    // The two dates differ only in the day bits, making day2 one day newer.
    const std::uint32_t day1 = (40u << 25) | (1u << 21) | (1u << 16);
    const std::uint32_t day2 = (40u << 25) | (1u << 21) | (2u << 16);
    const auto order = [&](zip::TZipSortMode mode) {
        zip::TSortedZip list(zip::dupError);
        list.SortMode = mode;
        list.Add(record("b", day1, 30, 200));
        list.Add(record("A", day2, 10, 0));
        list.Add(record("c", day1, 20, 100));
        QString names;
        for (int i = 0; i < list.Count(); ++i)
            names += list[i]->EntryName();
        return names;
    };
    EXPECT_EQ(order(zip::ByName), QStringLiteral("Abc"));
    EXPECT_EQ(order(zip::ByDate), QStringLiteral("Abc")) << "newest first, equal dates in insertion order";
    EXPECT_EQ(order(zip::ByCompressedSize), QStringLiteral("bcA")) << "largest first";
    // Insertion order is b, A, c, yet the order is A, c, b, which sorts by local header offsets 0,
    // 100, 200.
    EXPECT_EQ(order(zip::ByNone), QStringLiteral("Acb")) << "archive order";

    zip::TSortedZip list(zip::dupError);
    list.Add(record("x", day1, 1, 0));
    // dupError makes a second record at offset 0 raise EListError.
    EXPECT_THROW(list.Add(record("y", day1, 1, 0)), zip::EListError) << "two entries at one offset";
    EXPECT_FALSE(list.HasZip64);
    // 5,000,000,000 exceeds 32 bits and sets HasZip64.
    list.Add(record("z", day1, 5000000000LL, 10));
    EXPECT_TRUE(list.HasZip64);
}

// A rate is the compressed size in percent of the uncompressed one, at most
// 100. A Zip64 size of 2^63 or more, which reads as negative, rates 100 like
// any other entry that grew; the order holds whatever order the entries come in.
TEST(SortedZipTest, OrdersByRateWithRatesCappedForEverySize)
{
    const auto record = [](const char *name, qint64 compressed, qint64 uncompressed, qint64 offset) {
        auto entry = std::make_unique<TZipHeaderInfo>();
        entry->SetEntryName(QString::fromLatin1(name));
        entry->SetCompressedSize(compressed);
        entry->SetUncompressedSize(uncompressed);
        entry->SetLocalHeaderOffset(offset);
        return entry;
    };
    std::vector<std::unique_ptr<TZipHeaderInfo>> entries;
    entries.push_back(record("e", 0, 0, 0));
    entries.push_back(record("h", 50, 100, 100));
    // The minimum qint64 is a compressed size read as negative; its rate must cap at 100 and sort
    // after h's 50.
    entries.push_back(record("x", std::numeric_limits<qint64>::min(), 10, 200));
    std::vector<int> order{0, 1, 2};
    // Starting from the sorted order 0,1,2, next_permutation walks all six insertion orders, so
    // the result cannot depend on arrival order.
    do {
        zip::TSortedZip list(zip::dupAccept, false);
        list.SortMode = zip::ByRate;
        QString inserted;
        for (const int index : order) {
            list.Add(entries[std::size_t(index)].get());
            inserted += entries[std::size_t(index)]->EntryName();
        }
        QString names;
        for (int i = 0; i < list.Count(); ++i)
            names += list[i]->EntryName();
        EXPECT_EQ(names, QStringLiteral("ehx")) << inserted.toStdString();
    } while (std::next_permutation(order.begin(), order.end()));
}

} // namespace
