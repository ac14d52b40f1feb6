/*
 * Exercises TZipEntryExtractor against archives built in memory by BuildEntryArchive, written to a
 * temporary folder and read back through TZipReader. The fixture sets up one TZipReader per test
 * with a destination, an overwrite mode, a password, and event handlers that record skips, CRC
 * failures and finished entries. RunArchive loads the archive's directory, prepares a TExtractRun
 * and hands each entry, in index order, to a single extractor. The tests then check what landed on
 * disk, in the stream or in the memory block, and what the recorded events say. They cover path
 * containment, passwords, overwrite rules, letter case, damaged or truncated data, large entries
 * and the Stream, Memory and Test targets.
 */
#include "zip/ZipEntryExtractor.h"

#include "fixtures/ScopedFileSizeLimit.h"
#include "zip/EntryArchive.h"
#include "zip/ZipBufferStream.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipLib.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace fixtures;
using namespace zip;

namespace {

// Creates the parent folders first so nested paths can be written. A failed open ends only this
// helper, because ASSERT_TRUE returns from the void function it sits in; the calling test goes on.
void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields the marker "<missing>", so an absent file never compares
    // equal to expected contents, not even empty ones.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Several MiB, so that the target is written on a thread of its own, and
// varied enough that deflate gives many blocks.
QByteArray LargeData()
{
    QByteArray data;
    // Appends numbered pieces until the buffer reaches 9 << 20 = 9,437,184 bytes. The unsigned
    // 32-bit product wraps, so the numbers vary in length and digits.
    for (std::uint32_t i = 0; data.size() < 9 << 20; ++i)
        data += "Nachricht " + QByteArray::number(i * 2654435761u) + ';';
    return data;
}

// One recorded OnSkippingFile call. The defaulted equality lets tests compare whole vectors of
// them with EXPECT_EQ.
struct TSkipped
{
    TSkipReason reason;
    QString name;
    bool operator==(const TSkipped &) const = default;
};

class EntryExtractorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_dest = m_temp.filePath("dest");
        QDir().mkpath(m_dest);
        // Every test starts from these settings: folders are recreated, existing files are always
        // replaced, and the password is the one the built archives expect unless a case sets
        // another.
        m_reader.SetDestDir(m_dest);
        m_reader.RecreateDirs = true;
        m_reader.OverwriteMode = Always;
        m_reader.Password = "geheim";
        // Records the reason and the name of each skipped entry. The index and the bool it may set
        // are ignored.
        m_reader.OnSkippingFile = [this](TZipReader &, TSkipReason reason, const QString &name, int,
                                         bool &) { m_skipped.push_back({reason, name}); };
        // Only the entry index of a CRC failure is kept; the two CRC values are ignored.
        m_reader.OnBadCRC = [this](TZipReader &, std::uint32_t, std::uint32_t, int index) {
            m_badCrc.push_back(index);
        };
        m_reader.OnEndUnZip = [this](TZipReader &, int index, const QString &) { m_ended.push_back(index); };
    }

    // Extracts every entry of an archive made from `entries` in one run.
    TExtractRun Run(const std::vector<TTestEntry> &entries,
                    TExtractTarget target = TExtractTarget::Files)
    {
        // Each call writes the same archive.zip, replacing the one from an earlier call in the
        // same test.
        const QString path = m_temp.filePath("archive.zip");
        WriteFile(path, BuildEntryArchive(entries));
        return RunArchive(path, target);
    }

    TExtractRun RunArchive(const QString &path, TExtractTarget target = TExtractTarget::Files,
                           std::function<void()> checkCancel = [] {})
    {
        // The directory is loaded from the file as it stands at this moment. The last test relies
        // on this to truncate the file afterwards.
        m_reader.SetZipName(path);
        m_reader.LoadArchiveDirectory();
        // Opened for reading with an 8192-byte buffer. The extractor reads entry data from this
        // stream, while m_reader gives each entry's info. Both objects live only for this call.
        TLFNFileStream archive(path, 8192, false, fmOpenRead);
        // The default checkCancel does nothing. One test passes a callback that throws in order to
        // cancel the run.
        TZipEntryExtractor extractor(m_reader, archive, std::move(checkCancel));
        TExtractRun run;
        run.target = target;
        run.stream = &m_stream;
        run.memory = &m_memory;
        // chosenCount starts at the number of entries, and totalBytes at the sum of their
        // uncompressed sizes. The tests expect chosenCount to drop for each entry that fails or is
        // skipped: six entries with three skipped end at 3.
        run.chosenCount = m_reader.EntryCount();
        for (int i = 0; i < m_reader.EntryCount(); ++i)
            run.totalBytes += m_reader.EntryUncompressedSize(i);
        // Entries are extracted strictly in index order with one shared run, so its counters
        // accumulate across entries.
        for (int i = 0; i < m_reader.EntryCount(); ++i)
            extractor.Extract(i, m_reader.EntryInfo(i), run);
        return run;
    }

    void ExtractWithAWrongPasswordPassingTheCheckByte(const TTestEntry &entry);

    // Lists everything below a folder as paths relative to the temporary folder, with a trailing
    // slash for directories. A symbolic link is listed but never descended into, so a linked
    // folder's contents show only under its real path.
    QStringList FilesBelow(const QString &folder) const
    {
        QStringList files;
        // Hidden entries are included so that leftover temporary files would show up too.
        for (const QFileInfo &info :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString name = QDir(m_temp.path()).relativeFilePath(info.filePath());
            files.append(info.isDir() && !info.isSymLink() ? name + "/" : name);
            if (info.isDir() && !info.isSymLink())
                files += FilesBelow(info.filePath());
        }
        return files;
    }

    QTemporaryDir m_temp;
    QString m_dest;
    TZipReader m_reader;
    // Receives the output of the Stream target; m_memory receives the output of the Memory target.
    TMemoryStream m_stream;
    QByteArray m_memory;
    // Filled by the SetUp handlers, which append across runs. Tests clear the vectors they check
    // between cases.
    std::vector<TSkipped> m_skipped;
    std::vector<int> m_badCrc;
    std::vector<int> m_ended;
};

} // namespace

