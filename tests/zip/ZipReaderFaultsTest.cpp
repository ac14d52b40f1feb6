// Archives of other tools whose faults a test and a listing must report:
// entries with data but no name, unsupported methods, empty archives,
// end records that contradict the directory, and byte-cut pieces of a set.
#include "zip/ZipReader.h"

#include "zip/ZipExceptions.h"

#include "zip/ArchiveBuilder.h"
#include "zip/EntryArchive.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

using fixtures::ArchiveBuilder;
using namespace zip;

// Writes value little-endian at byte offset at. Nothing grows the array, so at + 2 must lie within
// bytes. Callers here patch fields of an archive that is already built.
void PutU16(QByteArray &bytes, qint64 at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Writes a four-byte little-endian field at offset at. The array is not grown, so at + 4 must lie
// within bytes.
void PutU32(QByteArray &bytes, qint64 at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Returns the field as its own two little-endian bytes, so that records can be put together by
// concatenation, as WithZip64 does.
QByteArray U16(quint16 value)
{
    QByteArray bytes(2, '\0');
    PutU16(bytes, 0, value);
    return bytes;
}

QByteArray U32(quint32 value)
{
    QByteArray bytes(4, '\0');
    PutU32(bytes, 0, value);
    return bytes;
}

// Builds the eight-byte form used by Zip64 fields. It writes directly because PutU16 and PutU32
// take no 64-bit value.
QByteArray U64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// What a test of every entry reported.
struct TestOutcome
{
    bool passed = false;
    std::vector<std::uint32_t> badCrcs; // the computed CRCs
    // Holds the skip reasons in the order OnSkippingFile reported them. Tests compare the whole
    // vector, so both order and repeats count.
    std::vector<TSkipReason> skipped;
    // This flag and the next are read from the reader after TestAllEntries returns.
    bool incomplete = false;
    bool inconsistent = false;
};

// Collects the messages Qt logs while it lives.
class QtWarnings
{
public:
    // Installs Collect as Qt's message handler and keeps the handler it replaces. s_caught is
    // pointed at this instance's list because a plain function handler cannot carry an object.
    QtWarnings() : m_previous(qInstallMessageHandler(&Collect)) { s_caught = &m_caught; }
    ~QtWarnings()
    {
        // Puts the previous handler back before s_caught is cleared. A message logged after this
        // goes to that handler, not to a list being destroyed.
        qInstallMessageHandler(m_previous);
        s_caught = nullptr;
    }
    // Copying is barred because each copy's destructor would restore the handler and clear
    // s_caught a second time.
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    QStringList Caught() const { return m_caught; }

private:
    // Records messages of every type, not only warnings. The null check drops any message that
    // arrives while no instance is live.
    static void Collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_caught)
            s_caught->append(message);
    }

    // One pointer is shared by all instances. A second live instance takes it over, and the first
    // instance destroyed clears it, so only one should exist at a time.
    static inline QStringList *s_caught = nullptr;
    QStringList m_caught;
    QtMessageHandler m_previous;
};

