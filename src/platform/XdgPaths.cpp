#include "platform/XdgPaths.h"

#include <QDir>

namespace platform {

QString XdgDataHome()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    // The rules say a relative value is invalid and to be ignored.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QLatin1String("/.local/share");
}

} // namespace platform
