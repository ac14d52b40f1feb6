/*
 * Checks Format, which fills printf-style placeholders from a list of typed arguments and raises
 * EConvertError when a placeholder cannot be filled. Besides the usual width, precision and left
 * alignment it supports argument indexes, a width taken from the arguments and %n with thousands
 * separators. %x gives upper-case digits, and %u reads -1 as the unsigned 32-bit value.
 */
#include "functions/ZqFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, Placeholders)
{
    struct Case { const char *pattern; FormatArgs args; const char *expected; };
    // %f defaults to two decimals, and %.0f rounds 2.5 up to 3. In "%1:s %0:s %s", the plain %s
    // takes the argument after the last indexed one, index 1, so the result is "b a b".
    const Case cases[] = {
        {"plain", {}, "plain"},
        {"100%%", {}, "100%"},
        {"%s and %s", {"a", "b"}, "a and b"},
        {"%d files", {42}, "42 files"},
        {"%d", {-7}, "-7"},
        {"%.4d", {42}, "0042"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%.2f MB", {3.14159}, "3.14 MB"},
        {"%f", {2.5}, "2.50"},
        {"%.0f", {2.5}, "3"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%g", {0.5}, "0.5"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
        {"%*d", {4, 7}, "   7"},
        {"(Error %u)", {2007}, "(Error 2007)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected)) << c.pattern;
}

TEST(Format, RaisesOnMissingOrUnfittingArguments)
{
    struct Case { const char *pattern; FormatArgs args; };
    // The cases are a missing argument, an argument of the wrong type in either direction, an
    // unknown letter, a lone trailing percent sign and an index past the end of the list.
    const Case cases[] = {
        {"%s %s", {"only one"}},
        {"%d", {"text"}},
        {"%s", {5}},
        {"%f", {5}},
        {"%d", {2.5}},
        {"%q", {1}},
        {"trailing %", {1}},
        {"%5:s", {"a"}},
    };
    for (const Case &c : cases)
        EXPECT_THROW(Format(QString::fromUtf8(c.pattern), c.args), EConvertError) << c.pattern;
}

} // namespace
