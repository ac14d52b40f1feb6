#include "platform/XdgPaths.h"

#include <QDir>

namespace platform {

namespace {

QString BaseDirectory(const char *variable, QLatin1String fallbackBelowHome)
{
    const QString configured = qEnvironmentVariable(variable);
    // The rules say a relative value is invalid and to be ignored.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + u'/' + fallbackBelowHome;
}

} // namespace

QString XdgDataHome()
{
    return BaseDirectory("XDG_DATA_HOME", QLatin1String(".local/share"));
}

QString XdgConfigHome()
{
    return BaseDirectory("XDG_CONFIG_HOME", QLatin1String(".config"));
}

} // namespace platform
