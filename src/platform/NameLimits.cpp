#include "platform/NameLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace platform {

namespace {

// pathconf's answer, or the fallback when the system sets no limit.
qint64 Limit(const QByteArray &folder, int name, qint64 fallback)
{
    const long value = ::pathconf(folder.constData(), name);
    return value > 0 ? qint64(value) : fallback;
}

} // namespace

std::optional<NameLimits> QueryNameLimits(const QString &hostFolder)
{
    QString existing = QDir::cleanPath(QFileInfo(hostFolder).absoluteFilePath());
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return std::nullopt;
        existing = parent;
    }
    const QByteArray folder = QFile::encodeName(existing);
    return NameLimits{Limit(folder, _PC_NAME_MAX, NAME_MAX), Limit(folder, _PC_PATH_MAX, PATH_MAX)};
}

bool NameFitsFolder(const QString &hostFolder, const QString &fileName, qint64 besideBytes)
{
    const std::optional<NameLimits> limits = QueryNameLimits(hostFolder);
    if (!limits)
        return true;
    const qint64 name = QFile::encodeName(fileName).size() + besideBytes;
    const qint64 path = QFile::encodeName(QDir::cleanPath(QFileInfo(hostFolder).absoluteFilePath())).size() + 1 + name;
    // PATH_MAX counts the terminating zero.
    return name <= limits->nameBytes && path < limits->pathBytes;
}

} // namespace platform
