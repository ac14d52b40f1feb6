/*
 * Tests wildcard matching. MatchPattern returns 1 for a match, or a code for the first difference.
 * MatchesFileSpec compares a spec without a folder against the file name only, and a spec with a
 * folder against the whole path, ignoring case.
 */
#include "zip/ZipMatch.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase
{
    const char *pattern;
    const char *text;
    int expected;
};

TEST(MatchPatternTest, GivesTheCodeOfTheFirstDifference)
{
    // Codes: 2 means text is left over, 4 means a set refused the character, 5 means a literal or
    // dot differed, and 6 means a malformed set. Both '!' and '^' negate a set, a reversed range
    // matches nothing, and sets ignore case.
    const MatchCase cases[] = {
        {"*", "", 1},          {"*.*", "readme.", 1}, {"*.*", "readme", 5},      {"a?c", "abc", 1},
        {"a?c", "ab", 3},      {"abc", "abcd", 2},    {"*.TXT", "notes.txt", 1}, {"<a-c>x", "bx", 1},
        {"<a-c>x", "dx", 4},   {"<!a-c>x", "dx", 1},  {"<^a-c>x", "bx", 4},      {"<z-a>", "m", 4},
        {"<a-c", "b", 6},      {"<>", "a", 6},        {"<a->", "a", 6},          {"*<0-9>", "2024", 1},
        {"*<0-9>", "20a4", 3}, {"*<0-9>x", "12x", 1}, {"*<!0-9>", "ab", 1},      {"[x]", "[x]", 1},
        {"[x]", "x", 5},       {"a*", "a", 1},        {"a*b*c", "aXXbYYc", 1},   {"*b", "ab", 1},
        {"*x", "ab", 5},       {"a<xbc>d", "abd", 1}, {"<aeiou><a-z>", "EZ", 1}, {"*<>", "a", 3},
    };
    for (const MatchCase &c : cases) {
        EXPECT_EQ(zip::MatchPattern(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.expected)
            << c.pattern << " against " << c.text;
    }
}

TEST(MatchesFileSpecTest, NameSpecsMatchTheNameAndPathSpecsTheWholePath)
{
    const QStringList tmp{QStringLiteral("*.tmp")};
    const QStringList below{QStringLiteral("c:\\data\\*")};
    EXPECT_TRUE(zip::MatchesFileSpec(tmp, QStringLiteral("C:\\data\\a.tmp")));
    EXPECT_FALSE(zip::MatchesFileSpec(tmp, QStringLiteral("C:\\data.tmp\\a.txt")));
    EXPECT_TRUE(zip::MatchesFileSpec(below, QStringLiteral("C:\\DATA\\sub\\b.txt")));
    EXPECT_FALSE(zip::MatchesFileSpec(below, QStringLiteral("C:\\other\\b.txt")));
    EXPECT_TRUE(
        zip::MatchesFileSpec({QStringLiteral("x.doc"), QStringLiteral("*.pst")}, QStringLiteral("D:outlook.pst")));
}

} // namespace
