/*
 * Tests for writing multi-volume archives, both as size-capped split files in one folder (blocks
 * mode) and as volumes in separate folders with a simulated free-space figure (span mode). The
 * fixture writes source files under a "source" subfolder of a temporary directory and records
 * their bytes by bare name in m_expected. Each test configures a TZipWriter, compresses, and
 * checks the part names, sizes and leading bytes. It then reads the set back with a TZipReader and
 * compares every extracted entry against m_expected, so entries must be stored under the same bare
 * names.
 */
#include "zip/ZipWriter.h"

#include "fixtures/RandomData.h"
#include "fixtures/RecordingInteraction.h"
#include "platform/DiskSpace.h"
#include "zip/WrittenArchive.h"
#include "zip/ZipTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using fixtures::RandomData;
using fixtures::ReadAll;

using namespace zip;

// Part size cap shared by the first two block tests; the 3000000-byte test needs exactly three
// parts of this size or less.
constexpr qint64 kFloppyBlock = 1457600;

// Reads the first four bytes of a file as a little-endian word: the bytes 'P','K',7,8 give
// 0x08074B50. A file shorter than four bytes yields 0.
std::uint32_t FirstWord(const QString &path)
{
    const QByteArray head = ReadAll(path).left(4);
    if (head.size() < 4)
        return 0;
    // The top byte is widened to 32 bits before the shift by 24, since shifting a promoted int
    // with its high bit set would overflow.
    return static_cast<std::uint8_t>(head[0]) | static_cast<std::uint8_t>(head[1]) << 8
           | static_cast<std::uint8_t>(head[2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(head[3])) << 24;
}

// Every entry's data as the reader extracts it, by full name.
std::map<QString, QByteArray> ReadBack(TZipReader &reader)
{
    // The directory must be loaded before EntryCount and the entry names are meaningful.
    reader.LoadArchiveDirectory();
    std::map<QString, QByteArray> entries;
    for (int i = 0; i < reader.EntryCount(); ++i) {
        QByteArray data;
        // Entries with an empty file name are not extracted and map to an empty buffer, so the
        // comparison still counts them.
        if (!reader.EntryFileName(i).isEmpty()) {
            // A return other than 1 fails the test but the loop goes on, naming the entry in the
            // failure.
            EXPECT_EQ(reader.ExtractToBuffer(data, i), 1) << reader.EntryFullPath(i).toStdString();
        }
        // Two entries with the same full path collapse into one key, the later one winning.
        entries[reader.EntryFullPath(i)] = data;
    }
    return entries;
}

class ZipWriterVolumesTest : public testing::Test
{
protected:
    QString Path(const QString &name) const { return m_folder.filePath(name); }

    // Sources live one folder down so ArchiveFiles, which lists only top-level files, sees just
    // the archive parts. Writing the same name twice replaces both the file and its expected
    // bytes.
    QString Source(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("source/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        m_expected[name] = bytes;
        return path;
    }

    // Files whose headers and data meet the block boundaries at many places.
    void AddSources(TZipWriter &writer, qsizetype totalSize, int count)
    {
        // Each file gets totalSize / count bytes with its own seed, and integer division drops the
        // remainder: 3000000 over 7 gives 428571 bytes each, 2999997 in all.
        for (int i = 0; i < count; ++i)
            writer.FilesList.append(Source(QStringLiteral("file%1.bin").arg(i),
                                           RandomData(totalSize / count, static_cast<quint32>(100 + i))));
    }

    void PrepareBlocks(TZipWriter &writer, qint64 blockSize)
    {
        writer.SetZipName(Path(QStringLiteral("backup.zip")));
        // Stored entries keep part sizes predictable from the source sizes.
        writer.PackLevel = 0;
        // Scratch files go to the same folder as the parts, so a test listing that folder also
        // sees any leftovers of a run.
        writer.TempPath = Path(QString());
        writer.MultiZipInfo.BlockSize = blockSize;
        writer.SetMultiMode(mmBlocks);
        writer.DoProcessMessages = false;
    }

    QStringList ArchiveFiles() const
    {
        // Sorted by name and without hidden files; the failed-run test adds QDir::Hidden to catch
        // scratch files too.
        return QDir(m_folder.path()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir m_folder;
    std::map<QString, QByteArray> m_expected;
};

TEST_F(ZipWriterVolumesTest, BlocksOfFloppySizeHoldThreeMillionStoredBytesInThreeParts)
{
    TZipWriter writer;
    PrepareBlocks(writer, kFloppyBlock);
    AddSources(writer, 3000000, 7);
    writer.FilesList.append(Source(QStringLiteral("small.txt"), "a few bytes"));

    // Eight files were added: seven generated ones plus small.txt.
    EXPECT_EQ(writer.CompressFiles(), 8);

    EXPECT_EQ(ArchiveFiles(), QStringList({"backup.z01", "backup.z02", "backup.zip"}));
    EXPECT_EQ(writer.ZipName(), Path(QStringLiteral("backup.zip")));
    // Only the first part starts with this marker; a single-part archive does not (see the next
    // test).
    EXPECT_EQ(FirstWord(Path(QStringLiteral("backup.z01"))), 0x08074B50u);
    for (const QString &part : ArchiveFiles())
        EXPECT_LE(QFileInfo(Path(part)).size(), kFloppyBlock) << part.toStdString();
    // The first part is filled right up to the cap, not left short.
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("backup.z01"))).size(), kFloppyBlock);

    TZipReader reader;
    reader.SetZipName(Path(QStringLiteral("backup.zip")));
    EXPECT_EQ(ReadBack(reader), m_expected);
    // The writer knows its new archive as well.
    writer.DoAll = true;
    // DoAll is set first so every entry of the fresh archive is tested.
    EXPECT_TRUE(writer.TestAllEntries());
}

TEST_F(ZipWriterVolumesTest, AnArchiveThatFitsOneBlockIsMarkedAsSingleVolume)
{
    TZipWriter writer;
    PrepareBlocks(writer, kFloppyBlock);
    AddSources(writer, 200000, 3);

    writer.CompressFiles();

    EXPECT_EQ(ArchiveFiles(), QStringList({"backup.zip"}));
    // With no split, the archive opens with "PK00" instead of the split marker seen on z01.
    EXPECT_EQ(ReadAll(Path(QStringLiteral("backup.zip"))).left(4), QByteArray("PK00"));
    TZipReader reader;
    reader.SetZipName(Path(QStringLiteral("backup.zip")));
    EXPECT_EQ(ReadBack(reader), m_expected);
}

TEST_F(ZipWriterVolumesTest, FirstBlockSizeAndTheClassicNamingShapeTheParts)
{
    TZipWriter writer;
    PrepareBlocks(writer, 100000);
    writer.BlockMode = bmClassic;
    writer.MultiZipInfo.FirstBlockSize = 30000;
    AddSources(writer, 250000, 2);

    writer.CompressFiles();

    // 250000 stored bytes cannot fit in 30000 + 100000 + 100000, so a fourth part holds the rest
    // and the directory. Classic naming numbers every part, the last one included.
    EXPECT_EQ(ArchiveFiles(), QStringList({"backup.001", "backup.002", "backup.003", "backup.004"}));
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("backup.001"))).size(), 30000);
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("backup.002"))).size(), 100000);
    // After the run the writer points at the last part, where the directory is, not at the name it
    // was given.
    EXPECT_EQ(writer.ZipName(), Path(QStringLiteral("backup.004")));
    TZipReader reader;
    // The reader needs the same naming mode to find the numbered parts.
    reader.BlockMode = bmClassic;
    reader.SetZipName(writer.ZipName());
    EXPECT_EQ(ReadBack(reader), m_expected);
}

