#include "app/shell/BackupAppMainForm.h"
#include "app/dialogs/FolderBrowserDialog.h"
#include "app/dialogs/SaveFileDialog.h"
#include "app/options/KelOptionsFormUnit.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/CommandLineAnswers.h"
#include "app/shell/GuardedApplication.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "app/shell/StartApplication.h"
#include "app/shell/UnattendedRun.h"
#include "app/shell/WidgetInteraction.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/StandardOutput.h"
#include "platform/Unattended.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QByteArray>

#include <optional>

namespace {

// Whether the first argument names a parameter file: the program then runs
// an automatic backup.
bool StartsAutomaticBackup(int argc, char **argv)
{
    return argc > 1 && QByteArray(argv[1]).endsWith(".kep");
}

} // namespace

int main(int argc, char **argv)
{
    // The usage and the version are answered before the application object
    // exists, so they need no display.
    QStringList commandLine;
    for (int index = 0; index < argc; ++index)
        commandLine << QString::fromLocal8Bit(argv[index]);
    if (const std::optional<QString> answer = CommandLineAnswer(commandLine)) {
        platform::WriteStandardOutput(*answer);
        return 0;
    }

    // Started without a desktop (cron, a system timer), an automatic backup
    // still runs: off screen, its messages on standard error.
    if (StartsAutomaticBackup(argc, argv) && !platform::HasDisplay())
        platform::UseOffscreenPlatform();
    TGuardedApplication application(argc, argv);
    InitialiseApplication();
    platform::ScopedInteraction interaction(std::make_unique<WidgetInteraction>());
    SetBrowseForFolderFunction(BrowseForFolderWithDialog);
    SetSaveFileDialogFunction(SaveFileNameWithDialog);

    {
        // The prefix's errors come before the automatic backup, and wait no longer than its.
        std::optional<TUnattendedRun> unattended;
        if (StartsAutomaticBackup(argc, argv))
            unattended.emplace(TUnattendedRun::MessageTimeLimit());
        if (!PrepareWinePrefix())
            return int(TAutomaticRunStatus::CouldNotStart);
    }

    // The program file is the first command-line word, as an absolute path.
    QStringList arguments = QApplication::arguments();
    arguments[0] = QApplication::applicationFilePath();

    TBackupAppMainForm mainForm;
    TKelOptionsForm optionsForm(&mainForm);
    TKelInfoScreenForm infoScreen(&mainForm);
    const std::unique_ptr<TBackupAppManager> manager = StartApplication(mainForm, arguments, &optionsForm, &infoScreen);
    // An automatic backup may end the program before its message loop starts.
    if (manager->IsProgramEnded())
        return manager->ExitStatus(0);
    return manager->ExitStatus(QApplication::exec());
}
