/*
 * Tests writing through TAtomicFile and flushing in the background. Seventy pieces go into a
 * replacement file while the old content must stay readable under the path; after Commit the path
 * must hold exactly the written bytes and no other file may remain in the folder. TBackgroundFlush
 * must report a failed flush from Finish and return 0 on a regular file.
 */
#include "platform/AtomicFile.h"
#include "platform/BackgroundFlush.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// 1 MiB of one letter cycling with the index, headed by the index in four digits: index 27 gives
// "0027" then 'b' bytes, so a lost or swapped piece changes the hash.
QByteArray Piece(int index)
{
    QByteArray piece(1024 * 1024, static_cast<char>('a' + index % 26));
    piece.replace(0, 4, QByteArray::number(index).rightJustified(4, '0'));
    return piece;
}

// Large enough that the file is flushed on the way.
TEST(AtomicFile, AFileFlushedWhileWrittenIsCommittedWholeAndOnlyThen)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("archive.kel"));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    QString error;
    std::optional<platform::TAtomicFile> file =
        platform::TAtomicFile::Create(path, platform::TAtomicFile::TPermissions::KeepReplaced, error);
    ASSERT_TRUE(file) << error.toStdString();
    QCryptographicHash written(QCryptographicHash::Sha256);
    // 70 pieces, 70 MiB in all.
    for (int index = 0; index < 70; ++index) {
        const QByteArray piece = Piece(index);
        ASSERT_TRUE(file->Write(piece.constData(), piece.size()));
        written.addData(piece);
    }
    QFile target(path);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "old");
    target.close();

    ASSERT_TRUE(file->Commit(true)) << file->LastError().toStdString();
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    QCryptographicHash committed(QCryptographicHash::Sha256);
    committed.addData(&target);
    EXPECT_EQ(committed.result(), written.result());
    // Hidden is included so a leftover temporary starting with a dot would also count.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(BackgroundFlush, KeepsAFailedFlushForTheFinalOne)
{
    // A device that cannot be flushed stands for a disk that reports a write error.
    QFile device(QStringLiteral("/dev/null"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    platform::TBackgroundFlush flush(device.handle());
    flush.Request();
    // The failure of the earlier request is expected to come back from Finish as EINVAL.
    EXPECT_EQ(flush.Finish(), EINVAL);

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("data")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(Piece(0)), 1024 * 1024);
    ASSERT_TRUE(file.flush());
    platform::TBackgroundFlush fine(file.handle());
    fine.Request();
    // Two requests in a row must still end in 0.
    fine.Request();
    EXPECT_EQ(fine.Finish(), 0);
}

} // namespace
