#pragma once

#include <QString>

// The file path inside an Outlook store identifier (its hex text): every four
// hex digits are one UTF-16 character with its bytes swapped (a shorter last
// group is read as it is, a group that is no number is skipped); the path is
// what follows the last pair of NUL characters, without a closing NUL.
QString StorePathFromIdentifier(const QString &identifier);
