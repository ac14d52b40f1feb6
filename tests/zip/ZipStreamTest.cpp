// The file stream's positions: where a seek cannot go it fails and stays, a
// file open for reading takes a position past its end as a file does, and
// its size is not asked of the system at every seek.
#include "zip/ZipBufferStream.h"
#include "zip/ZipStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace zip;

constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

QByteArray Numbered(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

class FileStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(Numbered(100)), 100);
    }

    static QByteArray ReadAt(TStream &stream, qint64 count)
    {
        QByteArray bytes(count, '\0');
        bytes.resize(stream.Read(bytes.data(), count));
        return bytes;
    }

    QTemporaryDir m_folder;
    const QString m_path = m_folder.filePath(QStringLiteral("data.bin"));
};

// Unsigned 64-bit offsets from 2^63 on arrive as negative numbers.
TEST_F(FileStreamTest, ASeekToAPositionNoFileHasFailsAndTheStreamStaysWhereItWas)
{
    const struct
    {
        const char *name;
        qint64 offset;
        int origin;
    } seeks[] = {
        {"OneByteBeforeTheStart", -1, soBeginning},
        {"TwoToTheSixtyThird", std::numeric_limits<qint64>::min(), soBeginning},
        {"BeforeTheStartFromHere", -11, soCurrent},
        {"BeforeTheStartFromTheEnd", -101, soEnd},
        {"BeyondTheLargestFromHere", kLargest, soCurrent},
        {"BeyondTheLargestFromTheEnd", kLargest - 99, soEnd},
    };
    for (const std::uint16_t mode : {fmOpenRead, fmOpenReadWrite}) {
        TFileStream stream(m_path, mode);
        stream.Seek(10, soBeginning);
        for (const auto &seek : seeks) {
            SCOPED_TRACE(std::string(seek.name) + (mode == fmOpenRead ? ", reading" : ", writing"));
            EXPECT_THROW(stream.Seek(seek.offset, seek.origin), EStreamError);
            EXPECT_EQ(stream.Position(), 10);
        }
        EXPECT_EQ(ReadAt(stream, 3), Numbered(100).mid(10, 3));
    }
}

// Nothing can be read past the end of a file open for reading, but the
// position is the one asked for, up to the largest, and the way back works.
// A file open for writing still grows where it is written past its end.
TEST_F(FileStreamTest, AFileOpenForReadingTakesAPositionPastItsEnd)
{
    for (const qint64 target : {qint64{101}, qint64{1} << 62, kLargest}) {
        SCOPED_TRACE(target);
        TFileStream stream(m_path, fmOpenRead);
        EXPECT_EQ(stream.Seek(target, soBeginning), target);
        EXPECT_EQ(stream.Position(), target);
        EXPECT_EQ(ReadAt(stream, 4), QByteArray());
        EXPECT_EQ(stream.Seek(-4, soEnd), 96);
        EXPECT_EQ(ReadAt(stream, 10), Numbered(100).right(4));

        TLFNFileStream buffered(m_path, 32, false, fmOpenRead);
        EXPECT_EQ(buffered.Seek(target, soBeginning), target);
        EXPECT_EQ(ReadAt(buffered, 4), QByteArray());
        EXPECT_EQ(buffered.Size(), 100) << "a position is no byte of the file";
        EXPECT_EQ(buffered.Seek(5, soBeginning), 5);
        EXPECT_EQ(ReadAt(buffered, 3), Numbered(100).mid(5, 3));
    }

    TFileStream written(m_path, fmOpenReadWrite);
    EXPECT_EQ(written.Seek(200, soBeginning), 200);
    written.WriteBuffer("x", 1);
    EXPECT_EQ(written.Size(), 201);
}

// The size of a file open for reading is learned once: a seek inside it
// asks the system nothing, so one into a part cut off since still goes
// where asked (and finds nothing there). A seek past it asks again, so a
// file that grew meanwhile is read on.
TEST_F(FileStreamTest, TheSizeOfAFileOpenForReadingIsNotAskedAtEverySeek)
{
    TFileStream stream(m_path, fmOpenRead);
    EXPECT_EQ(stream.Seek(60, soBeginning), 60);
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(50));
    EXPECT_EQ(stream.Seek(80, soBeginning), 80);
    EXPECT_EQ(ReadAt(stream, 4), QByteArray());

    ASSERT_TRUE(file.seek(50));
    ASSERT_EQ(file.write(QByteArray(250, 'g')), 250);
    file.close();
    EXPECT_EQ(stream.Seek(250, soBeginning), 250);
    EXPECT_EQ(ReadAt(stream, 4), QByteArray("gggg"));
}

} // namespace
