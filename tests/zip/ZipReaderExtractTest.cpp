/*
 * Tests TZipReader's extraction to disk, to streams and to buffers, and its test-only runs. The
 * fixture writes an archive built by BuildEntryArchive to archive.zip and points the reader at the
 * dest folder. It sets overwrite and a password, and logs each event as a short line. Tests
 * compare that log, the return counts and the files found on disk. Cases cover FilesList and
 * DoAll, event order and skips, sort order during a run, cancel, passwords, CRC failures and
 * read-only targets.
 */
#include "zip/EntryArchive.h"
#include "zip/ZipBufferStream.h"
#include "zip/ZipContainers.h"
#include "zip/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace fixtures;
using namespace zip;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as "<missing>", so it never equals expected content and shows in the
    // failure message.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ReaderExtractTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_dest = m_temp.filePath("dest");
        m_reader.SetDestDir(m_dest);
        m_reader.OverwriteMode = Always;
        m_reader.Password = "geheim";
        // Log lines: "info count bytes", "start path", "end index", "skip reason name", "crc
        // index" and "complete count". A start handler also skips the entry whose path equals
        // m_skipInStart.
        m_reader.OnStartUnZipInfo = [this](TZipReader &, int count, qint64 bytes, bool &) {
            Log(QString("info %1 %2").arg(count).arg(bytes));
        };
        m_reader.OnStartUnZip = [this](TZipReader &reader, int index, QString &, bool &skip) {
            Log(QString("start %1").arg(reader.EntryFullPath(index)));
            skip = reader.EntryFullPath(index) == m_skipInStart;
        };
        m_reader.OnEndUnZip = [this](TZipReader &, int index, const QString &) {
            Log(QString("end %1").arg(index));
        };
        m_reader.OnSkippingFile = [this](TZipReader &, TSkipReason reason, const QString &name, int,
                                         bool &) { Log(QString("skip %1 %2").arg(reason).arg(name)); };
        m_reader.OnBadCRC = [this](TZipReader &, std::uint32_t, std::uint32_t, int index) {
            Log(QString("crc %1").arg(index));
        };
        m_reader.OnUnZipComplete = [this](TZipReader &, int count) { Log(QString("complete %1").arg(count)); };
    }

    void Open(const QByteArray &archive)
    {
        // Truncate makes a second Open replace the earlier archive. The close flushes every byte
        // before the reader opens the file.
        const QString path = m_temp.filePath("archive.zip");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(archive);
        file.close();
        m_reader.SetZipName(path);
    }

    void Log(const QString &line) { m_log.append(line); }

    // Every file and folder below the temporary folder, relative to it.
    QStringList Disk() const
    {
        // Includes archive.zip and hidden entries. Sorting makes the list comparable with the
        // expected one.
        QStringList paths;
        QDirIterator it(m_temp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QDir(m_temp.path()).relativeFilePath(it.next()));
        paths.sort();
        return paths;
    }

    QTemporaryDir m_temp;
    QString m_dest;
    TZipReader m_reader;
    QStringList m_log;
    QString m_skipInStart;
};

// One folder entry, two files inside it (one stored) and one file at the top. The file sizes are
// 10 + 5 + 3 = 18 bytes.
const std::vector<TTestEntry> kMailTree = {
    {R"(Mail\)", {}},
    {R"(Mail\Outlook.pst)", "0123456789"},
    {R"(Mail\archive.pst)", "abcde", kMethodStored},
    {"notes.txt", "xyz"},
};

} // namespace

