/*
 * Tests the folder tree that TBackupFileStructure builds from a zip reader's directory. Each test
 * builds an archive of stored entries with fixtures::ArchiveBuilder, writes it to a temporary
 * folder and opens it through the fixture's Open, which keeps the reader and the tree alive for
 * the test. The cases check that folders merge regardless of case, that sizes are summed up the
 * tree, and the order in which files are listed and searched. They also check which entry names
 * are set aside as unusable and which category takes each of them, the failures ExtractToStream
 * reports, and that ten thousand entries build and search quickly.
 */
#include "zip/ArchiveBuilder.h"

#include "platform/Exception.h"

#include "backup/BackupFileStructure.h"
#include "zip/ZipReader.h"
#include "zip/ZipStream.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

// Stored entries, so compressed and uncompressed sizes are the data's size.
class BackupFileStructure : public testing::Test
{
protected:
    // Each call writes the archive under a new numbered name and then replaces the reader and the
    // tree. The tree is given the reader by reference, so both live in fixture members; m_tree is
    // declared after m_zip and is therefore destroyed first.
    TBackupFileStructure &Open(fixtures::ArchiveBuilder &builder)
    {
        const QString file = m_folder.filePath(QString("tree%1.kel").arg(m_count++));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void, and this helper returns a reference.
        EXPECT_TRUE(fixtures::WriteFile(file, builder.Build()));
        m_zip = std::make_unique<zip::TZipReader>();
        m_zip->SetZipName(file);
        m_zip->LoadArchiveDirectory();
        m_tree = std::make_unique<TBackupFileStructure>(*m_zip);
        return *m_tree;
    }

    // QTemporaryDir removes the folder, and every archive written into it, when the fixture is
    // destroyed.
    QTemporaryDir m_folder;
    // Numbers the archive names tree0.kel, tree1.kel and so on, one per Open call.
    int m_count = 0;
    std::unique_ptr<zip::TZipReader> m_zip;
    std::unique_ptr<TBackupFileStructure> m_tree;
};

TEST_F(BackupFileStructure, AnEmptyArchiveIsJustTheRoot)
{
    fixtures::ArchiveBuilder builder;
    const TBackupFileStructure &tree = Open(builder);
    // An archive with no entries and no comment gives a bare root named "ZipRoot", a zero size, no
    // encryption and an empty description.
    EXPECT_EQ(tree.Root().Name, "ZipRoot");
    EXPECT_TRUE(tree.Root().SubDirectories.empty());
    EXPECT_TRUE(tree.Root().Files.empty());
    EXPECT_EQ(tree.TotalSize(), 0);
    EXPECT_FALSE(tree.Encrypted());
    EXPECT_EQ(tree.ContentDescription().GetSectionCount(), 0);
}

