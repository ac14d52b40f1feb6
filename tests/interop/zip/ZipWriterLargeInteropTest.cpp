// Archives beyond the classic limits against the peer tools: an entry over
// 4 GiB (Zip64 sizes in both headers) followed by another entry, and an
// archive of 70,000 entries (Zip64 end records). Both run for a while and
// carry the ctest label "slow".

#include "ZipWriterInterop.h"

#include "zip/ZipBytes.h"
#include "zip/ZipWriter.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zip;
using namespace writerinterop;

namespace {

class ZipWriterLargeInteropTest : public InteropFolder
{
protected:
    // Runs unzip -tq and 7z t on the archive; failures show only the last 2000 characters, as a
    // listing of tens of thousands of entries is long, and the elapsed time is printed.
    void ExpectToolsAccept(const QString &archive)
    {
        QElapsedTimer timer;
        timer.start();
        const TToolResult unzip = Run("unzip", {"-tq", archive});
        EXPECT_EQ(unzip.exitCode, 0) << qPrintable(unzip.output.right(2000));
        EXPECT_TRUE(unzip.output.contains(QStringLiteral("No errors detected"))) << qPrintable(unzip.output.right(2000));
        const TToolResult sevenZip = Run("7z", {"t", archive});
        EXPECT_EQ(sevenZip.exitCode, 0) << qPrintable(sevenZip.output.right(2000));
        std::printf("peer tools: %lld ms\n", static_cast<long long>(timer.elapsed()));
    }
};

TEST_F(ZipWriterLargeInteropTest, EntryOverFourGiBAndOneAfterItPassTheTools)
{
    // 4,294,967,296 + 305,419,896 = 4,600,387,192 bytes, too large for a 32-bit size field.
    const qint64 hugeSize = 0x100000000LL + 0x12345678LL; // 4.3 GiB of zeros, sparse on disk
    const QString huge = Path(QStringLiteral("huge.pst"));
    // Write makes an empty file and truncate extends it to the full size without writing the
    // zeros.
    ASSERT_EQ(::truncate(QFile::encodeName(Write(QStringLiteral("huge.pst"), {})).constData(), hugeSize), 0);
    const QString after = Write(QStringLiteral("after.txt"), "the entry after the large one");

    QElapsedTimer timer;
    timer.start();
    const QString archive = Path(QStringLiteral("zip64.zip"));
    TZipWriter writer;
    writer.PackLevel = 1;
    writer.SetZipName(archive);
    writer.FilesList = {huge, after};
    ASSERT_EQ(writer.CompressFiles(), 2);
    std::printf("writer: %lld ms\n", static_cast<long long>(timer.elapsed()));

    ASSERT_EQ(writer.EntryCount(), 2);
    EXPECT_EQ(writer.EntryUncompressedSize(0), hugeSize);
    // The local header holds both sizes in its Zip64 block.
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 30 fixed bytes, the 8-byte name huge.pst and a 20-byte extra field: 4 bytes of tag and
    // length plus two 8-byte sizes.
    const QByteArray local = file.read(30 + 8 + 20);
    TLittleEndianReader fields(local);
    // Skips signature, version, flags, method, time, date and CRC: 4+2+2+2+2+2+4 = 18 bytes.
    fields.Skip(18);
    EXPECT_EQ(fields.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(fields.U32(), 0xFFFFFFFFu);
    // Skips the name length to reach the extra field length.
    fields.Skip(2);
    EXPECT_EQ(fields.U16(), 20);
    fields.Skip(8);
    // Tag 0x0001 is the Zip64 extra field, with the uncompressed size before the compressed one.
    EXPECT_EQ(fields.U16(), 0x0001);
    EXPECT_EQ(fields.U16(), 16);
    EXPECT_EQ(fields.U64(), static_cast<std::uint64_t>(hugeSize));
    EXPECT_EQ(fields.U64(), static_cast<std::uint64_t>(writer.EntryCompressedSize(0)));

    ExpectToolsAccept(archive);
}

// 70,000 exceeds 65,535, the largest count the classic end record holds.
TEST_F(ZipWriterLargeInteropTest, SeventyThousandEntriesPassTheTools)
{
    constexpr int kEntries = 70000;
    // The first Write creates the many/ folder; the rest are written directly.
    Write(QStringLiteral("many/file0.txt"), "entry 0");
    for (int i = 1; i < kEntries; ++i) {
        QFile file(Path(QStringLiteral("many/file%1.txt").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("entry " + QByteArray::number(i));
    }

    QElapsedTimer timer;
    timer.start();
    const QString archive = Path(QStringLiteral("many.zip"));
    TZipWriter writer;
    writer.SetZipName(archive);
    // A wildcard pattern; all 70,000 files are expected to be matched.
    writer.FilesList = {Path(QStringLiteral("many/*.txt"))};
    ASSERT_EQ(writer.CompressFiles(), kEntries);
    std::printf("writer: %lld ms\n", static_cast<long long>(timer.elapsed()));

    TZipReader reader;
    reader.SetZipName(archive);
    reader.LoadArchiveDirectory();
    EXPECT_EQ(reader.EntryCount(), kEntries);

    ExpectToolsAccept(archive);
}

} // namespace
