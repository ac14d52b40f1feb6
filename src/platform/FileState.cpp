#include "platform/FileState.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

std::optional<TFileState> FileStateOf(const QString &hostPath)
{
    struct stat status;
    if (::stat(QFile::encodeName(hostPath).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return TFileState{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino),
                      static_cast<qint64>(status.st_size),
                      qint64{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

} // namespace platform
