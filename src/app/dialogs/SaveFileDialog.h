#pragma once

#include <QString>

#include <functional>

// What a save dialog asks: its title, its filter ("*.txt|*.txt") and the
// folder it starts in (a Windows path; empty: the desktop's choice).
struct TSaveFileRequest
{
    QString title;
    QString filter;
    QString startFolder;
};

// The save dialog gives the chosen name as a Windows path of the prefix,
// empty when the user cancels; it asks nothing about existing files (the
// caller knows the name it really writes). It is replaceable: the
// application installs the desktop's dialog, tests answer from a script;
// without one the dialog counts as cancelled.
using TSaveFileDialogFunction = std::function<QString(const TSaveFileRequest &request)>;
TSaveFileDialogFunction SetSaveFileDialogFunction(TSaveFileDialogFunction dialog);
QString PromptForSaveFileName(const TSaveFileRequest &request);

// The desktop's save dialog over the active window.
QString SaveFileNameWithDialog(const TSaveFileRequest &request);
