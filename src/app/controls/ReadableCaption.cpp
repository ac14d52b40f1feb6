/*
 * Names a button for screen readers only when its caption holds extra blanks, and clears a name
 * that matches the old caption once a plain caption returns.
 */
#include "app/controls/ReadableCaption.h"

#include "functions/Mnemonics.h"

#include <QAbstractButton>

QString CaptionAsRead(const QString &caption)
{
    return WithoutMnemonics(caption).simplified();
}

void SetButtonCaption(QAbstractButton &button, const QString &caption)
{
    // Read before setText, because a name equal to the old caption's reading is treated as one
    // this function set.
    const QString earlierName = CaptionAsRead(button.text());
    button.setText(caption);
    if (caption != caption.simplified())
        button.setAccessibleName(CaptionAsRead(caption));
    else if (!button.accessibleName().isEmpty() && button.accessibleName() == earlierName)
        button.setAccessibleName(QString()); // the caption itself reads right again
}