struct CipherCase
{
    // Used as the suffix of the generated test name.
    const char *name;
    TEncryptStrength strength;
    int packLevel;
};

class ZipWriterVolumesCipherTest : public ZipWriterVolumesTest, public testing::WithParamInterface<CipherCase>
{
};

TEST_P(ZipWriterVolumesCipherTest, EncryptedEntriesReadBackAcrossParts)
{
    TZipWriter writer;
    PrepareBlocks(writer, 70000);
    writer.PackLevel = GetParam().packLevel;
    writer.Password = "volume secret";
    writer.EncryptStrength = GetParam().strength;
    AddSources(writer, 200000, 4);
    writer.FilesList.append(Source(QStringLiteral("notes.txt"), QByteArray(50000, 'n')));

    writer.CompressFiles();

    // ASSERT, so the read-back is skipped when the data did not span at least three parts.
    ASSERT_GT(ArchiveFiles().size(), 2);
    TZipReader reader;
    reader.Password = "volume secret";
    reader.SetZipName(writer.ZipName());
    EXPECT_EQ(ReadBack(reader), m_expected);
}

// Covers the standard cipher and both AES strengths, stored and deflated.
INSTANTIATE_TEST_SUITE_P(Ciphers, ZipWriterVolumesCipherTest,
                         testing::Values(CipherCase{"Zip20Stored", esPKStandard, 0},
                                         CipherCase{"Aes256Deflated", esAES256, 6},
                                         CipherCase{"Aes128Stored", esAES128, 0}),
                         [](const testing::TestParamInfo<CipherCase> &info) { return std::string(info.param.name); });

