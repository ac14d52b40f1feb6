/*
 * Checks TS_BufferStream against its underlying TMemoryStream. A long random run of reads, writes
 * and seeks must match the same steps on an unbuffered twin stream. Smaller tests pin down how
 * seeking treats read-ahead and the sign of end-relative offsets, and when PutBack is refused.
 * TLFNFileStream is checked for writing through its buffer and for failing on a missing file.
 */
#include "zip/ZipBufferStream.h"


#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Byte i is i*7+3 cut to 8 bits (0 gives 3, 37 gives 6), so the pattern repeats every 256 bytes.
QByteArray Numbered(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Random reads, writes and seeks on a buffered stream must leave the same
// bytes and positions as the same steps on the unbuffered stream.
TEST(BufferStreamTest, BehavesLikeTheStreamItBuffers)
{
    std::mt19937 random(12345);
    // Buffer sizes of 1, 7 and 64 make most steps cross a buffer edge.
    for (int bufferSize : {1, 7, 64}) {
        zip::TMemoryStream reference(Numbered(300));
        zip::TMemoryStream underlying(Numbered(300));
        {
            // The buffered stream is destroyed at the end of this scope, before underlying is
            // compared. Any bytes still in its buffer must reach underlying by then.
            zip::TS_BufferStream buffered(underlying, bufferSize);
            for (int step = 0; step < 400; ++step) {
                const int count = static_cast<int>(random() % 40);
                switch (random() % 3) {
                case 0: {
                    QByteArray a(count, '\0');
                    QByteArray b(count, '\0');
                    ASSERT_EQ(buffered.Read(a.data(), count), reference.Read(b.data(), count));
                    ASSERT_EQ(a, b) << "step " << step;
                    break;
                }
                case 1: {
                    // The step number repeated count times, so a count of 0 gives an empty write.
                    const QByteArray data = QByteArray::number(step).repeated(count);
                    ASSERT_EQ(buffered.Write(data.constData(), data.size()), data.size());
                    reference.Write(data.constData(), data.size());
                    break;
                }
                default: {
                    // The target can be any position from 0 to the current size.
                    const qint64 target = static_cast<qint64>(random() % (reference.Size() + 1));
                    ASSERT_EQ(buffered.Seek(target, zip::soBeginning), target);
                    reference.Seek(target, zip::soBeginning);
                }
                }
                ASSERT_EQ(buffered.Position(), reference.Position()) << "step " << step;
                ASSERT_EQ(buffered.Size(), reference.Size()) << "step " << step;
            }
        }
        EXPECT_EQ(underlying.Bytes(), reference.Bytes()) << "buffer size " << bufferSize;
    }
}

TEST(BufferStreamTest, SeeksKeepReadAheadAndIgnoreTheSignFromTheEnd)
{
    zip::TMemoryStream underlying(Numbered(100));
    zip::TS_BufferStream buffered(underlying, 32);
    char byte = 0;
    // Reading one byte fills the 32-byte buffer, so the position is 1 while underlying sits at 32.
    buffered.Read(&byte, 1);
    EXPECT_EQ(buffered.Seek(0, zip::soCurrent), 1);
    EXPECT_EQ(underlying.Position(), 32) << "the read-ahead stays";
    // Both signs give 100 - 22 = 78.
    EXPECT_EQ(buffered.Seek(-22, zip::soEnd), 78);
    EXPECT_EQ(buffered.Seek(22, zip::soEnd), 78);
    try {
        buffered.Seek(0, 3);
        FAIL() << "an unknown origin must raise";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid seek origin (3)"));
    }
}

TEST(BufferStreamTest, PutBackReturnsTheByteAndRefusesAtTheBufferStart)
{
    zip::TMemoryStream underlying(QByteArray("abcdef"));
    zip::TS_BufferStream buffered(underlying, 4);
    // Right after a fill the position is at the buffer start, so there is no byte before it to put
    // back.
    ASSERT_TRUE(buffered.FillBuffer());
    EXPECT_THROW(buffered.PutBack('x'), zip::EStreamError);
    char bytes[2] = {};
    buffered.Read(bytes, 2);
    // After reading "ab", this replaces 'b', so the next read gives "Xc".
    buffered.PutBack('X');
    buffered.Read(bytes, 2);
    EXPECT_EQ(QByteArray(bytes, 2), QByteArray("Xc"));
}

TEST(LFNFileStreamTest, WritesThroughItsBufferAndReportsMissingFiles)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("data.bin"));
    {
        zip::TLFNFileStream out(name, 8192, true, zip::fmCreate);
        EXPECT_TRUE(out.FlushOnDestroy);
        // 20000 bytes spans several 8192-byte buffers. Leaving the scope closes the file before it
        // is reopened for reading.
        out.WriteBytes(Numbered(20000));
    }
    zip::TLFNFileStream in(name, 8192, true, zip::fmOpenRead | zip::fmShareDenyWrite);
    EXPECT_FALSE(in.FlushOnDestroy) << "only written files are flushed";
    EXPECT_EQ(in.Size(), 20000);
    QByteArray back(20000, '\0');
    in.ReadBuffer(back.data(), back.size());
    EXPECT_EQ(back, Numbered(20000));

    // Opening a missing file for reading throws EFOpenError.
    EXPECT_THROW(zip::TLFNFileStream(folder.filePath(QStringLiteral("missing")), 8192, false, zip::fmOpenRead),
                 zip::EFOpenError);
}

} // namespace