class ZipReaderFaultsTest : public testing::Test
{
protected:
    // Each call writes a new numbered file in the fixture's temporary folder: fault1.zip,
    // fault2.zip and so on. A reader still holding an earlier path never has its file replaced.
    // EXPECT rather than ASSERT lets a failed write show up later at the reader.
    QString Write(const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("fault%1.zip").arg(++m_count));
        EXPECT_TRUE(fixtures::WriteFile(path, bytes));
        return path;
    }

    // Runs TestAllEntries on a fresh reader and collects what its callbacks report. The lambdas
    // capture outcome by reference, which holds only because the reader is destroyed before
    // outcome is returned.
    TestOutcome Test(const QByteArray &archive)
    {
        TestOutcome outcome;
        TZipReader reader;
        reader.DoProcessMessages = false;
        reader.OnBadCRC = [&](TZipReader &, std::uint32_t computed, std::uint32_t, int) {
            outcome.badCrcs.push_back(computed);
        };
        reader.OnSkippingFile = [&](TZipReader &, TSkipReason reason, const QString &, int, bool &) {
            outcome.skipped.push_back(reason);
        };
        reader.SetZipName(Write(archive));
        outcome.passed = reader.TestAllEntries();
        outcome.incomplete = reader.Incomplete();
        outcome.inconsistent = reader.Inconsistent();
        return outcome;
    }

    // The listing: the entries found and what is wrong with the archive.
    struct Listing
    {
        int entries = 0;
        bool incomplete = false;
        bool inconsistent = false;
    };
    // Loads the directory alone, without testing any entry. The count and flags show what a
    // listing finds.
    Listing List(const QByteArray &archive)
    {
        TZipReader reader;
        reader.DoProcessMessages = false;
        reader.SetZipName(Write(archive));
        reader.LoadArchiveDirectory();
        return {reader.EntryCount(), reader.Incomplete(), reader.Inconsistent()};
    }

    // Builds three small entries. The builder passed in keeps the offsets of the directory, its
    // headers and the end record, for callers that patch bytes afterwards.
    static QByteArray ThreeEntries(ArchiveBuilder &builder)
    {
        return builder.Add(QStringLiteral("a.txt"), "first").Add(QStringLiteral("b.txt"), "second").Add(QStringLiteral("c.txt"), "third").Build();
    }

    // The archive with a Zip64 end record and locator before its end record.
    static QByteArray WithZip64(const QByteArray &plain, const ArchiveBuilder &builder, quint64 entries,
                                quint32 signature, std::optional<quint64> directoryOffset = {})
    {
        // The record and locator are inserted right before the classic end record, after the
        // directory. The directory offset in the classic record stays valid; only the end record
        // moves, by 56 + 20 = 76 bytes.
        const qint64 directory = builder.CentralDirectoryOffset();
        const qint64 end = builder.EndRecordOffset();
        // Fields in order: signature; size of the rest, 44 = 2+2+4+4+8+8+8+8; versions made by and
        // needed, 45; disk numbers 0; entries on this disk and in total; directory size; directory
        // offset. directoryOffset lets a caller point the record elsewhere than the true
        // directory.
        const QByteArray record = U32(signature) + U64(44) + U16(45) + U16(45) + U32(0) + U32(0) + U64(entries)
                                  + U64(entries) + U64(static_cast<quint64>(end - directory))
                                  + U64(directoryOffset.value_or(static_cast<quint64>(directory)));
        // Fields in order: locator signature; disk of the Zip64 record, 0; its offset, which is
        // end because the record is inserted there; one disk in total.
        const QByteArray locator = U32(0x07064B50) + U32(0) + U64(static_cast<quint64>(end)) + U32(1);
        return plain.left(end) + record + locator + plain.mid(end);
    }

    QTemporaryDir m_folder;
    int m_count = 0;
};

TEST_F(ZipReaderFaultsTest, AnEmptyArchivePassesItsTest)
{
    // Holds only an end record: the 4-byte signature and 18 zero bytes, meaning no entries, no
    // directory and no comment.
    const QByteArray empty = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    ASSERT_EQ(empty.size(), 22);
    const TestOutcome outcome = Test(empty);
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(List(empty).entries, 0);
    EXPECT_FALSE(outcome.inconsistent);
}

TEST_F(ZipReaderFaultsTest, AnEntryWithDataAndNoNameIsReadAndChecked)
{
    ArchiveBuilder builder;
    // The first entry has data but an empty name.
    QByteArray archive = builder.Add(QString(), "phantom data").Add(QStringLiteral("b.txt"), "named").Build();
    EXPECT_TRUE(Test(archive).passed) << "intact data passes";

    // The data can be found as text because it is stored (compare the 300/300 sizes elsewhere).
    // Byte 3 of "phantom data" is replaced while the sizes stay the same, so only the CRC check
    // can see the damage. It reports the one entry exactly once.
    const qint64 data = archive.indexOf("phantom data");
    archive[data + 3] = 'X';
    const TestOutcome damaged = Test(archive);
    EXPECT_FALSE(damaged.passed);
    EXPECT_EQ(damaged.badCrcs.size(), 1u);

    // Extraction cannot place it, and says so.
    TZipReader reader;
    reader.DoProcessMessages = false;
    std::vector<TSkipReason> skipped;
    reader.OnSkippingFile = [&](TZipReader &, TSkipReason reason, const QString &, int, bool &) {
        skipped.push_back(reason);
    };
    // Building again from the same builder gives the archive without the changed byte. Extraction
    // writes b.txt and counts 1, and refuses the nameless entry with srCreateError.
    reader.SetZipName(Write(builder.Build()));
    reader.SetDestDir(m_folder.filePath(QStringLiteral("out")));
    reader.DoAll = true;
    reader.OverwriteMode = Always;
    EXPECT_EQ(reader.ExtractFiles(), 1);
    EXPECT_EQ(skipped, std::vector<TSkipReason>({srCreateError}));
}

