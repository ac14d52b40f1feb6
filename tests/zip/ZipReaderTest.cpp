/*
 * Exercises TZipReader on archives built in memory by ArchiveBuilder and written to a temporary
 * folder, most of them from the three-entry Sample that has comments on its second entry and on
 * the archive. The cases cover listing with comments read only on demand, index checks, sorting
 * and selection, the rules for changing the zip name and folders, and rereading a file that
 * changed on disk. Damaged inputs are patched at offsets the builder reports, then loaded under
 * each incomplete-archive mode to see whether the reader rebuilds, lists nothing or throws. Local
 * Probe subclasses reach protected state and GetNextDisk to check how parts are named.
 */
#include "zip/ZipReader.h"

#include "fixtures/RecordingInteraction.h"
#include "zip/ArchiveBuilder.h"
#include "zip/ZipLib.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using fixtures::ArchiveBuilder;
using zip::TZipReader;

class ZipReaderTest : public testing::Test
{
protected:
    QString Path(const QString &name) const { return m_folder.filePath(name); }

    // Overwrites any file of that name. The reread tests rely on this to change an archive the
    // reader has already listed.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = Path(name);
        EXPECT_TRUE(fixtures::WriteFile(path, bytes));
        return path;
    }

    // Three entries, comments on the second and on the archive.
    static ArchiveBuilder Sample()
    {
        ArchiveBuilder builder;
        builder.Add(QStringLiteral("docs\\readme.txt"), "hello, world")
            .Add(QStringLiteral("b.bin"), QByteArray(300, 'b'), "second entry")
            .Add(QStringLiteral("docs\\sub\\"), {})
            .Comment("archive comment");
        return builder;
    }

    QTemporaryDir m_folder;
};

TEST_F(ZipReaderTest, ListsTheDirectoryAndReadsCommentsWhenAsked)
{
    TZipReader reader;
    reader.SetZipName(Write(QStringLiteral("a.zip"), Sample().Build()));
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 3);
    EXPECT_FALSE(reader.Repaired());
    // The path and file name are split at the last backslash, and the path keeps the separator.
    EXPECT_EQ(reader.EntryFullPath(0), QStringLiteral("docs\\readme.txt"));
    EXPECT_EQ(reader.EntryPath(0), QStringLiteral("docs\\"));
    EXPECT_EQ(reader.EntryFileName(0), QStringLiteral("readme.txt"));
    EXPECT_EQ(reader.EntryFileName(2), QString()) << "a folder entry has no name part";
    EXPECT_EQ(reader.EntryUncompressedSize(1), 300);
    // The 300 bytes are stored, so the compressed and uncompressed sizes match.
    EXPECT_EQ(reader.EntryCompressedSize(1), 300);
    EXPECT_EQ(reader.EntryCrc32(0), 0xFFAB723Au);
    EXPECT_EQ(reader.EntryInfo(0).CompressionMethod, zip::kMethodStored);
    EXPECT_EQ(reader.EntryInfo(0).ExternalFileAttributes, 0x20u);
    EXPECT_FALSE(reader.EntryEncrypted(0));
    EXPECT_EQ(platform::ToQDateTime(reader.EntryDateTime(0)), QDateTime(QDate(2025, 1, 11), QTime(3, 33, 58)));

    EXPECT_TRUE(reader.EntryInfo(1).EntryComment().isEmpty()) << "comments wait until asked for";
    EXPECT_EQ(reader.EntryComment(1), QByteArray("second entry"));
    // An entry with no comment gives an empty array rather than an error.
    EXPECT_EQ(reader.EntryComment(0), QByteArray());
    EXPECT_EQ(reader.ArchiveComment(), QByteArray("archive comment"));

    // The setters replace what was read, and the getters then return the new values.
    reader.SetEntryComment(0, "changed");
    EXPECT_EQ(reader.EntryComment(0), QByteArray("changed"));
    reader.SetArchiveComment("new");
    EXPECT_EQ(reader.ArchiveComment(), QByteArray("new"));
}