TEST_F(BackupFileStructure, BuildsFoldersWithSizesSummedUpTheTree)
{
    fixtures::ArchiveBuilder builder;
    TFileInfoIni entryComment;
    entryComment.WriteString("BasicInfos", "CategoryID", "Cat", true);
    TFileInfoIni description;
    description.WriteString("BasicInfos", "BackupAppID", "Kel", true);
    builder.Add("A\\B\\x.bin", QByteArray(100, 'x'), entryComment.SaveToText().toUtf8())
        .Add("A\\y.bin", QByteArray(30, 'y'))
        .Add("a\\b\\Z.bin", QByteArray(5, 'z'))
        .Add("top.txt", QByteArray(2, 't'))
        .Comment(description.SaveToText().toUtf8());
    // Expected sizes: x.bin (100) and Z.bin (5) fall into the same folder A\B, which gives 105.
    // Folder A owns y.bin (30), or 135 with A\B included. The root adds top.txt (2), for 137.
    // Because the entries are stored, every compressed size equals its uncompressed size.
    const TBackupFileStructure &tree = Open(builder);

    // The lookup ignores case and leading or trailing backslashes. "\a\B\" finds the folder first
    // created by "A\B\x.bin", and Path keeps that first spelling.
    const TContentDirectory *b = tree.FindDirectory("\\a\\B\\");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Path(), "A\\B\\");
    EXPECT_EQ(b->Files.size(), 2u); // "a\b" is the same folder as "A\B"
    EXPECT_EQ(b->OwnSize, 105);
    EXPECT_EQ(b->OwnCompressedSize, 105);
    // With true, GetDirectorySize counts only the folder's own files (30). With false, it adds its
    // subfolders (30 + 105 = 135).
    EXPECT_EQ(tree.GetDirectorySize("A", true), 30);
    EXPECT_EQ(tree.GetDirectorySize("A", false), 135);
    EXPECT_EQ(tree.GetDirectoryCompressedSize("", false), 137);
    EXPECT_EQ(tree.TotalSize(), 137);
    // A folder that does not exist has size 0 instead of failing.
    EXPECT_EQ(tree.GetDirectorySize("Missing", false), 0);
    EXPECT_EQ(tree.ArchiveSize(), QFileInfo(m_zip->ZipName()).size());
    // The archive comment is read as INI text into ContentDescription, and each entry's comment
    // into that file's Comment.
    EXPECT_EQ(tree.ContentDescription().ReadString("BasicInfos", "BackupAppID"), "Kel");

    const TContentFile *file = nullptr;
    // FindFile ignores case, but Name keeps the archive spelling "x.bin". ZipIndex is 0 because
    // x.bin was added first.
    ASSERT_TRUE(tree.FindFile("a\\b\\X.BIN", file));
    EXPECT_EQ(file->Name, "x.bin");
    EXPECT_EQ(file->ZipIndex, 0);
    EXPECT_EQ(file->Comment.ReadString("BasicInfos", "CategoryID"), "Cat");
    EXPECT_EQ(file->StandardInfo.OriginalFilename, "");
    ASSERT_TRUE(tree.FindFile("TOP.TXT", file));
    // A file at the top level has the path "\".
    EXPECT_EQ(file->Path, "\\");
    int index = -1;
    // A failed GetZipIndex sets the index to 0, overwriting the caller's -1.
    EXPECT_FALSE(tree.GetZipIndex("A\\none.bin", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(tree.GetFileSize("A\\y.bin"), 30);
}

TEST_F(BackupFileStructure, ListsAndSearchesInArchiveAndBreadthFirstOrder)
{
    fixtures::ArchiveBuilder builder;
    builder.Add("Data\\Deep\\Old.pst", "1")
        .Add("Data\\Outlook.pst", "2")
        .Add("Data\\Archive.PST", "3")
        .Add("Data\\notes.txt", "4")
        .Add("Other\\outlook.pst", "5")
        .Add("outlook.pst", "6");
    // The archive order puts Deep\Old.pst first. The search results below show files of a
    // shallower level before deeper ones, while listing folders recursively gives each folder
    // followed by its own subfolders.
    const TBackupFileStructure &tree = Open(builder);

    // These arguments give only Data's own Outlook.pst. With the second set of arguments, the
    // search also matches ".PST" in any case, descends into Data\Deep, and names Data's own files
    // relative to Data but the deeper match by its full path.
    EXPECT_EQ(tree.FindFilesByExtension("Data", ".pst", false, 1, false), QStringList{"Data\\Outlook.pst"});
    EXPECT_EQ(tree.FindFilesByExtension("data\\", ".pst", true, 0, true),
              (QStringList{"Outlook.pst", "Archive.PST", "Data\\Deep\\Old.pst"}));
    EXPECT_EQ(tree.GetFiles("Data", false), (QStringList{"Data\\Outlook.pst", "Data\\Archive.PST", "Data\\notes.txt"}));
    // With these arguments the list is recursive, in full paths with a trailing backslash: Data\,
    // then Data\Deep\, then Other\. With (false, true) it holds only the direct children, as bare
    // names.
    EXPECT_EQ(tree.GetSubDirectories("", true, false), (QStringList{"Data\\", "Data\\Deep\\", "Other\\"}));
    EXPECT_EQ(tree.GetSubDirectories("", false, true), (QStringList{"Data", "Other"}));
    EXPECT_TRUE(tree.GetSubDirectories("Nowhere", true, true).isEmpty());
    // The match ignores case. The root's file is reported as "\outlook.pst" and comes before the
    // matches one level down.
    EXPECT_EQ(tree.FindFilesEndingWith("OUTLOOK.PST"),
              (QStringList{"\\outlook.pst", "Data\\Outlook.pst", "Other\\outlook.pst"}));
    // Data\notes.txt comes before Data\Deep\Old.pst, although Old.pst was added first, because
    // Data's own files are searched before Deep's.
    EXPECT_EQ(tree.FindFilesEndingWithAny({".txt", "old.pst"}), (QStringList{"Data\\notes.txt", "Data\\Deep\\Old.pst"}));
    // A suffix longer than every path matches nothing and gives the empty string.
    EXPECT_EQ(tree.FindFirstFileEndingWith("a much longer text than any path here"), "");
}

TEST_F(BackupFileStructure, NamesThatCouldLeaveTheRestoreFolderAreListedUnusable)
{
    // The names climb out with "..", name a drive or server, start at a root with either slash,
    // hide a colon or ".. " in a component, or carry an embedded NUL.
    const QString hostile[] = {"..\\evil.txt",  "Data\\..\\..\\evil.txt", "C:\\Windows\\evil.txt",
                               "\\rooted.txt",  "/rooted.txt",            "\\\\server\\share\\evil.txt",
                               "Data\\c:x.txt", "Data\\.. \\evil.txt",    QString("Data\\ok") + QChar(0) + "\\..\\x"};
    fixtures::ArchiveBuilder builder;
    builder.Add("Data\\fine.txt", "ok");
    for (const QString &name : hostile)
        builder.Add(name, "bad");
    const TBackupFileStructure &tree = Open(builder);

    QStringList expected;
    // UnusableEntries reports names in archive order with forward slashes turned into backslashes,
    // so "/rooted.txt" appears as "\rooted.txt".
    for (const QString &name : hostile)
        expected << QString(name).replace('/', '\\');
    EXPECT_EQ(tree.UnusableEntries(), expected);
    EXPECT_EQ(tree.GetFiles("", true), QStringList{"Data\\fine.txt"});
    EXPECT_EQ(tree.GetSubDirectories("", true, true), QStringList{"Data"});
    EXPECT_TRUE(tree.FindFilesEndingWith("evil.txt").isEmpty());
    // Unusable entries add neither files nor size: only fine.txt's 2 bytes count.
    EXPECT_EQ(tree.TotalSize(), 2);
}

// Every component of a name must be one Windows can hold; names that only
// come close stay usable.
TEST_F(BackupFileStructure, NamesWindowsCannotHoldAreListedUnusable)
{
    QStringList refused;
    // Refused names include control characters, reserved punctuation, device names (also with an
    // extension, a trailing space, as a folder, or with a superscript digit after COM), and
    // components that end in a dot or a space.
    for (const char16_t control : {u'\x01', u'\t', u'\n', u'\v', u'\r', u'\x07', u'\x1b', u'\x1f'})
        refused << QString("Templates\\Ang") + QChar(control) + "ebot.oft";
    for (const char reserved : {'<', '>', ':', '"', '|', '?', '*'})
        refused << QString("Favorites\\We") + QChar(reserved) + "ter.url";
    refused << QString::fromUtf8("Favorites\\Büro\\Fristen\\Fristen<rechner>.url") << "Templates\\*"
            << "Favorites\\COM1.url" << "Favorites\\con" << "Favorites\\Lpt9.txt.url" << "Favorites\\NUL .url"
            << "Favorites\\aux\\x.url" << QString::fromUtf8("Favorites\\COM\u00B2.url") << "Favorites\\PRN.url"
            << "Favorites\\Justizportal.url." << "Favorites\\Justizportal.url " << "Favorites\\Akten.\\x.url"
            << "Favorites\\Akten \\x.url" << "Signatures\\Gesch\nftlich\\x.htm";
    // These only come close: a device name as a prefix, a suffix or an extension, COM0 and COM10,
    // a name starting with a dot, a double dot inside a name, brackets, and umlauts.
    const QStringList usable = {"Favorites\\CONSOLE.url",    "Favorites\\COM10.url", "Favorites\\COM0.url",
                                "Favorites\\LPT.url",        "Favorites\\con_x.url", "Favorites\\Auxiliar.url",
                                "Favorites\\x.con",          "Templates\\.hidden.oft", "Templates\\a..b.oft",
                                "Favorites\\Akte (2) [alt].url", "Templates\\Ä ö.oft"};
    fixtures::ArchiveBuilder builder;
    for (const QString &name : refused + usable)
        builder.Add(name, "x");
    const TBackupFileStructure &tree = Open(builder);

    // Refused names keep archive order.
    EXPECT_EQ(tree.UnusableEntries(), refused);
    // GetFiles lists files in tree order, not archive order, so both sides are sorted before
    // comparing.
    QStringList found = tree.GetFiles("", true);
    found.sort();
    QStringList expected = usable;
    expected.sort();
    EXPECT_EQ(found, expected);
}

// Folders keep their own names only, so a deep entry costs what its name
// costs; an entry longer than any path Windows can open is unusable.
TEST_F(BackupFileStructure, DeepEntriesAreFoundAndOverlongOnesListedUnusable)
{
    // 16000 nested folders give deep a length of 11 + 32000 + 5 = 32016 characters, which is still
    // usable. overlong is 11 + 64000 + 5 = 64016 characters.
    const QString deepFolder = "Signatures\\" + QString("a\\").repeated(16000);
    const QString deep = deepFolder + "x.htm";
    const QString overlong = "Signatures\\" + QString("b\\").repeated(32000) + "y.htm";
    const qsizetype longest = TBackupFileStructure::MaxEntryPathLength;
    // longestName is exactly MaxEntryPathLength characters (5 + longest - 5) and is kept.
    // tooLongName is two characters over and is refused.
    const QString longestName = "Long\\" + QString(longest - 5, u'n');
    const QString tooLongName = "Long\\" + QString(longest - 3, u'm');
    fixtures::ArchiveBuilder builder;
    builder.Add(deep, QByteArray(65536, 'h')).Add(overlong, "deeper").Add(longestName, "l").Add(tooLongName, "m");
    const TBackupFileStructure &tree = Open(builder);

    EXPECT_EQ(tree.UnusableEntries(), (QStringList{overlong, tooLongName}));
    // The lookup through all 16000 levels ignores case.
    EXPECT_TRUE(tree.FileExists(deep.toUpper()));
    EXPECT_EQ(tree.GetFiles("Signatures", true), QStringList{deep});
    EXPECT_EQ(tree.GetFiles("", true), (QStringList{deep, longestName}));
    // A listing that is not recursive names only the first level below Signatures.
    EXPECT_EQ(tree.GetSubDirectories("Signatures", false, false), QStringList{"Signatures\\a\\"});
    const TContentDirectory *folder = tree.FindDirectory(deepFolder);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Path(), deepFolder);
    // The 65536 bytes are summed up through every level to Signatures. The total adds "l"'s single
    // byte, while the refused entries add nothing.
    EXPECT_EQ(tree.GetDirectorySize("Signatures", false), 65536);
    EXPECT_EQ(tree.TotalSize(), 65537);
}

