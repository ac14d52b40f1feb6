#pragma once

#include <QString>

namespace platform {

// Writes the text to the process's standard output, in UTF-8, at once.
void WriteStandardOutput(const QString &text);

} // namespace platform
