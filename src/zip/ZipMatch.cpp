/*
 * Matches text against wildcard patterns without regard to case: MatchPattern lowers both strings,
 * and MatchLowered walks pattern and text one character at a time. A "<...>" set goes to MatchSet.
 * A star goes to MatchAfterStar, which tries each later text position where the next pattern
 * character fits and recurses into MatchLowered on the rest. For "*<...>", ParseStarSet first
 * reads the set, and every character the star skips must pass it. MatchesFileSpec applies the
 * matcher to spec lists.
 */
#include "zip/ZipMatch.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zip {

namespace {

// The characters of a "*<...>" set and whether it is negated.
struct StarSet
{
    std::vector<QChar> chars;
    bool negated = false;

    bool Admits(QChar c) const
    {
        bool inSet = false;
        for (QChar member : chars)
            inSet = inSet || member == c;
        // negated flips the answer: for "!0-9", '5' is in the set and is rejected.
        return inSet != negated;
    }
};

// Reads the set that begins at the "<" at Position; Position ends after its ">".
StarSet ParseStarSet(const QString &pattern, qsizetype &position)
{
    StarSet set;
    ++position;
    if (position < pattern.size() && (pattern[position] == QLatin1Char('!') || pattern[position] == QLatin1Char('^'))) {
        set.negated = true;
        ++position;
    }
    while (position < pattern.size() && pattern[position] != QLatin1Char('>')) {
        const QChar first = pattern[position];
        if (position + 2 < pattern.size() && pattern[position + 1] == QLatin1Char('-') &&
            pattern[position + 2] != QLatin1Char('>')) {
            // A range adds every code unit between its ends, so "a-c" adds a, b and c; a reversed
            // range adds none, and a "-" right before ">" is a literal.
            for (int c = first.unicode(); c <= pattern[position + 2].unicode(); ++c)
                set.chars.push_back(QChar(static_cast<char16_t>(c)));
            position += 3;
        } else {
            set.chars.push_back(first);
            ++position;
        }
    }
    ++position;
    return set;
}

int MatchLowered(const QString &pattern, const QString &text);

int MatchAfterStar(const QString &pattern, const QString &text, const std::optional<StarSet> &starSet)
{
    qsizetype p = 0;
    qsizetype t = 0;
    // Further stars and question marks are taken at once, and each "?" uses up one text character.
    while (p < pattern.size() && (pattern[p] == QLatin1Char('*') || pattern[p] == QLatin1Char('?'))) {
        if (pattern[p] == QLatin1Char('?') && t < text.size())
            ++t;
        ++p;
    }
    if (t >= text.size())
        return MatchAbort;
    // Nothing follows the star, so it absorbs the rest of the text.
    if (p >= pattern.size()) {
        // A trailing star set must still hold every character that is left.
        for (; starSet && t < text.size(); ++t) {
            if (!starSet->Admits(text[t]))
                return MatchAbort;
        }
        return MatchValid;
    }
    int code = 0;
    for (;;) {
        // A recursive try starts only where the next pattern character equals the text character
        // or opens a set; the first valid try ends the search.
        if (pattern[p] == text[t] || pattern[p] == QLatin1Char('<'))
            code = MatchLowered(pattern.mid(p), text.mid(t));
        if (code != MatchValid && starSet && !starSet->Admits(text[t]))
            return MatchAbort;
        ++t;
        if (code == MatchValid || t >= text.size())
            return code;
    }
}

// Checks the text character against the set that begins at the "<" at
// Position; Position ends on the set's ">".
int MatchSet(const QString &pattern, qsizetype &position, QChar c)
{
    auto over = [&] { return position >= pattern.size(); };
    ++position;
    if (over())
        return MatchPatternBad;
    bool negated = false;
    if (pattern[position] == QLatin1Char('!') || pattern[position] == QLatin1Char('^')) {
        negated = true;
        ++position;
        if (over())
            return MatchPatternBad;
    }
    if (pattern[position] == QLatin1Char('>'))
        return MatchPatternBad;
    bool hit = false;
    while (!hit && pattern[position] != QLatin1Char('>')) {
        const QChar first = pattern[position];
        if (position + 1 < pattern.size() && pattern[position + 1] == QLatin1Char('-')) {
            if (position + 2 >= pattern.size() || pattern[position + 2] == QLatin1Char('>'))
                return MatchPatternBad;
            // Ranges compare code units of the already lowered text.
            hit = c >= first && c <= pattern[position + 2];
            position += 3;
        } else {
            hit = c == first;
            ++position;
        }
        if (over())
            return MatchPatternBad;
    }
    // A miss, or a hit in a negated set, gives MatchRange. On success the rest of the set is
    // skipped up to ">", where the caller's ++p steps over it.
    if (hit == negated)
        return MatchRange;
    while (pattern[position] != QLatin1Char('>')) {
        ++position;
        if (over())
            return MatchPatternBad;
    }
    return 0;
}

int MatchLowered(const QString &pattern, const QString &text)
{
    if (pattern == QLatin1String("*"))
        return MatchValid;
    qsizetype p = 0;
    qsizetype t = 0;
    int code = 0;
    while (code == 0 && p < pattern.size()) {
        // Once the text is used up, only a single trailing star can still match, because it may
        // stand for nothing.
        if (t >= text.size())
            return pattern[p] == QLatin1Char('*') && p == pattern.size() - 1 ? MatchValid : MatchAbort;
        const QChar c = pattern[p];
        if (c == QLatin1Char('*')) {
            if (p + 1 < pattern.size() && pattern[p + 1] == QLatin1Char('<')) {
                qsizetype afterSet = p + 1;
                const StarSet set = ParseStarSet(pattern, afterSet);
                if (set.chars.empty())
                    return MatchAbort;
                code = MatchAfterStar(pattern.mid(afterSet), text.mid(t), set);
                // p lands on the set's ">", so the ++p below moves past it.
                p = afterSet - 1;
            } else {
                code = MatchAfterStar(pattern.mid(p), text.mid(t), std::nullopt);
            }
        } else if (c == QLatin1Char('<')) {
            code = MatchSet(pattern, p, text[t]);
        } else if (c != QLatin1Char('?') && c != text[t]) {
            code = MatchLiteral;
        }
        ++p;
        ++t;
    }
    if (code != 0)
        return code;
    return t >= text.size() ? MatchValid : MatchEnd;
}

} // namespace

int MatchPattern(const QString &pattern, const QString &text)
{
    return MatchLowered(pattern.toLower(), text.toLower());
}

bool IsMatch(const QString &pattern, const QString &text)
{
    return MatchPattern(pattern, text) == MatchValid;
}

bool MatchesFileSpec(const QStringList &specs, const QString &path)
{
    // The name begins after the last backslash or colon: for "C:\dir\a.txt" it is "a.txt", which
    // "*.txt" matches, while a spec holding a backslash must match the whole path.
    const qsizetype nameStart = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':'))) + 1;
    const QString name = path.mid(nameStart);
    for (const QString &spec : specs) {
        if (IsMatch(spec, spec.contains(QLatin1Char('\\')) ? path : name))
            return true;
    }
    return false;
}

} // namespace zip
