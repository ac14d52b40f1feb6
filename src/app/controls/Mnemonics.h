#pragma once

#include <QString>

// A caption as it reads without its keyboard-shortcut marks: a single "&"
// marks the next letter and goes, "&&" stands for one "&". So "Fax && Mobile"
// reads "Fax & Mobile" and "&Profile" reads "Profile".
QString WithoutMnemonics(const QString &caption);