TEST_F(ZipReaderFaultsTest, AnUnsupportedMethodIsReportedAsSuchNotAsABadCrc)
{
    ArchiveBuilder builder;
    QByteArray archive = builder.Add(QStringLiteral("a.bz2"), "compressed by bzip2").Build();
    constexpr quint16 kBzip2 = 12;
    // Offset 8 of the first local header, which starts at byte 0, and offset 10 of the central
    // header both hold the compression method. Patching both keeps them in agreement, so the only
    // fault is the method itself, which must come back as a skip and never as a CRC.
    PutU16(archive, 8, kBzip2);
    PutU16(archive, builder.CentralDirectoryOffset() + 10, kBzip2);

    const TestOutcome outcome = Test(archive);
    EXPECT_FALSE(outcome.passed);
    EXPECT_TRUE(outcome.badCrcs.empty());
    EXPECT_EQ(outcome.skipped, std::vector<TSkipReason>({srUnknownMethod}));
}

TEST_F(ZipReaderFaultsTest, AnEndRecordCountingFewerEntriesThanTheDirectoryHoldsIsInconsistent)
{
    ArchiveBuilder builder;
    QByteArray archive = ThreeEntries(builder);
    // End record offsets 8 and 10 hold the entry counts for this disk and in total. Both become 2
    // while the directory still holds three headers. The listing goes by the count, 2 entries, but
    // flags the mismatch.
    PutU16(archive, builder.EndRecordOffset() + 8, 2);
    PutU16(archive, builder.EndRecordOffset() + 10, 2);

    const Listing listing = List(archive);
    EXPECT_EQ(listing.entries, 2);
    EXPECT_TRUE(listing.inconsistent);
    EXPECT_FALSE(Test(archive).passed);

    // The same with the directory size cut to the two headers counted.
    const qint64 thirdHeader = builder.CentralHeaderOffsets()[2];
    // End record offset 12 is the directory size. Cutting it to the bytes of the first two headers
    // makes size and count agree with each other, yet the archive is still flagged.
    PutU32(archive, builder.EndRecordOffset() + 12, static_cast<quint32>(thirdHeader - builder.CentralDirectoryOffset()));
    EXPECT_TRUE(List(archive).inconsistent);
}

TEST_F(ZipReaderFaultsTest, AnArchiveCutInsideItsCommentIsInconsistent)
{
    ArchiveBuilder builder;
    const QByteArray whole = builder.Add(QStringLiteral("a.txt"), "first").Comment("a comment of some length").Build();
    EXPECT_FALSE(List(whole).inconsistent);

    TZipReader reader;
    reader.DoProcessMessages = false;
    // Cuts 5 bytes from the 24-byte comment "a comment of some length", leaving 19: "a comment of
    // some l". The end record still declares 24, so the reader keeps what is there, sets
    // CommentCut and also counts the archive as inconsistent.
    reader.SetZipName(Write(whole.left(whole.size() - 5)));
    reader.LoadArchiveDirectory();
    EXPECT_EQ(reader.EntryCount(), 1);
    EXPECT_TRUE(reader.CommentCut());
    EXPECT_TRUE(reader.Inconsistent());
    EXPECT_EQ(reader.ArchiveComment(), QByteArray("a comment of some l"));
}

