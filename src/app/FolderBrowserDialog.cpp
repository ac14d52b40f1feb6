/*
 * Opens a modal folder picker and returns the chosen folder as a Windows path.
 */
#include "app/FolderBrowserDialog.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QFileDialog>

QString BrowseForFolderWithDialog(const QString &title, const QString &startFolder)
{
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title,
                                                             platform::HostPath(startFolder),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty string, which is returned unconverted.
    return chosen.isEmpty() ? QString() : platform::WindowsPath(chosen);
}
