/*
 * Tests the zip library's free helpers by calling them directly on literals or on files in a
 * QTemporaryDir. The helpers cover DOS date-time clamping and conversion, capped percentages,
 * engine paths with drive letters and backslashes mapped to host paths, path splitting, file
 * replacement and copy, attributes and ages, and drive queries. The TemporaryPrefix fixture
 * supplies the host folder drive_c that stands behind drive C:. No test depends on another's
 * state.
 */
#include "zip/ZipLib.h"

#include "fixtures/TemporaryPrefix.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Packs a DOS date-time word: seconds/2 in bits 0-4, minute in bits 5-10, hour in bits 11-15, day
// in bits 16-20, month in bits 21-24 and years since 1980 from bit 25. For example, Dos(1980, 1,
// 1, 0, 0, 0) gives 1 << 16 | 1 << 21 = 0x00210000. Nothing is range-checked, and every
// out-of-range part used below still fits its field, so the clamp sees it as written.
std::uint32_t Dos(int year, int month, int day, int hour, int minute, int twoSeconds)
{
    return static_cast<std::uint32_t>(twoSeconds | (minute << 5) | (hour << 11) | (day << 16) | (month << 21) |
                                      ((year - 1980) << 25));
}

// All ones clamps every field to its maximum, year 2099 included. Here 31 two-second units become
// 29, a month or day of 0 becomes 1, hour 24 becomes 23 and minute 60 becomes 59.
TEST(FixDosDateTimeTest, ClampsEveryPartAndKeepsValidValues)
{
    struct Case
    {
        std::uint32_t in;
        std::uint32_t out;
    };
    const Case cases[] = {
        {0xFFFFFFFF, Dos(2099, 12, 31, 23, 59, 29)},
        {Dos(2020, 5, 17, 10, 30, 31), Dos(2020, 5, 17, 10, 30, 29)},
        {Dos(2020, 0, 0, 24, 60, 0), Dos(2020, 1, 1, 23, 59, 0)},
        {Dos(2020, 13, 4, 0, 0, 0), Dos(2020, 12, 4, 0, 0, 0)},
        {Dos(2020, 2, 30, 1, 1, 1), Dos(2020, 2, 30, 1, 1, 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zip::FixDosDateTime(c.in), c.out) << std::hex << c.in;
    // FixDosDateTime passes 30 February unchanged, but the conversion to a date then returns 0.0
    // for it.
    EXPECT_EQ(zip::DosDateTimeToDateTime(Dos(2020, 2, 30, 1, 1, 1)), 0.0) << "30 February is no date";
}

// A zero whole gives 0 and a part above the whole caps at 100. Results round to nearest: 2/3 is
// 66.7, which gives 67.
TEST(PercentOfTest, RoundsAndCaps)
{
    EXPECT_EQ(zip::PercentOf(5, 0), 0);
    EXPECT_EQ(zip::PercentOf(150, 100), 100);
    EXPECT_EQ(zip::PercentOf(1, 3), 33);
    EXPECT_EQ(zip::PercentOf(2, 3), 67);
}

// Zip64 sizes take all 64 bits: read as signed values the largest are negative.
TEST(PercentOfTest, StaysBetweenZeroAndAHundredForAnySizes)
{
    // At the qint64 extremes the result still stays in 0..100, and the negative parts shown give
    // 0.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    EXPECT_EQ(zip::PercentOf(largest, 1), 100);
    EXPECT_EQ(zip::PercentOf(largest, largest), 100);
    EXPECT_EQ(zip::PercentOf(1, largest), 0);
    EXPECT_EQ(zip::PercentOf(smallest, 1), 0);
    EXPECT_EQ(zip::PercentOf(-1, 100), 0);
}

TEST(PathPartsTest, EnginePathsOnTheHost)
{
    // Backslashes become slashes in both absolute and relative paths, and drive Z: maps to the
    // host root. Drive C: maps into the prefix's drive_c folder, where a differently cased
    // spelling resolves to the existing file. Comparing canonical paths removes symlink
    // differences.
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile(QStringLiteral("drive_c/Mail/Data/Outlook.pst"));
    EXPECT_EQ(zip::HostFileName(QStringLiteral("/tmp/a\\b.txt")), QStringLiteral("/tmp/a/b.txt"));
    EXPECT_EQ(zip::HostFileName(QStringLiteral("relative\\b.txt")), QStringLiteral("relative/b.txt"));
    EXPECT_EQ(zip::HostFileName(QStringLiteral("Z:\\tmp\\a")), QStringLiteral("/tmp/a"));
    EXPECT_EQ(QFileInfo(zip::HostFileName(QStringLiteral("c:\\MAIL\\data\\outlook.pst"))).canonicalFilePath(),
              QFileInfo(prefix.HostPath(QStringLiteral("drive_c/Mail/Data/Outlook.pst"))).canonicalFilePath());
}

TEST(PathPartsTest, SplitEnginePaths)
{
    // ExtractFilePath keeps the trailing separator. ExtractFileDir drops it except at a drive
    // root, as in "C:\\". A dot in a folder name is no extension, so ChangeFileExt appends to "b".
    // ContainsWildcard treats '<' as a wildcard but not '['.
    EXPECT_EQ(zip::ExtractFilePath(QStringLiteral("C:\\a\\b.zip")), QStringLiteral("C:\\a\\"));
    EXPECT_EQ(zip::ExtractFileDir(QStringLiteral("C:\\a\\b.zip")), QStringLiteral("C:\\a"));
    EXPECT_EQ(zip::ExtractFileDir(QStringLiteral("C:\\b.zip")), QStringLiteral("C:\\"));
    EXPECT_EQ(zip::ExtractFileName(QStringLiteral("/tmp/x/b.tar.gz")), QStringLiteral("b.tar.gz"));
    EXPECT_EQ(zip::ExtractFileExt(QStringLiteral("/tmp/x.d/b")), QString());
    EXPECT_EQ(zip::ChangeFileExt(QStringLiteral("/tmp/x.d/b.zip"), QStringLiteral(".zfc")),
              QStringLiteral("/tmp/x.d/b.zfc"));
    EXPECT_EQ(zip::ChangeFileExt(QStringLiteral("/tmp/x.d/b"), QStringLiteral(".zfc")),
              QStringLiteral("/tmp/x.d/b.zfc"));
    EXPECT_EQ(zip::ExtractFileDrive(QStringLiteral("c:\\x")), QStringLiteral("c:"));
    EXPECT_TRUE(zip::ContainsWildcard(QStringLiteral("a<b")));
    EXPECT_FALSE(zip::ContainsWildcard(QStringLiteral("a[b]")));
}

// Returns the path so a setup can write and name a file in one step. A failed open is not checked
// here and would surface as a content mismatch.
QString WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// After the replace, the source is gone and only the target's name is left in the folder.
// Different drive letters and a missing source both return false, and the target keeps its
// content.
TEST(ReplaceFileTest, PutsTheSourceInPlaceOfTheTarget)
{
    QTemporaryDir folder;
    const QString source = WriteFile(folder.filePath(QStringLiteral("new")), "new content");
    const QString target = WriteFile(folder.filePath(QStringLiteral("old")), "old");
    ASSERT_TRUE(zip::ReplaceOnSameDrive(source, target));
    EXPECT_EQ(ReadFile(target), QByteArray("new content"));
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("old")});

    EXPECT_FALSE(zip::ReplaceOnSameDrive(QStringLiteral("C:\\x"), QStringLiteral("D:\\x")));
    EXPECT_FALSE(zip::ReplaceOnSameDrive(folder.filePath(QStringLiteral("missing")), target));
    EXPECT_EQ(ReadFile(target), QByteArray("new content")) << "a failed replace leaves the target";
}

