#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

// Replaces this process by a new start of the program with the same command
// line (the program file first, as main received it) and no display:
// DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed. When the new
// start cannot be made, the process ends with `failureStatus`.
[[noreturn]] void RestartWithoutDisplay(const QList<QByteArray> &commandLine, int failureStatus);

// Ends the process with the status at once, without running destructors or
// exit handlers: for a start that fails inside Qt, whose state is not fit
// to be torn down.
[[noreturn]] void EndProcessAtOnce(int status);

} // namespace platform
