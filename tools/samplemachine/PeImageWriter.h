#pragma once

#include <QByteArray>
#include <QString>

namespace samplemachine {

// A small but complete 32-bit PE image (one resource section, no code to run)
// whose version resource gives the four-part version ("14.0.7015.1000") as
// file and product version, with the names in its string table. Readers of
// version resources, Wine's included, accept it; it is never started.
QByteArray MakeVersionedPeImage(const QString &version, const QString &fileDescription,
                                const QString &originalFileName);

// A 64-bit module (a DLL, or a program when isDll is false) that only stands
// in for Wine's built-in module of the same name: its DOS stub carries Wine's
// placeholder signature, so Wine's loader loads its own module instead.
QByteArray MakeWinePlaceholderImage(bool isDll);

} // namespace samplemachine
