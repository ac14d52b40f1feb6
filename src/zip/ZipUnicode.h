#pragma once

#include <QByteArray>
#include <QString>

namespace zip {

QByteArray StringToUtf8(const QString &text);
QString Utf8ToString(const QByteArray &bytes);
bool IsValidUtf8(const QByteArray &bytes);

// The system's code pages: "ANSI" is Windows-1252, "OEM" is 850. A character
// that a code page lacks becomes that code page's substitute byte, so a
// round trip shows whether a text survives.
QByteArray StringToAnsi(const QString &text);
QString AnsiToString(const QByteArray &bytes);
QByteArray StringToOem(const QString &text);
QString OemToString(const QByteArray &bytes);

// Case-insensitive comparison that folds only the ASCII letters.
int CompareTextAscii(const QString &a, const QString &b);
bool SameTextAscii(const QByteArray &a, const QByteArray &b);

} // namespace zip
