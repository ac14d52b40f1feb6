/*
 * Prepares the program around its start: application-wide names, icon, style, accessibility hooks
 * and key handling, the Wine prefix check, and the start of the product's manager.
 * InitialiseApplication needs the application object to exist. PrepareWinePrefix reports a failure
 * to the user and returns false so the caller can stop.
 */
#include "app/shell/StartApplication.h"

#include "app/controls/ComboBoxAccessible.h"
#include "app/controls/ItemTableWidget.h"
#include "app/controls/KeyboardButton.h"
#include "app/controls/ModalDialogGate.h"
#include "app/controls/ProgramStyle.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/TabBarAccessible.h"
#include "app/controls/WindowAccessible.h"
#include "app/shell/OLBackupAppManager.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/Prefix.h"

#include <QApplication>

namespace {

constexpr int PrefixNotAbsolute = 22100;
constexpr int PrefixCannotBePrepared = 22101;

} // namespace

void InitialiseApplication()
{
    QApplication::setApplicationName(QStringLiteral("Serravel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Serravel"));
    QApplication::setWindowIcon(ProgramIcon());
    InstallProgramStyle();
    InstallItemTableAccessibility();
    InstallComboBoxAccessibility();
    InstallTabBarAccessibility();
    InstallWindowAccessibility();
    KeyboardButton::InstallEnterPressesButtons();
    InstallModalDialogGate();
}

bool PrepareWinePrefix()
{
    // A relative WINEPREFIX is refused before anything is made; the message quotes the variable as
    // it is set.
    if (!platform::IsPrefixSettingAbsolute()) {
        ShowErrorMessageFmt(PrefixNotAbsolute, FormatArgs{qEnvironmentVariable("WINEPREFIX")});
        return false;
    }
    QString error;
    // EnsurePrefix fills in the error on failure, and it is shown with the prefix path.
    if (!platform::EnsurePrefix(&error)) {
        ShowErrorMessageFmt(PrefixCannotBePrepared, FormatArgs{platform::PrefixPath(), error});
        return false;
    }
    return true;
}

std::unique_ptr<TBackupAppManager> StartApplication(TBackupAppMainForm &mainForm, const QStringList &arguments,
                                                    TBackupAppOptionsForm *optionsForm, TInfoScreenForm *infoScreen,
                                                    platform::TTerminationSignals *caught)
{
    auto manager = std::make_unique<TOLBackupAppManager>(arguments);
    // The signals are attached before any form, so a signal caught during the steps below waits
    // for the manager.
    manager->SetTerminationSignals(caught);
    // Each processEvents call lets the forms attached so far paint before the next step.
    QCoreApplication::processEvents();
    manager->SetMainForm(&mainForm);
    QCoreApplication::processEvents();
    manager->SetInfoScreen(infoScreen);
    QCoreApplication::processEvents();
    manager->SetOptionsForm(optionsForm);
    QCoreApplication::processEvents();
    // Run comes only after all forms are attached; the caller keeps the returned manager alive.
    manager->Run();
    return manager;
}
