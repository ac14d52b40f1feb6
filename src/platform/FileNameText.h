#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// A Linux file name as the program's text, without losing a byte: UTF-8 is
// decoded; a byte that is no part of valid UTF-8, and a backslash (which
// every Windows path reads as a separator), are kept as the lone surrogate
// U+DC00 + byte, which no text holds. Such a name stays one name in a path,
// can be shown as it is on disk, and opens no file by mistake.
QString DecodeFileName(const QByteArray &name);

// Whether the text holds a byte kept that way: the name cannot be written
// into a backup, nor named in a Windows path.
bool HoldsKeptNameBytes(const QString &text);

// A file name or path as a report line or a line on standard error shows
// it: one line, every character visible. A line break, a tab and a carriage
// return read \n, \t and \r; any other control character \xNN (\u00NN
// beyond ASCII); a kept byte \xNN, a kept backslash \\ (a path's own
// separators stay single); any other lone surrogate \uNNNN.
QString PrintableName(const QString &text);
QStringList PrintableNames(const QStringList &texts);

} // namespace platform