TEST_F(EntryExtractorTest, EntriesLandBelowTheDestinationAndNowhereElse)
{
    const QString outside = m_temp.filePath("outside");
    QDir().mkpath(outside);
    // A symbolic link inside the destination points at a folder outside it. An entry routed
    // through it must not land there.
    ASSERT_TRUE(QFile::link(outside, m_dest + "/link"));
    const QByteArray text = QByteArray("Posteingang\r\n").repeated(3000);

    const TExtractRun run = Run({
        {R"(docs\a.txt)", text},
        {R"(docs\sub\)", {}},
        {R"(..\evil.txt)", "x"},
        {R"(docs\..\..\evil2.txt)", "x"},
        {R"(C:\abs\c.txt)", "absolute", kMethodStored},
        {R"(link\x.txt)", "through a link"},
    });

    EXPECT_EQ(run.doneCount, 3);
    EXPECT_EQ(run.chosenCount, 3);
    EXPECT_EQ(ReadFile(m_dest + "/docs/a.txt"), text);
    EXPECT_EQ(ReadFile(m_dest + "/abs/c.txt"), "absolute") << "a drive letter never picks the target";
    EXPECT_TRUE(QFileInfo(m_dest + "/docs/sub").isDir());
    // An extracted file carries the entry's DOS date and time as its modification time.
    EXPECT_EQ(QFileInfo(m_dest + "/docs/a.txt").lastModified(),
              platform::ToQDateTime(DosDateTimeToDateTime(kEntryDosTime)));
    // The full listing of the temporary folder proves nothing was written beside the destination,
    // including into outside/ through the link.
    EXPECT_EQ(FilesBelow(m_temp.path()),
              QStringList({"archive.zip", "dest/", "dest/abs/", "dest/abs/c.txt", "dest/docs/",
                           "dest/docs/a.txt", "dest/docs/sub/", "dest/link", "outside/"}));
    // All three refusals are reported as create errors, whether the path climbs with .. or passes
    // the link.
    ASSERT_EQ(m_skipped.size(), 3u);
    for (const TSkipped &skipped : m_skipped)
        EXPECT_EQ(skipped.reason, srCreateError) << skipped.name.toStdString();
}

TEST_F(EntryExtractorTest, EmptyDestinationWritesOnlyWhereOnStartUnZipSays)
{
    // With no destination set, an entry is written only where OnStartUnZip puts it.
    m_reader.SetDestDir("");
    const QString chosen = m_temp.filePath("chosen/profile/outlook.pst");
    // Only index 1 is given a full path. Index 0 keeps its archive name and fails.
    m_reader.OnStartUnZip = [&](TZipReader &, int index, QString &fileName, bool &) {
        if (index == 1)
            fileName = chosen;
    };

    const TExtractRun run = Run({{R"(Windows\win.ini)", "no"}, {"outlook.pst", "mail"}});

    EXPECT_EQ(run.doneCount, 1);
    EXPECT_EQ(ReadFile(chosen), "mail");
    // The skipped name is reported with a leading backslash in front of the archive's path.
    EXPECT_EQ(m_skipped, std::vector<TSkipped>({{srCreateError, R"(\Windows\win.ini)"}}));
}

