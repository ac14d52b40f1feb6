/*
 * Tests the writer's option to test entries while the archive is still being written. A first test
 * checks TZipOutputFile's promise that every byte before InFileBefore() already reads back through
 * a separate reader, across rewrites inside and behind the buffer and a truncation. The fixture
 * then writes one set of files twice, testing after the end and testing while writing, logs the
 * reader's callbacks as text and compares the two logs. The while-writing path must therefore
 * report exactly as the after-the-end one. Further cases cover a changed or replaced archive,
 * another password, and cancellation during the test and during writing.
 */
#include "zip/ZipWriter.h"

#include "fixtures/RandomData.h"
#include "zip/ZipOutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using fixtures::RandomData;
using namespace zip;

// Appends numbered text lines until there are at least Size bytes, then cuts to exactly Size. The
// seed keeps the files different and the text compresses well. A size of 0 gives an empty array.
QByteArray TextData(int size, int seed)
{
    QByteArray data;
    for (int line = 0; data.size() < size; ++line)
        data += "Message " + QByteArray::number(seed) + " line " + QByteArray::number(line) + " of the export\r\n";
    data.truncate(size);
    return data;
}

// Counts this process's threads from the entries under /proc/self/task. Comparing counts taken
// before and after shows whether a tester thread was left behind.
int RunningThreads()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The hand-over to the tester rests on this: every byte before
// InFileBefore() reads back through another reader of the file as written.
TEST(ZipOutputFileTest, BytesBeforeInFileBeforeAreInTheFileForAnotherReader)
{
    constexpr int kBuffer = 4096;
    struct Step
    {
        const char *what;
        std::function<void(TZipOutputFile &, QByteArray &)> apply;
    };
    // Writes Bytes at the output's current position and copies them into Expected at the same
    // place, growing Expected only when the write reaches past its end. For example, 30 bytes at
    // offset 0 of a 300-byte Expected replace bytes 0 to 29.
    const auto write = [](TZipOutputFile &output, QByteArray &expected, const QByteArray &bytes) {
        const qint64 at = output.Position();
        output.WriteBuffer(bytes.constData(), bytes.size());
        if (expected.size() < at + bytes.size())
            expected.resize(at + bytes.size());
        expected.replace(at, bytes.size(), bytes);
    };
    const std::vector<Step> steps = {
        {"a header and data inside the buffer",
         [&](TZipOutputFile &out, QByteArray &expected) { write(out, expected, RandomData(300, 1)); }},
        {"the header rewritten inside the buffer",
         [&](TZipOutputFile &out, QByteArray &expected) {
             const qint64 end = out.Position();
             // After the first step End is 300, so this goes back to offset 0, which is still
             // inside the buffer.
             out.Seek(end - 300, soBeginning);
             write(out, expected, QByteArray(30, 'H'));
             out.Seek(end, soBeginning);
         }},
        {"data past several buffers",
         [&](TZipOutputFile &out, QByteArray &expected) { write(out, expected, RandomData(3 * kBuffer + 17, 2)); }},
        {"the header rewritten after its buffer was written",
         [&](TZipOutputFile &out, QByteArray &expected) {
             const qint64 end = out.Position();
             // Offset 300 lies in the first buffer, which the 3 * 4096 + 17 bytes written since
             // have pushed to the file, so this rewrite must reach bytes that are already out.
             out.Seek(300, soBeginning);
             write(out, expected, QByteArray(30, 'L'));
             out.Seek(end, soBeginning);
         }},
        {"an entry taken back and written again",
         [&](TZipOutputFile &out, QByteArray &expected) {
             const qint64 start = out.Position();
             write(out, expected, RandomData(2 * kBuffer, 3));
             out.Seek(start, soBeginning);
             // Cutting the size back to Start drops the 8192 bytes just written. Expected is
             // truncated to match before the shorter replacement is written.
             out.SetSize(start);
             expected.truncate(start);
             write(out, expected, RandomData(kBuffer / 2, 4));
         }},
    };

    QTemporaryDir folder;
    TZipOutputFile output(folder.filePath(QStringLiteral("out.zip")), kBuffer);
    // The reader is opened once, before anything is written, and kept open. Each check therefore
    // reads the file through a second handle.
    QFile reader(output.ReadablePath());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    QByteArray expected;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(output, expected);
        // InFileBefore may lag behind what was written but must never pass it, and every byte
        // before it must already match.
        const qint64 inFile = output.InFileBefore();
        ASSERT_LE(inFile, expected.size());
        reader.seek(0);
        EXPECT_EQ(reader.read(inFile), expected.left(inFile));
    }
    // After Flush nothing is held back, so InFileBefore must reach the full size and the whole
    // file must match.
    output.Flush();
    EXPECT_EQ(output.InFileBefore(), expected.size());
    reader.seek(0);
    EXPECT_EQ(reader.readAll(), expected);
}

class ZipTestWhileWritingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Small entries that share the output's buffer, an empty one, a stored
        // one and one of several deflate blocks whose local header is written
        // again long after its buffer went to the file.
        for (int i = 0; i < 30; ++i)
            m_files << Write(QStringLiteral("mail%1.eml").arg(i), TextData(500 + 97 * i, i));
        // The inserts at 3, 10 and 20 place the special entries between the mail files, so more
        // entries are written after each of them.
        m_files.insert(3, Write(QStringLiteral("empty.txt"), {}));
        m_files.insert(10, Write(QStringLiteral("large.pst"), TextData(3 * 1024 * 1024 + 555, 99)));
        m_files.insert(20, Write(QStringLiteral("stored.bin"), StoredData()));
    }

    // The same seed gives the same bytes every time, which lets the damage case find this entry's
    // data in the archive. The .bin name matches NoCompressList, so the entry is stored
    // uncompressed.
    static QByteArray StoredData() { return RandomData(100000, 77); }

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // How one run varies: the password and encryption, a step run between writing and testing, and
    // the entry index at which to cancel (-1 never matches an index).
    struct Setup
    {
        QByteArray password;
        TEncryptStrength strength = esPKStandard;
        // Between the writing and the test of the finished archive.
        std::function<void(TZipWriter &, const QString &archive)> between;
        // Asked for the entry at this index when its test starts.
        int cancelAt = -1;
    };

    // What one run produced: the callback log, whether it ended in EUserCanceled, the result of
    // TestAllEntries, the count of entries whose test was taken over from writing, and the last
    // percentage reported (-1 if none).
    struct Outcome
    {
        QStringList events;
        bool canceled = false;
        bool passed = false;
        int takenFromWriting = 0;
        int lastPercent = -1;
    };

    // Writes the files as one archive and tests it with the same component, as a backup does.
    Outcome WriteAndTest(bool testWhileWriting, const Setup &setup)
    {
        // Each mode writes to its own archive name, so the two runs of one case never share a
        // file. Any archive left by an earlier case is removed first.
        const QString archive = m_folder.filePath(testWhileWriting ? QStringLiteral("while.zip")
                                                                   : QStringLiteral("after.zip"));
        QFile::remove(archive);
        TZipWriter writer;
        writer.TestWhileWriting = testWhileWriting;
        writer.PackLevel = 1;
        writer.NoCompressList = {QStringLiteral("*.bin")};
        writer.Password = setup.password;
        writer.EncryptStrength = setup.strength;
        writer.SetZipName(archive);
        writer.FilesList = m_files;
        // Every file must be written before the test of the archive begins.
        EXPECT_EQ(writer.CompressFiles(), m_files.size());
        if (setup.between)
            setup.between(writer, archive);

        Outcome outcome;
        QStringList &log = outcome.events;
        writer.OnStartUnZipInfo = [&](TZipReader &, int count, qint64 bytes, bool &) {
            log << QStringLiteral("info %1 %2").arg(count).arg(bytes);
        };
        writer.OnStartUnZip = [&](TZipReader &reader, int index, QString &, bool &) {
            log << QStringLiteral("start %1").arg(index);
            // The cancel is requested from the start callback of the chosen entry, so the test
            // stops there in both modes.
            if (index == setup.cancelAt)
                reader.RequestCancel();
        };
        writer.OnEndUnZip = [&](TZipReader &, int index, const QString &) { log << QStringLiteral("end %1").arg(index); };
        writer.OnBadCRC = [&](TZipReader &, std::uint32_t, std::uint32_t, int index) {
            log << QStringLiteral("bad crc %1").arg(index);
        };
        writer.OnSkippingFile = [&](TZipReader &, TSkipReason reason, const QString &name, int index, bool &) {
            log << QStringLiteral("skip %1 %2 %3").arg(index).arg(int(reason)).arg(name);
        };
        writer.OnUnZipComplete = [&](TZipReader &, int count) { log << QStringLiteral("complete %1").arg(count); };
        // The reported percentage must never go down during a run.
        writer.OnTotalPercentDone = [&](TZipReader &, int percent) {
            EXPECT_GE(percent, outcome.lastPercent);
            outcome.lastPercent = percent;
        };
        // A cancel arrives as EUserCanceled thrown out of TestAllEntries. It is caught and
        // recorded so the two modes can be compared.
        try {
            outcome.passed = writer.TestAllEntries();
        } catch (const EUserCanceled &) {
            outcome.canceled = true;
        }
        // Read after the test, even a canceled one, to see how many entries it took from the test
        // done while writing.
        outcome.takenFromWriting = writer.TestedWhileWriting();
        return outcome;
    }

    QTemporaryDir m_folder;
    QStringList m_files;
};

