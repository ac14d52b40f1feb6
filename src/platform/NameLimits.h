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

// Whether a file of that name fits into the host folder, together with the
// longest name that is written beside it while it is made (`besideBytes`
// more than the name itself). True when the limits cannot be asked: the
// write then says what went wrong.
bool NameFitsFolder(const QString &hostFolder, const QString &fileName, qint64 besideBytes);

} // namespace platform