TEST_F(EntryExtractorTest, PasswordsComeFromOnBadPasswordAndStayForLaterEntries)
{
    const std::vector<TTestEntry> entries = {
        {"zip20.txt", "first", kMethodDeflated, esPKStandard},
        {"aes.txt", "second", kMethodStored, esAES256},
    };
    struct Case
    {
        const char *what;
        QByteArray password;
        QByteArray answer; // what OnBadPassword gives back; empty: no handler
        int done;
        int asked;
    };
    const QString path = m_temp.filePath("archive.zip");
    WriteFile(path, BuildEntryArchive(entries));
    const QByteArray wrong = PasswordFailingEveryCheck(path);
    // "knows better" asks once, and the password the handler gives stays in effect for the second
    // entry. "gives up" hands the wrong password back, so each entry asks once and both are
    // skipped. With no handler nothing is asked and both are skipped.
    const std::vector<Case> cases = {
        {"right at once", "geheim", "", 2, 0},
        {"wrong, handler knows better", wrong, "geheim", 2, 1},
        {"empty goes straight to the handler", "", "geheim", 2, 1},
        {"wrong, handler gives up", wrong, wrong, 0, 2},
        {"wrong, no handler", wrong, "", 0, 0},
    };
    for (const Case &c : cases) {
        m_skipped.clear();
        m_reader.Password = c.password;
        int asked = 0;
        // The handler is reset for each case. That way a lambda from an earlier case, which
        // captures that case's loop locals by reference, is never called.
        m_reader.OnBadPassword = nullptr;
        if (!c.answer.isEmpty())
            m_reader.OnBadPassword = [&](TZipReader &, int, QByteArray &password) {
                ++asked;
                password = c.answer;
            };
        const TExtractRun run = RunArchive(path, TExtractTarget::Test);
        EXPECT_EQ(run.doneCount, c.done) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        // Each entry that is not done is skipped exactly once, and only for a bad password.
        EXPECT_EQ(m_skipped.size(), static_cast<std::size_t>(2 - c.done)) << c.what;
        for (const TSkipped &skipped : m_skipped)
            EXPECT_EQ(skipped.reason, srBadPassword) << c.what;
    }
}

TEST_F(EntryExtractorTest, WrongPasswordPassingTheCheckByteSkipsTheEntryNotTheRun)
{
    const TTestEntry small{"a.txt", QByteArray("Kalender;").repeated(5000), kMethodDeflated, esPKStandard};
    // Stored: all of it is written before the CRC shows the password wrong.
    const TTestEntry large{"a.txt", LargeData(), kMethodStored, esPKStandard};
    // Runs once for a small deflated entry and once for a large stored one, each time in a freshly
    // emptied destination.
    for (const TTestEntry &entry : {small, large}) {
        SCOPED_TRACE(entry.data.size());
        m_skipped.clear();
        QDir(m_dest).removeRecursively();
        QDir().mkpath(m_dest);
        ExtractWithAWrongPasswordPassingTheCheckByte(entry);
    }
}

void EntryExtractorTest::ExtractWithAWrongPasswordPassingTheCheckByte(const TTestEntry &entry)
{
    const QString path = m_temp.filePath("archive.zip");
    // The encrypted entry comes first and a plain b.txt follows, to show that the run continues
    // past the failure.
    WriteFile(path, BuildEntryArchive({entry, {"b.txt", "plain"}}));

    // Find a wrong password that the one-byte check lets through.
    m_reader.SetZipName(path);
    m_reader.LoadArchiveDirectory();
    const QByteArray archive = ReadFile(path);
    QByteArray wrong;
    // Tries falsch0, falsch1 and so on until one passes CheckPassword for entry 0. Each candidate
    // gets a fresh decoder and a reset read position, because the check reads from that position
    // onward.
    for (int i = 0; wrong.isEmpty(); ++i) {
        const QByteArray candidate = "falsch" + QByteArray::number(i);
        TEntryDecoder decoder(EntryDataOf(m_reader.EntryInfo(0)));
        // 30 + 5 is taken as the start of entry 0's data: the fixed 30-byte local header plus the
        // five-byte name a.txt.
        qsizetype position = 30 + 5;
        // Serves reads straight out of the archive bytes, advancing position and reporting the
        // full requested length as read.
        const auto read = [&](std::span<std::uint8_t> target) {
            std::copy_n(archive.constData() + position, target.size(), target.begin());
            position += static_cast<qsizetype>(target.size());
            return target.size();
        };
        if (decoder.CheckPassword(candidate, read) == TPasswordCheck::Passed)
            wrong = candidate;
    }
    m_reader.Password = wrong;

    const TExtractRun run = RunArchive(path);
    // Only a.txt is skipped, and as a bad password. It leaves no file behind, and b.txt is still
    // written.
    EXPECT_EQ(run.doneCount, 1) << "the run went on to the next entry";
    EXPECT_EQ(m_skipped, std::vector<TSkipped>({{srBadPassword, "a.txt"}}));
    EXPECT_EQ(FilesBelow(m_dest), QStringList{"dest/b.txt"}) << "no garbage left behind";
    EXPECT_EQ(ReadFile(m_dest + "/b.txt"), "plain");
}

