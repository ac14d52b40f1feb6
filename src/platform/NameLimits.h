#pragma once

#include <QString>

#include <optional>

namespace platform {

// How long the names of a file system may be, in bytes of the encoded name.
struct NameLimits
{
    qint64 nameBytes = 0; // one name in a folder
    qint64 pathBytes = 0; // a whole path
};

// The limits of the file system that holds the host folder; a folder that
// is still to be made lands on the file system of its nearest existing
// parent. Empty when no such folder can be asked.
std::optional<NameLimits> QueryNameLimits(const QString &hostFolder);

// The length of a file name as the limits count it: the bytes of its
// encoded (UTF-8) form, so a character outside ASCII counts two to four.
qint64 NameBytes(const QString &fileName);

// The most bytes a file name in the host folder may have, when the longest
// name written beside that file while it is made is `besideBytes` longer;
// 0 when the folder's own path leaves no room. Empty when the limits cannot
// be asked: the write then says what went wrong.
std::optional<qint64> LongestFileNameBytes(const QString &hostFolder, qint64 besideBytes);

} // namespace platform