TEST_F(ZipReaderTest, ReadingCommentsLeavesTheModifiedMarkAndSettingSetsIt)
{
    // The mark is the writer's cue to save; reading must not raise it.
    struct Probe : TZipReader
    {
        // m_endCentral is reachable only from a subclass, so this local one exposes its Modified
        // flag.
        bool Modified() const { return m_endCentral.Modified; }
    } reader;
    reader.SetZipName(Write(QStringLiteral("a.zip"), Sample().Build()));
    reader.LoadArchiveDirectory();
    reader.EntryComment(1);
    reader.ArchiveComment();
    // Reading both kinds of comment leaves the flag down, while setting one entry comment raises
    // it.
    EXPECT_FALSE(reader.Modified());
    reader.SetEntryComment(1, "x");
    EXPECT_TRUE(reader.Modified());
}

TEST_F(ZipReaderTest, PerEntryOperationsCheckTheIndex)
{
    TZipReader reader;
    // A reader with no zip name lists nothing, so every index is out of range, including 0 and -1.
    EXPECT_EQ(reader.EntryCount(), 0);
    const std::function<void()> operations[] = {
        [&] { reader.EntryFileName(0); },          [&] { reader.EntryCrc32(-1); },   [&] { reader.EntryComment(0); },
        [&] { reader.SetEntrySelected(0, true); }, [&] { reader.EntryDateTime(3); },
    };
    for (const auto &operation : operations)
        EXPECT_THROW(operation(), zip::EListError);
    try {
        reader.EntryPath(7);
    } catch (const zip::EListError &error) {
        // The error message names the offending index.
        EXPECT_EQ(error.Message(), QStringLiteral("Index 7 is out of range"));
    }
    reader.SetZipName(Write(QStringLiteral("a.zip"), Sample().Build()));
    reader.LoadArchiveDirectory();
    // With three entries loaded, 3 is one past the last valid index.
    EXPECT_THROW(reader.EntryFileName(3), zip::EListError);
}

TEST_F(ZipReaderTest, SortModeOrdersTheViewAndSelectionCountsChanges)
{
    TZipReader reader;
    // The mode is set before loading, and the view is then ordered by full path: "b.bin" before
    // "docs\readme.txt". Comments follow the sorted index, so index 0 now gives the second entry's
    // comment.
    reader.SortMode = zip::ByName;
    reader.SetZipName(Write(QStringLiteral("a.zip"), Sample().Build()));
    reader.LoadArchiveDirectory();
    EXPECT_EQ(reader.EntryFullPath(0), QStringLiteral("b.bin"));
    EXPECT_EQ(reader.EntryFullPath(1), QStringLiteral("docs\\readme.txt"));
    EXPECT_EQ(reader.EntryComment(0), QByteArray("second entry"));

    // Selecting an entry twice counts once, and selecting then clearing index 2 leaves it out, so
    // exactly one entry is selected.
    reader.SetEntrySelected(0, true);
    reader.SetEntrySelected(0, true);
    reader.SetEntrySelected(2, true);
    reader.SetEntrySelected(2, false);
    EXPECT_EQ(reader.SelectedCount(), 1);
    EXPECT_TRUE(reader.EntrySelected(0));
}

TEST_F(ZipReaderTest, ZipNameDiscardsTheDirectoryOnlyForAnotherFile)
{
    TZipReader reader;
    const QString name = Write(QStringLiteral("a.zip"), Sample().Build());
    reader.SetZipName(name);
    reader.LoadArchiveDirectory();
    // The same path in upper case counts as the same file: the stored name keeps its first
    // spelling and the three entries stay. Only a different file drops the directory.
    reader.SetZipName(name.toUpper());
    EXPECT_EQ(reader.ZipName(), name);
    EXPECT_EQ(reader.EntryCount(), 3);
    reader.SetZipName(Path(QStringLiteral("other.zip")));
    EXPECT_EQ(reader.EntryCount(), 0);
    EXPECT_THROW(reader.SetZipName(QStringLiteral("?")), zip::EUserCanceled);
}

TEST_F(ZipReaderTest, FoldersAreKeptInTheirStoredForms)
{
    TZipReader reader;
    // A trailing backslash is dropped, even from a drive root, which gives "C:". SetRootDir stores
    // its root with one trailing backslash as the single relative path; an empty root leaves one
    // empty element.
    reader.SetDestDir(QStringLiteral("C:\\target\\"));
    EXPECT_EQ(reader.DestDir(), QStringLiteral("C:\\target"));
    reader.SetDestDir(QStringLiteral("C:\\"));
    EXPECT_EQ(reader.DestDir(), QStringLiteral("C:"));
    reader.SetRootDir(QStringLiteral("C:\\data"));
    EXPECT_EQ(reader.RelativePathList, QStringList{QStringLiteral("C:\\data\\")});
    reader.SetRootDir(QString());
    EXPECT_EQ(reader.RelativePathList, QStringList{QString()});
}

