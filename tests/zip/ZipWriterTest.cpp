/*
 * Tests the zip writer end to end: each test writes its sources into a temporary folder,
 * configures a TZipWriter, runs CompressFiles and reads the result back with ReadWrittenArchive to
 * check methods, flags, sizes, names, comments and data. ZipWriterUpdateTest first builds a
 * three-entry archive whose sources then change, so update actions, failed runs, full disks and
 * read errors can be compared against the archive bytes captured before the run. Handlers set on
 * the writer both record events and inject cancels, exceptions, skips or file changes in the
 * middle of a run. OtherFiles then checks that no temporary file was left beside the archive.
 */
#include "zip/ZipWriter.h"

#include "fixtures/RandomData.h"
#include "zip/ArchiveBuilder.h"
#include "zip/WrittenArchive.h"
#include "zip/ZipEntryWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <vector>

namespace {

using fixtures::RandomData;
using fixtures::ReadAll;
using fixtures::ReadWrittenArchive;
using fixtures::WrittenArchive;
using fixtures::WrittenEntry;
using namespace zip;

// Masks for general-purpose flag bits 1, 2 and 3. Bit 3 is the ZIP data-descriptor flag, and no
// case expects it, so every entry must come out with sizes and CRC written into its local header.
constexpr std::uint16_t kBit1 = 0x0002;
constexpr std::uint16_t kBit2 = 0x0004;
constexpr std::uint16_t kBit3 = 0x0008;

QByteArray TextData(int size)
{
    QByteArray data;
    for (int line = 0; data.size() < size; ++line)
        data += "Line " + QByteArray::number(line) + " of the mailbox export\r\n";
    data.truncate(size);
    return data;
}

// Each test gets its own QTemporaryDir, removed with the fixture; m_skips collects what
// RecordSkips sees.
class ZipWriterTest : public testing::Test
{
protected:
    QString Path(const QString &name) const { return m_folder.filePath(name); }

    // Creates parent folders, truncates and writes the file, and returns its full path. The
    // modification time is stamped only after the write is closed, so the write itself cannot move
    // the time again; an invalid (default) time leaves the file's current time.
    QString Write(const QString &name, const QByteArray &bytes, const QDateTime &time = {})
    {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        if (time.isValid()) {
            QFile stamped(path);
            stamped.open(QIODevice::ReadWrite);
            stamped.setFileTime(time, QFileDevice::FileModificationTime);
        }
        return path;
    }

    // Files of the folder other than the given ones: temporary files left behind.
    QStringList OtherFiles(const QStringList &expected) const
    {
        // Lists only the fixture folder's top level and removes each expected name; whatever
        // remains is a leftover from the writer.
        QStringList files = QDir(m_folder.path()).entryList(QDir::Files);
        for (const QString &name : expected)
            files.removeAll(name);
        return files;
    }

    // One OnSkippingFile event: why the writer passed a file over and the name it reported.
    struct SkipRecord
    {
        TSkipReason reason;
        QString name;
    };

    void RecordSkips(TZipWriter &writer)
    {
        // Only the reason and name are kept; the reader, index and flag arguments are ignored.
        writer.OnSkippingFile = [this](TZipReader &, TSkipReason reason, const QString &name, int, bool &) {
            m_skips.push_back({reason, name});
        };
    }

