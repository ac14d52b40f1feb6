/*
 * Converts the text to ANSI bytes, hashes them with QCryptographicHash and returns the hex digest
 * as text.
 */
#include "functions/md5.h"

#include "functions/AnsiCodePage.h"

#include <QCryptographicHash>

QString MD5OfString(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(ToAnsi(text), QCryptographicHash::Md5).toHex());
}