// Every folder costs memory of its own, whatever its name costs in the
// directory. Entries in branches of their own, each level a new folder, that
// need more folders than a directory of their size may hold are refused as
// damaged or hostile before they take memory out of proportion.
TEST_F(BackupFileStructure, AWideTreeOfMoreFoldersThanItsDirectoryMayHoldIsRefused)
{
    // Each of the 80 entries needs 1001 new folders (bN plus 1000 levels of "a"), which makes
    // 80080 folders from 80 entries.
    const QString levels = QString("a\\").repeated(1000);
    fixtures::ArchiveBuilder builder;
    for (int branch = 0; branch < 80; ++branch)
        builder.Add(QString("b%1\\").arg(branch) + levels + "x.txt", "x");
    // The exception leaves Open, so the fixture keeps no tree for this archive.
    EXPECT_THROW(Open(builder), Exception);
}

// Names that cannot be used belong to the category their comment names, or,
// without a comment, to the category below whose archive folder they lie.
TEST_F(BackupFileStructure, UnusableEntriesAreTakenByTheirCategory)
{
    TFileInfoIni mail;
    mail.WriteString("BasicInfos", "CategoryID", "OL_Mail", true);
    fixtures::ArchiveBuilder builder;
    // "..\commented.pst" has a comment naming OL_Mail. "mail\..\..\below.pst" has no comment and
    // starts below Mail\. "C:\nowhere.txt" has neither.
    builder.Add("Mail\\ok.pst", "ok", mail.SaveToText().toUtf8())
        .Add("..\\commented.pst", "bad", mail.SaveToText().toUtf8())
        .Add("mail\\..\\..\\below.pst", "bad")
        .Add("Notes\\..\\..\\note.txt", "bad")
        .Add("C:\\nowhere.txt", "bad");
    const TBackupFileStructure &tree = Open(builder);

    // The category ID and the folder are both matched without regard to case.
    EXPECT_EQ(tree.UnusableEntriesOf("ol_mail", "Mail\\"), (QStringList{"..\\commented.pst", "mail\\..\\..\\below.pst"}));
    EXPECT_EQ(tree.UnusableEntriesOf("OL_Notes", "Notes\\"), QStringList{"Notes\\..\\..\\note.txt"});
    // An empty folder takes no uncommented entries, so "C:\nowhere.txt" belongs to no category.
    EXPECT_TRUE(tree.UnusableEntriesOf("OL_Other", "").isEmpty());
}

