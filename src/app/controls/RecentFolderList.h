#pragma once

#include <QString>
#include <QStringList>

// The registry form of a recent-folder list: each folder followed by "|"
// ("a|b|"). A "|" inside a folder (legal in a host path, never in a Windows
// one) is stored as its private-use stand-in U+F07C, as Wine and Cygwin show
// such names to Windows programs, so stored lists keep their meaning.
namespace RecentFolderList {

QString Encode(const QStringList &folders);

// Reads what it can of a stored list: empty or damaged entries (control
// characters, beyond the longest path) are skipped, repeats are dropped,
// every folder gets its trailing delimiter, at most maxCount are kept.
QStringList Decode(const QString &stored, int maxCount);

} // namespace RecentFolderList
