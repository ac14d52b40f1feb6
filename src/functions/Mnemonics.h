#pragma once

#include <QString>

// A caption as it reads without its keyboard-shortcut marks: a single "&"
// marks the next letter and goes, "&&" stands for one "&". So "Fax && Mobile"
// reads "Fax & Mobile" and "&Profile" reads "Profile". A caption that goes
// into a message or a plain text passes through here first.
QString WithoutMnemonics(const QString &caption);
