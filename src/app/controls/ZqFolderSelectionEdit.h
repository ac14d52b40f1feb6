#pragma once

#include "app/controls/ZqFolderSelectionTypes.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

class TBoundSibling;
class TFolderButton;

// A read-only edit showing a folder, with a folder button right of it (a
// sibling in the edit's parent, as high as the edit) that lets the user
// choose another folder. The folder always ends with its delimiter. It is
// kept (Directory) in the form it was given or chosen in, and shown as every
// page and message shows a place (platform::ShownPath).
class TZqFolderSelectionEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TZqFolderSelectionEdit(QWidget *parent = nullptr);
    ~TZqFolderSelectionEdit() override;

    int ButtonSpacing() const { return m_buttonSpacing; }
    void SetButtonSpacing(quint8 spacing);
    QString Directory() const { return m_directory; }
    // Also shows the folder.
    void SetDirectory(const QString &folder);
    TDefaultDir DefaultDir() const { return m_defaultDir; }
    void SetDefaultDir(TDefaultDir value) { m_defaultDir = value; }
    TDirMode DirMode() const { return m_dirMode; }
    void SetDirMode(TDirMode value) { m_dirMode = value; }
    // The folder browser's title text.
    QString DlgCaption() const { return m_dlgCaption; }
    void SetDlgCaption(const QString &caption) { m_dlgCaption = caption; }
    bool UseNewBt() const { return m_useNewBt; }
    void SetUseNewBt(bool value) { m_useNewBt = value; }
    TFolderSelectionOptions Options() const { return m_options; }
    void SetOptions(TFolderSelectionOptions options) { m_options = options; }

    TFolderButton *FolderButton() const;
    // Lets the user choose a folder, as a click on the folder button does.
    void ChooseFolder();

private:
    void PlaceButton();

    quint8 m_buttonSpacing = 0;
    QString m_directory;
    TDefaultDir m_defaultDir = TDefaultDir::ddDesktop;
    TDirMode m_dirMode = TDirMode::dmShowRecent;
    QString m_dlgCaption;
    bool m_useNewBt = true;
    TFolderSelectionOptions m_options;
    QPointer<TFolderButton> m_button; // destroyed with m_buttonBinding
    std::unique_ptr<TBoundSibling> m_buttonBinding;
};
