#pragma once

#include <QString>

// Text properties of a MAPI profile section (HKEY_CURRENT_USER), which
// Outlook keeps as binary values named by their property tags.

// A "001f..." property: UTF-16 text.
QString MapiUnicodeValue(const QString &sectionKey, const QString &tag);
// A "001e..." property: 8-bit text in the ANSI code page, up to its NUL.
// Reading it as UTF-16 would pair its bytes into other characters. Stored
// as a string value instead, it is taken as that string.
QString MapiAnsiValue(const QString &sectionKey, const QString &tag);
