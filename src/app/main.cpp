/*
 * Starts the program. It builds the QApplication, installs the widget interaction and the desktop
 * folder and save dialogs, and prepares the prefix, stopping with status 1 if that fails. It then
 * creates the main form, options dialog and info screen and hands them, with the arguments, to
 * StartApplication. The exit status comes from the returned manager.
 */
#include "app/BackupAppMainForm.h"
#include "app/BackupAppManager.h"
#include "app/FolderBrowserDialog.h"
#include "app/KelOptionsFormUnit.h"
#include "app/StartApplication.h"
#include "app/WidgetInteraction.h"
#include "app/dialogs/KelInfoScreenFormUnit.h"
#include "app/dialogs/SaveFileDialog.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/UserInteraction.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    InitialiseApplication();
    platform::ScopedInteraction interaction(std::make_unique<WidgetInteraction>());
    SetBrowseForFolderFunction(BrowseForFolderWithDialog);
    SetSaveFileDialogFunction(SaveFileNameWithDialog);

    if (!PrepareWinePrefix())
        return 1;

    // The program file is the first command-line word, as an absolute path.
    QStringList arguments = QApplication::arguments();
    arguments[0] = QApplication::applicationFilePath();

    TBackupAppMainForm mainForm;
    // Declared after mainForm, its Qt parent, so it is destroyed first; otherwise mainForm's
    // destruction would delete an object living on the stack.
    TKelOptionsForm optionsForm(&mainForm);
    TKelInfoScreenForm infoScreen(&mainForm);
    // Declared last, the manager is destroyed before the forms it was given.
    const std::unique_ptr<TBackupAppManager> manager = StartApplication(mainForm, arguments, &optionsForm, &infoScreen);
    // An automatic backup may end the program before its message loop starts.
    if (manager->IsProgramEnded())
        return manager->ExitStatus(0);
    return manager->ExitStatus(QApplication::exec());
}