TEST_F(EntryExtractorTest, OlderMethodsAreReportedAndNeverWritten)
{
    std::vector<int> messages;
    // Records each message id and leaves the answer as it was given.
    m_reader.OnHandleMessage = [&](TZipReader &, int id, const QString &, const QString &,
                                   std::uint32_t, int &) { messages.push_back(id); };
    std::vector<TTestEntry> entries;
    // The two entries carry method numbers 1 and 6 in the last field of TTestEntry, methods the
    // extractor does not handle; the data itself is stored.
    for (const std::uint16_t method : {1, 6})
        entries.push_back({QString("m%1.bin").arg(method), "imploded?", kMethodStored, kNoCipher,
                           "geheim", method});

    const TExtractRun run = Run(entries);
    EXPECT_EQ(run.doneCount, 0);
    // Both entries are skipped as an unknown method rather than as bad CRCs. Each one raises
    // message 197, and nothing is written.
    EXPECT_EQ(m_skipped, std::vector<TSkipped>({{srUnknownMethod, "m1.bin"}, {srUnknownMethod, "m6.bin"}}));
    EXPECT_TRUE(m_badCrc.empty()) << "the data is not damaged";
    EXPECT_EQ(messages, std::vector<int>({197, 197}));
    EXPECT_EQ(FilesBelow(m_dest), QStringList());

    messages.clear();
    m_skipped.clear();
    // In a Test run the same skips are reported, but no message is raised.
    Run(entries, TExtractTarget::Test);
    EXPECT_TRUE(messages.empty()) << "a test shows no message";
    EXPECT_EQ(m_skipped, std::vector<TSkipped>({{srUnknownMethod, "m1.bin"}, {srUnknownMethod, "m6.bin"}}))
        << "but reports the method all the same";
}

TEST_F(EntryExtractorTest, ExistingFilesFollowTheOverwriteMode)
{
    // The entry's date is 1 Jan 2025; the existing file is older or newer.
    const QDateTime entryTime = platform::ToQDateTime(DosDateTimeToDateTime(kEntryDosTime));
    struct Case
    {
        const char *what;
        TUZOverwriteMode mode;
        int existingAgeDays; // positive: older than the entry
        int promptAnswer;    // -1: no OnPromptForOverwrite; else its answer
        int messageAnswer;   // answer of the message without a prompt handler
        bool replaced;
    };
    // For ifNewer, an existing file 10 days older than the entry is replaced and one of the same
    // date is kept. For ifOlder, a file 10 days newer (age -10) is replaced. For Prompt, the
    // handler decides when present; otherwise the answer to message 196 decides, and IDYES
    // replaces.
    const std::vector<Case> cases = {
        {"always", Always, 0, -1, 0, true},
        {"never", Never, 10, -1, 0, false},
        {"if newer, entry newer", ifNewer, 10, -1, 0, true},
        {"if newer, same date", ifNewer, 0, -1, 0, false},
        {"if older, entry older", ifOlder, -10, -1, 0, true},
        {"if older, entry newer", ifOlder, 10, -1, 0, false},
        {"prompt handler yes", Prompt, 0, 1, 0, true},
        {"prompt handler no", Prompt, 0, 0, 0, false},
        {"prompt message yes", Prompt, 0, -1, IDYES, true},
        {"prompt message no", Prompt, 0, -1, IDNO, false},
    };
    for (const Case &c : cases) {
        m_skipped.clear();
        const QString existing = m_dest + "/mail.pst";
        WriteFile(existing, "old");
        // Reopened in append mode so that setting the time leaves the contents "old" untouched.
        // WriteFile's own file object was already closed when it went out of scope.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Age 10 sets the file's time to the entry's time minus 10 days; age -10 sets it to 10
        // days after.
        file.setFileTime(entryTime.addDays(-c.existingAgeDays), QFileDevice::FileModificationTime);
        file.close();
        m_reader.OverwriteMode = c.mode;
        m_reader.OnPromptForOverwrite = nullptr;
        if (c.promptAnswer >= 0)
            m_reader.OnPromptForOverwrite = [&](TZipReader &, bool &overwrite, int, QString &) {
                overwrite = c.promptAnswer == 1;
            };
        // Set for every case. Its checks run only when the extractor falls back to the message,
        // which names the file in its question.
        m_reader.OnHandleMessage = [&](TZipReader &, int id, const QString &text, const QString &,
                                       std::uint32_t, int &answer) {
            EXPECT_EQ(id, 196);
            EXPECT_EQ(text, "Replace existing file mail.pst?");
            answer = c.messageAnswer;
        };

        Run({{"mail.pst", "new"}});
        EXPECT_EQ(ReadFile(existing), c.replaced ? "new" : "old") << c.what;
        // A kept file counts as exactly one skipped entry.
        EXPECT_EQ(m_skipped.size(), c.replaced ? 0u : 1u) << c.what;
    }
}

