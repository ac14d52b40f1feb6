#pragma once

#include "app/controls/BgImgPanelUnit.h"
#include "app/controls/Kel3ButtonUnit.h"
#include "app/controls/PngExtraEx.h"
#include "app/controls/ZqImageButton.h"

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TBackupWizardPages;
class TZqKelWizard;
class TViewerPanel;
class TZqKelWizard;
class TUpdateAssistantFrame;

// The program's one borderless window: its own title bar with the menu
// buttons, and the main menu with the four start buttons. The managers reach
// its controls by their object names.
class TBackupAppMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TBackupAppMainForm(QWidget *parent = nullptr);
    ~TBackupAppMainForm() override;

    // Shows the start's hint under the start buttons, sized to its text (an
    // empty one hides it). A hint taller than the room there lifts the
    // headline and the buttons, and when that is not enough, the window
    // grows taller.
    void ShowStartHint(const QString &hint);

    QWidget *framePanel;
    TBgImgPanel *BgImgPanel4; // the title bar
    TPNGBtnEx *appMinBt;
    TPNGBtnEx *appCloseBt;
    TZqImageButton *ProgramMenuBt;
    TZqImageButton *HelpMenuBt;
    TZqImageButton *ExtrasMenuBt;

    TBgImgPanel *mainPanel;
    QLabel *mainHeadlineLb;
    QLabel *mainVersionLb;
    QLabel *startHintLb; // a hint of the start that needs no answer; hidden without one
    TZqImageButton *StartBackupBt;
    TZqImageButton *StartRestoreBt;
    TZqImageButton *startViewerBt;
    TZqImageButton *StartAutoBackupBt;

    TZqKelWizard *RestoreWizard; // laid over the main menu while it is open

    QMenu *ProgramMenuPopUp;
    QAction *ProgramMenuOptionsBt;
    QAction *ProgramMenuCloseBt;
    QMenu *HelpMenuPopUp;
    QAction *HelpMenuHelpBt;
    QAction *HelpMenuWebpageBt;
    QAction *HelpMenuFAQBt;
    QAction *HelpMenuSendMailBt;
    QAction *HelpMenuInfoBt;
    QMenu *ExtrasMenuPopUp;
    QAction *ExtrasMenuUpdateBt;

    // The backup wizard, laid over the main menu while it is open, and its pages.
    TZqKelWizard *BackupWizard;
    std::unique_ptr<TBackupWizardPages> BackupPages;

    // Asked before the window closes; false keeps it open (a run in progress).
    std::function<bool()> CanClose;

    // The viewer page (`viewerPanel`), laid over the main menu while it is open.
    std::unique_ptr<TViewerPanel> ViewerPage;
    // The update panel, laid over the main menu when shown.
    QWidget *UpdateAssistantPanel;
    TUpdateAssistantFrame *UpdateAssistantFrame;
    TKel3Button *updateBackBt;
    TPNGBtnEx *updateHelpBt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void CreateUpdatePanel();
    void NameForAssistiveTechnology();
    // The panels laid over the main menu.
    QList<QWidget *> Overlays() const;
    void ShowMenuWhenUncovered();
    void EnableShownPanels();
    void HidePanelsUnder(const QWidget *shown);
    void FormButtonsClick();
    void ApplyRoundedRegion();
    void DragTitle(QMouseEvent *event);

    QPoint m_dragOffset;
    bool m_manualDrag = false;
};