    QTemporaryDir m_folder;
    std::vector<SkipRecord> m_skips;
};

TEST_F(ZipWriterTest, LevelsChooseMethodAndFlagsAndEveryEntryReadsBack)
{
    // 300000 bytes of repetitive text, so every deflate level can shrink it well below a quarter.
    const QByteArray text = TextData(300000);
    const QString source = Write(QStringLiteral("notes.txt"), text);
    struct Case
    {
        int level;
        std::uint16_t method;
        std::uint16_t levelFlags;
    };
    // Expected results per level: level 0 stores (method 0), all others deflate (method 8); bits 1
    // and 2 of the flags vary with the level exactly as listed here.
    for (const Case &c : {Case{0, 0, kBit2}, Case{1, 8, kBit2}, Case{2, 8, kBit2}, Case{6, 8, 0},
                          Case{8, 8, kBit1}, Case{9, 8, kBit1}}) {
        SCOPED_TRACE(c.level);
        const QString archive = Path(QStringLiteral("level%1.zip").arg(c.level));
        TZipWriter writer;
        writer.PackLevel = c.level;
        writer.SetZipName(archive);
        writer.FilesList = {source};
        // CompressFiles returns the number of entries written, and a finished run empties
        // FilesList.
        EXPECT_EQ(writer.CompressFiles(), 1);
        EXPECT_TRUE(writer.FilesList.isEmpty());

        const WrittenArchive written = ReadWrittenArchive(archive);
        ASSERT_EQ(written.entries.size(), 1u);
        const WrittenEntry &entry = written.entries[0];
        EXPECT_EQ(entry.name, QStringLiteral("notes.txt"));
        EXPECT_EQ(entry.method, c.method);
        EXPECT_EQ(entry.flags & (kBit1 | kBit2 | kBit3), c.levelFlags);
        EXPECT_EQ(entry.versionMadeBy, 45);
        EXPECT_EQ(entry.outcome, TEntryOutcome::Ok);
        EXPECT_EQ(entry.data, text);
        // A stored entry copies the bytes unchanged, so its compressed size equals the text size;
        // deflated entries must be under 75000 bytes.
        if (c.level == 0)
            EXPECT_EQ(entry.compressedSize, text.size());
        else
            EXPECT_LT(entry.compressedSize, text.size() / 4);
        // The local header was written again with the real values.
        EXPECT_EQ(entry.localFlags, entry.flags);
        // CRC and sizes in the local header must agree with the central directory, proving the
        // header was patched after the data was written.
        EXPECT_EQ(entry.localCrc, entry.crc);
        EXPECT_EQ(entry.localCompressedField, entry.compressedSize);
        EXPECT_EQ(entry.localUncompressedField, text.size());
        EXPECT_TRUE(entry.localExtra.isEmpty());
        // The component's directory is the archive just written.
        ASSERT_EQ(writer.EntryCount(), 1);
        // The writer's in-memory directory already describes the new archive, with the same CRC
        // the file holds.
        EXPECT_EQ(writer.EntryCrc32(0), entry.crc);
    }
}

TEST_F(ZipWriterTest, PasswordEncryptsFilesWithTheChosenCipherButNeverFolders)
{
    // Random bytes under a fixed seed; with PackLevel 0 they are stored, so the size overhead
    // comes from encryption alone.
    const QByteArray data = RandomData(70000, 7);
    const QString source = Write(QStringLiteral("data/mail.pst"), data);
    struct Case
    {
        TEncryptStrength strength;
        qint64 overhead;
        std::uint16_t method;
    };
    // Overhead per cipher: 12 header bytes for traditional encryption; for AES, a salt of 8, 12 or
    // 16 bytes by key size, a 2-byte password verifier and a 10-byte authentication code. Method
    // 99 marks AES entries.
    for (const Case &c : {Case{esPKStandard, 12, 0}, Case{esAES128, 8 + 2 + 10, 99},
                          Case{esAES192, 12 + 2 + 10, 99}, Case{esAES256, 16 + 2 + 10, 99}}) {
        SCOPED_TRACE(static_cast<int>(c.strength));
        const QString archive = Path(QStringLiteral("enc%1.zip").arg(c.strength));
        TZipWriter writer;
        writer.PackLevel = 0;
        writer.Password = "Kennwort";
        writer.EncryptStrength = c.strength;
        writer.SetStorePaths(true);
        writer.SetZipName(archive);
        // A trailing backslash names the folder itself, which becomes its own entry; SetStorePaths
        // keeps the path so the folder entry ends in "data\".
        writer.FilesList = {source, Path(QStringLiteral("data")) + QLatin1Char('\\')};
        EXPECT_EQ(writer.CompressFiles(), 2);

        const WrittenArchive written = ReadWrittenArchive(archive, "Kennwort");
        ASSERT_EQ(written.entries.size(), 2u);
        const WrittenEntry &file = written.entries[0];
        EXPECT_TRUE(file.flags & 1);
        EXPECT_EQ(file.method, c.method);
        EXPECT_EQ(file.localMethod, c.method);
        // Example: AES-256 gives 70000 + 16 + 2 + 10 = 70028 bytes.
        EXPECT_EQ(file.compressedSize, data.size() + c.overhead);
        EXPECT_EQ(file.passwordCheck, TPasswordCheck::Passed);
        EXPECT_EQ(file.outcome, TEntryOutcome::Ok);
        EXPECT_EQ(file.data, data);
        const WrittenEntry &folder = written.entries[1];
        EXPECT_TRUE(folder.name.endsWith(QStringLiteral("data\\")));
        // The folder entry is neither encrypted nor given any data, even with a password set.
        EXPECT_FALSE(folder.flags & 1);
        EXPECT_EQ(folder.compressedSize, 0);

        // Reading with the wrong password must not yield the original bytes.
        const WrittenArchive wrongPassword = ReadWrittenArchive(archive, "falsch");
        EXPECT_NE(wrongPassword.entries[0].data, data);
    }
}

TEST_F(ZipWriterTest, NamesBeyondAsciiAreStoredAsUtf8WhateverOemConvertSays)
{
    const QStringList names = {QStringLiteral("Persönliche Ordner.pst"), QStringLiteral("Ελληνικά.txt"),
                               QStringLiteral("plain.txt")};
    QStringList files;
    for (const QString &name : names)
        files.append(Write(name, name.toUtf8()));
    // For both OEM settings, non-ASCII names must get the UTF-8 flag; the ASCII name gets it only
    // under oemNever.
    for (TOEMConvert convert : {oemFlexible, oemNever}) {
        SCOPED_TRACE(static_cast<int>(convert));
        const QString archive = Path(QStringLiteral("names%1.zip").arg(convert));
        TZipWriter writer;
        writer.OEMConvert = convert;
        writer.SetZipName(archive);
        writer.FilesList = files;
        EXPECT_EQ(writer.CompressFiles(), 3);
        const WrittenArchive written = ReadWrittenArchive(archive);
        ASSERT_EQ(written.Names(), names);
        for (const WrittenEntry &entry : written.entries) {
            const bool ascii = entry.name == QStringLiteral("plain.txt");
            const bool utf8 = !ascii || convert == oemNever;
            // Flag 0x0800 is the ZIP UTF-8 name flag and must match in the central and local
            // headers.
            EXPECT_EQ((entry.flags & 0x0800) != 0, utf8) << qPrintable(entry.name);
            EXPECT_EQ((entry.localFlags & 0x0800) != 0, utf8) << qPrintable(entry.name);
            // The high byte of version-made-by is expected to be 11 for UTF-8 names and 0
            // otherwise.
            EXPECT_EQ(entry.versionMadeBy >> 8, utf8 ? 11 : 0) << qPrintable(entry.name);
            // The stored bytes are UTF-8 in every case; only the flag differs.
            EXPECT_EQ(entry.rawName, entry.name.toUtf8());
        }
    }
}

// a.txt is newer than its entry, b.txt as old, c.txt has no entry.
class ZipWriterUpdateTest : public ZipWriterTest
{
protected:
    // Rebuilds the starting state, and may be called again by a test, so the old archive is
    // removed first. a.txt and b.txt get a fixed old time when zipped; afterwards a.txt is
    // rewritten a day newer and b.txt keeps the old time, while c.txt exists only on disk.
    void SetUp() override
    {
        m_archive = Path(QStringLiteral("update.zip"));
        QFile::remove(m_archive);
        const QDateTime old = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0));
        m_files = {Write(QStringLiteral("a.txt"), "old a", old), Write(QStringLiteral("b.txt"), "old b", old),
                   Write(QStringLiteral("x.txt"), "x")};
        TZipWriter writer;
        writer.SetZipName(m_archive);
        writer.FilesList = m_files;
        ASSERT_EQ(writer.CompressFiles(), 3);
        Write(QStringLiteral("a.txt"), "new a", old.addDays(1));
        Write(QStringLiteral("b.txt"), "new b", old);
        // The list is reordered to b, a, c, unlike the archive's a, b, x, so the test can show
        // replaced entries keep their archive position rather than the list's.
        m_files = {m_files[1], m_files[0], Write(QStringLiteral("c.txt"), "c")};
    }

    QStringList m_files;
    QString m_archive;
};