TEST_F(ZipWriterVolumesTest, TheDirectoryFileHoldsTheCentralDirectoryAndTheLastPartsEndRecord)
{
    TZipWriter writer;
    PrepareBlocks(writer, 400000);
    // Adds a "backup.zfc" file holding a copy of the directory besides the two parts.
    writer.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
    writer.SetStorePaths(true);
    writer.SetArchiveComment("archive comment");
    AddSources(writer, 600000, 3);

    writer.CompressFiles();

    ASSERT_EQ(ArchiveFiles(), QStringList({"backup.z01", "backup.zfc", "backup.zip"}));
    const QByteArray directory = ReadAll(Path(QStringLiteral("backup.zfc")));
    const QByteArray last = ReadAll(Path(QStringLiteral("backup.zip")));
    // End record size: 22 fixed bytes plus the 15-byte comment, 37 in all.
    const qsizetype endRecord = 22 + QByteArray("archive comment").size();
    EXPECT_EQ(directory.right(endRecord), last.right(endRecord));
    // The central headers stand on the last part just as in the directory file.
    EXPECT_TRUE(last.endsWith(directory)) << "the whole directory landed on the last part here";
    EXPECT_TRUE(directory.startsWith("PK\x01\x02"));

    // The first part keeps the room that the directory file would need there.
    const qint64 reserve = 3 * (QString(Path(QStringLiteral("source/file0.bin"))).size() - 2 + 46) + 22 + 15 + 2048;
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("backup.z01"))).size(), 400000 - reserve);

    // Without its end record, the last part is read through the directory file.
    QFile::resize(Path(QStringLiteral("backup.zip")), last.size() - endRecord);
    TZipReader reader;
    reader.SetZipName(Path(QStringLiteral("backup.zip")));
    reader.LoadArchiveDirectory();
    EXPECT_EQ(reader.EntryCount(), 3);
    EXPECT_EQ(reader.ArchiveComment(), QByteArray("archive comment"));
}

TEST_F(ZipWriterVolumesTest, ChangedCommentsOfPartsAreRefusedAndThePartsStay)
{
    TZipWriter writer;
    PrepareBlocks(writer, 100000);
    AddSources(writer, 150000, 2);
    writer.CompressFiles();
    // Snapshot of the part names, to show the refused change touched no file.
    const QStringList parts = ArchiveFiles();

    writer.SetArchiveComment("changed");
    try {
        writer.SaveChangedComments();
        FAIL() << "no failure";
    } catch (const EZipException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The comments of a multi-volume archive cannot be changed"));
    }
    EXPECT_EQ(ArchiveFiles(), parts);
    TZipReader reader;
    reader.SetZipName(writer.ZipName());
    EXPECT_EQ(ReadBack(reader), m_expected);
}

TEST_F(ZipWriterVolumesTest, ADirectoryFileThatCannotBeSavedEndsTheRun)
{
    TZipWriter writer;
    PrepareBlocks(writer, 100000);
    writer.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
    AddSources(writer, 150000, 1);
    // A folder under the directory file's name keeps that file from being written.
    QDir().mkpath(Path(QStringLiteral("backup.zfc")));

    try {
        writer.CompressFiles();
        FAIL() << "no failure";
    } catch (const EConfigFileSaveError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unable to save Zip Configuration File to disk"));
    }
}

