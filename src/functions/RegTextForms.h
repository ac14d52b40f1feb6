#pragma once

#include <QStringList>

// The lines of a "REGEDIT4" file in the form of a version 5 file: the data of
// its hex(2) and hex(7) values (strings in the ANSI code page there) becomes
// UTF-16, as version 5 holds them; every other line stays as it is.
QStringList Regedit4LinesAsVersion5(const QStringList &lines);
