#pragma once

#include <QString>

// The desktop's folder browser: a modal folder dialog over the active window
// that starts in the given folder (a Windows path of the prefix or a host
// path) and gives the chosen folder as the dialog shows it, a host path;
// empty when the user cancels.
QString BrowseForFolderWithDialog(const QString &title, const QString &startFolder);