// Every entry is tested while it is written, and reads back only once its
// bytes are final: a test that read an entry too early would fail it there,
// and the test of the finished archive would read it again.
TEST_F(ZipTestWhileWritingTest, EveryEntryPassesWhileWrittenAndTheTestReportsAsAfterTheEnd)
{
    // A backup renames its archive into place before the test.
    const auto renameIntoPlace = [](TZipWriter &writer, const QString &archive) {
        const QString target = archive + QStringLiteral(".kel");
        QFile::remove(target);
        ASSERT_TRUE(QFile::rename(archive, target));
        writer.SetZipName(target);
    };
    for (TEncryptStrength strength : {esPKStandard, esAES256}) {
        for (const QByteArray &password : {QByteArray(), QByteArray("secret")}) {
            // Without a password nothing is encrypted, so AES is tried only with one. That leaves
            // three pairs of password and strength, each run with and without the rename.
            if (password.isEmpty() && strength != esPKStandard)
                continue;
            for (bool renamed : {false, true}) {
                SCOPED_TRACE(QStringLiteral("password '%1', strength %2, %3")
                                 .arg(password)
                                 .arg(strength)
                                 .arg(renamed ? "renamed" : "where written")
                                 .toStdString());
                Setup setup{password, strength, {}, -1};
                if (renamed)
                    setup.between = renameIntoPlace;
                const Outcome after = WriteAndTest(false, setup);
                // The after-the-end run must take nothing from writing. The while-writing run must
                // take all 33 entries: the 30 mail files plus the 3 inserted ones.
                const Outcome whileWriting = WriteAndTest(true, setup);
                EXPECT_TRUE(whileWriting.passed);
                EXPECT_EQ(whileWriting.events, after.events);
                EXPECT_EQ(whileWriting.lastPercent, 100);
                EXPECT_EQ(whileWriting.takenFromWriting, m_files.size());
                EXPECT_EQ(after.takenFromWriting, 0);
            }
        }
    }
}

