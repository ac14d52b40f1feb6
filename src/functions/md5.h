#pragma once

#include <QString>

// The MD5 digest (RFC 1321) of the text's bytes in the ANSI code page, as 32
// lower-case hexadecimal digits.
QString MD5OfString(const QString &text);
