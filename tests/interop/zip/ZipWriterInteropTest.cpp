// Archives of the writer against the peer tools: `unzip -t`, `7z t` and
// Python's zipfile must accept them, and what they extract must equal the
// sources. Updates of archives that zip made must stay readable, and an
// update that dies half-way must leave the old archive as it was.

#include "ZipWriterInterop.h"

#include "zip/WrittenArchive.h"
#include "zip/ZipEntryWriter.h"
#include "zip/ZipWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace zip;
using namespace writerinterop;

namespace {

// The writer is given these bytes as they are, while the tools get them through fromLatin1, which
// maps each byte to one character of the same code.
const QByteArray kPassword = "Kennwort-2025";

// Six sources: compressible text, incompressible random bytes, a large mix of both, an empty file
// and two names beyond ASCII. Each round of the loop adds 90,000 text bytes and 30,000 random
// ones, so 21 rounds end at 2,520,000 bytes.
std::vector<Source> Sources()
{
    const QByteArray text = MailboxText(400000);
    const QByteArray random = RandomBytes(150000, 5);
    // Larger than a deflate block, so that several threads compress it.
    QByteArray store;
    while (store.size() < 2500000)
        store += text.mid(store.size() % 1000, 90000) + random.left(30000);
    return {{QStringLiteral("mailbox.txt"), text},
            {QStringLiteral("archive.pst"), store},
            {QStringLiteral("attachment.bin"), random},
            {QStringLiteral("empty.dat"), {}},
            {QStringLiteral("Persönliche Ordner.pst"), text.left(5000)},
            {QStringLiteral("Ελληνικά.txt"), "Greek name"}};
}

// name becomes the suffix of the test name; strength is only applied when encrypted is set.
struct Config
{
    const char *name;
    int level;
    bool encrypted;
    TEncryptStrength strength;
};

class ZipWriterInteropTest : public InteropFolder, public testing::WithParamInterface<Config>
{
};

// Each source goes under in/, the writer packs them all with an archive comment and a comment per
// entry, and the peers then test, extract and compare them byte for byte.
TEST_P(ZipWriterInteropTest, PeerToolsTestAndExtractOurArchive)
{
    const Config config = GetParam();
    const std::vector<Source> sources = Sources();
    QStringList files;
    for (const Source &source : sources)
        files.append(Write(QStringLiteral("in/") + source.name, source.data));

    const QString archive = Path(QStringLiteral("ours.zip"));
    TZipWriter writer;
    writer.PackLevel = config.level;
    if (config.encrypted) {
        writer.Password = kPassword;
        writer.EncryptStrength = config.strength;
    }
    writer.SetZipName(archive);
    writer.SetArchiveComment("Serravel backup\r\nsecond line");
    // Called before each entry; the comment is built from the entry name, so every entry carries
    // its own comment.
    writer.OnStartZip = [](TZipWriter &, const QString &, TZipHeaderInfo &header, bool &) {
        header.SetEntryComment("comment of " + header.EntryName().toUtf8());
    };
    writer.FilesList = files;
    // One entry per source is expected, the empty file included.
    ASSERT_EQ(writer.CompressFiles(), static_cast<int>(sources.size()));

    // Only ZIP 2.0 encryption or none goes to unzip and zipfile; AES archives are checked by 7z
    // alone.
    const bool aes = config.encrypted && config.strength != esPKStandard;
    const QString password = QString::fromLatin1(kPassword);
    if (!aes) {
        const TToolResult unzip = Run("unzip", {"-t", "-P", password, archive});
        EXPECT_EQ(unzip.exitCode, 0) << qPrintable(unzip.output);
        EXPECT_TRUE(unzip.output.contains(QStringLiteral("No errors detected"))) << qPrintable(unzip.output);
    }
    const TToolResult sevenZip = Run("7z", {"t", "-p" + password, archive});
    EXPECT_EQ(sevenZip.exitCode, 0) << qPrintable(sevenZip.output);

    const QString out = Path(QStringLiteral("out7z"));
    ASSERT_EQ(Run("7z", {"x", "-p" + password, "-o" + out, archive}).exitCode, 0);
    // The extracted files are looked up by bare name, so entries are expected without the in/
    // folder.
    for (const Source &source : sources)
        EXPECT_EQ(ReadFile(out + QLatin1Char('/') + source.name), source.data) << qPrintable(source.name);

    if (!aes) {
        // testzip() reads every entry and returns the first bad name, or None.
        const TToolResult python = RunPython(
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "z.setpassword(sys.argv[2].encode())\n"
            "print('testzip', z.testzip())\n"
            "print('comment', z.comment.decode())\n"
            "z.extractall(sys.argv[3])\n",
            {archive, password, Path(QStringLiteral("outpy"))});
        EXPECT_EQ(python.exitCode, 0) << qPrintable(python.output);
        EXPECT_TRUE(python.output.contains(QStringLiteral("testzip None"))) << qPrintable(python.output);
        // Only the first line of the archive comment is matched, since the comment holds a CRLF.
        EXPECT_TRUE(python.output.contains(QStringLiteral("comment Serravel backup"))) << qPrintable(python.output);
        for (const Source &source : sources)
            EXPECT_EQ(ReadFile(Path(QStringLiteral("outpy/")) + source.name), source.data) << qPrintable(source.name);
    }
}

// Levels 0 to 9 without encryption, then ZIP 2.0 and each AES strength; Aes192 uses level 0, so
// AES is also tried over stored data.
INSTANTIATE_TEST_SUITE_P(Writer, ZipWriterInteropTest,
                         testing::Values(Config{"Stored", 0, false, esPKStandard},
                                         Config{"Deflated1", 1, false, esPKStandard},
                                         Config{"Deflated2", 2, false, esPKStandard},
                                         Config{"Deflated3", 3, false, esPKStandard},
                                         Config{"Deflated6", 6, false, esPKStandard},
                                         Config{"Deflated9", 9, false, esPKStandard},
                                         Config{"Zip20", 6, true, esPKStandard},
                                         Config{"Aes128", 6, true, esAES128},
                                         Config{"Aes192", 0, true, esAES192},
                                         Config{"Aes256", 9, true, esAES256}),
                         [](const testing::TestParamInfo<Config> &info) { return std::string(info.param.name); });

// Entries just around the deflate block, where the workers hand the cipher
// one block after another, and an empty one: every peer must decrypt them to
// the original bytes. Salts and cipher headers are random on every run.
class ZipWriterCipherInteropTest : public InteropFolder, public testing::WithParamInterface<Config>
{
};

TEST_P(ZipWriterCipherInteropTest, EncryptedEntriesAroundTheBlockSizeExtractUnchanged)
{
    // The sizes below are built around this length, so entries end just before, on and just after
    // a block boundary.
    const int block = static_cast<int>(TZipEntryWriter::kBlockLength);
    const QByteArray text = MailboxText(4 * block);
    const QByteArray random = RandomBytes(block, 23);
    // Half the size in text, then random bytes, cut to size; for block - 1 that is (block - 1) / 2
    // text bytes and the rest random, and random alone is a full block, so the sum always reaches
    // size.
    const auto mixed = [&](int size) { return (text.left(size / 2) + random).left(size); };
    const std::vector<Source> sources = {{QStringLiteral("empty.pst"), {}},
                                         {QStringLiteral("below.pst"), mixed(block - 1)},
                                         {QStringLiteral("block.pst"), mixed(block)},
                                         {QStringLiteral("above.pst"), mixed(block + 1)},
                                         {QStringLiteral("several.pst"), text.left(3 * block + 7)}};
    QStringList files;
    for (const Source &source : sources)
        files.append(Write(QStringLiteral("in/") + source.name, source.data));

    const Config config = GetParam();
    const QString archive = Path(QStringLiteral("ciphered.zip"));
    TZipWriter writer;
    writer.PackLevel = config.level;
    // Four threads make the blocks of one entry compress in parallel, so their order toward the
    // cipher is exercised.
    writer.DeflateThreads = 4;
    writer.Password = kPassword;
    writer.EncryptStrength = config.strength;
    writer.SetZipName(archive);
    writer.FilesList = files;
    ASSERT_EQ(writer.CompressFiles(), static_cast<int>(sources.size()));

    // The archive is first read back with a reader from the test fixtures, which also reports each
    // entry's outcome; its entries are expected in the order of FilesList.
    const fixtures::WrittenArchive ours = fixtures::ReadWrittenArchive(archive, kPassword);
    ASSERT_EQ(ours.entries.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(ours.entries[i].outcome, TEntryOutcome::Ok) << qPrintable(sources[i].name);
        EXPECT_EQ(ours.entries[i].data, sources[i].data) << qPrintable(sources[i].name);
    }
    const QString password = QString::fromLatin1(kPassword);
    const QString out7z = Path(QStringLiteral("out7z"));
    // Asserted rather than expected, since the comparisons below would only repeat a failed
    // extraction.
    const TToolResult sevenZip = Run("7z", {"x", "-p" + password, "-o" + out7z, archive});
    ASSERT_EQ(sevenZip.exitCode, 0) << qPrintable(sevenZip.output);
    for (const Source &source : sources)
        EXPECT_EQ(ReadFile(out7z + QLatin1Char('/') + source.name), source.data) << qPrintable(source.name);
    if (config.strength != esPKStandard)
        return; // unzip and zipfile know no AES
    const TToolResult unzip = Run("unzip", {"-t", "-P", password, archive});
    EXPECT_EQ(unzip.exitCode, 0) << qPrintable(unzip.output);
    // Passing pwd to extractall decrypts every entry with the password.
    const TToolResult python = RunPython("import sys, zipfile\n"
                                         "zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[3], pwd=sys.argv[2].encode())\n",
                                         {archive, password, Path(QStringLiteral("outpy"))});
    ASSERT_EQ(python.exitCode, 0) << qPrintable(python.output);
    for (const Source &source : sources)
        EXPECT_EQ(ReadFile(Path(QStringLiteral("outpy/")) + source.name), source.data) << qPrintable(source.name);
}

INSTANTIATE_TEST_SUITE_P(Writer, ZipWriterCipherInteropTest,
                         testing::Values(Config{"Zip20Level1", 1, true, esPKStandard},
                                         Config{"Zip20Stored", 0, true, esPKStandard},
                                         Config{"Aes256Level1", 1, true, esAES256},
                                         Config{"Aes256Level6", 6, true, esAES256}),
                         [](const testing::TestParamInfo<Config> &info) { return std::string(info.param.name); });

class ZipWriterUpdateInteropTest : public InteropFolder
{
};

// zip writes an entry read from a pipe with a data descriptor (flag bit 3);
// its ZIP 2.0 check byte then comes from the time, not the CRC, so the copy
// must keep the bit and the descriptor.
TEST_F(ZipWriterUpdateInteropTest, EncryptedEntryWithDataDescriptorFromZipSurvivesAnUpdate)
{
    const QString archive = Path(QStringLiteral("fromzip.zip"));
    const QString password = QString::fromLatin1(kPassword);
    // printf repeats its format once per number from seq, and %.0s prints nothing of it, so zip
    // reads 500 copies of the 21-byte phrase, 10,500 bytes, from standard input, named by "-".
    const TToolResult zipped = RunShell("printf 'streamed from a pipe %.0s' $(seq 1 500) | zip -q -P \"$2\" \"$1\" -",
                                        {archive, password});
    ASSERT_EQ(zipped.exitCode, 0) << qPrintable(zipped.output);
    // The entry is decoded before the update so its data can be compared after it.
    const fixtures::WrittenArchive before = fixtures::ReadWrittenArchive(archive, kPassword);
    ASSERT_EQ(before.entries.size(), 1u);
    ASSERT_TRUE(before.entries[0].flags & 0x0008) << "zip no longer writes a data descriptor here";

    TZipWriter writer;
    writer.Password = kPassword;
    writer.SetZipName(archive);
    // The archive named here already exists, and the test expects the new file to be added to it,
    // not to replace it.
    writer.FilesList = {Write(QStringLiteral("added.txt"), "added by the writer")};
    ASSERT_EQ(writer.CompressFiles(), 1);

    const TToolResult unzip = Run("unzip", {"-t", "-P", password, archive});
    EXPECT_EQ(unzip.exitCode, 0) << qPrintable(unzip.output);
    EXPECT_TRUE(unzip.output.contains(QStringLiteral("No errors detected"))) << qPrintable(unzip.output);
    const TToolResult sevenZip = Run("7z", {"t", "-p" + password, archive});
    EXPECT_EQ(sevenZip.exitCode, 0) << qPrintable(sevenZip.output);
    const fixtures::WrittenArchive after = fixtures::ReadWrittenArchive(archive, kPassword);
    ASSERT_EQ(after.entries.size(), 2u);
    EXPECT_EQ(after.entries[0].outcome, TEntryOutcome::Ok);
    // The copied entry must still decrypt to the same bytes and stay first.
    EXPECT_EQ(after.entries[0].data, before.entries[0].data);
}

// A child process updates the archive with a large file and is killed while
// it writes; the old archive must be untouched and still pass the tools.
TEST_F(ZipWriterUpdateInteropTest, KilledUpdateLeavesTheOldArchiveIntact)
{
    const QString archive = Path(QStringLiteral("backup.zip"));
    {
        // The writer lives in its own scope, so it is destroyed before the archive is read back.
        TZipWriter writer;
        writer.SetZipName(archive);
        writer.FilesList = {Write(QStringLiteral("first.txt"), "first version")};
        ASSERT_EQ(writer.CompressFiles(), 1);
    }
    const QByteArray before = ReadFile(archive);
    // 96 MiB of random words that deflate cannot shrink; fillRange takes the count in 32-bit
    // words, 25,165,824 of them.
    QByteArray big(96 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(17);
    generator.fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    const QString bigFile = Write(QStringLiteral("big.bin"), big);

    QProcess child;
    // One deflate thread: on several, the child may finish before it is caught writing.
    child.start(QStringLiteral(SERRAVEL_ZIP_TOOL), {"zip", "-9", "-p", "1", archive, bigFile});
    ASSERT_TRUE(child.waitForStarted());
    // Kill once the temporary archive beside the old one has grown.
    QElapsedTimer timer;
    timer.start();
    bool writing = false;
    // Every 10 ms, for at most 20 seconds and while the child runs, the folder is scanned for a
    // *.part file over 1 MiB; Hidden is included so a name starting with a dot is also found.
    while (!writing && timer.elapsed() < 20000 && child.state() == QProcess::Running) {
        for (const QFileInfo &file : QDir(Path(QString())).entryInfoList({"*.part"}, QDir::Files | QDir::Hidden))
            writing = writing || file.size() > 1024 * 1024;
        QThread::msleep(10);
    }
    ASSERT_TRUE(writing) << "the child finished before it could be killed";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();

    // Byte for byte the same as before the child started.
    EXPECT_EQ(ReadFile(archive), before);
    // No password here, as the archive was written without one.
    const TToolResult unzip = Run("unzip", {"-t", archive});
    EXPECT_EQ(unzip.exitCode, 0) << qPrintable(unzip.output);
}

} // namespace