TEST_F(ReaderExtractTest, FilesListChoosesByWildcardAndDoAllTakesEverything)
{
    struct Case
    {
        const char *what;
        QStringList filesList;
        bool doAll;
        bool recreateDirs;
        int result;
        QString info;
        QStringList disk; // below dest
    };
    // "mail\*.PST" matches both .pst entries, 10 + 5 = 15 bytes, despite the different case.
    // Without RecreateDirs the files land directly in dest.
    const std::vector<Case> cases = {
        {"wildcard without regard to case", {R"(mail\*.PST)"}, false, true, 2, "info 2 15",
         {"dest/Mail", "dest/Mail/Outlook.pst", "dest/Mail/archive.pst"}},
        {"any line", {"nothing", "*.TXT"}, false, true, 1, "info 1 3", {"dest/notes.txt"}},
        {"no match", {"nothing"}, false, true, 0, "info 0 0", {"dest"}},
        // Folders are passed over without RecreateDirs yet count as done with DoAll.
        {"all, flat", {}, true, false, 4, "info 3 18",
         {"dest/Outlook.pst", "dest/archive.pst", "dest/notes.txt"}},
        {"all, with folders", {}, true, true, 4, "info 4 18",
         {"dest/Mail", "dest/Mail/Outlook.pst", "dest/Mail/archive.pst", "dest/notes.txt"}},
    };
    Open(BuildEntryArchive(kMailTree));
    for (const Case &c : cases) {
        QDir(m_dest).removeRecursively();
        m_log.clear();
        m_reader.FilesList = c.filesList;
        m_reader.DoAll = c.doAll;
        m_reader.RecreateDirs = c.recreateDirs;

        EXPECT_EQ(m_reader.ExtractFiles(), c.result) << c.what;
        EXPECT_EQ(m_log.first(), c.info) << c.what;
        EXPECT_EQ(m_log.last(), QString("complete %1").arg(c.result)) << c.what;
        // Each run empties FilesList.
        EXPECT_TRUE(m_reader.FilesList.isEmpty()) << c.what;
        // The disk always holds archive.zip and the dest folder itself, even when nothing was
        // extracted.
        QStringList expected = c.disk;
        if (!expected.contains("dest"))
            expected.prepend("dest");
        expected.prepend("archive.zip");
        expected.sort();
        EXPECT_EQ(Disk(), expected) << c.what;
    }
    EXPECT_EQ(ReadFile(m_dest + "/Mail/Outlook.pst"), "0123456789");
}

TEST_F(ReaderExtractTest, EventsComeInOrderAndSkippedEntriesLeaveTheCount)
{
    // b.txt is encrypted with a password other than the reader's, so it is skipped with reason 0
    // and gets no end event. The handler passes over c.txt, which has a start event but no end and
    // is not counted.
    Open(BuildEntryArchive({{"a.txt", "first"},
                            {"b.txt", "secret", kMethodDeflated, esAES128, "anderes"},
                            {"c.txt", "third"},
                            {"d.txt", "fourth"}}));
    m_reader.DoAll = true;
    m_skipInStart = "c.txt";
    int totalPercent = -1;
    m_reader.OnTotalPercentDone = [&](TZipReader &, int percent) { totalPercent = percent; };

    EXPECT_EQ(m_reader.ExtractFiles(), 2);
    EXPECT_EQ(m_log, QStringList({"info 4 22", "start a.txt", "end 0", "start b.txt",
                                  "skip 0 b.txt", "start c.txt", "start d.txt", "end 3",
                                  "complete 2"}));
    // The skipped b.txt leaves the total; c.txt, passed over by the handler, stays.
    EXPECT_EQ(totalPercent, 69);

    m_log.clear();
    // This replaces the logging info handler. Stopping here ends the run before any entry, so only
    // the completion is logged.
    m_reader.OnStartUnZipInfo = [](TZipReader &, int, qint64, bool &stopNow) { stopNow = true; };
    m_reader.DoAll = true;
    EXPECT_EQ(m_reader.ExtractFiles(), 0);
    EXPECT_EQ(m_log, QStringList{"complete 0"});
}

TEST_F(ReaderExtractTest, RunWorksInArchiveOrderAndPutsTheSortedViewBack)
{
    // Load gives the name-sorted view, with a.txt at index 0.
    Open(BuildEntryArchive({{"z.txt", "last by name"}, {"a.txt", "first by name"}}));
    m_reader.SortMode = ByName;
    m_reader.LoadArchiveDirectory();
    ASSERT_EQ(m_reader.EntryFullPath(0), "a.txt");
    m_reader.DoAll = true;
    std::vector<int> indexes;
    m_reader.OnEndUnZip = [&](TZipReader &, int index, const QString &) { indexes.push_back(index); };

    // The run goes in archive order: z.txt first, reported as index 0. The sorted view and
    // SortMode are back once it is done.
    EXPECT_EQ(m_reader.ExtractFiles(), 2);
    // The slice skips the info line.
    EXPECT_EQ(m_log.mid(1, 2), QStringList({"start z.txt", "start a.txt"}));
    EXPECT_EQ(indexes, std::vector<int>({0, 1}));
    EXPECT_EQ(m_reader.EntryFullPath(0), "a.txt");
    EXPECT_EQ(m_reader.SortMode, ByName);
}

