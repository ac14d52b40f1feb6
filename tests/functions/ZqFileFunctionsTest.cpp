/*
 * Exercises the file helpers against a temporary prefix whose drive C: maps to a host folder, so
 * Windows paths like C:\work\x resolve to real files on disk. The pure path-text functions are
 * tested on strings alone. FilesTest builds files and folders through the prefix with MakeFile and
 * MakeFolder, then calls each helper with the matching Windows path from Win. The expectations fix
 * the exact order of search results, the encodings written and read, and what each helper returns
 * for missing input.
 */
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Prefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(PathText, TrailingBackslashNameWithoutExtensionAndComponents)
{
    // AddTrailingBackslash leaves an empty string empty and keeps forward-slash paths in their own
    // style, adding a slash rather than a backslash.
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("C:\\Data")), QStringLiteral("C:\\Data\\"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("C:\\Data\\")), QStringLiteral("C:\\Data\\"));
    EXPECT_EQ(AddTrailingBackslash(QString()), QString());
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/home/user/Backups")), QStringLiteral("/home/user/Backups/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/home/user/Backups/")), QStringLiteral("/home/user/Backups/"));

    // Only the last dot counts as the extension, so "archive.2010.pst" keeps "archive.2010"; a
    // drive-relative path like "C:outlook" yields the part after the colon.
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("C:\\Mail\\archive.2010.pst")), QStringLiteral("archive.2010"));
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("C:outlook")), QStringLiteral("outlook"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("C:\\Mail\\a.pst")), QStringLiteral("C:\\Mail\\"));

    struct Case
    {
        const char *path;
        QStringList expected;
    };
    // Leading and trailing separators produce no component, so a lone backslash and an empty
    // string both split to an empty list.
    const Case cases[] = {
        {"C:\\a\\b", {"C:", "a", "b"}},
        {"\\a\\\\b\\", {"a", "", "b"}}, // an empty component between two backslashes stays
        {"\\", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitPath(QString::fromUtf8(c.path)), c.expected) << c.path;
}

class FilesTest : public ::testing::Test
{
protected:
    // A Windows path below the prefix's drive C:.
    QString Win(const QString &relative) const { return QStringLiteral("C:\\work\\") + relative; }

    // The relative Windows path becomes a host path under drive_c/work by swapping backslashes for
    // slashes; the content defaults to one byte so the file is never empty.
    void MakeFile(const QString &relative, const QByteArray &content = "x")
    {
        prefix.WithFile(QStringLiteral("drive_c/work/") + QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')),
                        content);
    }

    void MakeFolder(const QString &relative)
    {
        // ASSERT inside a helper only returns from the helper, so the calling test keeps running
        // after a failed mkpath.
        ASSERT_TRUE(QDir().mkpath(prefix.HostPath(QStringLiteral("drive_c/work/") + relative)));
    }

    // Each test gets its own prefix, so files made in one test never reach another.
    fixtures::TemporaryPrefix prefix;
};

TEST_F(FilesTest, ExpandsOnlyLeadingPlaceholdersInAnyCase)
{
    const QString profile = platform::UserProfileWindowsPath();
    QString path = QStringLiteral("%userprofile%\\Documents");
    // The placeholder name matches in any letter case, and the call reports true when it replaced
    // something.
    EXPECT_TRUE(ExpandPathPlaceholders(path));
    EXPECT_EQ(path, profile + QStringLiteral("\\Documents"));

    path = QStringLiteral("%SystemDrive%\\x");
    EXPECT_TRUE(ExpandPathPlaceholders(path));
    EXPECT_EQ(path, QStringLiteral("C:\\x"));

    // A placeholder that does not start the path is left alone; the call returns false and the
    // path is untouched.
    path = QStringLiteral("C:\\%USERPROFILE%\\x");
    EXPECT_FALSE(ExpandPathPlaceholders(path));
    EXPECT_EQ(path, QStringLiteral("C:\\%USERPROFILE%\\x"));
}