TEST_F(ZipWriterUpdateTest, ActionsDecideWhichEntriesAreReplacedKeptOrAdded)
{
    struct Case
    {
        TZipAction action;
        int written;
        QStringList names;
        QByteArray b;
        bool cPassedOver;
    };
    const QStringList kept = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("x.txt")};
    const QStringList added = kept + QStringList{QStringLiteral("c.txt")};
    // Freshen writes only the newer a.txt (1) and passes over c.txt; Update also adds c.txt (2);
    // Replace rewrites a and b regardless of time and adds c (3), so only Replace stores "new b".
    for (const Case &c : {Case{zaFreshen, 1, kept, "old b", true}, Case{zaUpdate, 2, added, "old b", false},
                          Case{zaReplace, 3, added, "new b", false}}) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // Every case starts from a fresh archive, because each case modifies it.
        SetUp();
        m_skips.clear();
        TZipWriter writer;
        RecordSkips(writer);
        std::vector<std::pair<TUpdateAction, int>> updates;
        // OnUpdate fires for each entry of the old archive with its index there.
        writer.OnUpdate = [&](TZipWriter &, TUpdateAction action, int index) { updates.emplace_back(action, index); };
        writer.ZipAction = c.action;
        writer.SetZipName(m_archive);
        writer.FilesList = m_files;
        EXPECT_EQ(writer.CompressFiles(), c.written);

        const WrittenArchive written = ReadWrittenArchive(m_archive);
        EXPECT_EQ(written.Names(), c.names) << "replaced entries keep their place, new ones follow";
        EXPECT_EQ(written.Find(QStringLiteral("a.txt"))->data, "new a");
        EXPECT_EQ(written.Find(QStringLiteral("b.txt"))->data, c.b);
        EXPECT_EQ(written.Find(QStringLiteral("x.txt"))->data, "x");
        for (const WrittenEntry &entry : written.entries)
            EXPECT_EQ(entry.outcome, TEntryOutcome::Ok) << qPrintable(entry.name);
        // Each of the three old entries is reported once: a.txt at index 0 is always replaced,
        // b.txt at index 1 only under Replace, x.txt at index 2 is always kept.
        ASSERT_EQ(updates.size(), 3u);
        EXPECT_EQ(updates[0], std::make_pair(uaReplacing, 0));
        EXPECT_EQ(updates[1].first, c.action == zaReplace ? uaReplacing : uaKeeping);
        EXPECT_EQ(updates[2], std::make_pair(uaKeeping, 2));
        // Freshen must report c.txt as its first skip with srNoFileToFreshen; other actions must
        // not.
        const bool cSkipped = !m_skips.empty() && m_skips[0].reason == srNoFileToFreshen
                              && m_skips[0].name.endsWith(QStringLiteral("c.txt"));
        EXPECT_EQ(cSkipped, c.cPassedOver);
        // Updating must leave only the sources and the archive, no temporary copy.
        EXPECT_TRUE(OtherFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                                QStringLiteral("x.txt"), QStringLiteral("update.zip")})
                        .isEmpty());
    }
}

// A newer file that cannot be written in the end must not cost the archive
// its older copy.
TEST_F(ZipWriterUpdateTest, EntryWhoseReplacementIsNotWrittenIsKept)
{
    // Each case installs a handler that makes the newer a.txt fail to reach the archive.
    struct Case
    {
        const char *what;
        std::function<void(TZipWriter &)> arrange;
    };
    const std::vector<Case> cases = {
        {"source gone before the merge",
         [this](TZipWriter &writer) {
             // Runs before the entries are written, so a.txt is already chosen for replacement
             // when its file disappears.
             writer.OnStartZipInfo = [this](TZipWriter &, int, qint64, TEndCentral *&, bool &) {
                 QFile::remove(Path(QStringLiteral("a.txt")));
             };
         }},
        {"passed over in OnStartZip",
         [](TZipWriter &writer) {
             // Setting skip in OnStartZip passes over only a.txt.
             writer.OnStartZip = [](TZipWriter &, const QString &name, TZipHeaderInfo &, bool &skip) {
                 skip = name.endsWith(QStringLiteral("a.txt"));
             };
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        TZipWriter writer;
        std::vector<std::pair<TUpdateAction, int>> updates;
        writer.OnUpdate = [&](TZipWriter &, TUpdateAction action, int index) { updates.emplace_back(action, index); };
        c.arrange(writer);
        writer.ZipAction = zaFreshen;
        writer.SetZipName(m_archive);
        writer.FilesList = m_files;
        // Freshen would write only a.txt, so both cases write nothing.
        EXPECT_EQ(writer.CompressFiles(), 0);

        const WrittenArchive written = ReadWrittenArchive(m_archive);
        EXPECT_EQ(written.Names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("x.txt")}));
        ASSERT_NE(written.Find(QStringLiteral("a.txt")), nullptr);
        EXPECT_EQ(written.Find(QStringLiteral("a.txt"))->data, "old a");
        EXPECT_EQ(written.Find(QStringLiteral("a.txt"))->outcome, TEntryOutcome::Ok);
        // The old entry is reported as replacing and then as keeping at index 0, and the directory
        // still has all three entries.
        EXPECT_EQ(writer.EntryCount(), 3);
        ASSERT_GE(updates.size(), 2u);
        EXPECT_EQ(updates[0], std::make_pair(uaReplacing, 0));
        EXPECT_EQ(updates[1], std::make_pair(uaKeeping, 0));
    }
}

