#include "functions/AnsiCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToAnsi(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

QString FromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}