TEST_F(BackupFileStructure, ExtractToStreamReportsWhatWentWrong)
{
    fixtures::ArchiveBuilder builder;
    builder.Add("Data\\good.txt", "intact").Add("Data\\bad.txt", "damaged");
    QByteArray bytes = builder.Build();
    // Because entries are stored, the first "damaged" in the bytes is bad.txt's data. Changing one
    // of its bytes breaks its CRC but leaves the directory readable.
    const qsizetype damaged = bytes.indexOf("damaged");
    bytes[damaged] = 'D';
    const QString file = m_folder.filePath("damaged.kel");
    ASSERT_TRUE(fixtures::WriteFile(file, bytes));
    zip::TZipReader zip;
    zip.SetZipName(file);
    zip.LoadArchiveDirectory();
    // Built directly instead of through Open, since the archive bytes were edited after Build.
    TBackupFileStructure tree(zip);

    const struct
    {
        const char *path;
        int extracted;
        TExtractFailure failure;
    } cases[] = {{"data\\GOOD.txt", 1, TExtractFailure::None},
                 {"Data\\bad.txt", 0, TExtractFailure::BadCRC},
                 {"Data\\none.txt", 0, TExtractFailure::NotInArchive}};
    // Each failure is preset to Damaged, so every case proves that ExtractToStream writes the
    // out-value, None included. The return value is the number of entries extracted, and the path
    // lookup ignores case.
    for (const auto &entry : cases) {
        zip::TMemoryStream stream;
        TExtractFailure failure = TExtractFailure::Damaged;
        EXPECT_EQ(tree.ExtractToStream(stream, entry.path, &failure), entry.extracted) << entry.path;
        EXPECT_EQ(failure, entry.failure) << entry.path;
    }
    zip::TMemoryStream stream;
    // The failure pointer may be left out.
    tree.ExtractToStream(stream, "Data\\good.txt");
    EXPECT_EQ(stream.Bytes(), "intact");
}

TEST_F(BackupFileStructure, TenThousandEntriesAreBuiltAndSearched)
{
    fixtures::ArchiveBuilder builder;
    for (int index = 0; index < 10000; ++index)
        builder.Add(QString("Folder%1\\Sub%2\\file%3.dat").arg(index % 10).arg(index % 7).arg(index), "d");
    const auto start = std::chrono::steady_clock::now();
    // The time limit covers writing, loading and building the tree as well as the searches.
    const TBackupFileStructure &tree = Open(builder);
    EXPECT_EQ(tree.TotalSize(), 10000);
    EXPECT_EQ(tree.GetFiles("", true).size(), 10000);
    EXPECT_EQ(tree.FindFilesEndingWith("FILE9999.DAT"), QStringList{"Folder9\\Sub3\\file9999.dat"});
    int index = -1;
    ASSERT_TRUE(tree.GetZipIndex("folder3\\SUB1\\File1233.Dat", index));
    // The zip index is the entry's position in the order it was added.
    EXPECT_EQ(index, 1233);
    EXPECT_EQ(tree.GetSubDirectories("", false, true).size(), 10);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