TEST_F(ZipWriterUpdateTest, FailedRunsLeaveTheArchiveAsItWas)
{
    // The archive's bytes before any run; every failure below must leave exactly these.
    const QByteArray before = ReadAll(m_archive);
    // A 3 MiB random file listed first, so each failure arises while entries are still being
    // written.
    Write(QStringLiteral("big.bin"), RandomData(3 * 1024 * 1024, 3));
    struct Case
    {
        const char *what;
        std::function<void(TZipWriter &)> arrange;
        QString text;
    };
    const std::vector<Case> cases = {
        {"canceled while writing",
         [](TZipWriter &writer) {
             // Cancels at the first progress report, in the middle of big.bin.
             writer.OnFilePercentDone = [](TZipReader &component, int) { component.RequestCancel(); };
         },
         QStringLiteral("User Aborted Operation")},
        {"stopped at the start",
         [](TZipWriter &writer) {
             // Setting the stop flag from OnStartZipInfo aborts before any entry is written.
             writer.OnStartZipInfo = [](TZipWriter &, int, qint64, TEndCentral *&, bool &stopNow) { stopNow = true; };
         },
         QStringLiteral("User canceled Zip operation")},
        {"comment too long",
         [](TZipWriter &writer) { writer.SetArchiveComment(QByteArray(65536, 'c')); },
         QStringLiteral("Comment is longer than 65535 bytes")},
        {"entry comment too long",
         [](TZipWriter &writer) {
             writer.OnStartZip = [](TZipWriter &, const QString &, TZipHeaderInfo &header, bool &) {
                 // An entry comment over the same limit fails the whole run, not just the entry.
                 header.SetEntryComment(QByteArray(70000, 'e'));
             };
         },
         QStringLiteral("Comment is longer than 65535 bytes")},
        {"level out of range", [](TZipWriter &writer) { writer.PackLevel = 10; }, QStringLiteral("error")},
        {"second run from a handler",
         [](TZipWriter &writer) {
             writer.OnEndZip = [](TZipWriter &component, const QString &, qint64, qint64, qint64) {
                 // Starting a second run from inside a handler of the first must throw the busy
                 // error.
                 component.CompressFiles();
             };
         },
         QStringLiteral("The ZIP component is busy")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TZipWriter writer;
        writer.SetZipName(m_archive);
        // The directory is loaded first so the test can check a failed run keeps it.
        writer.LoadArchiveDirectory();
        c.arrange(writer);
        writer.FilesList = {Path(QStringLiteral("big.bin")), Path(QStringLiteral("c.txt"))};
        // Every case must throw; reaching the next line means the run wrongly succeeded.
        try {
            writer.CompressFiles();
            ADD_FAILURE() << "the run succeeded";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), c.text);
        }
        // Old archive byte for byte, list emptied, directory still three entries, and no temporary
        // file.
        EXPECT_EQ(ReadAll(m_archive), before);
        EXPECT_TRUE(writer.FilesList.isEmpty());
        EXPECT_EQ(writer.EntryCount(), 3) << "the loaded directory stays";
        EXPECT_TRUE(OtherFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                                QStringLiteral("x.txt"), QStringLiteral("big.bin"), QStringLiteral("update.zip")})
                        .isEmpty());
    }
}

// The file size limit makes every write beyond it fail as on a full disk.
TEST_F(ZipWriterUpdateTest, FullDiskFailsTheRunAndKeepsTheArchive)
{
    const QByteArray before = ReadAll(m_archive);
    const QString big = Write(QStringLiteral("big.bin"), RandomData(3 * 1024 * 1024, 4));
    // The original limit and signal handler are saved so the test can restore them after the run.
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = original;
    // 2 MiB lies below the 3 MiB stored entry, so writing the new archive must fail part way.
    limited.rlim_cur = 2 * 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    TZipWriter writer;
    writer.PackLevel = 0;
    writer.SetZipName(m_archive);
    writer.FilesList = {big};
    EXPECT_THROW(writer.CompressFiles(), ENotEnoughRoom);

    // EXPECT_THROW does not return early, so the limit and handler are restored even if the throw
    // check fails.
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(ReadAll(m_archive), before);
    EXPECT_TRUE(OtherFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                            QStringLiteral("x.txt"), QStringLiteral("big.bin"), QStringLiteral("update.zip")})
                    .isEmpty());
}

