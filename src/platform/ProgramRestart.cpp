/*
 * Restarts the program without a display, or ends the process at once. Both flush C stdio buffers
 * first, because exec and _exit skip the normal flushing at exit.
 */
#include "platform/ProgramRestart.h"

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace platform {

void RestartWithoutDisplay(const QList<QByteArray> &commandLine, int failureStatus)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        qunsetenv(name);
    std::vector<char *> arguments;
    for (const QByteArray &argument : commandLine)
        arguments.push_back(const_cast<char *>(argument.constData()));
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    // The running executable itself, whatever name or folder started it.
    ::execv("/proc/self/exe", arguments.data());
    // execv returns only when it fails.
    EndProcessAtOnce(failureStatus);
}

void EndProcessAtOnce(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace platform
