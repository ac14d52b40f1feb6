#include "zip/ZipMatch.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase
{
    const char *pattern;
    const char *text;
    int expected;
};

class MatchPatternTest : public testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchPatternTest, GivesTheCodeOfTheFirstDifference)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(zip::MatchPattern(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.expected)
        << c.pattern << " against " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Language, MatchPatternTest,
    testing::Values(MatchCase{"*", "", 1}, MatchCase{"*.*", "readme.", 1}, MatchCase{"*.*", "readme", 5},
                    MatchCase{"a?c", "abc", 1}, MatchCase{"a?c", "ab", 3}, MatchCase{"abc", "abcd", 2},
                    MatchCase{"*.TXT", "notes.txt", 1}, MatchCase{"<a-c>x", "bx", 1},
                    MatchCase{"<a-c>x", "dx", 4}, MatchCase{"<!a-c>x", "dx", 1}, MatchCase{"<^a-c>x", "bx", 4},
                    MatchCase{"<z-a>", "m", 4}, MatchCase{"<a-c", "b", 6}, MatchCase{"<>", "a", 6},
                    MatchCase{"<a->", "a", 6}, MatchCase{"*<0-9>", "2024", 1}, MatchCase{"*<0-9>", "20a4", 3},
                    MatchCase{"*<0-9>x", "12x", 1}, MatchCase{"*<!0-9>", "ab", 1}, MatchCase{"[x]", "[x]", 1},
                    MatchCase{"[x]", "x", 5}, MatchCase{"a*", "a", 1}, MatchCase{"a*b*c", "aXXbYYc", 1},
                    MatchCase{"*b", "ab", 1}, MatchCase{"*x", "ab", 5}, MatchCase{"a<xbc>d", "abd", 1},
                    MatchCase{"<aeiou><a-z>", "EZ", 1}, MatchCase{"*<>", "a", 3}));

TEST(MatchesFileSpecTest, NameSpecsMatchTheNameAndPathSpecsTheWholePath)
{
    const QStringList tmp{QStringLiteral("*.tmp")};
    const QStringList below{QStringLiteral("c:\\data\\*")};
    EXPECT_TRUE(zip::MatchesFileSpec(tmp, QStringLiteral("C:\\data\\a.tmp")));
    EXPECT_FALSE(zip::MatchesFileSpec(tmp, QStringLiteral("C:\\data.tmp\\a.txt")));
    EXPECT_TRUE(zip::MatchesFileSpec(below, QStringLiteral("C:\\DATA\\sub\\b.txt")));
    EXPECT_FALSE(zip::MatchesFileSpec(below, QStringLiteral("C:\\other\\b.txt")));
    EXPECT_TRUE(zip::MatchesFileSpec({QStringLiteral("x.doc"), QStringLiteral("*.pst")},
                                     QStringLiteral("D:outlook.pst")));
}

} // namespace