TEST_F(ZipWriterTest, RewritingAnArchiveWithADuplicateNameFailsAndKeepsIt)
{
    // Two entries whose names differ only in case; the test expects the writer to refuse to
    // rewrite such an archive.
    const QString archive = Write(QStringLiteral("dup.zip"), fixtures::ArchiveBuilder()
                                                                 .Add(QStringLiteral("same.txt"), "one")
                                                                 .Add(QStringLiteral("SAME.TXT"), "two")
                                                                 .Build());
    const QByteArray before = ReadAll(archive);
    TZipWriter writer;
    writer.SetZipName(archive);
    writer.FilesList = {Write(QStringLiteral("new.txt"), "new")};
    EXPECT_THROW(writer.CompressFiles(), Exception);
    // The refused rewrite must leave the archive's bytes untouched.
    EXPECT_EQ(ReadAll(archive), before);
}

// Assign must copy writer settings whether called on the writer or through its TZipReader base.
TEST(ZipWriterAssignTest, CopiesTheWriterSettingsThroughEitherType)
{
    TZipWriter source;
    source.SetDestDir(QStringLiteral("/tmp/dest"));
    source.PackLevel = 2;
    source.ExcludeList = {QStringLiteral("*.tmp")};
    source.TempPath = QStringLiteral("/tmp/work");

    TZipWriter throughWriter;
    throughWriter.Assign(source);
    TZipWriter throughReader;
    // The casts select the TZipReader overload, which must still copy writer-only fields such as
    // PackLevel and TempPath.
    static_cast<TZipReader &>(throughReader).Assign(static_cast<const TZipReader &>(source));
    for (const TZipWriter *copy : {&throughWriter, &throughReader}) {
        EXPECT_EQ(copy->DestDir(), QStringLiteral("/tmp/dest"));
        EXPECT_EQ(copy->PackLevel, 2);
        EXPECT_EQ(copy->ExcludeList, QStringList{QStringLiteral("*.tmp")});
        EXPECT_EQ(copy->TempPath, QStringLiteral("/tmp/work"));
    }
}

TEST_F(ZipWriterTest, SameStoredNameTwiceIsPassedOverWithNoOverwrite)
{
    // Without stored paths both files are named report.txt, so the second is skipped with
    // srNoOverwrite and the entry keeps "first".
    const QStringList files = {Write(QStringLiteral("one/report.txt"), "first"),
                               Write(QStringLiteral("two/report.txt"), "second")};
    TZipWriter writer;
    RecordSkips(writer);
    writer.SetZipName(Path(QStringLiteral("names.zip")));
    writer.FilesList = files;
    EXPECT_EQ(writer.CompressFiles(), 1);
    ASSERT_EQ(m_skips.size(), 1u);
    EXPECT_EQ(m_skips[0].reason, srNoOverwrite);
    EXPECT_EQ(ReadWrittenArchive(Path(QStringLiteral("names.zip"))).entries[0].data, "first");
}

TEST_F(ZipWriterTest, WildcardSpecsSearchOneFolderOrTheTreeAndNeverAddTheArchive)
{
    Write(QStringLiteral("tree/top.txt"), "top");
    Write(QStringLiteral("tree/top.log"), "log");
    Write(QStringLiteral("tree/sub/deep.txt"), "deep");
    // A native folder path with a trailing backslash, onto which each case appends its pattern.
    const QString tree = QDir::toNativeSeparators(Path(QStringLiteral("tree"))) + QLatin1Char('\\');
    struct Case
    {
        QString spec;
        QStringList names;
    };
    // A spec starting with '|' searches only the named folder; one starting with '>' searches the
    // folder and all its subfolders.
    for (const Case &c : {Case{QLatin1Char('|') + tree + QStringLiteral("*.*"),
                               {QStringLiteral("top.log"), QStringLiteral("top.txt"), QStringLiteral("tree.zip")}},
                          Case{QLatin1Char('>') + tree + QStringLiteral("*.txt"),
                               {QStringLiteral("deep.txt"), QStringLiteral("top.txt")}}}) {
        SCOPED_TRACE(qPrintable(c.spec));
        // The archive lies in the searched folder from the second run on.
        const QString archive = Path(QStringLiteral("tree/tree.zip"));
        QFile::remove(archive);
        TZipWriter writer;
        writer.SetZipName(archive);
        writer.FilesList = {c.spec};
        // The first run creates the archive; the list must be set again because the run empties
        // it, and the second run with zaReplace finds the archive inside the searched folder.
        writer.CompressFiles();
        writer.FilesList = {c.spec};
        writer.ZipAction = zaReplace;
        writer.CompressFiles();
        QStringList names = ReadWrittenArchive(archive).Names();
        names.sort();
        QStringList expected = c.names;
        // tree.zip is removed from the expected names, so the archive must never add itself.
        expected.removeAll(QStringLiteral("tree.zip"));
        EXPECT_EQ(names, expected);
    }

    QStringList missing;
    TZipWriter writer;
    // A pattern in a missing folder and a missing plain file are both reported, and nothing is
    // written.
    writer.OnNoSuchFile = [&](TZipWriter &, const QString &name) { missing.append(name); };
    writer.SetZipName(Path(QStringLiteral("none.zip")));
    writer.FilesList = {Path(QStringLiteral("nowhere/*.txt")), Path(QStringLiteral("gone.txt"))};
    EXPECT_EQ(writer.CompressFiles(), 0);
    EXPECT_EQ(missing.size(), 2);
}

