// Writers killed in the middle of a run: the earlier archive or set of the
// same name stays readable, and the next run leaves no temporary file.
#include "zip/ZipWriter.h"

#include "fixtures/KilledWriter.h"
#include "fixtures/RandomData.h"
#include "zip/WrittenArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using fixtures::RandomData;
using fixtures::ReadAll;

using namespace zip;

constexpr qint64 kBlockSize = 60000;

class ZipWriterKilledTest : public testing::Test
{
protected:
    QString Archive() const { return m_folder.filePath(QStringLiteral("out/backup.zip")); }
    QString OutFolder() const { return m_folder.filePath(QStringLiteral("out")); }

    // `count` sources of `size` bytes each, named by `tag`.
    QStringList Sources(const QString &tag, int count, qsizetype size)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = m_folder.filePath(QStringLiteral("source/%1%2.bin").arg(tag).arg(i));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(RandomData(size, static_cast<quint32>(qHash(tag) + i)));
            paths.append(path);
        }
        return paths;
    }

    void Write(const QStringList &sources, qint64 blockSize)
    {
        TZipWriter writer;
        writer.DoProcessMessages = false;
        writer.PackLevel = 0;
        writer.SetZipName(Archive());
        writer.TempPath = OutFolder();
        if (blockSize > 0) {
            writer.MultiZipInfo.BlockSize = blockSize;
            writer.SetMultiMode(mmBlocks);
        }
        writer.FilesList = sources;
        EXPECT_EQ(writer.CompressFiles(), sources.size());
    }

    // Starts a run of the child writer over `sources` into `archive` that
    // pauses after `entries` entries; the run is killed with the result.
    static std::unique_ptr<fixtures::KilledWriter> PausedWriter(const QString &archive, const QStringList &sources,
                                                                qint64 blockSize, int entries)
    {
        auto child = std::make_unique<fixtures::KilledWriter>(
            QStringLiteral(ZIP_WRITER_PROCESS),
            QStringList{archive, QString::number(blockSize), QString::number(entries), QFileInfo(archive).path()}
                + sources);
        EXPECT_TRUE(child->Paused()) << child->Output().toStdString();
        return child;
    }

    // Starts a run of the child writer over `sources` and kills it after
    // `entries` entries.
    void KillWriterAfter(const QStringList &sources, qint64 blockSize, int entries)
    {
        PausedWriter(Archive(), sources, blockSize, entries)->Kill();
    }

    std::map<QString, QByteArray> Snapshot(const QString &pattern = QStringLiteral("*")) const
    {
        std::map<QString, QByteArray> files;
        for (const QString &name : QDir(OutFolder()).entryList({pattern}, QDir::Files | QDir::Hidden))
            files[name] = ReadAll(QDir(OutFolder()).filePath(name));
        return files;
    }

    QStringList Files() const { return QDir(OutFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Every entry tests good, and there are `count` of them.
    void ExpectReadable(int count)
    {
        TZipReader reader;
        reader.DoProcessMessages = false;
        reader.SetZipName(Archive());
        reader.LoadArchiveDirectory();
        EXPECT_EQ(reader.EntryCount(), count);
        reader.DoAll = true;
        EXPECT_TRUE(reader.TestAllEntries());
    }

    void SetUp() override
    {
        QDir().mkpath(OutFolder());
        QDir().mkpath(m_folder.filePath(QStringLiteral("source")));
    }

    QTemporaryDir m_folder;
};

TEST_F(ZipWriterKilledTest, ASingleArchiveStaysAsItWasAndTheNextRunLeavesNoTemporaryFile)
{
    Write(Sources(QStringLiteral("earlier"), 2, 50000), 0);
    const std::map<QString, QByteArray> earlier = Snapshot();

    KillWriterAfter(Sources(QStringLiteral("killed"), 3, 50000), 0, 2);

    EXPECT_EQ(Snapshot(QStringLiteral("backup.zip")), earlier);
    EXPECT_EQ(Files().size(), 2) << "the killed run's unfinished archive is still there";
    ExpectReadable(2);

    Write(Sources(QStringLiteral("next"), 1, 50000), 0);
    EXPECT_EQ(Files(), QStringList({"backup.zip"}));
    ExpectReadable(3);
}

TEST_F(ZipWriterKilledTest, ABlockSetStaysAsItWasAndTheNextRunLeavesNoTemporaryFile)
{
    Write(Sources(QStringLiteral("earlier"), 3, 50000), kBlockSize);
    const std::map<QString, QByteArray> earlier = Snapshot();
    ASSERT_EQ(earlier.size(), 3);

    // Killed with five parts complete, a sixth and the scratch file open.
    KillWriterAfter(Sources(QStringLiteral("killed"), 8, 50000), kBlockSize, 6);

    EXPECT_EQ(Snapshot(QStringLiteral("backup.z*")), earlier);
    EXPECT_EQ(Snapshot(QStringLiteral(".~backup.z*.part")).size(), 6);
    EXPECT_EQ(Snapshot(QStringLiteral("ZQZ*.tmp")).size(), 1);
    ExpectReadable(3);

    // A shorter set: its parts remove what the killed run left of theirs,
    // and the run the rest.
    Write(Sources(QStringLiteral("next"), 2, 50000), kBlockSize);
    EXPECT_EQ(Files(), QStringList({"backup.z01", "backup.zip"}));
    ExpectReadable(2);
}

// Backups are named by the time of their run, so a killed run's archive
// never meets its own name again: any archive written into the folder
// removes what killed writers left there, and nothing else.
TEST_F(ZipWriterKilledTest, ANewArchiveRemovesWhatKilledWritersOfOtherArchivesLeftInItsFolder)
{
    const QStringList sources = Sources(QStringLiteral("source"), 3, 50000);
    const auto out = [this](const char *name) { return QDir(OutFolder()).filePath(QString::fromLatin1(name)); };
    // Each writer sweeps the folder as it starts: all three write at once,
    // then two are killed.
    const std::unique_ptr<fixtures::KilledWriter> killed[] = {
        PausedWriter(out("Nightly 2026-12-14_18-45-40.zip"), sources, 0, 2),
        PausedWriter(out("Nightly 2026-12-15_18-45-40.zip"), sources, 0, 1)};
    const std::unique_ptr<fixtures::KilledWriter> live = PausedWriter(out("Live.zip"), sources, 0, 1);
    for (const std::unique_ptr<fixtures::KilledWriter> &writer : killed)
        writer->Kill();
    // The user's own files, however much they look like ours.
    const QStringList foreign{".~notes.zip.part", ".~report.zip.12g4.part", ".~report.zip.ABCDEF.part",
                              ".~report.zip.0123456789abc.part", "~report.zip.0123456789ab.part",
                              ".~report.zip.0123456789ab.part.bak"};
    for (const QString &name : foreign) {
        QFile file(QDir(OutFolder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(Snapshot(QStringLiteral(".~*.part")).size(), 3 + 4);

    Write(Sources(QStringLiteral("next"), 1, 50000), 0);

    QStringList expected = foreign;
    expected << QStringLiteral("backup.zip");
    const QStringList liveTemporaries = QDir(OutFolder()).entryList({QStringLiteral(".~Live.zip.*.part")},
                                                                     QDir::Files | QDir::Hidden);
    ASSERT_EQ(liveTemporaries.size(), 1) << "the live writer's archive stays";
    expected << liveTemporaries;
    expected.sort();
    QStringList files = Files();
    files.sort();
    EXPECT_EQ(files.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

} // namespace