TEST_F(ZipReaderFaultsTest, AZip64EndRecordThatContradictsTheEndRecordIsInconsistent)
{
    ArchiveBuilder builder;
    const QByteArray plain = ThreeEntries(builder);
    // Every variant puts a Zip64 record before the same classic end record. Only its entry count
    // and signature change.
    const auto withZip64 = [&](quint64 entries, quint32 signature) {
        return WithZip64(plain, builder, entries, signature);
    };

    // 0x06064B50 is the Zip64 end record's signature. With 3 entries the record agrees with the
    // classic record and with the directory.
    const Listing agreeing = List(withZip64(3, 0x06064B50));
    EXPECT_EQ(agreeing.entries, 3);
    EXPECT_FALSE(agreeing.inconsistent);

    // Covers a count of zero and a signature one off from the real one. Both leave the listing at
    // the classic record's 3 entries but mark the archive inconsistent, and the test fails even
    // though no entry's data is touched.
    for (const auto &[label, archive] : {std::pair{"zero entries", withZip64(0, 0x06064B50)},
                                         std::pair{"damaged signature", withZip64(3, 0x06064B51)}}) {
        const Listing listing = List(archive);
        EXPECT_EQ(listing.entries, 3) << label;
        EXPECT_TRUE(listing.inconsistent) << label;
        EXPECT_FALSE(Test(archive).passed) << label;
    }
}

TEST_F(ZipReaderFaultsTest, TheLastPieceOfAByteCutArchiveIsIncomplete)
{
    ArchiveBuilder builder;
    // Adds five stored entries of 1000 bytes each, one letter per entry.
    for (int i = 0; i < 5; ++i)
        builder.Add(QStringLiteral("file%1.bin").arg(i), QByteArray(1000, static_cast<char>('a' + i)));
    const QByteArray whole = builder.Build();
    // Cut inside the second entry's data, as a splitting tool cuts.
    const QByteArray lastPiece = whole.mid(1500);

    // The piece keeps the directory, but its offsets count from the start of the whole archive.
    // Only part of the entries is found, and the archive is marked incomplete.
    const Listing listing = List(lastPiece);
    EXPECT_GT(listing.entries, 0);
    EXPECT_LT(listing.entries, 5);
    EXPECT_TRUE(listing.incomplete);
    const TestOutcome outcome = Test(lastPiece);
    EXPECT_FALSE(outcome.passed);
    EXPECT_TRUE(outcome.incomplete);
}

