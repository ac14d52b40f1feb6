#pragma once

#include <QString>

class QAbstractButton;

// A caption as a screen reader should speak it: without shortcut marks, and
// the blanks that make room for a control inside it (a spin box in the
// middle of a check box's sentence) or that pad its end read as the single
// blanks the user sees.
QString CaptionAsRead(const QString &caption);

// Shows the caption on the button; a caption that does not read as it is
// written names the button as it reads.
void SetButtonCaption(QAbstractButton &button, const QString &caption);
