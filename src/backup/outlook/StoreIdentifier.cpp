/*
 * Extracts a store's file path from its hex identifier by decoding byte-swapped UTF-16 groups and
 * keeping the text after the last NUL pair.
 */
#include "backup/outlook/StoreIdentifier.h"

QString StorePathFromIdentifier(const QString &identifier)
{
    QString text;
    // Group "4300" swaps to 0x0043, 'C'. A trailing group of two or three digits is still read,
    // while a lone last digit is dropped.
    for (qsizetype position = 0; identifier.size() - position >= 2; position += 4) {
        bool isNumber = false;
        const uint group = identifier.mid(position, 4).toUInt(&isNumber, 16);
        if (isNumber)
            text += QChar(char16_t(((group & 0xFF) << 8) | ((group >> 8) & 0xFF)));
    }
    const QString nulPair(2, QChar(0));
    // Repeated cutting up to each NUL pair leaves only the text after the last pair.
    for (qsizetype pair = text.indexOf(nulPair); pair >= 0; pair = text.indexOf(nulPair))
        text.remove(0, pair + 2);
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}