// Linux file names may hold every character a spec reads as a pattern. A
// backslash in a name reads as a folder, so that file is not found, never
// stored as a folder entry.
TEST_F(ZipWriterTest, LiteralNamesZipEachFileOfTheListUnderItsOwnName)
{
    // Names holding pattern and shell characters; with LiteralNames each list entry is taken as
    // one exact path, never as a pattern.
    const QStringList names{QStringLiteral("Notiz?.oft"), QStringLiteral("Notiz*.oft"), QStringLiteral("NotizA.oft"),
                            QStringLiteral("Pr\u00fcf<en>.url"), QStringLiteral("Wer|Wo.url"),
                            QStringLiteral(">Start.url"), QStringLiteral("[x].oft")};
    // These two are written to disk but cannot be reached by name, since the backslash reads as a
    // folder separator.
    const QStringList unaddressable{QStringLiteral("Alt\\Neu.oft"), QStringLiteral("Entwurf\\")};
    TZipWriter writer;
    writer.LiteralNames = true;
    writer.SetZipName(Path(QStringLiteral("names.zip")));
    for (const QString &name : names + unaddressable)
        writer.FilesList << Write(QStringLiteral("odd/") + name, name.toUtf8());
    QStringList missing;
    // ExtractFileName keeps what follows the last separator: "Neu.oft" for the first, an empty
    // string for the name ending in a backslash.
    writer.OnNoSuchFile = [&](TZipWriter &, const QString &name) { missing.append(ExtractFileName(name)); };

    // Example: seven literal names are zipped; the two unaddressable files are only reported.
    EXPECT_EQ(writer.CompressFiles(), names.size());

    EXPECT_EQ(missing, (QStringList{QStringLiteral("Neu.oft"), QString()}));
    QStringList stored;
    for (const WrittenEntry &entry : ReadWrittenArchive(Path(QStringLiteral("names.zip"))).entries) {
        // Keeps the last path component of each stored name, normalizing backslashes first.
        const QString name = QString(entry.name).replace(u'\\', u'/').section(u'/', -1);
        stored << name;
        EXPECT_EQ(entry.data, name.toUtf8());
    }
    stored.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(stored, expected);
}

TEST_F(ZipWriterTest, SourcesThatShrinkOrGrowWhileReadAreStoredAsRead)
{
    // With two threads the file is read at most five blocks ahead of the
    // first block written, where it changes.
    const int size = 12 * 1024 * 1024;
    struct Case
    {
        const char *what;
        int changedSize;
        bool message;
    };
    // Shrinking to half is expected to raise message 208; growing by 12345 bytes raises none.
    for (const Case &c : {Case{"shrinks", size / 2, true}, Case{"grows", size + 12345, false}}) {
        SCOPED_TRACE(c.what);
        const QByteArray original = RandomData(size, 11);
        const QString source = Write(QStringLiteral("changing.bin"), original);
        QByteArray changed = original;
        // Growth fills with 'g'; shrinking just cuts the copy.
        changed.resize(c.changedSize, 'g');
        TZipWriter writer;
        writer.DeflateThreads = 2;
        QList<int> messages;
        writer.OnHandleMessage = [&](TZipReader &, int id, const QString &, const QString &, std::uint32_t, int &) {
            messages.append(id);
        };
        // Only the first progress report changes the file.
        bool done = false;
        writer.OnFilePercentDone = [&](TZipReader &, int) {
            if (done)
                return;
            done = true;
            // In place, as a program changes a file it holds open.
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Cuts to the smaller size, then appends the rest of the changed content: nothing when
            // it shrinks, the 12345 'g' bytes when it grows.
            file.resize(std::min(size, c.changedSize));
            file.seek(file.size());
            file.write(changed.mid(file.size()));
        };
        const QString archive = Path(QStringLiteral("changing.zip"));
        QFile::remove(archive);
        writer.SetZipName(archive);
        writer.FilesList = {source};
        EXPECT_EQ(writer.CompressFiles(), 1);
        const WrittenEntry entry = ReadWrittenArchive(archive).entries.at(0);
        EXPECT_EQ(entry.outcome, TEntryOutcome::Ok);
        // The entry holds the file as it was read after the change, with sizes to match.
        EXPECT_EQ(entry.uncompressedSize, c.changedSize);
        EXPECT_EQ(entry.data.size(), c.changedSize);
        EXPECT_EQ(messages.contains(208), c.message);
    }
}

// /proc/self/mem fails every read at its start with EIO: such a file must
// fail the run, not go into the archive as an empty or cut-off entry.
TEST_F(ZipWriterUpdateTest, SourceReadErrorFailsTheRunAndKeepsTheArchive)
{
    const QByteArray before = ReadAll(m_archive);
    TZipWriter writer;
    writer.SetZipName(m_archive);
    writer.FilesList = {QStringLiteral("/proc/self/mem")};
    // The read error propagates as EReadError, and the existing archive stays unchanged.
    EXPECT_THROW(writer.CompressFiles(), EReadError);
    EXPECT_EQ(ReadAll(m_archive), before);
}

// The directory left by a run is used as loaded, without reading it again.
TEST_F(ZipWriterTest, EntriesJustWrittenExtractAndTestWithEveryCipher)
{
    const QString archive = Path(QStringLiteral("cipher.zip"));
    const QByteArray text = TextData(5000);
    // For each cipher the writer extracts and tests its new entry straight from the directory it
    // kept.
    for (TEncryptStrength strength : {esPKStandard, esAES128, esAES256}) {
        SCOPED_TRACE(static_cast<int>(strength));
        QFile::remove(archive);
        TZipWriter writer;
        writer.Password = "secret";
        writer.EncryptStrength = strength;
        writer.SetZipName(archive);
        writer.FilesList = {Write(QStringLiteral("one.txt"), text)};
        ASSERT_EQ(writer.CompressFiles(), 1);
        QByteArray data;
        // ExtractToBuffer returns the count extracted, here the one entry at index 0.
        EXPECT_EQ(writer.ExtractToBuffer(data, 0), 1);
        EXPECT_EQ(data, text);
        EXPECT_TRUE(writer.TestAllEntries());
    }
}