// What was tested while writing holds only for that file as written and
// that password; otherwise each entry is read again and its failure reported
// as by a test after the end.
TEST_F(ZipTestWhileWritingTest, AnArchiveChangedSinceOrTestedWithAnotherPasswordIsTestedAgain)
{
    // Flips one bit 500 bytes into the stored entry, found by its first 64 bytes since stored data
    // appears unchanged in the archive. The modification time is then moved forward by two
    // seconds.
    const auto damageStoredEntry = [](TZipWriter &, const QString &archive) {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf(StoredData().left(64));
        ASSERT_GE(at, 0);
        bytes[at + 500] = static_cast<char>(bytes[at + 500] ^ 0x20);
        file.seek(0);
        file.write(bytes);
        // As any later change does, whatever the clock's resolution.
        file.setFileTime(QFileInfo(file).lastModified().addSecs(2), QFileDevice::FileModificationTime);
    };
    // Copying, removing and renaming back leaves a different file under the same name with the
    // same bytes. The case therefore passes, yet every entry must still be read again.
    const auto replaceByCopy = [](TZipWriter &, const QString &archive) {
        const QString copy = archive + QStringLiteral(".copy");
        ASSERT_TRUE(QFile::copy(archive, copy));
        ASSERT_TRUE(QFile::remove(archive));
        ASSERT_TRUE(QFile::rename(copy, archive));
    };
    // Changes only the password the test uses, so every encrypted entry must fail as it would in a
    // test after the end.
    const auto otherPassword = [](TZipWriter &writer, const QString &) { writer.Password = "other"; };
    struct Case
    {
        const char *what;
        Setup setup;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"a byte of an entry changed", {{}, esPKStandard, damageStoredEntry, -1}, false},
        {"another file put in its place", {{}, esPKStandard, replaceByCopy, -1}, true},
        {"another password, AES", {"secret", esAES256, otherPassword, -1}, false},
        {"another password, ZIP 2.0", {"secret", esPKStandard, otherPassword, -1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome after = WriteAndTest(false, c.setup);
        const Outcome whileWriting = WriteAndTest(true, c.setup);
        EXPECT_EQ(whileWriting.passed, c.passes);
        EXPECT_EQ(whileWriting.events, after.events);
        EXPECT_EQ(whileWriting.takenFromWriting, 0);
    }
}

TEST_F(ZipTestWhileWritingTest, CancelDuringTheTestEndsItAsAfterTheEndAndLeavesNoThread)
{
    const int threadsBefore = RunningThreads();
    // The cancel points are spread over the start, the middle and the end of the 33 entries.
    for (int cancelAt : {0, 11, 32}) {
        SCOPED_TRACE(cancelAt);
        const Setup setup{"secret", esAES256, {}, cancelAt};
        const Outcome after = WriteAndTest(false, setup);
        const Outcome whileWriting = WriteAndTest(true, setup);
        EXPECT_TRUE(whileWriting.canceled);
        EXPECT_EQ(whileWriting.events, after.events);
        // Compared with the count taken before the loop, so no canceled test may leave a thread
        // running.
        EXPECT_EQ(RunningThreads(), threadsBefore);
    }
}

TEST_F(ZipTestWhileWritingTest, CancelWhileWritingLeavesNoArchiveAndNoThread)
{
    const QString archive = m_folder.filePath(QStringLiteral("canceled.zip"));
    const int threadsBefore = RunningThreads();
    int peakThreads = 0;
    TZipWriter writer;
    writer.TestWhileWriting = true;
    writer.DeflateThreads = 1;
    writer.SetZipName(archive);
    writer.FilesList = m_files;
    int written = 0;
    // Records the peak thread count while entries are still being written, and requests the cancel
    // after the 25th entry is written.
    writer.OnEndZip = [&](TZipWriter &component, const QString &, qint64, qint64, qint64) {
        peakThreads = std::max(peakThreads, RunningThreads());
        if (++written == 25)
            component.RequestCancel();
    };
    EXPECT_THROW(writer.CompressFiles(), EUserCanceled);
    // A peak above the starting count shows that a separate tester thread was running during the
    // writing.
    EXPECT_GT(peakThreads, threadsBefore) << "the entries were tested on a thread of their own";
    EXPECT_EQ(RunningThreads(), threadsBefore);
    // The canceled archive must not be left under its name.
    EXPECT_FALSE(QFile::exists(archive));
}

} // namespace
