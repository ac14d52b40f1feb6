/*
 * Reads text properties of a MAPI profile from HKEY_CURRENT_USER: Unicode ones as registry
 * strings, and ANSI ones as raw bytes cut at the first NUL and converted with FromAnsi.
 */
#include "backup/outlook/MapiValues.h"

#include "functions/AnsiCodePage.h"
#include "functions/ZqRegistryFunctions.h"

QString MapiUnicodeValue(const QString &sectionKey, const QString &tag)
{
    return RegReadString(HKEY_CURRENT_USER, sectionKey, tag, QString());
}

QString MapiAnsiValue(const QString &sectionKey, const QString &tag)
{
    if (const QString text = RegReadStringReadOnly(HKEY_CURRENT_USER, sectionKey, tag); !text.isEmpty())
        return text;
    TByteArray data;
    RegReadBinary(HKEY_CURRENT_USER, sectionKey, tag, data);
    QByteArray bytes(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
    // Bytes "abc" followed by two NULs give "abc"; a value without a NUL is kept whole.
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    return FromAnsi(bytes);
}