TEST_F(ZipWriterTest, CommentsAreWrittenAndSavedLaterByRewriting)
{
    const QString archive = Path(QStringLiteral("comments.zip"));
    TZipWriter writer;
    writer.SetZipName(archive);
    writer.SetArchiveComment("first archive comment");
    // The handler gives every entry the same comment; the test checks the second.
    writer.OnStartZip = [](TZipWriter &, const QString &, TZipHeaderInfo &header, bool &) {
        header.SetEntryComment("entry comment");
    };
    writer.FilesList = {Write(QStringLiteral("one.txt"), "one"), Write(QStringLiteral("two.txt"), "two")};
    ASSERT_EQ(writer.CompressFiles(), 2);
    WrittenArchive written = ReadWrittenArchive(archive);
    EXPECT_EQ(written.comment, "first archive comment");
    EXPECT_EQ(written.entries[1].comment, "entry comment");

    // With no comment changed, SaveChangedComments must not rewrite the file.
    const QByteArray unchanged = ReadAll(archive);
    TZipWriter saver;
    saver.SetZipName(archive);
    saver.LoadArchiveDirectory();
    saver.SaveChangedComments();
    EXPECT_EQ(ReadAll(archive), unchanged) << "nothing changed, nothing written";

    // 65535 bytes is the largest comment allowed; only entry 0's comment is changed.
    saver.SetArchiveComment(QByteArray(65535, 'm'));
    saver.SetEntryComment(0, "changed");
    saver.SaveChangedComments();
    EXPECT_EQ(saver.EntryCount(), 2);
    written = ReadWrittenArchive(archive);
    EXPECT_EQ(written.comment, QByteArray(65535, 'm'));
    EXPECT_EQ(written.entries[0].comment, "changed");
    // The rewrite keeps entry 1's comment and data as they were.
    EXPECT_EQ(written.entries[1].comment, "entry comment");
    EXPECT_EQ(written.entries[1].data, "two");
}

TEST_F(ZipWriterTest, ProgressEndsAtAHundredAndEventsComeInOrder)
{
    const QStringList files = {Write(QStringLiteral("one.bin"), RandomData(2500000, 1)),
                               Write(QStringLiteral("two.txt"), TextData(100))};
    QStringList log;
    TZipWriter writer;
    writer.OnStartZipInfo = [&](TZipWriter &, int count, qint64 total, TEndCentral *&, bool &) {
        log.append(QStringLiteral("info %1 %2").arg(count).arg(total));
    };
    writer.OnBeginZipFile = [&](TZipWriter &, const QString &name, bool &) { log.append("begin " + QFileInfo(name).fileName()); };
    writer.OnStartZip = [&](TZipWriter &, const QString &name, TZipHeaderInfo &, bool &) {
        log.append("start " + QFileInfo(name).fileName());
    };
    writer.OnEndZip = [&](TZipWriter &, const QString &name, qint64 size, qint64, qint64) {
        log.append(QStringLiteral("end %1 %2").arg(QFileInfo(name).fileName()).arg(size));
    };
    std::vector<int> total;
    writer.OnTotalPercentDone = [&](TZipReader &, int percent) { total.push_back(percent); };
    writer.OnZipComplete = [&](TZipWriter &, int count) { log.append(QStringLiteral("complete %1").arg(count)); };
    writer.SetZipName(Path(QStringLiteral("progress.zip")));
    writer.FilesList = files;
    writer.CompressFiles();
    // OnStartZipInfo reports the count and total size first (2500000 + 100 = 2500100); then begin,
    // start and end for each file in list order, with end giving the file's size, and complete
    // last.
    EXPECT_EQ(log, (QStringList{QStringLiteral("info 2 2500100"), QStringLiteral("begin one.bin"),
                                QStringLiteral("start one.bin"), QStringLiteral("end one.bin 2500000"),
                                QStringLiteral("begin two.txt"), QStringLiteral("start two.txt"),
                                QStringLiteral("end two.txt 100"), QStringLiteral("complete 2")}));
    ASSERT_FALSE(total.empty());
    // Total progress never goes down and ends at exactly 100.
    EXPECT_TRUE(std::is_sorted(total.begin(), total.end()));
    EXPECT_EQ(total.back(), 100);
}

TEST_F(ZipWriterTest, DisposeDeletesTheSourcesAfterASuccessfulRunUnlessTheHandlerKeepsThem)
{
    const QStringList files = {Write(QStringLiteral("keep.txt"), "keep"), Write(QStringLiteral("drop.txt"), "drop")};
    TZipWriter writer;
    writer.Dispose = true;
    // Disposing deletes sources only after the run succeeds; setting skip keeps keep.txt.
    writer.OnDisposeFile = [](TZipWriter &, const QString &name, bool &skip) { skip = name.endsWith("keep.txt"); };
    writer.SetZipName(Path(QStringLiteral("dispose.zip")));
    writer.FilesList = files;
    EXPECT_EQ(writer.CompressFiles(), 2);
    EXPECT_TRUE(QFile::exists(files[0]));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_EQ(ReadWrittenArchive(Path(QStringLiteral("dispose.zip"))).entries.size(), 2u);
}

