#include "app/shell/CommandLineAnswers.h"

#include "app/backup/AutomaticRun.h"
#include "functions/ZqGlobalStringIDs.h"

namespace {

constexpr int UsageText = 22250;

} // namespace

std::optional<QString> CommandLineAnswer(const QStringList &arguments)
{
    const QString first = arguments.value(1);
    if (first == u"-h" || first == u"--help")
        return GlobalStringFmt(UsageText, FormatArgs{MaxStartDelaySeconds});
    if (first == u"--version")
        return QStringLiteral("Serravel " SERRAVEL_VERSION "\n");
    return std::nullopt;
}
