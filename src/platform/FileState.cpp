/*
 * Reads a regular file's identity, size and modification time with stat, and lists the entries of
 * a host folder that cannot be reached by name. The listing opens the folder as a TFolderHandle,
 * takes its raw byte names, and inspects each one with fstatat relative to the folder's
 * descriptor.
 */
#include "platform/FileState.h"

#include "platform/FileNameText.h"
#include "platform/FolderHandle.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

std::optional<TFileState> FileStateOf(const QString &hostPath)
{
    struct stat status;
    // stat follows links, so a link to a regular file counts as that file; a folder, a device or a
    // failed call gives none.
    if (::stat(QFile::encodeName(hostPath).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds are folded into one count: 5 s and 250 ns give 5000000250.
    return TFileState{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino),
                      static_cast<qint64>(status.st_size),
                      qint64{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

QStringList UnreachableEntries(const QString &hostFolder)
{
    QString error;
    const std::optional<TFolderHandle> folder = TFolderHandle::Open(hostFolder, error);
    // A folder that cannot be opened gives an empty list, the same as one with nothing
    // unreachable.
    if (!folder)
        return {};
    QStringList unreachable;
    for (const QByteArray &name : folder->Names()) {
        const QString decoded = DecodeFileName(name);
        struct stat status;
        const bool representable = !HoldsKeptNameBytes(decoded);
        // The first call looks at the link itself and the second follows it, so only a link whose
        // target cannot be found is listed.
        const bool dangling = ::fstatat(folder->Descriptor(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                              && S_ISLNK(status.st_mode)
                              && ::fstatat(folder->Descriptor(), name.constData(), &status, 0) != 0;
        if (!representable || dangling)
            unreachable << decoded;
    }
    // The system's order is none; a report names them the same way each run.
    unreachable.sort();
    return unreachable;
}

} // namespace platform