// A handler that throws after the archive is in place still ends the run:
// its settings come back and the list is emptied.
TEST_F(ZipWriterTest, HandlerFailingAfterTheArchiveIsInPlaceStillEndsTheRun)
{
    const QString file = Write(QStringLiteral("drop.txt"), "drop");
    TZipWriter writer;
    writer.Dispose = true;
    // A handler exception thrown after the archive is written must still propagate out of
    // CompressFiles.
    writer.OnDisposeFile = [](TZipWriter &, const QString &, bool &) { throw Exception(QStringLiteral("refused")); };
    writer.SetZipName(Path(QStringLiteral("late.zip")));
    writer.FilesList = {file};
    EXPECT_THROW(writer.CompressFiles(), Exception);
    // The run restores its settings and empties the list despite the exception, and the archive
    // stays written.
    EXPECT_FALSE(writer.KeepZipOpen);
    EXPECT_TRUE(writer.FilesList.isEmpty());
    EXPECT_EQ(ReadWrittenArchive(Path(QStringLiteral("late.zip"))).Names(), QStringList{QStringLiteral("drop.txt")});
}

} // namespace

namespace {

// Alternates 20000 random bytes (every third part, each with its own seed) with 60000 bytes of
// text, then cuts to size. Example: size 100000 gives random, text, text (140000 bytes) cut to
// 100000.
QByteArray MixedData(int size, quint32 seed)
{
    QByteArray data;
    for (int part = 0; data.size() < size; ++part)
        data += part % 3 == 0 ? RandomData(20000, seed + static_cast<quint32>(part)) : TextData(60000);
    data.truncate(size);
    return data;
}

// On Linux /proc/self/task holds one folder per thread of this process.
int RunningThreads()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST_F(ZipWriterTest, ParallelAndSingleThreadedArchivesExtractTheSame)
{
    // Sizes one below, at and one above the writer's block length, three blocks plus 7, and empty,
    // covering each block boundary.
    constexpr int kBlock = static_cast<int>(TZipEntryWriter::kBlockLength);
    const std::vector<QByteArray> sources = {MixedData(kBlock - 1, 1), MixedData(kBlock, 2), MixedData(kBlock + 1, 3),
                                             MixedData(3 * kBlock + 7, 4), QByteArray()};
    QStringList files;
    for (std::size_t i = 0; i < sources.size(); ++i)
        files.append(Write(QStringLiteral("file%1.pst").arg(i), sources[i]));
    for (TEncryptStrength strength : {esPKStandard, esAES256}) {
        for (const QByteArray &password : {QByteArray(), QByteArray("secret")}) {
            std::vector<WrittenArchive> archives;
            // The same files, cipher and password are written once single-threaded and once with
            // four deflate threads.
            for (int threads : {1, 4}) {
                SCOPED_TRACE(QStringLiteral("strength %1, password '%2', threads %3")
                                 .arg(strength)
                                 .arg(QString::fromLatin1(password))
                                 .arg(threads)
                                 .toStdString());
                const QString archive = Path(QStringLiteral("threads%1.zip").arg(threads));
                QFile::remove(archive);
                TZipWriter writer;
                writer.PackLevel = 1;
                writer.DeflateThreads = threads;
                writer.Password = password;
                writer.EncryptStrength = strength;
                writer.SetZipName(archive);
                writer.FilesList = files;
                ASSERT_EQ(writer.CompressFiles(), static_cast<int>(sources.size()));
                EXPECT_TRUE(writer.TestAllEntries());
                archives.push_back(ReadWrittenArchive(archive, password));
                ASSERT_EQ(archives.back().entries.size(), sources.size());
                for (std::size_t i = 0; i < sources.size(); ++i) {
                    const WrittenEntry &entry = archives.back().entries[i];
                    EXPECT_EQ(entry.outcome, TEntryOutcome::Ok) << i;
                    EXPECT_EQ(entry.data, sources[i]) << i;
                }
            }
            // Both runs must give each entry the same CRC, and the parallel size may exceed the
            // single-threaded one by at most 1% plus 32 bytes; for example, 100000 allows 101032.
            for (std::size_t i = 0; i < sources.size(); ++i) {
                EXPECT_EQ(archives[1].entries[i].crc, archives[0].entries[i].crc) << i;
                EXPECT_LE(archives[1].entries[i].compressedSize, archives[0].entries[i].compressedSize * 101 / 100 + 32)
                    << i;
            }
        }
    }
}

TEST_F(ZipWriterTest, CancelInTheMiddleOfAParallelEntryLeavesNoArchiveAndNoThreads)
{
    const QString source = Write(QStringLiteral("large.pst"), MixedData(12 * 1024 * 1024, 9));
    const QString archive = Path(QStringLiteral("canceled.zip"));
    const int threadsBefore = RunningThreads();
    int peakThreads = 0;
    TZipWriter writer;
    writer.DeflateThreads = 4;
    writer.SetZipName(archive);
    writer.FilesList = {source};
    // Records the peak thread count at each progress report and cancels once half the entry is
    // done.
    writer.OnFilePercentDone = [&](TZipReader &component, int percent) {
        peakThreads = std::max(peakThreads, RunningThreads());
        if (percent >= 50)
            component.RequestCancel();
    };
    try {
        writer.CompressFiles();
        ADD_FAILURE() << "the run succeeded";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("User Aborted Operation"));
    }
    // The peak is expected to be four deflate workers plus one reader thread above the starting
    // count.
    EXPECT_EQ(peakThreads, threadsBefore + 4 + 1) << "the entry was deflated by the workers and read by its own thread";
    // After the cancel every added thread must be gone, with no archive and no temporary file
    // left.
    EXPECT_EQ(RunningThreads(), threadsBefore);
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_EQ(OtherFiles({QStringLiteral("large.pst")}), QStringList());
}
