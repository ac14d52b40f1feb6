#include "functions/AnsiCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToAnsi(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    // One byte per code point; the converter marks a character it cannot
    // hold with SUB, where Windows writes a question mark.
    qsizetype byte = 0;
    for (qsizetype i = 0; i < text.size() && byte < bytes.size(); ++i, ++byte) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (bytes[byte] == '\x1a' && text[i] != QChar(0x1a))
            bytes[byte] = '?';
        if (pair)
            ++i;
    }
    return bytes;
}

QString FromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}
