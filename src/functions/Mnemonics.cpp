/*
 * Copies the caption without each "&", keeping the character after it; a lone "&" at the very end
 * is dropped.
 */
#include "functions/Mnemonics.h"

QString WithoutMnemonics(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype index = 0; index < caption.size(); ++index) {
        if (caption[index] == u'&') {
            if (index + 1 >= caption.size())
                break;
            ++index;
        }
        text += caption[index];
    }
    return text;
}
