/*
 * Reads the environment variables that decide whether and where the program's windows can appear,
 * and how long unattended messages wait.
 */
#include "platform/Unattended.h"

#include <QByteArray>

namespace platform {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString DisplayName()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    return display.isEmpty() ? qEnvironmentVariable("WAYLAND_DISPLAY") : display;
}

QString RequestedPlatform()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

void UseOffscreenPlatform()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

std::chrono::seconds UnattendedMessageTimeout()
{
    bool valid = false;
    const int seconds = qEnvironmentVariableIntValue("SERRAVEL_UNATTENDED_MESSAGE_SECONDS", &valid);
    // An unset, non-numeric or negative value gives the 120-second default; "0" yields zero
    // seconds.
    return valid && seconds >= 0 ? std::chrono::seconds(seconds) : DefaultUnattendedMessageTimeout;
}

} // namespace platform