// A missing source throws Exception instead of returning false.
TEST(ReplaceFileTest, CopyFailsLoudlyForAMissingSource)
{
    QTemporaryDir folder;
    EXPECT_THROW(
        zip::CopyOrReplaceFile(folder.filePath(QStringLiteral("missing")), folder.filePath(QStringLiteral("target"))),
        Exception);
}

// A new file reports only faArchive, and setting faReadOnly adds that bit. A folder reports
// faDirectory. A missing path gives -1 for both the attributes and the age. The file time must lie
// within 1.0 / 24 of platform::Now.
TEST(FileHelpersTest, AttributesAgesAndTemporaryNames)
{
    QTemporaryDir folder;
    const QString file = WriteFile(folder.filePath(QStringLiteral("Mixed.Case")), "x");
    EXPECT_EQ(zip::FileGetAttr(file), zip::faArchive);
    EXPECT_EQ(zip::FileSetAttr(file, zip::faReadOnly), 0);
    EXPECT_EQ(zip::FileGetAttr(file), zip::faArchive | zip::faReadOnly);
    EXPECT_EQ(zip::FileGetAttr(folder.path()), zip::faDirectory);
    EXPECT_EQ(zip::FileGetAttr(folder.filePath(QStringLiteral("none"))), -1);
    EXPECT_EQ(zip::FileAge(folder.filePath(QStringLiteral("none"))), -1);
    EXPECT_NEAR(zip::GetFileDateTime(file), platform::Now(), 1.0 / 24);

    // With true, the existing file's spelling replaces the given one. With false, the path is kept
    // as given, trailing backslash included.
    const QString spelled = zip::ConvertPathNames(folder.path() + QStringLiteral("/mixed.CASE"), true);
    EXPECT_EQ(zip::HostFileName(spelled), folder.filePath(QStringLiteral("Mixed.Case")));
    EXPECT_TRUE(zip::ConvertPathNames(folder.path() + QStringLiteral("/mixed.CASE\\"), false)
                    .endsWith(QStringLiteral("mixed.CASE\\")));
}

// Every drive is reported as not removable and without a label, and writing a label fails.
TEST(RemovableMediaTest, EveryDriveIsAFixedDiskWithoutLabel)
{
    EXPECT_FALSE(zip::IsRemovableDrive(QStringLiteral("A:\\")));
    EXPECT_EQ(zip::ReadVolumeLabel(QStringLiteral("A:\\")), QString());
    EXPECT_FALSE(zip::WriteVolumeLabel(QStringLiteral("A:\\"), QStringLiteral("BACKUP001")));
}

} // namespace
