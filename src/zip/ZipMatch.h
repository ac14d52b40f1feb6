#pragma once

#include <QString>
#include <QStringList>

namespace zip {

// Results of MatchPattern.
enum TMatchResult : int {
    MatchValid = 1,     // the pattern matches the whole text
    MatchEnd = 2,       // the pattern ended before the text
    MatchAbort = 3,     // the text ended before the pattern, or a star found no place
    MatchRange = 4,     // a character was not in (negated: was in) a set
    MatchLiteral = 5,   // a literal character differed
    MatchPatternBad = 6 // malformed pattern
};

// Matches Text against a wildcard Pattern, without regard to case:
//   *        any run of characters, also none
//   ?        exactly one character
//   <a-cx>   one character of the set (single characters and ranges)
//   <!a-c>   one character outside the set ("^" works as "!")
//   *<0-9>   a run of characters that all lie in the set
// There is no escape character; "[" and "]" are ordinary characters.
// A star whose following pattern character never appears in the text stands
// for exactly one character.
int MatchPattern(const QString &pattern, const QString &text);

// True when MatchPattern gives MatchValid.
bool IsMatch(const QString &pattern, const QString &text);

// The rule for ExcludeList and NoCompressList: a spec holding a backslash is
// matched against the whole path, any other spec against the file name
// alone (after the last "\" or ":"); True when any spec matches.
bool MatchesFileSpec(const QStringList &specs, const QString &path);

} // namespace zip
