/*
 * Keeps one replaceable save-dialog function in a function-local static. SetSaveFileDialogFunction
 * swaps it and hands back the one it replaced, and PromptForSaveFileName calls whichever is
 * installed. SaveFileNameWithDialog is the desktop one: it turns the filter and start folder into
 * Qt's forms and the chosen name back into a Windows path.
 */
#include "app/dialogs/SaveFileDialog.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

namespace {

// "*.txt|*.txt" (description|pattern pairs) in the form Qt's dialog shows.
QString QtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Only whole pairs are used: "Text|*.txt;*.log" gives "Text (*.txt *.log)", and a trailing
    // description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return filters.join(QStringLiteral(";;"));
}

TSaveFileDialogFunction &CurrentDialog()
{
    static TSaveFileDialogFunction dialog;
    return dialog;
}

} // namespace

QString SaveFileNameWithDialog(const TSaveFileRequest &request)
{
    const QString start = request.startFolder.isEmpty() ? QString() : platform::HostPath(request.startFolder);
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title, start,
                                                        QtFilter(request.filter), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    // A cancel stays an empty string instead of being converted as a path.
    return chosen.isEmpty() ? QString() : platform::WindowsPath(chosen);
}


TSaveFileDialogFunction SetSaveFileDialogFunction(TSaveFileDialogFunction dialog)
{
    // The previous function is returned so a caller can put it back later.
    return std::exchange(CurrentDialog(), std::move(dialog));
}

QString PromptForSaveFileName(const TSaveFileRequest &request)
{
    const TSaveFileDialogFunction &dialog = CurrentDialog();
    return dialog ? dialog(request) : QString();
}