TEST_F(EntryExtractorTest, FileOfOtherLetterCaseCountsAsExisting)
{
    // The entry lands on the existing file whatever its case, so the
    // overwrite mode must see that file too.
    struct Case
    {
        const char *what;
        QString existing; // below the destination; empty: none
        std::vector<TTestEntry> entries;
        QString kept;     // the file that must keep its first contents
        QByteArray contents;
    };
    // Mode Never throughout. In each case exactly one entry meets a file of the same name in other
    // letter case and is skipped as no-overwrite. That file is either on disk before the run or
    // written earlier by it.
    const std::vector<Case> cases = {
        {"file", "Mail.pst", {{"MAIL.PST", "new"}}, "Mail.pst", "old"},
        {"folder and file", "Sub/Mail.pst", {{R"(SUB\mail.PST)", "new"}}, "Sub/Mail.pst", "old"},
        {"two entries alike", "", {{"a.txt", "first"}, {"A.TXT", "second"}}, "a.txt", "first"},
        {"two entries alike in a folder the run made", "", {{R"(New\a.txt)", "first"}, {R"(NEW\A.TXT)", "second"}},
         "New/a.txt", "first"},
        {"one entry twice in a folder the run made", "", {{R"(New\a.txt)", "first"}, {R"(New\a.txt)", "second"}},
         "New/a.txt", "first"},
    };
    m_reader.OverwriteMode = Never;
    for (const Case &c : cases) {
        QDir(m_dest).removeRecursively();
        QDir().mkpath(m_dest);
        m_skipped.clear();
        if (!c.existing.isEmpty())
            WriteFile(m_dest + "/" + c.existing, "old");

        Run(c.entries);
        EXPECT_EQ(ReadFile(m_dest + "/" + c.kept), c.contents) << c.what;
        ASSERT_EQ(m_skipped.size(), 1u) << c.what;
        EXPECT_EQ(m_skipped.front().reason, srNoOverwrite) << c.what;
    }
}

TEST_F(EntryExtractorTest, FileWrittenByAnotherWayIntoAFolderTheRunMadeCountsAsExisting)
{
    // The run makes New; the second entry goes by another name into it,
    // where the third finds it.
    m_reader.OverwriteMode = Never;
    // Index 1, elsewhere.txt, is redirected into the folder New that index 0 made, under the name
    // the third entry uses. The path is given with a backslash.
    m_reader.OnStartUnZip = [this](TZipReader &, int index, QString &fileName, bool &) {
        if (index == 1)
            fileName = m_dest + R"(\New\b.txt)";
    };
    Run({{R"(New\a.txt)", "a"}, {"elsewhere.txt", "b"}, {R"(New\b.txt)", "third"}});
    // The third entry finds that file and is skipped, so b.txt keeps the second entry's contents.
    EXPECT_EQ(ReadFile(m_dest + "/New/b.txt"), "b");
    ASSERT_EQ(m_skipped.size(), 1u);
    EXPECT_EQ(m_skipped.front().reason, srNoOverwrite);
}

TEST_F(EntryExtractorTest, EntryNeverReplacesTheArchiveItIsReadFrom)
{
    // The archive sits inside the destination under a name that matches the first entry except for
    // letter case.
    const QString path = m_dest + "/Backup.kel";
    const QByteArray archive = BuildEntryArchive({{"BACKUP.KEL", "not the archive"}, {"b.txt", "b"}});
    WriteFile(path, archive);

    // Even with OverwriteMode Always from SetUp, the first entry is refused as a create error, and
    // the archive stays byte for byte as it was.
    const TExtractRun run = RunArchive(path);
    EXPECT_EQ(ReadFile(path), archive);
    EXPECT_EQ(ReadFile(m_dest + "/b.txt"), "b");
    EXPECT_EQ(run.doneCount, 1);
    ASSERT_EQ(m_skipped.size(), 1u);
    EXPECT_EQ(m_skipped.front().reason, srCreateError);
}

TEST_F(EntryExtractorTest, DamagedEntryKeepsTheOldFileAndLeavesNothingBehind)
{
    WriteFile(m_dest + "/a.txt", "old");
    QByteArray archive = BuildEntryArchive({{"a.txt", "new content", kMethodStored}});
    // Changes a byte of the stored data past the 30-byte header and the five-byte name, so that
    // only the CRC check can notice.
    archive[30 + 5 + 2] = 'X'; // inside the stored data
    const QString path = m_temp.filePath("archive.zip");
    WriteFile(path, archive);

    const TExtractRun run = RunArchive(path);
    EXPECT_EQ(run.doneCount, 0);
    // The CRC failure is reported for index 0, the old a.txt remains, and no temporary file is
    // left beside it.
    EXPECT_EQ(m_badCrc, std::vector<int>{0});
    EXPECT_EQ(ReadFile(m_dest + "/a.txt"), "old");
    EXPECT_EQ(FilesBelow(m_dest), QStringList{"dest/a.txt"});
}

