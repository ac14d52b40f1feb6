/*
 * Answers the command line before the program starts: the usage and version texts, whether the
 * first argument asks for an automatic backup, and the error for a first argument that cannot be
 * used. All sorting of the first argument goes through StartModeOf, which passes the argument and
 * the product's two file extensions to the application manager, so the three entry points agree on
 * what an argument names.
 */
#include "app/shell/CommandLineAnswers.h"

#include "app/backup/AutomaticRun.h"
#include "app/shell/OLBackupAppManager.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/FileNameText.h"
#include "platform/Paths.h"

namespace {

constexpr int InvalidParameters = 2019;
constexpr int InvalidArgumentNamed = 22803;
constexpr int UsageText = 22250;
constexpr int BackupFileMissing = 22251;

TBackupAppManager::StartMode StartModeOf(const QStringList &arguments)
{
    // With only the program file there is nothing to sort: a normal start.
    if (arguments.size() < 2)
        return TBackupAppManager::smNormal;
    return TBackupAppManager::StartModeOf(arguments.at(1), TOLBackupAppManager::BackupFileExtension(),
                                          TOLBackupAppManager::ParameterFileExtension());
}

// The invalid-parameters message up to its last paragraph, which says that
// the program goes on: whether it can is not known yet.
QString InvalidParametersMessage()
{
    // Section 0 to 0, split at a blank line (CRLF CRLF), keeps the text before the first such
    // break; a text without one comes back whole.
    return GlobalString(InvalidParameters).section(QStringLiteral("\r\n\r\n"), 0, 0);
}

} // namespace

std::optional<QString> CommandLineAnswer(const QStringList &arguments)
{
    // value(1) gives an empty string when there is no first argument, so a bare command line
    // matches neither option.
    const QString first = arguments.value(1);
    if (first == u"-h" || first == u"--help")
        return GlobalStringFmt(UsageText, FormatArgs{MaxStartDelaySeconds});
    if (first == u"--version")
        return QStringLiteral("Serravel " SERRAVEL_VERSION "\n");
    return std::nullopt;
}

bool StartsAutomaticBackup(const QStringList &arguments)
{
    return StartModeOf(arguments) == TBackupAppManager::smParameterFile;
}

std::optional<QString> CommandLineError(const QStringList &arguments)
{
    switch (StartModeOf(arguments)) {
    case TBackupAppManager::smInvalidArgument:
        return GlobalStringFmt(InvalidArgumentNamed,
                               FormatArgs{InvalidParametersMessage(), platform::PrintableName(arguments.at(1))});
    case TBackupAppManager::smBackupFile:
        // A backup file that exists is no error; the argument is turned into a file path by
        // CommandLinePath before the check.
        if (FileExistsQuiet(platform::CommandLinePath(arguments.at(1))))
            return std::nullopt;
        return FormatMessageText(GlobalString(BackupFileMissing), FormatArgs{platform::PrintableName(arguments.at(1))},
                                 FormatArgs{BackupFileMissing});
    // Normal starts and parameter files give no error here.
    default:
        return std::nullopt;
    }
}
