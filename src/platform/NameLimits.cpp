/*
 * Works out how long a file name may be in a folder. It asks pathconf for the name and path limits
 * on the nearest existing ancestor, falling back to NAME_MAX and PATH_MAX. It then subtracts the
 * folder's own path from the path limit.
 */
#include "platform/NameLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace platform {

namespace {

// pathconf's answer, or the fallback when the system sets no limit.
qint64 Limit(const QByteArray &folder, int name, qint64 fallback)
{
    const long value = ::pathconf(folder.constData(), name);
    // pathconf returns -1 both for no limit and for an error, and either case takes the fallback.
    return value > 0 ? qint64(value) : fallback;
}

} // namespace

std::optional<NameLimits> QueryNameLimits(const QString &hostFolder)
{
    QString existing = QDir::cleanPath(QFileInfo(hostFolder).absoluteFilePath());
    // Climbs one level at a time; reaching a root that is not a folder gives no limits.
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return std::nullopt;
        existing = parent;
    }
    const QByteArray folder = QFile::encodeName(existing);
    return NameLimits{Limit(folder, _PC_NAME_MAX, NAME_MAX), Limit(folder, _PC_PATH_MAX, PATH_MAX)};
}

qint64 NameBytes(const QString &fileName)
{
    return QFile::encodeName(fileName).size();
}

std::optional<qint64> LongestFileNameBytes(const QString &hostFolder, qint64 besideBytes)
{
    const std::optional<NameLimits> limits = QueryNameLimits(hostFolder);
    if (!limits)
        return std::nullopt;
    const qint64 folder = NameBytes(QDir::cleanPath(QFileInfo(hostFolder).absoluteFilePath()));
    // The folder, a slash and the name; PATH_MAX counts the terminating zero.
    const qint64 byPath = limits->pathBytes - 1 - folder - 1 - besideBytes;
    // Example: with a path limit of 4096, a 20-byte folder and besideBytes of 10, the path allows
    // 4096-1-20-1-10 = 4064. A name limit of 255 allows 245, so the answer is 245.
    return std::max<qint64>(0, std::min(limits->nameBytes - besideBytes, byPath));
}

} // namespace platform
