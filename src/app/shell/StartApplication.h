#pragma once

#include <QStringList>

#include <memory>

class TBackupAppManager;
class TBackupAppMainForm;
class TBackupAppOptionsForm;
class TInfoScreenForm;
namespace platform {
class TTerminationSignals;
}

// The application's name and title, "Serravel", its icon, the program's
// logo, which taskbars and window switchers show for every window, its
// style, which marks the keyboard focus on every control, the tab bars' and
// the drop-down lists' accessibility, which tell the focus and what is
// showing only where it is, Enter, which presses the focused button in every
// window, and the gate that lets no window beneath a modal dialog take a press.
void InitialiseApplication();

// Makes the Wine prefix ready for the program: a missing prefix or an empty
// folder becomes a minimal prefix. False, after telling the user why, when
// the program cannot run on it (WINEPREFIX is not an absolute path, as Wine
// also refuses, or the prefix cannot be made).
bool PrepareWinePrefix();

// Creates the product's application manager for the main form, the options
// dialog and the info screen and runs it; pending window messages are
// processed between the steps so the freshly created forms paint; a signal
// caught meanwhile by `caught` waits for the manager. The caller holds the
// manager (and the forms) while the program runs; it goes before the forms.
std::unique_ptr<TBackupAppManager> StartApplication(TBackupAppMainForm &mainForm, const QStringList &arguments,
                                                    TBackupAppOptionsForm *optionsForm = nullptr,
                                                    TInfoScreenForm *infoScreen = nullptr,
                                                    platform::TTerminationSignals *caught = nullptr);
