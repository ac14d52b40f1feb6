#pragma once

#include <QString>

#include <vector>

namespace platform {

// A Windows program running under Wine.
struct WindowsProcess
{
    qint64 pid = 0;
    QString imagePath; // the Windows path Wine puts first on the command line
};

// The Windows programs that run in the current prefix for the current user,
// found in /proc: Wine processes carry the program's Windows path as their
// first command-line argument.
std::vector<WindowsProcess> RunningWindowsPrograms();

// True when a program with that image (a Windows path, or a host path in the
// prefix) runs in the current prefix for the current user. Paths compare
// without regard to case and after resolving them to host paths.
bool IsWindowsProgramRunning(const QString &imagePath);

} // namespace platform