TEST_F(ZipReaderTest, RereadsAnArchiveThatChangedBetweenOperations)
{
    TZipReader reader;
    const QString name = Write(QStringLiteral("a.zip"), Sample().Build());
    reader.SetZipName(name);
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 3);

    // Replaces the archive with a one-entry archive whose comment is "v2". The modification time
    // is pushed a minute ahead so it differs from the time when the directory was listed.
    Write(QStringLiteral("a.zip"), ArchiveBuilder().Add(QStringLiteral("only.txt"), "x").Comment("v2").Build());
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    file.close();

    // The next query rereads the directory without any call to LoadArchiveDirectory, so the count
    // is the new one.
    EXPECT_EQ(reader.ArchiveComment(), QByteArray("v2"));
    EXPECT_EQ(reader.EntryCount(), 1);
}

TEST_F(ZipReaderTest, RereadsAnArchiveRewrittenWithinTheSameClockTick)
{
    TZipReader reader;
    const QString name = Write(QStringLiteral("a.zip"), Sample().Build());
    const QDateTime stamp = QFileInfo(name).lastModified();
    reader.SetZipName(name);
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 3);

    Write(QStringLiteral("a.zip"), ArchiveBuilder().Add(QStringLiteral("only.txt"), "x").Build());
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Sets the time back to the stamp taken before loading, so the modification time alone cannot
    // show the change. LoadArchiveDirectory still reads the new directory and drops the selection
    // made on the old one.
    file.setFileTime(stamp, QFileDevice::FileModificationTime);
    file.close();

    reader.SetEntrySelected(0, true);
    reader.LoadArchiveDirectory();
    EXPECT_EQ(reader.EntryCount(), 1);
    EXPECT_EQ(reader.SelectedCount(), 0) << "the selection belonged to the old directory";
}

// Ways to damage the sample archive, and what the reader makes of them.
struct DamageCase
{
    const char *label;
    // Builds the damaged bytes from a fresh Sample builder, which it may Build and then read
    // offsets from.
    std::function<QByteArray(ArchiveBuilder &)> make;
    zip::TIncompleteZipMode mode;
    int entries; // -1: the exception below
    // Whether Repaired is expected. It is not checked when an exception is expected.
    bool repaired;
    bool comments; // entry comments survive
    // Names the exception that loading must raise, or is nullptr when loading must succeed.
    const char *exception;
};

