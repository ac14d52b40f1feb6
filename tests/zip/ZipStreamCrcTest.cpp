/*
 * Checks that ParallelStreamCrc, reading a buffered file stream on four threads, returns zlib's
 * CRC-32 and the length of the whole file even after the stream has been moved forward, and leaves
 * the stream's position where it was. It also checks that ParallelStreamCrc returns nothing for a
 * memory stream.
 */
#include "zip/ZipStreamCrc.h"

#include "fixtures/RandomData.h"
#include "zip/ZipBufferStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using fixtures::RandomData;

// One mebibyte. The sizes tried sit just below, at and just above it, plus three stripes and five
// bytes, so a short last stripe is covered.
constexpr qint64 kStripe = 1024 * 1024;

// Sizes around the stripes that the threads share out.
TEST(ParallelStreamCrc, EqualsTheCrcOfTheWholeFileAndLeavesItsPosition)
{
    QTemporaryDir folder;
    for (const qint64 size : {qint64{0}, qint64{1}, kStripe - 1, kStripe, kStripe + 1, 3 * kStripe + 5}) {
        const QByteArray data = RandomData(size, 5);
        const QString path = folder.filePath(QStringLiteral("file-%1").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), size);
        file.close();

        zip::TLFNFileStream source(path, 4096, false, zip::fmOpenRead);
        char first = 0;
        // Reading one byte moves the position to 1, so the CRC must still start from offset 0 and
        // the position must come back to 1 afterwards. An empty file stays at 0.
        if (size > 0) {
            ASSERT_EQ(source.Read(&first, 1), 1);
        }
        const std::optional<zip::TStreamCrc> whole = zip::ParallelStreamCrc(source, 4);
        ASSERT_TRUE(whole) << size;
        EXPECT_EQ(whole->crc, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                                               static_cast<uInt>(data.size()))))
            << size;
        EXPECT_EQ(whole->length, size);
        EXPECT_EQ(source.Position(), size > 0 ? 1 : 0) << size;
    }
}

TEST(ParallelStreamCrc, NoneForAStreamThatCannotBeReadAtPositions)
{
    zip::TMemoryStream memory(QByteArray("some bytes"));
    EXPECT_FALSE(zip::ParallelStreamCrc(memory, 4));
}

} // namespace
