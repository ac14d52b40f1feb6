#include "app/shell/QtMessageFilter.h"

#include <QLatin1StringView>
#include <QString>

namespace {

QtMessageHandler PassedOn = nullptr;
// A developer who turns on Qt's logging categories gets what they log.
bool PassesDebugMessages = false;

// Qt's warnings about the environment it was started in, which every run of
// a scheduler meets and none of which harms the run.
bool IsKnownHarmless(const QString &message)
{
    static constexpr QLatin1StringView Beginnings[] = {
        // cron and systemd services start without a login session
        QLatin1StringView("QStandardPaths: XDG_RUNTIME_DIR not set"),
        // the offscreen platform of a run without a display has no window manager
        QLatin1StringView("This plugin does not support setting window masks"),
        QLatin1StringView("This plugin does not support raise()"),
        QLatin1StringView("This plugin does not support propagateSizeHints()"),
    };
    for (const QLatin1StringView beginning : Beginnings)
        if (message.startsWith(beginning))
            return true;
    return false;
}

void FilterQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtDebugMsg || type == QtInfoMsg) && !PassesDebugMessages)
        return;
    if (type == QtWarningMsg && IsKnownHarmless(message))
        return;
    PassedOn(type, context, message);
}

} // namespace

void InstallQtMessageFilter()
{
    PassesDebugMessages = qEnvironmentVariableIsSet("QT_LOGGING_RULES");
    const QtMessageHandler installed = qInstallMessageHandler(FilterQtMessage);
    if (installed != FilterQtMessage)
        PassedOn = installed;
}
