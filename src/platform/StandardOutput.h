#pragma once

#include <QString>

namespace platform {

// Writes the text to the process's standard output, in UTF-8, at once.
void WriteStandardOutput(const QString &text);

// The same for standard error.
void WriteStandardError(const QString &text);

// Writes the text to standard error as one line, in UTF-8, at once: its line
// breaks and the blank lines between paragraphs become single blanks.
void WriteStandardErrorLine(const QString &text);

} // namespace platform