TEST_F(ReaderExtractTest, CancelEndsTheRunYetCompletesIt)
{
    Open(BuildEntryArchive({{"a.txt", QByteArray(100000, 'a')}, {"b.txt", "b"}}));
    m_reader.DoAll = true;
    // Cancel is requested at the first entry's start.
    m_reader.OnStartUnZip = [](TZipReader &reader, int, QString &, bool &) { reader.RequestCancel(); };

    // Even on cancel, OnUnZipComplete runs with 0 and FilesList is emptied. No file is written.
    EXPECT_THROW(m_reader.ExtractFiles(), EUserCanceled);
    EXPECT_EQ(m_log.last(), "complete 0");
    EXPECT_TRUE(m_reader.FilesList.isEmpty());
    EXPECT_FALSE(QFile::exists(m_dest + "/a.txt"));

    // Without message pumping nobody looks at the flag.
    m_reader.DoProcessMessages = false;
    m_reader.DoAll = true;
    EXPECT_EQ(m_reader.ExtractFiles(), 2);
    m_reader.OnStartUnZip = nullptr;
    m_reader.DoProcessMessages = true;
    m_reader.DoAll = true;
    // With the handler gone, a request left over from the previous run must not stop this one.
    EXPECT_EQ(m_reader.ExtractFiles(), 2) << "a request left over does not stop the next run";
}

TEST_F(ReaderExtractTest, StreamFormsStartEveryEntryAtTheBeginning)
{
    const QByteArray longer = QByteArray("Kontakte;").repeated(1000);
    Open(BuildEntryArchive({{"long.txt", longer},
                            {"short.txt", "short", kMethodStored, esAES256},
                            {"other.bin", "other"}}));
    TMemoryStream stream;

    // Both .txt entries are written to the same stream, each from position 0 and without
    // truncation. The stream therefore keeps long.txt's length and starts with the later
    // short.txt.
    EXPECT_EQ(m_reader.ExtractToStream("*.TXT", &stream), 2);
    EXPECT_EQ(stream.Bytes().size(), longer.size());
    EXPECT_TRUE(stream.Bytes().startsWith("short"));
    // A blank spec and a null stream both extract nothing.
    EXPECT_EQ(m_reader.ExtractToStream(" ", &stream), 0);
    EXPECT_EQ(m_reader.ExtractToStream("long.txt", nullptr), 0);

    // The password dialog's trial: one entry by index, OnBadPassword watched.
    TMemoryStream one;
    m_reader.SetEntrySelected(2, true);
    // Entry 2 is already selected, so the call extracts it along with entry 1, then clears the
    // selection.
    EXPECT_EQ(m_reader.ExtractIndexToStream(1, &one), 2) << "what is selected goes along";
    EXPECT_EQ(m_reader.SelectedCount(), 0);
    EXPECT_FALSE(m_reader.EntrySelected(2));
    // With a password that fails every check, nothing is extracted and OnBadPassword is asked
    // once.
    m_reader.Password = PasswordFailingEveryCheck(m_reader.ZipName());
    int asked = 0;
    m_reader.OnBadPassword = [&](TZipReader &, int, QByteArray &) { ++asked; };
    TMemoryStream none;
    EXPECT_EQ(m_reader.ExtractIndexToStream(1, &none), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_reader.FilesList.isEmpty());
}

TEST_F(ReaderExtractTest, BufferHoldsTheEntryOrFailsItWhenTooSmall)
{
    Open(BuildEntryArchive({{"a.txt", "0123456789"}, {"b.txt", "abc", kMethodStored, esPKStandard}}));

    QByteArray buffer;
    EXPECT_EQ(m_reader.ExtractToBuffer(buffer, 0), 1);
    EXPECT_EQ(buffer, "0123456789");
    buffer.clear();
    EXPECT_EQ(m_reader.ExtractToBuffer(buffer, 1), 1);
    EXPECT_EQ(buffer, "abc");

    // A buffer pre-sized to 4 bytes cannot hold the 10-byte entry. The call returns 0 and reports
    // a bad CRC for index 0.
    QByteArray small(4, '\0');
    m_log.clear();
    EXPECT_EQ(m_reader.ExtractToBuffer(small, 0), 0);
    EXPECT_TRUE(m_log.contains("crc 0"));

    // A wrong password for the PK-encrypted entry returns 0 and leaves the buffer empty.
    m_reader.Password = "falsch";
    QByteArray refused;
    EXPECT_EQ(m_reader.ExtractToBuffer(refused, 1), 0);
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(ReaderExtractTest, TestsCheckEveryEntryAndTouchNothingOnDisk)
{
    QByteArray archive = BuildEntryArchive({{"good.txt", "good data", kMethodStored},
                                            {"bad.txt", "bad data", kMethodStored},
                                            {"secret.txt", "secret", kMethodDeflated, esAES192},
                                            {R"(folder\)", {}}});
    // Changing the first byte of the stored "bad data" makes entry 1 fail its CRC.
    const qsizetype badData = archive.indexOf("bad data");
    archive[badData] = 'B';
    Open(archive);
    m_reader.RecreateDirs = false;
    const QStringList before = Disk();

    // A whole test reports failure if any entry fails. It writes nothing and restores DestDir,
    // RecreateDirs and DoAll.
    EXPECT_FALSE(m_reader.TestAllEntries());
    EXPECT_TRUE(m_log.contains("crc 1"));
    EXPECT_EQ(m_log.last(), "complete 3");
    EXPECT_EQ(Disk(), before);
    EXPECT_EQ(m_reader.DestDir(), m_dest);
    EXPECT_FALSE(m_reader.RecreateDirs);
    EXPECT_FALSE(m_reader.DoAll);

    // A single entry's result is kept: the second answer runs no test.
    for (const auto &[index, passed] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}}) {
        m_log.clear();
        EXPECT_EQ(m_reader.TestEntry(index), passed) << index;
        EXPECT_FALSE(m_log.isEmpty());
        m_log.clear();
        EXPECT_EQ(m_reader.TestEntry(index), passed) << index;
        EXPECT_TRUE(m_log.isEmpty()) << index;
    }
    m_log.clear();
    // A new password makes the whole test run again. secret.txt is then skipped with reason 0.
    m_reader.Password = PasswordFailingEveryCheck(m_reader.ZipName());
    EXPECT_FALSE(m_reader.TestAllEntries()) << "a whole test always runs again";
    EXPECT_TRUE(m_log.contains("skip 0 secret.txt"));
    // There are four entries, indexes 0 to 3, so index 4 throws EListError.
    EXPECT_THROW(m_reader.TestEntry(4), EListError);
    EXPECT_EQ(Disk(), before);
}