TEST_F(ZipWriterVolumesTest, AFailedRunLeavesTheEarlierSetAsItWas)
{
    TZipWriter earlier;
    PrepareBlocks(earlier, 60000);
    AddSources(earlier, 200000, 2);
    earlier.CompressFiles();
    const QStringList parts = ArchiveFiles();
    // 200000 stored bytes in 60000-byte blocks give z01, z02, z03 and the .zip.
    ASSERT_EQ(parts.size(), 4);
    std::map<QString, QByteArray> before;
    for (const QString &part : parts)
        before[part] = ReadAll(Path(part));
    // Copied now because the next AddSources overwrites file0 and file1 in m_expected with
    // 86666-byte versions and adds file2.
    const std::map<QString, QByteArray> expected = m_expected;

    TZipWriter writer;
    PrepareBlocks(writer, 60000);
    AddSources(writer, 260000, 3);
    // The third part cannot be created.
    writer.OnFileNameForSplitPart = [this](TZipReader &, QString &name, int part, TSplitPartType) {
        name = part == 3 ? Path(QStringLiteral("missing/backup.z03")) : Path(QStringLiteral("backup.z%1").arg(part, 2, 10, QLatin1Char('0')));
    };
    // Collects any message the engine would show; the failure must raise one exception and show
    // nothing.
    fixtures::ScopedRecording recording;

    EXPECT_THROW(writer.CompressFiles(), EStreamError);

    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), parts)
        << "no part and no scratch file of the failed run stays behind";
    for (const QString &part : parts)
        EXPECT_EQ(ReadAll(Path(part)), before[part]) << part.toStdString();
    // The writer reports no stray parts from the failed run.
    EXPECT_TRUE(writer.PartsLeftBehind().isEmpty());
    EXPECT_TRUE(recording.messages().isEmpty());
    TZipReader reader;
    reader.SetZipName(Path(QStringLiteral("backup.zip")));
    EXPECT_EQ(ReadBack(reader), expected);
}

TEST_F(ZipWriterVolumesTest, AShorterSetReplacesAnEarlierOneAndRemovesItsSurplusParts)
{
    TZipWriter earlier;
    PrepareBlocks(earlier, 60000);
    AddSources(earlier, 300000, 3);
    earlier.CompressFiles();
    // 300000 bytes in 60000-byte blocks give five numbered parts plus the .zip.
    ASSERT_EQ(ArchiveFiles().size(), 6);
    // Only the new set's file must read back, not the earlier three.
    m_expected.clear();

    TZipWriter writer;
    PrepareBlocks(writer, 60000);
    writer.FilesList.append(Source(QStringLiteral("other.bin"), RandomData(100000, 7)));
    writer.CompressFiles();

    // 100000 bytes need two parts, so z02 to z05 of the earlier set are removed.
    EXPECT_EQ(ArchiveFiles(), QStringList({"backup.z01", "backup.zip"}));
    TZipReader reader;
    reader.SetZipName(Path(QStringLiteral("backup.zip")));
    EXPECT_EQ(ReadBack(reader), m_expected);

    // A set of one part leaves none of the numbered parts.
    TZipWriter single;
    PrepareBlocks(single, 60000);
    m_expected.clear();
    single.FilesList.append(Source(QStringLiteral("small.txt"), "small"));
    single.CompressFiles();
    EXPECT_EQ(ArchiveFiles(), QStringList({"backup.zip"}));
}

// Volumes in separate folders, each with a simulated room.
class ZipWriterSpanTest : public ZipWriterVolumesTest
{
protected:
    // Each disk is its own subfolder, out of sight of ArchiveFiles.
    QString Volume(int disk) const { return Path(QStringLiteral("disk%1/backup.zip").arg(disk)); }

    void PrepareSpan(TZipWriter &writer, qint64 room)
    {
        writer.SetZipName(Volume(1));
        writer.PackLevel = 0;
        writer.TempPath = Path(QString());
        writer.SetMultiMode(mmSpan);
        writer.DoProcessMessages = false;
        // Records each requested disk and creates its folder before naming the volume there.
        writer.OnGetNextDisk = [this](TZipReader &, int disk, QString &name) {
            m_asked.append(disk);
            QDir().mkpath(QFileInfo(Volume(disk)).absolutePath());
            name = Volume(disk);
        };
        writer.OnPrepareNextDisk = [this](TZipWriter &, int disk) { m_prepared.append(disk); };
        // Every path reports `room` bytes free; the probe is held in the fixture so it stays in
        // force for the whole test.
        m_probe = std::make_unique<platform::ScopedDiskSpaceProbe>([room](const QString &) {
            return std::optional<platform::DiskSpace>(platform::DiskSpace{room, 512});
        });
    }

    QList<int> m_asked;
    QList<int> m_prepared;
    std::unique_ptr<platform::ScopedDiskSpaceProbe> m_probe;
};