TEST_F(EntryExtractorTest, DamagedDataFailsThatEntryOnlyAndSaysSo)
{
    const QByteArray text = QByteArray("Aufgaben;").repeated(3000);
    // Decrypted on a second thread while it is inflated.
    const QByteArray large = LargeData();
    // Where the first entry's stored data starts and how long it is.
    const auto dataOf = [](const QByteArray &archive) {
        // Reads the ZIP local header; u16 joins two little-endian bytes. The name and extra field
        // lengths at offsets 26 and 28 give the data start, and the 32-bit compressed size comes
        // from offsets 18 and 20. A five-byte name with no extra field gives a start of 35.
        const auto u16 = [&](int at) {
            return static_cast<quint8>(archive[at]) | static_cast<quint8>(archive[at + 1]) << 8;
        };
        const qsizetype start = 30 + u16(26) + u16(28);
        return std::pair<qsizetype, qsizetype>(start, u16(18) | u16(20) << 16);
    };
    struct Case
    {
        const char *what;
        int cipher;
        // Position in the entry's stored data (negative: from its end) and the new byte.
        qsizetype at;
        char byte;
        bool isLarge = false;
    };
    // 0x07 as the first deflate byte sets the final-block bit and block type 3, which deflate
    // reserves. Negative positions count back from the end, so -1 is the last byte of the AES
    // authentication code.
    const std::vector<Case> cases = {
        {"deflate block of a reserved type", kNoCipher, 0, '\x07'},
        {"AES authentication code changed", esAES128, -1, '\x00'},
        {"AES data changed", esAES256, 40, '\x00'},
        {"large AES entry's code changed", esAES256, -3, '\x00', true},
        {"large AES entry's data changed near its end", esAES128, -5000, '\x00', true},
    };
    const std::thread::id caller = std::this_thread::get_id();
    bool eventElsewhere = false;
    // Flags any progress event that is raised off the test's own thread.
    m_reader.OnFilePercentDone = [&](TZipReader &, int) {
        eventElsewhere = eventElsewhere || std::this_thread::get_id() != caller;
    };
    int asked = 0;
    // Counts password prompts. None are expected, because the password passed before the damaged
    // data was read.
    m_reader.OnBadPassword = [&](TZipReader &, int, QByteArray &) { ++asked; };
    for (const Case &c : cases) {
        QByteArray archive = BuildEntryArchive(
            {{"a.txt", c.isLarge ? large : text, kMethodDeflated, c.cipher}, {"b.txt", "plain"}});
        const auto [start, length] = dataOf(archive);
        // A negative at counts from the end of the stored data: with a length of 100, at = -5
        // damages byte 95.
        char &damaged = archive[start + (c.at < 0 ? length + c.at : c.at)];
        // If the byte already holds the target value, it takes the complement instead, so the data
        // always changes: an existing 0x00 with a target of 0x00 becomes 0xFF.
        damaged = damaged == c.byte ? static_cast<char>(~c.byte) : c.byte;
        const QString path = m_temp.filePath("archive.zip");
        WriteFile(path, archive);
        // Each damaged archive is both extracted and tested. Either way the entry is skipped as
        // damaged data rather than as a bad CRC, and only the Files run leaves b.txt.
        for (const TExtractTarget target : {TExtractTarget::Files, TExtractTarget::Test}) {
            QDir(m_dest).removeRecursively();
            QDir().mkpath(m_dest);
            m_skipped.clear();
            m_badCrc.clear();
            const TExtractRun run = RunArchive(path, target);
            EXPECT_EQ(run.doneCount, 1) << c.what << ": the run goes on with the next entry";
            EXPECT_EQ(m_skipped, std::vector<TSkipped>({{srDamagedData, "a.txt"}})) << c.what;
            EXPECT_TRUE(m_badCrc.empty()) << c.what;
            EXPECT_EQ(FilesBelow(m_dest), target == TExtractTarget::Files ? QStringList{"dest/b.txt"} : QStringList())
                << c.what;
        }
    }
    EXPECT_EQ(asked, 0) << "a password that passed the AES verifier is not asked for again";
    EXPECT_FALSE(eventElsewhere) << "every event on the calling thread";
}

TEST_F(EntryExtractorTest, LargeEntriesArriveWhole)
{
    const QByteArray data = LargeData();
    // The old plain.pst must be replaced entirely, with none of "old" mixed into the new data.
    WriteFile(m_dest + "/plain.pst", "old");
    // The same 9 MiB data goes through plain deflate, ZIP 2.0 with stored data, and AES with
    // deflate, followed by one small entry.
    const TExtractRun run = Run({{"plain.pst", data, kMethodDeflated},
                                 {"zip20.pst", data, kMethodStored, esPKStandard},
                                 {"aes.pst", data, kMethodDeflated, esAES256},
                                 {"small.txt", "small"}});
    EXPECT_EQ(run.doneCount, 4);
    // EXPECT_TRUE on == keeps a failure from printing megabytes of data.
    for (const char *name : {"plain.pst", "zip20.pst", "aes.pst"})
        EXPECT_TRUE(ReadFile(m_dest + '/' + name) == data) << name;
    EXPECT_EQ(ReadFile(m_dest + "/small.txt"), "small");
    EXPECT_EQ(FilesBelow(m_dest).size(), 4) << "nothing else is left";
}