TEST_F(ZipReaderTest, DamagedArchivesAreRebuiltOrRefused)
{
    // Keeps the data and the first 10 bytes of the directory, so the first central header is cut
    // and no end record remains.
    const auto truncated = [](ArchiveBuilder &b) {
        return b.Build().left(static_cast<int>(b.CentralDirectoryOffset()) + 10);
    };
    // Overwrites the low byte of the end record's directory offset, at end + 16, with 0x7F, so the
    // offset points elsewhere.
    const auto badOffset = [](ArchiveBuilder &b) {
        QByteArray bytes = b.Build();
        bytes[static_cast<int>(b.EndRecordOffset()) + 16] = 0x7F;
        return bytes;
    };
    // Builds 5000 bytes that contain no zip signature at all.
    const auto notAnArchive = [](ArchiveBuilder &) { return QByteArray(5000, 'x'); };
    // Zeroes the third central header's local header offset, at header + 42, so it claims offset 0
    // just like the first entry.
    const auto duplicateOffset = [](ArchiveBuilder &b) {
        QByteArray bytes = b.Build();
        const auto third = static_cast<int>(b.CentralHeaderOffsets()[2]);
        bytes.replace(third + 42, 4, QByteArray(4, '\0'));
        return bytes;
    };
    // A truncated archive is rebuilt without entry comments under izAssumeBad, lists nothing under
    // izAssumeMulti, and is refused under izAssumeNotAZip. A wrong directory offset or a shared
    // local offset is repaired with the comments kept. An empty file lists 0 entries with no
    // exception.
    const DamageCase cases[] = {
        {"truncated, assume bad", truncated, zip::izAssumeBad, 3, true, false, nullptr},
        {"truncated, assume multi", truncated, zip::izAssumeMulti, 0, false, false, nullptr},
        {"truncated, assume not a zip", truncated, zip::izAssumeNotAZip, -1, false, false, "ENotAZipFile"},
        {"end record points nowhere", badOffset, zip::izAssumeMulti, 3, true, true, nullptr},
        {"two entries claim one offset", duplicateOffset, zip::izAssumeMulti, 3, true, true, nullptr},
        {"no archive, assume bad", notAnArchive, zip::izAssumeBad, -1, true, false, "EBadZipFile"},
        {"no archive, assume not a zip", notAnArchive, zip::izAssumeNotAZip, -1, false, false, "ENotAZipFile"},
        {"empty file", [](ArchiveBuilder &) { return QByteArray(); }, zip::izAssumeNotAZip, 0, false, false, nullptr},
    };
    for (const DamageCase &c : cases) {
        ArchiveBuilder builder = Sample();
        TZipReader reader;
        reader.IncompleteZipMode = c.mode;
        reader.SetZipName(Write(QStringLiteral("damaged.zip"), c.make(builder)));
        QString raised;
        // Only the two expected exception types are caught; any other one leaves the loop and
        // fails the test.
        try {
            reader.LoadArchiveDirectory();
        } catch (const zip::EBadZipFile &error) {
            raised = QStringLiteral("EBadZipFile");
            EXPECT_EQ(error.Message(), QStringLiteral("Not a valid zip file!")) << c.label;
        } catch (const zip::ENotAZipFile &) {
            raised = QStringLiteral("ENotAZipFile");
        }
        // After a refusal the reader keeps neither the zip name nor any entry.
        if (c.exception) {
            EXPECT_EQ(raised, QLatin1String(c.exception)) << c.label;
            EXPECT_EQ(reader.ZipName(), QString()) << c.label;
            EXPECT_EQ(reader.EntryCount(), 0) << c.label;
            continue;
        }
        EXPECT_TRUE(raised.isEmpty()) << c.label << ": " << raised.toStdString();
        ASSERT_EQ(reader.EntryCount(), c.entries) << c.label;
        EXPECT_EQ(reader.Repaired(), c.repaired) << c.label;
        // Only a full three-entry result is checked entry by entry, and the comment is expected
        // only where the case says comments survive.
        if (c.entries == 3) {
            EXPECT_EQ(reader.EntryFullPath(1), QStringLiteral("b.bin")) << c.label;
            EXPECT_EQ(reader.EntryComment(1), c.comments ? QByteArray("second entry") : QByteArray()) << c.label;
        }
    }
}

TEST_F(ZipReaderTest, ReadsTheDirectoryFromADirectoryFileWhenTheArchiveLacksIt)
{
    ArchiveBuilder builder = Sample();
    const QByteArray bytes = builder.Build();
    // Splits the archive at the directory: the archive keeps the entries, and the .zfc file with
    // the same base name gets the directory and end record.
    const auto directoryStart = static_cast<int>(builder.CentralDirectoryOffset());
    Write(QStringLiteral("spanned.zfc"), bytes.mid(directoryStart));
    TZipReader reader;
    reader.SetZipName(Write(QStringLiteral("spanned.zip"), bytes.left(directoryStart)));
    // The directory is found in the .zfc file, so nothing counts as repaired and both kinds of
    // comment are read from there.
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 3);
    EXPECT_FALSE(reader.Repaired());
    EXPECT_EQ(reader.EntryFullPath(1), QStringLiteral("b.bin"));
    EXPECT_EQ(reader.EntryComment(1), QByteArray("second entry"));
    EXPECT_EQ(reader.ArchiveComment(), QByteArray("archive comment"));
}

