#pragma once

#include "app/controls/ZqFolderSelectionTypes.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>

#include <memory>

class TBoundSibling;
class TFolderButton;

// A drop-down list of recently used folders, most recent first, with a
// folder button right of it (a sibling in the box's parent). The box keeps up
// to SaveRecentCount folders in one registry string under HKEY_CURRENT_USER.
// Every folder it hands on ends with its delimiter. Folders are kept and
// recorded in the form they were given or chosen in, and shown as every page
// and message shows a place (platform::ShownPath).
class TZqFolderSelectionComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TZqFolderSelectionComboBox(QWidget *parent = nullptr);
    ~TZqFolderSelectionComboBox() override;

    int ButtonSpacing() const { return m_buttonSpacing; }
    void SetButtonSpacing(quint8 spacing);
    QString Directory() const { return m_directory; }
    // Moves the folder to the top of the recent list, records the list and
    // shows the folder; emits Change.
    void SetDirectory(const QString &folder);
    TDefaultDir DefaultDir() const { return m_defaultDir; }
    void SetDefaultDir(TDefaultDir value) { m_defaultDir = value; }
    TDirMode DirMode() const { return m_dirMode; }
    void SetDirMode(TDirMode value) { m_dirMode = value; }
    QString DlgCaption() const { return m_dlgCaption; }
    void SetDlgCaption(const QString &caption) { m_dlgCaption = caption; }
    bool UseNewBt() const { return m_useNewBt; }
    void SetUseNewBt(bool value) { m_useNewBt = value; }
    TFolderSelectionOptions Options() const { return m_options; }
    void SetOptions(TFolderSelectionOptions options) { m_options = options; }

    // How many folders the box remembers; 0 keeps none and leaves the registry alone.
    int SaveRecentCount() const { return m_saveRecentCount; }
    void SetSaveRecentCount(quint8 count);
    QString SaveRecentRegKey() const { return m_saveRecentRegKey; }
    void SetSaveRecentRegKey(const QString &key);
    QString SaveRecentRegValue() const { return m_saveRecentRegValue; }
    void SetSaveRecentRegValue(const QString &name);
    const QStringList &RecentFolders() const { return m_recentFolders; }

    // Reads the recent folders again (other boxes may have recorded some) and
    // selects the most recent one; with none recorded, the box keeps its folder.
    void LoadRecentFolders();

    TFolderButton *FolderButton() const;
    // Lets the user choose a folder, as a click on the folder button does.
    void ChooseFolder();

signals:
    // The folder changed (OnChange); the list's own activated signal is OnSelect.
    void Change();

private:
    bool KeepsRecentFolders() const;
    void ShowFolders();
    // Each item shows its folder and carries it as kept.
    void AddItems(const QStringList &folders);
    void PlaceButton();

    quint8 m_buttonSpacing = 0;
    QString m_directory;
    TDefaultDir m_defaultDir = TDefaultDir::ddDesktop;
    TDirMode m_dirMode = TDirMode::dmShowRecent;
    QString m_dlgCaption;
    bool m_useNewBt = true;
    TFolderSelectionOptions m_options;
    quint8 m_saveRecentCount = 0;
    QString m_saveRecentRegKey;
    QString m_saveRecentRegValue;
    QStringList m_recentFolders;
    QPointer<TFolderButton> m_button; // destroyed with m_buttonBinding
    std::unique_ptr<TBoundSibling> m_buttonBinding;
};