TEST_F(ZipWriterSpanTest, AnArchiveSpreadOverFourVolumesReadsBack)
{
    TZipWriter writer;
    PrepareSpan(writer, 100000);
    AddSources(writer, 330000, 5);

    writer.CompressFiles();

    // The handler is asked for the first disk as well, so four volumes give four calls.
    EXPECT_EQ(m_asked, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(m_prepared, QList<int>({1, 2, 3, 4}));
    for (int disk = 1; disk <= 4; ++disk)
        EXPECT_LE(QFileInfo(Volume(disk)).size(), 100000) << disk;
    EXPECT_EQ(FirstWord(Volume(1)), 0x08074B50u);

    TZipReader reader;
    reader.SetMultiMode(mmSpan);
    // The reader starts from the last volume and maps each disk number back to its folder.
    reader.OnGetNextDisk = [this](TZipReader &, int disk, QString &name) { name = Volume(disk); };
    reader.SetZipName(Volume(4));
    EXPECT_EQ(ReadBack(reader), m_expected);
}

TEST_F(ZipWriterSpanTest, NoNextVolumeCancelsTheRunAndKeepsTheEarlierVolume)
{
    TZipWriter writer;
    PrepareSpan(writer, 100000);
    AddSources(writer, 150000, 1);
    const auto give = writer.OnGetNextDisk;
    // Wraps the fixture's handler and returns an empty name only for disk 2, which cancels the
    // run.
    writer.OnGetNextDisk = [give](TZipReader &reader, int disk, QString &name) {
        give(reader, disk, name);
        if (disk == 2)
            name.clear();
    };

    QDir().mkpath(QFileInfo(Volume(1)).absolutePath());
    QFile earlier(Volume(1));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier first volume");
    earlier.close();

    try {
        writer.CompressFiles();
        FAIL() << "no failure";
    } catch (const EUserCanceled &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("User canceled Zip operation"));
    }
    // On a fixed disk nothing of the run is put in place before the set is complete.
    EXPECT_EQ(ReadAll(Volume(1)), QByteArray("the earlier first volume"));
    // No scratch file remains beside the untouched first volume.
    EXPECT_EQ(QDir(QFileInfo(Volume(1)).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"backup.zip"}));
    EXPECT_TRUE(writer.PartsLeftBehind().isEmpty());
}

TEST_F(ZipWriterSpanTest, AVolumeTooSmallForAHeaderIsNotEnoughRoom)
{
    TZipWriter writer;
    // 20 bytes leaves no room even for one entry header.
    PrepareSpan(writer, 20);
    AddSources(writer, 1000, 1);

    try {
        writer.CompressFiles();
        FAIL() << "no failure";
    } catch (const ENotEnoughRoom &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Not enough room to write archive"));
    }
    EXPECT_FALSE(QFileInfo::exists(Volume(2))) << "the volume being written is deleted";
}

TEST_F(ZipWriterSpanTest, WithoutAHandlerTheEngineAsksForEachDisk)
{
    TZipWriter writer;
    PrepareSpan(writer, 100000);
    // Without a handler every volume gets the same path, and the engine prompts for each disk
    // through the recorded interaction.
    writer.OnGetNextDisk = {};
    QDir().mkpath(QFileInfo(Volume(1)).absolutePath());
    QFile earlier(Volume(1));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier volume");
    earlier.close();
    AddSources(writer, 150000, 1);
    fixtures::ScopedRecording recording;
    recording.recorder().answers = {{1, false}};

    // The same file cannot take the second volume on a fixed drive: it is the first.
    EXPECT_THROW(writer.CompressFiles(), ENotEnoughRoom);
    ASSERT_EQ(recording.recorder().boxes.size(), 2);
    EXPECT_EQ(recording.recorder().boxes[0].text, QStringLiteral("Please insert disk 1 of the multi-disk set."));
    EXPECT_TRUE(recording.recorder().boxes[0].withCancel);
    EXPECT_EQ(recording.recorder().boxes[1].text, QStringLiteral("Please insert disk 2 of the multi-disk set."));
    EXPECT_EQ(ReadAll(Volume(1)), QByteArray("the earlier volume")) << "the earlier file stays whole";

    // With the recorded answer changed, the second run ends in a cancel instead.
    recording.recorder().answers = {{2, false}};
    AddSources(writer, 150000, 1);
    try {
        writer.CompressFiles();
        FAIL() << "no failure";
    } catch (const EUserCanceled &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("User canceled Zip operation"));
    }
}

} // namespace