TEST_F(ReaderExtractTest, TestOfTheSelectionComparesWithWhatWasSelected)
{
    Open(BuildEntryArchive({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}));
    m_reader.LoadArchiveDirectory();
    // A single test before must not leave its selection behind.
    ASSERT_TRUE(m_reader.TestEntry(2));

    m_reader.SetEntrySelected(0, true);
    m_reader.SetEntrySelected(1, true);
    // Index -1 tests the selected entries, 0 and 1, and clears the selection. Called again with
    // nothing selected, it returns false.
    EXPECT_TRUE(m_reader.TestEntry(-1));
    EXPECT_EQ(m_reader.SelectedCount(), 0);
    EXPECT_FALSE(m_reader.TestEntry(-1)) << "nothing selected, nothing passed";
}

TEST_F(ReaderExtractTest, TimeCheckedZip20EntryUsesTheTimeAsWritten)
{
    // 25 o'clock is corrected to 23 when the directory is read; the cipher
    // header was made against the stored 25.
    for (const std::uint32_t dosTime : {kEntryDosTime, 0x5A21C940u}) {
        // Runs with the fixture's DOS time and with one stored with hour 25. The correct password
        // must pass and a wrong one must fail with skip reason 0.
        Open(BuildEntryArchive({{"a.txt", "streamed", kMethodDeflated, esPKStandard, "geheim", 0xFFFF,
                                 dosTime, true}}));
        m_reader.Password = "geheim";
        EXPECT_TRUE(m_reader.TestAllEntries()) << std::hex << dosTime;
        m_reader.Password = "falsch";
        m_log.clear();
        EXPECT_FALSE(m_reader.TestAllEntries()) << std::hex << dosTime;
        EXPECT_TRUE(m_log.contains("skip 0 a.txt")) << std::hex << dosTime;
    }
}

TEST_F(ReaderExtractTest, ReadOnlyTargetIsReplacedOnlyWhenAllowed)
{
    Open(BuildEntryArchive({{"mail.pst", "new"}}));
    QDir().mkpath(m_dest);
    const QString existing = m_dest + "/mail.pst";
    for (const bool replaceReadOnly : {false, true}) {
        QFile file(existing);
        // Write permission is restored first, because the earlier pass left the file read-only.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("old");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup));
        m_log.clear();
        m_reader.ReplaceReadOnly = replaceReadOnly;
        m_reader.DoAll = true;

        // If read-only files may not be replaced, nothing is extracted and "old" stays. The skip
        // is logged with reason 3 and the engine path, joined with a backslash.
        EXPECT_EQ(m_reader.ExtractFiles(), replaceReadOnly ? 1 : 0);
        EXPECT_EQ(ReadFile(existing), replaceReadOnly ? "new" : "old");
        EXPECT_EQ(m_log.contains(QString("skip 3 ") + m_dest + "\\mail.pst"), !replaceReadOnly)
            << m_log.join(" | ").toStdString();
    }
}
