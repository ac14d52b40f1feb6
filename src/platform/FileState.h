#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace platform {

// What tells whether a file is still the one seen before: the same file (not
// another one put under its name) with the same size and modification time.
// A rename keeps all of it.
struct TFileState
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;

    bool operator==(const TFileState &) const = default;
};

// None when the host path names no file that can be looked at.
std::optional<TFileState> FileStateOf(const QString &hostPath);

// The names of the entries of a host folder that cannot be opened by their
// names: a symbolic link whose target is missing, and a name that no path
// of the program can hold (bytes that are no UTF-8 text, a backslash), as
// DecodeFileName keeps it; in name order. A folder listing leaves them out.
QStringList UnreachableEntries(const QString &hostFolder);

} // namespace platform