TEST_F(ZipReaderTest, ASelfExtractorIsRebuiltPastItsProgramPart)
{
    // A stray local header inside the program part must not become an entry.
    ArchiveBuilder decoyBuilder;
    // The decoy archive is cut before its directory, leaving a local header with its data. Padded
    // with 'p' to 14000 bytes, it becomes the program part in front of the Sample.
    const QByteArray decoy = decoyBuilder.Add(QStringLiteral("decoy.txt"), "d")
                                 .Build()
                                 .left(static_cast<int>(decoyBuilder.CentralDirectoryOffset()));
    QByteArray program = decoy + QByteArray(14000 - decoy.size(), 'p');
    ArchiveBuilder builder = Sample();
    const QByteArray archive = builder.Prefix(program).Build();
    // Cutting before the directory also removes the end record, so the reader has to rebuild the
    // entry list.
    const QByteArray withoutEnd = archive.left(static_cast<int>(builder.CentralDirectoryOffset()));
    // Uses the same bytes under two names: the first entry is decoy.txt only for setup.zip, and
    // for setup.EXE it must be one of the Sample's entries.
    for (const char *name : {"setup.EXE", "setup.zip"}) {
        TZipReader reader;
        reader.IncompleteZipMode = zip::izAssumeBad;
        reader.SetZipName(Write(QLatin1String(name), withoutEnd));
        reader.LoadArchiveDirectory();
        ASSERT_GT(reader.EntryCount(), 0) << name;
        EXPECT_EQ(reader.EntryFullPath(0) == QStringLiteral("decoy.txt"),
                  QLatin1String(name) == QLatin1String("setup.zip"))
            << name;
    }
}

TEST_F(ZipReaderTest, BlockPartsAreNamedAfterTheArchiveWithoutItsExtension)
{
    struct Probe : TZipReader
    {
        // GetNextDisk switches the reader to the file of the given part, so the file name of
        // ZipName shows which part was opened. Since this changes the name, each use below sets
        // backup.kel again first.
        QString Open(int disk)
        {
            GetNextDisk(disk);
            return zip::ExtractFileName(ZipName());
        }
    };
    // Only the parts are written; backup.kel itself never exists.
    for (const char *part : {"backup.z01", "backup.z02", "backup.001", "custom.part"})
        Write(QLatin1String(part), "part");
    Probe reader;
    reader.SetZipName(Path(QStringLiteral("backup.kel")));
    reader.SetMultiMode(zip::mmBlocks);
    // In block mode the z01 and z02 extensions replace the archive's own. With bmClassic it is
    // 001.
    EXPECT_EQ(reader.Open(1), QStringLiteral("backup.z01"));
    reader.SetZipName(Path(QStringLiteral("backup.kel")));
    EXPECT_EQ(reader.Open(2), QStringLiteral("backup.z02"));
    reader.BlockMode = zip::bmClassic;
    reader.SetZipName(Path(QStringLiteral("backup.kel")));
    EXPECT_EQ(reader.Open(1), QStringLiteral("backup.001"));

    // spLast is a starting value the handler must overwrite. For part 2 the handler reports
    // spMiddle, and the name it sets is opened instead.
    zip::TSplitPartType seen = zip::spLast;
    reader.OnFileNameForSplitPart = [&](TZipReader &, QString &name, int, zip::TSplitPartType type) {
        seen = type;
        name = Path(QStringLiteral("custom.part"));
    };
    reader.SetZipName(Path(QStringLiteral("backup.kel")));
    EXPECT_EQ(reader.Open(2), QStringLiteral("custom.part"));
    EXPECT_EQ(seen, zip::spMiddle);
    // Without the handler, part 9 has no file, so opening it throws EFOpenError.
    reader.OnFileNameForSplitPart = nullptr;
    reader.SetZipName(Path(QStringLiteral("backup.kel")));
    EXPECT_THROW(reader.Open(9), zip::EFOpenError) << "a missing part";
}

TEST_F(ZipReaderTest, IncompleteArchiveHandlerIsAskedUntilItChoosesAMode)
{
    ArchiveBuilder builder = Sample();
    // Cutting before the directory makes the archive incomplete, so the handler is consulted.
    const QByteArray bytes = builder.Build().left(static_cast<int>(builder.CentralDirectoryOffset()));
    TZipReader reader;
    int calls = 0;
    // Leaves mode unchanged on the first two calls and sets izAssumeBad on the third. The reader
    // asks again each time, then rebuilds all three entries.
    reader.OnInCompleteZip = [&](TZipReader &, zip::TIncompleteZipMode &mode) {
        if (++calls == 3)
            mode = zip::izAssumeBad;
    };
    reader.SetZipName(Write(QStringLiteral("part.zip"), bytes));
    reader.LoadArchiveDirectory();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(reader.EntryCount(), 3);
    EXPECT_TRUE(reader.Repaired());
}

