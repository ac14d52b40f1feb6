#pragma once

#include <QString>

// The desktop's folder browser: a modal folder dialog over the active window
// that starts in the given Windows folder and gives the chosen folder as a
// Windows path of the prefix; empty when the user cancels.
QString BrowseForFolderWithDialog(const QString &title, const QString &startFolder);
