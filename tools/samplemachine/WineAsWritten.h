#pragma once

#include "samplemachine/MachineWriter.h"

namespace samplemachine {

// Lets real Wine read the current prefix as it was written. Wine updates a
// prefix whose update stamp is missing or older than its wine.inf: it runs
// wineboot, which reports errors and fills the prefix with about 700 MB of
// system files. A sample machine is written to be read, so its stamp says
// "disable", and the few system modules that Wine's registry tools (reg,
// regedit, cmd) load are placeholders for Wine's own modules. False when a
// file cannot be written.
bool LetWineReadAsWritten(MachineWriter &machine);

} // namespace samplemachine