TEST_F(ZipReaderTest, ExtraFieldLengthThatOverrunsTheNextHeaderIsRetried)
{
    ArchiveBuilder builder = Sample();
    QByteArray bytes = builder.Build();
    // The first central header claims 4 extra bytes that are not there.
    const auto first = static_cast<int>(builder.CentralHeaderOffsets()[0]);
    bytes[first + 30] = 4;
    TZipReader reader;
    reader.SetZipName(Write(QStringLiteral("a.zip"), bytes));
    // The header is read again with an extra length of 0, as EntryInfo shows. This is not counted
    // as a repair, and the later headers, with the second entry's comment, still read correctly.
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 3);
    EXPECT_FALSE(reader.Repaired());
    EXPECT_EQ(reader.EntryInfo(0).ExtraFieldLength, 0);
    EXPECT_EQ(reader.EntryComment(1), QByteArray("second entry"));
}

TEST_F(ZipReaderTest, CancelRequestedWhileLoadingStopsWithUserCanceled)
{
    TZipReader reader;
    reader.SetZipName(Write(QStringLiteral("a.zip"), Sample().Build()));
    // The queued call runs only when events are processed, which must happen during loading. The
    // request must then stop LoadArchiveDirectory with EUserCanceled.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { reader.RequestCancel(); }, Qt::QueuedConnection);
    try {
        reader.LoadArchiveDirectory();
        FAIL() << "the cancel request must stop the loading";
    } catch (const zip::EUserCanceled &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("User Aborted Operation"));
    }
    // A canceled load leaves no entries behind.
    EXPECT_EQ(reader.EntryCount(), 0);
}

TEST_F(ZipReaderTest, MessagesGoToTheHandlerOrAnswerWithoutChangingAnything)
{
    TZipReader reader;
    {
        fixtures::ScopedRecording recording;
        // With no OnHandleMessage set, the message is recorded once and this yes/no question is
        // answered IDNO.
        EXPECT_EQ(reader.HandleMessage(195, QStringLiteral("Replace existing file x"),
                                       QStringLiteral("File Exists Alert"), zip::MB_YESNO),
                  zip::IDNO);
        EXPECT_EQ(recording.messages().size(), 1);
    }
    // A handler that leaves its answer untouched makes HandleMessage return 0.
    reader.OnHandleMessage = [](TZipReader &, int, const QString &, const QString &, std::uint32_t, int &) {};
    EXPECT_EQ(reader.HandleMessage(195, QString(), QString(), zip::MB_YESNO), 0);
}

TEST_F(ZipReaderTest, RebuildKeepsOffsetsAndSizesBeyond4GiB)
{
    // A sparse file: a 4.5 GiB stored entry, then a small one behind it, no directory.
    const qint64 bigSize = 4500000000LL;
    // Only local headers are written: big's at offset 0, then a seek 4.5e9 bytes past it leaves a
    // sparse gap standing for its data, then small's header and one byte.
    zip::TZipHeaderInfo big;
    big.SetEntryName(QStringLiteral("big.bin"));
    big.CompressionMethod = zip::kMethodStored;
    big.SetCompressedSize(bigSize);
    big.SetUncompressedSize(bigSize);
    zip::TMemoryStream head;
    big.WriteLocalHeader(head);
    zip::TZipHeaderInfo small;
    small.SetEntryName(QStringLiteral("small.txt"));
    small.CompressionMethod = zip::kMethodStored;
    small.SetCompressedSize(1);
    small.SetUncompressedSize(1);
    zip::TMemoryStream tail;
    small.WriteLocalHeader(tail);
    tail.WriteBytes("s");

    const QString name = Path(QStringLiteral("huge.zip"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head.Bytes());
    // small's header sits at head.Size() + 4500000000, beyond what 32 bits hold. The rebuilt entry
    // must keep that offset as it is.
    const qint64 secondOffset = head.Size() + bigSize;
    ASSERT_TRUE(file.seek(secondOffset));
    file.write(tail.Bytes());
    file.close();

    TZipReader reader;
    // izAssumeBad makes the reader rebuild the list from the local headers, because there is no
    // directory or end record.
    reader.IncompleteZipMode = zip::izAssumeBad;
    reader.SetZipName(name);
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 2);
    EXPECT_TRUE(reader.Repaired());
    EXPECT_EQ(reader.EntryUncompressedSize(0), bigSize);
    EXPECT_EQ(reader.EntryInfo(1).GetLocalHeaderOffset(), secondOffset);
}

} // namespace
