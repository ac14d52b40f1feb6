#pragma once

#include "app/controls/ZqFolderSelectionTypes.h"

#include <QString>
#include <QToolButton>

#include <optional>

// The folder button of the folder controls: the "FolderIcon" picture (its
// left half for the enabled, its right half for the disabled look) and no
// caption.
class TFolderButton final : public QToolButton
{
    Q_OBJECT

public:
    explicit TFolderButton(QWidget *parent);
};

// What the folder button asks the browser with.
struct TFolderRequest
{
    QString directory;
    TDefaultDir defaultDir = TDefaultDir::ddDesktop;
    TDirMode dirMode = TDirMode::dmShowRecent;
    QString caption;
    TFolderSelectionOptions options;
};

// Lets the user choose a folder, starting in the current folder or the
// default one. Nothing when the user cancels or chooses a folder the options
// refuse (a message says why); else the folder with its trailing delimiter.
std::optional<QString> ChooseFolder(const TFolderRequest &request);

// The folder as the controls hand it on: with its trailing delimiter.
QString FolderWithDelimiter(const QString &folder);
