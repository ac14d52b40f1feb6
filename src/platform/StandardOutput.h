#pragma once

#include <QString>

namespace platform {

// Writes the text to the process's standard output, in UTF-8, at once.
void WriteStandardOutput(const QString &text);

// The same for standard error.
void WriteStandardError(const QString &text);

// The text as one line, for a journal or a mail that shows each line alone:
// its lines are joined by a blank, or by " — " where a line ends without a
// stop, so sentences and list items stay apart; a message number at the end
// of a line ("(Error 10282)") stands apart from the sentence before it; runs
// of blanks become one.
QString OneLine(const QString &text);

// Writes OneLine of the text to standard error, in UTF-8, at once.
void WriteStandardErrorLine(const QString &text);

} // namespace platform
