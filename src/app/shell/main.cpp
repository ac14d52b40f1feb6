#include "app/shell/BackupAppMainForm.h"
#include "app/dialogs/FolderBrowserDialog.h"
#include "app/dialogs/SaveFileDialog.h"
#include "app/options/KelOptionsFormUnit.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/CommandLineAnswers.h"
#include "app/shell/DisplayStart.h"
#include "app/shell/GuardedApplication.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "app/shell/QtMessageFilter.h"
#include "app/shell/StartApplication.h"
#include "app/shell/TerminationHandler.h"
#include "app/shell/UnattendedRun.h"
#include "app/shell/WidgetInteraction.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/StandardOutput.h"
#include "platform/TerminationSignals.h"
#include "platform/Unattended.h"
#include "platform/UserInteraction.h"

#include <QApplication>

#include <optional>

namespace {

// The statuses of a start that cannot show its window: with an argument the
// program cannot use, and otherwise.
constexpr int UnusableArgumentStatus = 2;
constexpr int NoDisplayStatus = 1;

} // namespace

int main(int argc, char **argv)
{
    InstallQtMessageFilter();

    // The usage and the version are answered before the application object
    // exists, so they need no display.
    QStringList commandLine;
    for (int index = 0; index < argc; ++index)
        commandLine << QString::fromLocal8Bit(argv[index]);
    if (const std::optional<QString> answer = CommandLineAnswer(commandLine)) {
        platform::WriteStandardOutput(*answer);
        return 0;
    }

    // An argument the program cannot use is named on standard error even
    // when its message box follows; without a display nothing else follows.
    const std::optional<QString> argumentError = CommandLineError(commandLine);
    if (argumentError) {
        platform::WriteStandardErrorLine(*argumentError);
        if (!platform::HasDisplay())
            return UnusableArgumentStatus;
    }

    // From here on a signal that asks the program to end is heard: before
    // the run it ends the start, as it cancels the run once that is under way.
    const bool automaticBackup = StartsAutomaticBackup(commandLine);
    // The application goes last: the notifier of the signals needs its event loop until then.
    std::optional<TGuardedApplication> application;
    platform::TTerminationSignals endRequests;
    const auto endRequested = [&endRequests, automaticBackup]() -> std::optional<int> {
        const std::optional<int> signalNumber = endRequests.TakeReceived();
        if (!signalNumber)
            return std::nullopt;
        if (!automaticBackup)
            return 0; // as closing the program does
        platform::WriteStandardErrorLine(TTerminationHandler::BackupCancelledLine(*signalNumber));
        return int(TAutomaticRunStatus::Cancelled);
    };

    // The application object opens the display; one that cannot be opened
    // ends the start with a line, or an automatic backup goes without it.
    {
        const TDisplayStart displayStart(argc, argv, automaticBackup,
                                         argumentError ? UnusableArgumentStatus : NoDisplayStatus, endRequested);
        application.emplace(argc, argv);
    }
    InitialiseApplication();
    platform::ScopedInteraction interaction(std::make_unique<WidgetInteraction>());
    SetBrowseForFolderFunction(BrowseForFolderWithDialog);
    SetSaveFileDialogFunction(SaveFileNameWithDialog);

    {
        // The prefix's errors come before the automatic backup, and wait no longer than its.
        std::optional<TUnattendedRun> unattended;
        if (automaticBackup)
            unattended.emplace(TUnattendedRun::MessageTimeLimit());
        if (!PrepareWinePrefix())
            return int(TAutomaticRunStatus::CouldNotStart);
    }
    if (const std::optional<int> status = endRequested())
        return *status;

    // The program file is the first command-line word, as an absolute path.
    QStringList arguments = QApplication::arguments();
    arguments[0] = QApplication::applicationFilePath();

    TBackupAppMainForm mainForm;
    TKelOptionsForm optionsForm(&mainForm);
    TKelInfoScreenForm infoScreen(&mainForm);
    const std::unique_ptr<TBackupAppManager> manager =
        StartApplication(mainForm, arguments, &optionsForm, &infoScreen, &endRequests);
    // An automatic backup may end the program before its message loop starts.
    if (manager->IsProgramEnded())
        return manager->ExitStatus(0);
    return manager->ExitStatus(QApplication::exec());
}
