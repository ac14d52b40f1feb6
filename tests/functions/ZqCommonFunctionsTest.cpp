/*
 * Tests general helpers: MD5 and random hex strings, cutting and splitting strings, escape-aware
 * search, float checks, file size texts, date stamps, waiting, resources, file name checks and
 * opening through the shell. The shell tests swap in a scoped opener callback or empty the PATH to
 * force failures. A recording interaction stores the warning box each failure shows.
 */
#include "fixtures/RecordingInteraction.h"
#include "fixtures/ScopedEnvironment.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/md5.h"
#include "platform/Shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MD5OfString, HashesTheAnsiBytesOfTheText)
{
    // An empty string hashes as zero bytes.
    EXPECT_EQ(MD5OfString(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5OfString(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // U+00FC is the single byte FC in the ANSI code page, not two UTF-8 bytes.
    EXPECT_EQ(MD5OfString(QStringLiteral("\u00fc")), QStringLiteral("cf0eece3a23b680f6266a21aabba4d32"));
}

TEST(RandomHexString, GivesTheLengthAskedInLowerCaseHexDigits)
{
    const QRegularExpression hexDigits(QStringLiteral("^[0-9a-f]*$"));
    // The lengths include 0 and odd values, so the result is cut to any exact length rather than
    // built in whole hash-sized pieces.
    for (const int length : {0, 1, 32, 33, 100}) {
        const QString text = RandomHexString(length);
        EXPECT_EQ(text.size(), length);
        EXPECT_TRUE(hexDigits.match(text).hasMatch()) << text.toStdString();
    }
    // Two 32-digit results must differ, so the output is not fixed.
    EXPECT_NE(RandomHexString(32), RandomHexString(32));
}

TEST(StringHelpers, CutAtNulAndSplitWithoutEmptyParts)
{
    // The text is cut at the first NUL, or kept whole when there is none. Splitting drops the
    // empty parts made by leading, doubled and trailing separators.
    EXPECT_EQ(StringUpToNull(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), QStringLiteral("abc"));
    EXPECT_EQ(StringUpToNull(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(SplitString(QStringLiteral(";"), QStringLiteral(";a;;b;")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(SplitString(QStringLiteral(";"), QString()).isEmpty());
}

TEST(PosUnescaped, SkipsFindsPrecededByAnOddNumberOfEscapes)
{
    struct Case
    {
        const char *text;
        int offset;
        int expected;
    };
    // The result is a 1-based position, or 0 when nothing is found. In the first case the quote at
    // 3 follows one backslash and is skipped, while the quote at 7 follows two and is found.
    const Case cases[] = {
        {R"(a\"b\\"c)", 1, 7},   // one escape before the first quote, two before the second
        {R"("name"="x")", 2, 5}, // counted from the offset: the quote after "name"
        {R"(\"\"\")", 1, 0},     // every quote escaped
        {R"(x"y)", 3, 0},        // the quote lies before the offset
        {R"(x"y)", 0, 2},        // an offset below 1 counts as 1
        {R"(\\\")", 1, 0},       // three escapes
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosUnescaped(QStringLiteral("\""), QString::fromUtf8(c.text), c.offset, QLatin1Char('\\')),
                  c.expected)
            << c.text;
    // In "x\abab" the "ab" at 3 is escaped, so the search finds the one at 5.
    EXPECT_EQ(PosUnescaped(QStringLiteral("ab"), QStringLiteral("x\\abab"), 1, QLatin1Char('\\')), 5);
}

TEST(IsFloat, AcceptsWhatTheNumberConversionAccepts)
{
    // Surrounding spaces are accepted, but "inf", "nan" and mixed separators are not.
    for (const char *text : {"1", "1.5", "-0.25", "1e3", " 2.5 "})
        EXPECT_TRUE(IsFloat(QString::fromUtf8(text))) << text;
    for (const char *text : {"", "abc", "1.5x", "1,5.3", "inf", "nan"})
        EXPECT_FALSE(IsFloat(QString::fromUtf8(text))) << text;
}

TEST(FormatFileSize, CutsToTwoDecimalsInTheLargestUnitBelow1000)
{
    struct Case
    {
        qint64 bytes;
        const char *expected;
    };
    // The units step by 1024. 1536 bytes is 1.5 KB, and 1023999 bytes is 999.999… KB, which is cut
    // to 999.99. Whole values drop their decimals, yet 1 byte (about 0.001 KB) prints as "0.00
    // KB", and exactly 0 prints as "0 KB".
    const Case cases[] = {
        {1536, "1.5 KB"},
        {1048576, "1 MB"},
        {512000, "500 KB"},
        {1023999, "999.99 KB"},   // cut, not rounded
        {1, "0.00 KB"},           // below 1 KB: a fraction of a kilobyte
        {0, "0 KB"},
        {qint64(5) << 30, "5 GB"},
        {qint64(3000) << 40, "3000 TB"}, // no unit beyond TB
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFileSize(c.bytes), QString::fromUtf8(c.expected)) << c.bytes;
}

TEST(DateStamps, UseFixedWidthDigits)
{
    // Only the layout of the stamps is checked, not the current date they hold.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(DateStamp()).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}$"))
                    .match(DateTimeStamp())
                    .hasMatch());
}

TEST(WaitSeconds, BlocksForTheWholeSeconds)
{
    // A monotonic timer, so a change to the wall clock can't affect the check.
    QElapsedTimer timer;
    timer.start();
    WaitSeconds(1);
    // A lower bound only: a busy machine may add any delay.
    EXPECT_GE(timer.elapsed(), 1000);
}

TEST(LoadJpegResource, MissingResourceGivesNothing)
{
    // A missing resource gives an empty result, not an error.
    EXPECT_TRUE(LoadJpegResource(QStringLiteral("NoSuchSkin")).isEmpty());
}

} // namespace

namespace {

// "?" and names with spaces around them pass, while blank names and path or wildcard characters
// fail. Each rejected name shows message 2000 once, and accepted names show nothing.
TEST(IsValidFileName, RejectsEmptyNamesAndPathCharactersAndSaysSo)
{
    fixtures::ScopedRecording recording;
    for (const char *name : {"Backup 2011-05-01.kel", "what?.kel", "  x  "})
        EXPECT_TRUE(IsValidFileName(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(recording.recorder().shownIds.isEmpty());

    const char *const invalid[] = {"", "   ", "a\\b", "a/b", "c:", "*.kel", "\"q\"", "<", ">", "a|b"};
    for (const char *name : invalid)
        EXPECT_FALSE(IsValidFileName(QString::fromUtf8(name))) << name;
    EXPECT_EQ(recording.recorder().shownIds, QList<int>(qsizetype(std::size(invalid)), 2000));
}

TEST(Shell, OpensThroughTheInstalledOpener)
{
    QStringList opened;
    // The opener replaces shell opening until it leaves scope and records each target; SendMailTo
    // prefixes "mailto:".
    platform::ScopedShellOpener opener([&](const QString &target) {
        opened << target;
        return true;
    });
    ShellOpen(QStringLiteral("https://example.com/"));
    SendMailTo(QStringLiteral("support@example.com"));
    EXPECT_EQ(opened, QStringList({QStringLiteral("https://example.com/"), QStringLiteral("mailto:support@example.com")}));
}

TEST(Shell, FailuresNameWhatIsMissing)
{
    fixtures::ScopedRecording recording;
    const QList<platform::MessageBoxRequest> &shown = recording.recorder().boxes;

    // A help file that doesn't exist gives false and warning 22103.
    EXPECT_FALSE(ShowHtmlHelp(QStringLiteral("/nonexistent/Help.chm"), QStringLiteral("topic.htm")));
    {
        const QTemporaryDir emptyBin;
        // PATH points at an empty directory until the end of the block, so xdg-open cannot be
        // found and warning 22104 is shown.
        const fixtures::ScopedEnvironment path("PATH", QFile::encodeName(emptyBin.path()));
        ShellOpen(QStringLiteral("https://example.com/"));
    }
    {
        // An opener that returns false makes SendMailTo show warning 22105.
        const platform::ScopedShellOpener failing([](const QString &) { return false; });
        SendMailTo(QStringLiteral("support@example.com"));
    }

    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].text, "The help file \"/nonexistent/Help.chm\" was not found, so the help cannot be shown. "
                             "(Error 22103)");
    EXPECT_EQ(shown[1].text, "\"https://example.com/\" cannot be opened: the program \"xdg-open\", which opens "
                             "files, web pages and e-mail addresses on this desktop, was not found. Install the "
                             "package xdg-utils. (Error 22104)");
    EXPECT_EQ(shown[2].text, "\"mailto:support@example.com\" could not be opened with \"xdg-open\". (Error 22105)");
    for (const platform::MessageBoxRequest &box : shown)
        EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
}

} // namespace