TEST_F(FilesTest, NormalizesExistingComponentsToTheirSpellingOnDisk)
{
    MakeFile(QStringLiteral("Outlook Data\\Archive.pst"));
    // Each existing component takes its spelling on disk, components that do not exist such as
    // "New Folder" keep the spelling given, and a trailing backslash is dropped.
    EXPECT_EQ(NormalizePath(QStringLiteral("C:\\WORK\\outlook data\\ARCHIVE.PST")),
              QStringLiteral("C:\\work\\Outlook Data\\Archive.pst"));
    EXPECT_EQ(NormalizePath(QStringLiteral("C:\\work\\OUTLOOK DATA\\New Folder\\x.pst")),
              QStringLiteral("C:\\work\\Outlook Data\\New Folder\\x.pst"));
    EXPECT_EQ(NormalizePath(QStringLiteral("C:\\work\\")), QStringLiteral("C:\\work"));
}

TEST_F(FilesTest, UniqueFileNamesCountOnFromTheNumberFound)
{
    MakeFile(QStringLiteral("Mail.pst"));
    MakeFile(QStringLiteral("Mail (2).pst"));
    MakeFile(QStringLiteral("Box (7).pst"));
    // The avoid list is compared without regard to case, so "mail (3).pst" blocks "Mail (3).pst".
    const QStringList avoid{Win(QStringLiteral("mail (3).pst"))};

    struct Case
    {
        QString path;
        const QStringList *avoid;
        QString pattern;
        bool always;
        QString expected;
    };
    // Traced: Mail.pst and Mail (2).pst exist, so counting goes on to 3; with the avoid list 3 is
    // taken too, giving 4; "Box (7).pst" already carries 7 and goes on to 8; "_%d" tries 2 and
    // Mail_2 is free; a pattern without %d gives the " (%d)" result; always=true numbers even a
    // free name.
    const Case cases[] = {
        {Win("Free.pst"), nullptr, " (%d)", false, Win("Free.pst")},
        {Win("Free.pst"), nullptr, " (%d)", true, Win("Free (2).pst")},
        {Win("Mail.pst"), nullptr, " (%d)", false, Win("Mail (3).pst")},
        {Win("Mail.pst"), &avoid, " (%d)", false, Win("Mail (4).pst")},
        {Win("Box (7).pst"), nullptr, " (%d)", false, Win("Box (8).pst")},
        {Win("Mail.pst"), nullptr, "_%d", false, Win("Mail_2.pst")},
        {Win("Mail.pst"), nullptr, "no number", false, Win("Mail (3).pst")},
        {Win("Listed.pst"), &avoid, " (%d)", false, Win("Listed.pst")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeUniqueFileName(c.path, c.avoid, c.pattern, 1, c.always), c.expected) << c.path.toStdString();
}

TEST_F(FilesTest, FileFactsOfFilesFoldersAndMissingPaths)
{
    MakeFile(QStringLiteral("Data\\report.txt"), "12345");
    MakeFolder(QStringLiteral("Empty"));

    // FileExistsQuiet matches names in any case and reports false for a folder and for an empty
    // path.
    EXPECT_TRUE(FileExistsQuiet(Win("data\\REPORT.txt")));
    EXPECT_FALSE(FileExistsQuiet(Win("Data")));
    EXPECT_FALSE(FileExistsQuiet(QString()));
    EXPECT_EQ(GetFileSize64(Win("Data\\report.txt")), 5);
    // A missing file reports size 0 rather than failing.
    EXPECT_EQ(GetFileSize64(Win("Data\\missing.txt")), 0);

    EXPECT_FALSE(IsFolderEmpty(Win("Data")));
    EXPECT_TRUE(IsFolderEmpty(Win("Empty")));
    // A folder that does not exist counts as empty.
    EXPECT_TRUE(IsFolderEmpty(Win("Missing")));

    TFileInfo info;
    GetFileInfo(Win("Data\\report.txt"), info);
    EXPECT_EQ(info.FilePath, Win("Data\\report.txt"));
    EXPECT_EQ(info.Folder, Win("Data\\"));
    EXPECT_EQ(info.FileName, QStringLiteral("report.txt"));
    EXPECT_EQ(info.Extension, QStringLiteral(".txt"));
    EXPECT_EQ(info.Size, 5);
    // The date is only checked against a floor, since the file's time depends on when the test
    // runs.
    EXPECT_GT(info.FileDate, 40000.0);

    TFileInfo untouched;
    untouched.FileName = QStringLiteral("keep");
    // For a missing file GetFileInfo returns without touching the record, so earlier contents
    // survive.
    GetFileInfo(Win("Data\\missing.txt"), untouched);
    EXPECT_EQ(untouched.FileName, QStringLiteral("keep"));
}

TEST_F(FilesTest, ForcePathCreatesMissingLevelsAndUndoesAFailedCall)
{
    MakeFolder(QStringLiteral("Backups"));
    EXPECT_TRUE(ForcePath(Win("Backups\\New")));
    EXPECT_TRUE(QFileInfo(prefix.HostPath(QStringLiteral("drive_c/work/Backups/New"))).isDir());
    EXPECT_TRUE(ForcePath(Win("Backups\\A\\B\\C\\")));
    EXPECT_TRUE(QFileInfo(prefix.HostPath(QStringLiteral("drive_c/work/Backups/A/B/C"))).isDir());
    // A path that already exists succeeds without creating anything.
    EXPECT_TRUE(ForcePath(Win("Backups")));

    // Q: has no mapping in the prefix, so nothing can be made there.
    EXPECT_FALSE(ForcePath(QStringLiteral("Q:\\Nowhere\\x")));

    MakeFile(QStringLiteral("Blocked\\file"));
    // A file standing where a folder level should be stops the call.
    EXPECT_FALSE(ForcePath(Win("Blocked\\file\\sub")));

    // A level that cannot be made: the level this call created first goes again.
    EXPECT_FALSE(ForcePath(Win("Made\\") + QString(300, QLatin1Char('x'))));
    // Three hundred characters exceed the 255-character limit common host file systems set for a
    // single name, which is what makes the second level fail after Made was created.
    EXPECT_FALSE(QFileInfo::exists(prefix.HostPath(QStringLiteral("drive_c/work/Made"))));
}

TEST_F(FilesTest, FindsFilesByMaskInFolderOrderAndStopsAtTheMaximum)
{
    // Files at three depths and with mixed-case extensions let the cases check mask matching,
    // level order and the maximum.
    for (const char *name : {"b.PST", "a.pst", "c.txt", "noext", "Sub1\\d.pst", "Sub1\\Deep\\e.pst", "Sub2\\f.pst",
                             "Sub1\\g.txt"})
        MakeFile(QString::fromUtf8(name));

    QStringList found;
    // A bare extension like "pst" works as a mask; matching ignores case, results are sorted by
    // name, and true asks for names alone.
    EXPECT_TRUE(FindFilesInFolder(Win(""), QStringLiteral("pst"), found, true, 0));
    EXPECT_EQ(found, QStringList({QStringLiteral("a.pst"), QStringLiteral("b.PST")}));
    // A folder without trailing backslash is accepted; false gives full paths, and the maximum of
    // 1 stops after the first match.
    EXPECT_TRUE(FindFilesInFolder(Win("").chopped(1), QStringLiteral(".pst"), found, false, 1));
    EXPECT_EQ(found, QStringList{Win("a.pst")});
    // When nothing matches, the call returns false and leaves the list empty instead of keeping
    // the earlier results.
    EXPECT_FALSE(FindFilesInFolder(Win(""), QStringLiteral("*.doc"), found, true, 0));
    EXPECT_TRUE(found.isEmpty());
    // "*.*" also matches names without a dot.
    FindFilesInFolder(Win(""), QStringLiteral("*.*"), found, true, 0);
    EXPECT_TRUE(found.contains(QStringLiteral("noext")));
    // An empty mask matches every file at the top level: b.PST, a.pst, c.txt and noext make four.
    FindFilesInFolder(Win(""), QString(), found, true, 0);
    EXPECT_EQ(found.size(), 4);

    // With recursion a folder's own files come first, then those of its direct subfolders, and
    // only then deeper levels, so Sub1\Deep\e.pst follows Sub2\f.pst.
    EXPECT_EQ(FindFiles(Win(""), QStringLiteral("*.pst"), true, 0, false),
              QStringList({Win("a.pst"), Win("b.PST"), Win("Sub1\\d.pst"), Win("Sub2\\f.pst"), Win("Sub1\\Deep\\e.pst")}));
    // The maximum of 3 counts across folders: two top-level hits plus d.pst.
    EXPECT_EQ(FindFiles(Win(""), QStringLiteral("*.pst"), true, 3, true),
              QStringList({QStringLiteral("a.pst"), QStringLiteral("b.PST"), QStringLiteral("d.pst")}));
    // Within one folder the masks are applied in the order given, so g.txt comes before d.pst;
    // false keeps Sub1\Deep out.
    EXPECT_EQ(FindFilesMulti({QStringLiteral("*.txt"), QStringLiteral("*.pst")}, Win("Sub1"), false, 0, true),
              QStringList({QStringLiteral("g.txt"), QStringLiteral("d.pst")}));
    // A missing folder gives an empty list.
    EXPECT_TRUE(FindFiles(Win("Missing"), QStringLiteral("*"), true, 0, true).isEmpty());
}

TEST_F(FilesTest, SubfoldersComeLevelByLevelAndLinkedLoopsEndOnce)
{
    for (const char *folder : {"Tree/B/B1", "Tree/A/A2", "Tree/A/A1/X"})
        MakeFolder(QString::fromUtf8(folder));
    // Names alone come back relative, each ending in a backslash, sorted.
    EXPECT_EQ(GetSubFolders(Win("Tree"), false, true), QStringList({QStringLiteral("A\\"), QStringLiteral("B\\")}));
    // Each folder's direct subfolders come before their descendants, and each subfolder's
    // descendants follow in name order, so A's whole subtree (A1, A2, then X) precedes B1.
    EXPECT_EQ(GetSubFolders(Win("Tree\\"), true, false),
              QStringList({Win("Tree\\A\\"), Win("Tree\\B\\"), Win("Tree\\A\\A1\\"), Win("Tree\\A\\A2\\"),
                           Win("Tree\\A\\A1\\X\\"), Win("Tree\\B\\B1\\")}));

    // The link makes B1\Back lead back to Tree itself, a loop that a plain walk would follow
    // without end.
    ASSERT_TRUE(QFile::link(prefix.HostPath(QStringLiteral("drive_c/work/Tree")),
                            prefix.HostPath(QStringLiteral("drive_c/work/Tree/B/B1/Back"))));
    const QStringList withLoop = GetSubFolders(Win("Tree"), true, false);
    EXPECT_TRUE(withLoop.contains(Win("Tree\\B\\B1\\Back\\")));
    // Six real folders plus the link, listed once and not descended into.
    EXPECT_EQ(withLoop.size(), 7);
}

TEST_F(FilesTest, TextFilesAreReadByTheirByteOrderMark)
{
    struct Case
    {
        QByteArray bytes;
        QStringList expected;
    };
    // Without a mark, bytes are read in the prefix's ANSI code page, where FC DF give ü and ß.
    // CRLF, a lone CR and a lone LF all end lines, and a final line ending adds no empty line. EF
    // BB BF, FF FE and FE FF select UTF-8, UTF-16 little endian and big endian, and an empty file
    // gives no lines.
    const Case cases[] = {
        {QByteArray("REGEDIT4\r\n\r\nGr\xfc\xdf" "e\n"), {"REGEDIT4", "", "Gr\u00fc\u00dfe"}},
        {QByteArray("\xEF\xBB\xBF\xC3\xBC\rb"), {"\u00fc", "b"}},
        {QByteArray("\xFF\xFE" "a\0\r\0\n\0\x42\x30", 10), {"a", "\u3042"}},
        {QByteArray("\xFE\xFF\0a\0\n", 6), {"a"}},
        {QByteArray(), {}},
    };
    for (const Case &c : cases) {
        // The same file is overwritten for each case.
        MakeFile(QStringLiteral("text.txt"), c.bytes);
        EXPECT_EQ(LoadStringListFromFile(Win("text.txt")), c.expected) << c.bytes.toHex().toStdString();
    }
    // A missing file yields an empty list rather than an error.
    EXPECT_TRUE(LoadStringListFromFile(Win("missing.txt")).isEmpty());
}

TEST_F(FilesTest, SavedTextEndsEveryLineWithCrLfInTheChosenEncoding)
{
    // An empty name makes MakeFolder create C:\work itself, which the saves need.
    MakeFolder(QString());
    // A character the ANSI code page cannot hold becomes a question mark, as on Windows.
    ASSERT_TRUE(SaveStringListToFile({QStringLiteral("a\u00e4\u65e5"), QString()}, Win("ansi.txt"), TTextEncoding::Ansi));
    // Every line, the last and the empty one included, ends with CRLF.
    EXPECT_EQ(prefix.ReadFile(QStringLiteral("drive_c/work/ansi.txt")), QByteArray("a\xe4?\r\n\r\n"));
    ASSERT_TRUE(SaveStringListToFile({QStringLiteral("\u65e5")}, Win("wide.txt"), TTextEncoding::Utf16));
    // UTF-16 output starts with the little-endian mark and writes the line break as two-byte
    // characters too.
    EXPECT_EQ(prefix.ReadFile(QStringLiteral("drive_c/work/wide.txt")), QByteArray("\xFF\xFE\xE5\x65\r\0\n\0", 8));
    // A missing folder is not created, so the save fails.
    EXPECT_FALSE(SaveStringListToFile({QStringLiteral("x")}, Win("Missing\\Folder\\x.txt"), TTextEncoding::Ansi));
}

TEST_F(FilesTest, RecycleBinEitherTakesTheFileOrLeavesIt)
{
    MakeFile(QStringLiteral("Old\\old.pst"));
    const QString host = prefix.HostPath(QStringLiteral("drive_c/work/Old/old.pst"));
    // Whether a recycle bin exists depends on the host, so the test only demands that the result
    // match whether the file is gone.
    const bool moved = DeleteToRecycleBin(Win("Old\\old.pst"));
    EXPECT_NE(moved, QFile::exists(host));
    if (moved) {
        MakeFolder(QStringLiteral("Gone"));
        // A folder given with a trailing backslash is taken as a whole.
        EXPECT_TRUE(DeleteToRecycleBin(Win("Gone\\")));
        EXPECT_FALSE(QFileInfo::exists(prefix.HostPath(QStringLiteral("drive_c/work/Gone"))));
    }
    // A missing file reports false.
    EXPECT_FALSE(DeleteToRecycleBin(Win("Old\\never.pst")));
}

TEST_F(FilesTest, ConfirmedDeletionAsksFirstAndKeepsTheFileOnCancel)
{
    MakeFile(QStringLiteral("a.kel"));
    const QString host = prefix.HostPath(QStringLiteral("drive_c/work/a.kel"));
    // The scoped recording captures each message box shown and supplies the queued answers in
    // turn.
    fixtures::ScopedRecording recording;
    // One scripted answer is queued, and it makes the first call decline.
    recording.recorder().answers = {platform::MessageDialogAnswer{2, false}};
    EXPECT_FALSE(ConfirmDeleteToRecycleBin(Win("a.kel"), true));
    EXPECT_TRUE(QFile::exists(host));
    ASSERT_EQ(recording.recorder().boxes.size(), 1);
    // The message names the file being deleted.
    EXPECT_TRUE(recording.recorder().boxes.first().text.contains(Win("a.kel")));

    // The test accepts either outcome of this second call, as long as it matches whether the file
    // is gone.
    const bool deleted = ConfirmDeleteToRecycleBin(Win("a.kel"), true);
    EXPECT_EQ(deleted, !QFile::exists(host));
    // Both confirmations used the same message id.
    EXPECT_EQ(recording.recorder().shownIds, QList<int>({2008, 2008}));
    MakeFile(QStringLiteral("b.kel"));
    // With confirmation off no box is shown, which the unchanged count of two proves.
    const bool unasked = ConfirmDeleteToRecycleBin(Win("b.kel"), false);
    EXPECT_EQ(unasked, !QFile::exists(prefix.HostPath(QStringLiteral("drive_c/work/b.kel"))));
    EXPECT_EQ(recording.recorder().shownIds.size(), 2);
}

} // namespace