TEST_F(EntryExtractorTest, AFailingLargeEntryKeepsTheOldFileAndLeavesNothingElse)
{
    const QByteArray data = LargeData();
    const QString path = m_temp.filePath("archive.zip");
    struct Case
    {
        const char *what;
        std::function<void()> check; // runs the extraction, expects how it ends
    };
    const std::vector<Case> cases = {
        {"damaged near its end",
         [&] {
             QByteArray archive = BuildEntryArchive({{"a.pst", data, kMethodStored}});
             // Flips one bit ten bytes before the end of the stored data.
             archive[30 + 5 + data.size() - 10] ^= 1;
             WriteFile(path, archive);
             EXPECT_EQ(RunArchive(path).doneCount, 0);
             EXPECT_EQ(m_badCrc, std::vector<int>{0});
         }},
        {"ZIP 2.0 data damaged near its end",
         [&] {
             QByteArray archive = BuildEntryArchive({{"a.pst", data, kMethodStored, esPKStandard}});
             // The added 12 steps over the ZIP 2.0 encryption header. The damage then surfaces as
             // a bad password, not as a CRC failure.
             archive[30 + 5 + 12 + data.size() - 10] ^= 1;
             WriteFile(path, archive);
             m_skipped.clear();
             EXPECT_EQ(RunArchive(path).doneCount, 0);
             EXPECT_EQ(m_skipped, std::vector<TSkipped>({{srBadPassword, "a.pst"}}));
         }},
        {"disk full",
         [&] {
             WriteFile(path, BuildEntryArchive({{"a.pst", data, kMethodDeflated}}));
             // Only its last byte finds no room.
             const ScopedFileSizeLimit fullDisk(data.size() - 1);
             // The write failure escapes the run as an ECantWriteUCF exception rather than
             // skipping the entry.
             EXPECT_THROW(RunArchive(path), ECantWriteUCF);
         }},
        {"cancelled half-way",
         [&] {
             WriteFile(path, BuildEntryArchive({{"a.pst", data, kMethodStored}}));
             int blocks = 0;
             // Counts calls as blocks of kBlockLength and throws once they cover more than half
             // the data. With 9,437,184 bytes, that is past 4,718,592 bytes' worth.
             const auto cancelHalfWay = [&] {
                 if (++blocks * TEntryDecoder::kBlockLength > static_cast<std::size_t>(data.size() / 2))
                     throw EUserCanceled("cancelled");
             };
             EXPECT_THROW(RunArchive(path, TExtractTarget::Files, cancelHalfWay), EUserCanceled);
         }},
    };
    // Every case starts from an old a.pst. It must end with that file unchanged and alone in the
    // destination, whether the entry failed or an exception ended the run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_badCrc.clear();
        QDir(m_dest).removeRecursively();
        WriteFile(m_dest + "/a.pst", "old");
        c.check();
        EXPECT_EQ(ReadFile(m_dest + "/a.pst"), "old");
        EXPECT_EQ(FilesBelow(m_dest), QStringList{"dest/a.pst"});
    }
}

TEST_F(EntryExtractorTest, PasswordsInWindows1252OrUtf8Open)
{
    const QString mueller = QStringLiteral("M\u00fcller");
    const QString cyrillic = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    struct Case
    {
        const char *what;
        QByteArray archivePassword;
        QByteArray readerPassword;
        int done;
    };
    // ZipPassword of the same text opens archives whose password was written in Windows-1252 or in
    // UTF-8. Six question marks do not open an archive whose password is six Cyrillic letters.
    const std::vector<Case> cases = {
        {"Windows-1252 as stored backups have it", ZipPassword(mueller), ZipPassword(mueller), 2},
        {"UTF-8 as other tools write it", mueller.toUtf8(), ZipPassword(mueller), 2},
        {"outside Windows-1252", ZipPassword(cyrillic), ZipPassword(cyrillic), 2},
        {"question marks are another password", ZipPassword(cyrillic), "??????", 0},
    };
    for (const Case &c : cases) {
        m_skipped.clear();
        m_reader.Password = c.readerPassword;
        const TExtractRun run = Run({{"zip20.txt", "first", kMethodDeflated, esPKStandard, c.archivePassword},
                                     {"aes.txt", "second", kMethodStored, esAES256, c.archivePassword}},
                                    TExtractTarget::Test);
        EXPECT_EQ(run.doneCount, c.done) << c.what;
        EXPECT_EQ(m_skipped.size(), static_cast<std::size_t>(2 - c.done)) << c.what;
    }
}