// Extraction reports what the test reports: the entries that can be read
// are extracted, then the run ends with the archive's fault.
TEST_F(ZipReaderFaultsTest, ExtractionOfAnIncompleteOrInconsistentArchiveTakesWhatItCanAndSaysSo)
{
    ArchiveBuilder three;
    const QByteArray plain = ThreeEntries(three);
    QByteArray countsTwo = plain;
    // Applies the same count fault as above: two entries counted, three in the directory.
    PutU16(countsTwo, three.EndRecordOffset() + 8, 2);
    PutU16(countsTwo, three.EndRecordOffset() + 10, 2);
    ArchiveBuilder five;
    for (int i = 0; i < 5; ++i)
        five.Add(QStringLiteral("file%1.bin").arg(i), QByteArray(1000, static_cast<char>('a' + i)));
    // Takes the same cut piece as above, which begins inside the second entry.
    const QByteArray lastPiece = five.Build().mid(1500);

    // extracted lists the files expected in the destination, sorted by name. incomplete selects
    // which exception must end the run.
    const struct
    {
        const char *name;
        QByteArray archive;
        QStringList extracted;
        bool incomplete;
    } cases[] = {
        {"EndRecordCountsFewer", countsTwo, {"a.txt", "b.txt"}, false},
        {"Zip64EndRecordDisagrees", WithZip64(plain, three, 0, 0x06064B50), {"a.txt", "b.txt", "c.txt"}, false},
        {"LastPieceOfACutArchive", lastPiece, {"file2.bin", "file3.bin", "file4.bin"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString destination = m_folder.filePath(QString::fromLatin1(c.name));
        TZipReader reader;
        reader.DoProcessMessages = false;
        reader.IncompleteZipMode = izAssumeBad;
        int completed = -1;
        // completed stays -1 unless OnUnZipComplete fires. It must fire, with the number of files
        // written, before ExtractFiles throws.
        reader.OnUnZipComplete = [&](TZipReader &, int count) { completed = count; };
        reader.SetZipName(Write(c.archive));
        reader.SetDestDir(destination);
        reader.DoAll = true;
        reader.OverwriteMode = Always;
        // A cut piece ends with EIncompleteZip, and a count or Zip64 mismatch ends with
        // EBadZipFile. Either way, the entries that could be read are already on disk.
        if (c.incomplete)
            EXPECT_THROW(reader.ExtractFiles(), EIncompleteZip);
        else
            EXPECT_THROW(reader.ExtractFiles(), EBadZipFile);
        EXPECT_EQ(completed, c.extracted.size());
        // QDir::Name sorts the listing, matching the order of each case's extracted list.
        EXPECT_EQ(QDir(destination).entryList(QDir::Files, QDir::Name), c.extracted);
    }
}

// Sizes that no 64-bit total holds: an archive that declares them is
// damaged, whether it is listed, tested or extracted, and nothing of it is
// extracted. The largest size alone still fits.
TEST_F(ZipReaderFaultsTest, DeclaredSizesBeyondA64BitTotalMakeTheArchiveDamaged)
{
    // Holds 2^63 - 1, the largest value a signed 64-bit total can hold.
    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    // Builds one entry per element, named a, b, c and so on, each holding the byte "x". A value
    // replaces the size its headers declare; nullopt keeps the real size of one byte.
    const auto archive = [](std::initializer_list<std::optional<quint64>> declared) {
        ArchiveBuilder builder;
        char16_t name = u'a';
        for (const std::optional<quint64> &size : declared) {
            ArchiveBuilder::Entry entry;
            entry.name = QString(QChar(name++));
            entry.data = "x";
            entry.declaredSize = size;
            builder.Add(entry);
        }
        return builder.Build();
    };
    // Each archive's declared sizes sum to exactly 2^63, one past the largest: 1 + (2^63 - 1);
    // 2^62 + 2^62, since largest / 2 is 2^62 - 1; and 2^63 alone.
    const struct
    {
        const char *name;
        QByteArray archive;
    } damaged[] = {
        {"OneByteAndTheLargestSize", archive({std::nullopt, largest})},
        {"TwoHalvesOfTheLargestSum", archive({largest / 2 + 1, largest / 2 + 1})},
        {"ASizeBeyondTheLargest", archive({std::nullopt, largest + 1})},
    };
    // Lists the three ways into an archive. Each runs on a fresh reader with a destination of its
    // own, so files left by one run cannot mask another.
    const std::pair<const char *, std::function<void(TZipReader &)>> operations[] = {
        {"list", [](TZipReader &reader) { reader.LoadArchiveDirectory(); }},
        {"test", [](TZipReader &reader) { reader.TestAllEntries(); }},
        {"extract",
         [](TZipReader &reader) {
             reader.DoAll = true;
             reader.ExtractFiles();
         }},
    };
    for (const auto &c : damaged) {
        for (const auto &[operation, run] : operations) {
            SCOPED_TRACE(std::string(c.name) + ", " + operation);
            const QString destination = m_folder.filePath(QString::fromLatin1(c.name) + u'-' + operation);
            TZipReader reader;
            reader.DoProcessMessages = false;
            reader.SetZipName(Write(c.archive));
            reader.SetDestDir(destination);
            // message stays empty unless EBadZipFile is thrown, so a run that succeeds fails the
            // check below. Other exception types are not caught here and end the test.
            QString message;
            try {
                run(reader);
            } catch (const EBadZipFile &error) {
                message = error.Message();
            }
            EXPECT_EQ(message.toStdString(), "Not a valid zip file!");
            // No entry may reach the destination, not even one whose own declared size is one
            // byte.
            EXPECT_TRUE(QDir(destination).isEmpty());
        }
    }
    // A single entry of the largest size is listed, because nothing is added to its size.
    EXPECT_EQ(List(archive({largest})).entries, 1);
}

} // namespace

// Data that ends before or after the size its headers declare fails the test
// and is not extracted, like data of a wrong CRC; the other entries pass.
TEST_F(ZipReaderFaultsTest, AnEntryWhoseDataDoesNotMatchItsDeclaredSizeIsDamaged)
{
    // "Fristen und Termine. " is 21 bytes, so 60 repeats give 1260, cut to 1200. The repeats let
    // deflate shrink it.
    const QByteArray text = QByteArray("Fristen und Termine. ").repeated(60).left(1200);
    // declared sets the uncompressed size written into the headers, whatever data is passed.
    const auto entry = [&](bool deflated, QByteArray data, quint64 declared) {
        ArchiveBuilder::Entry faulty;
        faulty.name = QStringLiteral("b.txt");
        faulty.data = std::move(data);
        faulty.deflated = deflated;
        faulty.declaredUncompressedSize = declared;
        return faulty;
    };
    // The 2200 and 2^62 cases declare more than the data holds. The 1000 and 1199 cases declare
    // less; 1199 is one byte short of the 1200 stored. The empty deflated stream claims 1 byte.
    const struct
    {
        const char *name;
        ArchiveBuilder::Entry faulty;
    } cases[] = {
        {"DeflatedEndsBefore", entry(true, text, 2200)},
        {"StoredEndsBefore", entry(false, text, 2200)},
        {"StoredOneByteOfTwoToTheSixtySecond", entry(false, "x", quint64{1} << 62)},
        {"DeflatedEndsAfter", entry(true, text, 1000)},
        {"StoredEndsAfter", entry(false, text, 1199)},
        {"DeflatedEmptyDeclaresOne", entry(true, {}, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The intact a.txt comes first, so exactly one entry should survive extraction.
        const QByteArray archive = ArchiveBuilder().Add(QStringLiteral("a.txt"), "intact").Add(c.faulty).Build();
        const TestOutcome outcome = Test(archive);
        EXPECT_FALSE(outcome.passed);
        // The fault must be reported once: as a bad CRC or as a skip, depending on how the reader
        // meets it.
        EXPECT_EQ(outcome.badCrcs.size() + outcome.skipped.size(), 1u);

        const QString destination = m_folder.filePath(QString::fromLatin1(c.name));
        TZipReader reader;
        reader.DoProcessMessages = false;
        reader.SetZipName(Write(archive));
        reader.SetDestDir(destination);
        reader.DoAll = true;
        reader.OverwriteMode = Always;
        // Only a.txt is extracted and counted. The faulty b.txt leaves no file at all, not even a
        // partial one.
        EXPECT_EQ(reader.ExtractFiles(), 1);
        EXPECT_EQ(QDir(destination).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
    }
}

// A directory or a local header said to begin beyond the end of the file is
// not there: the archive is damaged for a test and an extraction alike, for
// every offset up to 2^64 - 1, and Qt is not asked for a position no file
// can have.
TEST_F(ZipReaderFaultsTest, AnOffsetBeyondTheFileMakesTheArchiveDamaged)
{
    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    constexpr quint64 twoToTheSixtyThird = largest + 1;
    // The three bounds used are: 2^63 - 1 is the largest qint64; 2^63 is negative when read as
    // qint64; 2^64 - 1 is the largest unsigned value.
    constexpr quint64 largestUnsigned = std::numeric_limits<quint64>::max();
    ArchiveBuilder three;
    const QByteArray plain = ThreeEntries(three);
    // Replaces the directory offset in the classic end record, at end + 16. If zip64 is given, it
    // also adds a Zip64 record carrying that offset, and callers set the classic field to
    // 0xFFFFFFFF to mark it as held in Zip64.
    const auto directoryAt = [&](quint32 classic, std::optional<quint64> zip64 = {}) {
        QByteArray archive = plain;
        PutU32(archive, three.EndRecordOffset() + 16, classic);
        return zip64 ? WithZip64(archive, three, 3, 0x06064B50, *zip64) : archive;
    };
    // The archive's first entry with its directory header giving its local
    // header's offset in a Zip64 field.
    const auto firstLocalHeaderAt = [](QByteArray archive, quint64 offset) {
        // The end record's directory offset gives the first central header, since the directory
        // starts with it.
        const qint64 end = archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
        const qint64 header = qFromLittleEndian<quint32>(archive.constData() + end + 16);
        const quint16 nameLength = qFromLittleEndian<quint16>(archive.constData() + header + 28);
        const quint16 extraLength = qFromLittleEndian<quint16>(archive.constData() + header + 30);
        // Builds a Zip64 extended-information field: tag 1, 8 bytes of data. Only the offset is
        // included, because only the local header offset field, at header + 42, is set to
        // 0xFFFFFFFF.
        const QByteArray zip64 = U16(0x0001) + U16(8) + U64(offset);
        PutU16(archive, header + 30, quint16(extraLength + zip64.size()));
        PutU32(archive, header + 42, 0xFFFFFFFFu);
        // The directory size in the end record grows by the 12 inserted bytes. The directory
        // offset stays correct because the insertion comes after the directory start.
        PutU32(archive, end + 12, qFromLittleEndian<quint32>(archive.constData() + end + 12) + zip64.size());
        // The new field goes after the header's existing extra field and before its comment, at
        // header + 46 + name length + extra length.
        archive.insert(header + 46 + nameLength + extraLength, zip64);
        return archive;
    };
    const QByteArray one = ArchiveBuilder().Add(QStringLiteral("a.txt"), "first").Build();
    const auto localHeaderAt = [&](quint64 offset) { return firstLocalHeaderAt(one, offset); };
    // Makes three deflated AES-256 entries, each holding its own name as data. The first one is
    // then given the largest unsigned offset.
    std::vector<fixtures::TTestEntry> aesEntries;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        aesEntries.push_back({QString::fromLatin1(name), name, kMethodDeflated, esAES256});
    const QByteArray aes = fixtures::BuildEntryArchive(aesEntries);
    // Offsets lie just past the end, under the 32-bit limit, and at 2^63 - 1, 2^63 and 2^64 - 1,
    // for the directory and for a local header. Values from 2^63 up no longer fit a signed 64-bit
    // position.
    const struct
    {
        const char *name;
        QByteArray archive;
    } cases[] = {
        {"DirectoryJustBeyondTheEnd", directoryAt(quint32(plain.size()) + 1)},
        {"DirectoryFourGibibytesOn", directoryAt(0xFFFFFFF0u)},
        {"Zip64DirectoryAtTheLargestOffset", directoryAt(0xFFFFFFFFu, largest)},
        {"Zip64DirectoryAtTwoToTheSixtyThird", directoryAt(0xFFFFFFFFu, twoToTheSixtyThird)},
        {"Zip64DirectoryAtTheLargestUnsignedOffset", directoryAt(0xFFFFFFFFu, largestUnsigned)},
        {"LocalHeaderJustBeyondTheEnd", localHeaderAt(200)},
        {"LocalHeaderAtTheLargestOffset", localHeaderAt(largest)},
        {"LocalHeaderAtTwoToTheSixtyThird", localHeaderAt(twoToTheSixtyThird)},
        {"LocalHeaderAtTheLargestUnsignedOffset", localHeaderAt(largestUnsigned)},
        {"AesEntryWithItsLocalHeaderAtTheLargestUnsignedOffset", firstLocalHeaderAt(aes, largestUnsigned)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The collector lives through both the test and the extraction. Any message Qt logs in
        // either one, such as a warning about an invalid seek position, fails the case at the end.
        const QtWarnings warnings;
        const QString file = Write(c.archive);
        bool passed = true;
        // A fault may show as a false result, as the Incomplete or Inconsistent flag, or as any
        // EZipException. Each of these counts as not passing.
        try {
            TZipReader reader;
            reader.DoProcessMessages = false;
            // The password is set for every case, though only the AES archive was built with
            // encrypted entries.
            reader.Password = "geheim";
            reader.SetZipName(file);
            passed = reader.TestAllEntries() && !reader.Incomplete() && !reader.Inconsistent();
        } catch (const EZipException &) {
            passed = false;
        }
        EXPECT_FALSE(passed);

        TZipReader reader;
        reader.DoProcessMessages = false;
        reader.Password = "geheim";
        reader.SetZipName(file);
        reader.SetDestDir(m_folder.filePath(QString::fromLatin1(c.name)));
        reader.DoAll = true;
        // Extraction must throw rather than return a count, wherever the offset fault is met.
        EXPECT_THROW(reader.ExtractFiles(), EZipException);
        EXPECT_EQ(warnings.Caught(), QStringList());
    }
}
