#include "app/dialogs/FolderBrowserDialog.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QFileDialog>

QString BrowseForFolderWithDialog(const QString &title, const QString &startFolder)
{
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title,
                                                             platform::HostPath(startFolder),
                                                             QFileDialog::ShowDirsOnly);
    // The folder as the dialog showed it: the program takes host paths as
    // they are, so the edit shows the same place in the same form.
    return chosen;
}