TEST_F(EntryExtractorTest, ManyFilesInOneFolderTakeLinearTime)
{
    // Finding a name of other letter case once cost a listing of the whole
    // folder per file: 20,000 files took minutes.
    constexpr int kFiles = 20000;
    std::vector<TTestEntry> entries;
    for (int i = 0; i < kFiles; ++i)
        entries.push_back({QString("Mail\\message-%1.eml").arg(i, 5, 10, QChar('0')), QByteArray::number(i),
                           kMethodStored});
    // A last entry in other letter case lands on message-00000.eml and, with mode Always, replaces
    // it.
    entries.push_back({"MAIL\\MESSAGE-00000.EML", "again", kMethodStored});
    m_reader.OnEndUnZip = nullptr;
    QElapsedTimer timer;
    timer.start();
    const TExtractRun run = Run(entries);
    // Thirty seconds bound the whole run.
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(run.doneCount, kFiles + 1);
    // count() includes . and .., hence the minus 2. The case variant added no file of its own.
    EXPECT_EQ(QDir(m_dest + "/Mail").count() - 2, static_cast<uint>(kFiles));
    EXPECT_EQ(ReadFile(m_dest + "/Mail/message-00000.eml"), "again");
    EXPECT_EQ(ReadFile(m_dest + "/Mail/message-19999.eml"), "19999");
}

TEST_F(EntryExtractorTest, StreamMemoryAndTestTargets)
{
    const QByteArray text = QByteArray("Kontakte;").repeated(4000);
    const std::vector<TTestEntry> entries = {{"a.txt", text, kMethodDeflated, esAES128},
                                             {"b.txt", "short", kMethodStored}};

    // Each entry starts at the stream's beginning; nothing is set aside ahead.
    const TExtractRun streamRun = Run(entries, TExtractTarget::Stream);
    EXPECT_EQ(streamRun.doneCount, 2);
    // The stream ends as long as the first entry, 4000 × 9 = 36000 bytes, with its first five
    // bytes overwritten by "short".
    EXPECT_EQ(m_stream.Bytes().size(), text.size());
    EXPECT_TRUE(m_stream.Bytes().startsWith("short"));

    const TExtractRun testRun = Run(entries, TExtractTarget::Test);
    EXPECT_EQ(testRun.doneCount, 2);
    // bytesDone adds both uncompressed sizes: 36000 + 5.
    EXPECT_EQ(testRun.bytesDone, text.size() + 5);
    EXPECT_EQ(FilesBelow(m_dest), QStringList()) << "a test touches nothing on disk";

    // Only b.txt goes through the Memory target.
    Run({entries[1]}, TExtractTarget::Memory);
    EXPECT_EQ(m_memory, "short");

    // archive.zip now holds only the entry from the Memory run, so entry 0 is b.txt with five
    // bytes.
    const QString path = m_temp.filePath("archive.zip");
    m_reader.SetZipName(path);
    m_reader.LoadArchiveDirectory();
    TLFNFileStream archive(path, 8192, false, fmOpenRead);
    TZipEntryExtractor extractor(m_reader, archive, [] {});
    // A block too small for the entry fails that entry only.
    m_badCrc.clear();
    TExtractRun tooSmall;
    tooSmall.target = TExtractTarget::Memory;
    tooSmall.memory = &m_memory;
    // The limit of 3 bytes is below those five. The entry fails, is reported through OnBadCRC, and
    // chosenCount falls to 0.
    tooSmall.memoryLimit = 3;
    tooSmall.chosenCount = 1;
    extractor.Extract(0, m_reader.EntryInfo(0), tooSmall);
    EXPECT_EQ(tooSmall.doneCount, 0);
    EXPECT_EQ(tooSmall.chosenCount, 0);
    EXPECT_EQ(m_badCrc, std::vector<int>{0});
}

TEST_F(EntryExtractorTest, ArchiveEndingInsideAnEntryEndsTheRun)
{
    QByteArray archive = BuildEntryArchive({{"a.txt", QByteArray(5000, 'a'), kMethodStored}});
    const QString path = m_temp.filePath("archive.zip");
    WriteFile(path, archive);
    // The directory is read from the whole archive before the file is cut to 1000 bytes, which
    // falls inside the 5000-byte data.
    m_reader.SetZipName(path);
    m_reader.LoadArchiveDirectory();
    archive.truncate(1000);
    WriteFile(path, archive);

    TLFNFileStream stream(path, 8192, false, fmOpenRead);
    TZipEntryExtractor extractor(m_reader, stream, [] {});
    TExtractRun run;
    // Running out of archive ends the run with EFatalUnzipError instead of skipping the entry, and
    // no file is written.
    EXPECT_THROW(extractor.Extract(0, m_reader.EntryInfo(0), run), EFatalUnzipError);
    EXPECT_EQ(FilesBelow(m_dest), QStringList());
}
