#pragma once

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class TBgImgPanel;
class TOLDatafilesListViewFrame;
class TOLStatusLabelFrame;
class TOverflowScrollArea;
class TPNGBtnEx;
class TZqLabeledComboBox;
class TZqLabeledFolderSelectionComboBox;

// The viewer page of the main window: the folder and file of a backup, what
// the backup holds, its details, its test and the buttons that act on it.
// The widgets belong to `viewerPanel`; the viewer manager drives them.
class TViewerPanel
{
public:
    // Builds the page on the parent, hidden, at the place of the main menu.
    explicit TViewerPanel(QWidget &parent);

    TBgImgPanel *viewerPanel;
    QLabel *viewerHeadlineLb;
    TZqLabeledFolderSelectionComboBox *ViewerPathEdit;
    TZqLabeledComboBox *ViewerFileCB;
    QLabel *ViewerHintLb;

    QTabWidget *ViewerPageControl;
    QWidget *ViewerOverviewTS;
    TOverflowScrollArea *ViewerOverviewScrollBox;
    TOLStatusLabelFrame *ViewerStatusLabelFrame;
    QWidget *ViewerOLDatafilesTS;
    TOLDatafilesListViewFrame *viewerOLDatafilesListViewFrame;

    QWidget *ViewerDetailsTS;
    QLabel *viewerSourceAppCap;
    QLabel *viewerSourceAppLb;
    QLabel *ViewerBackupAppVersionCap;
    QLabel *ViewerBackupAppVersionLb;
    QLabel *viewerWinVerCap;
    QLabel *ViewerWinVerLb;
    QLabel *viewerSourceProfileCap;
    QLabel *viewerSourceProfileLb;
    QLabel *viewerDateCap;
    QLabel *ViewerDateLb;
    QLabel *viewerCryptCap;
    QLabel *ViewerEncryptionLb;
    QLabel *viewerSizeCap;
    QLabel *ViewerOrigSizeLb;
    QLabel *viewerUZipSizeCap;
    QLabel *ViewerZipSizeLb;
    QLabel *ViewerCommentCap;
    QLineEdit *ViewerCommentEdit;
    QPushButton *ViewerChangeCommentBt;

    QWidget *ViewerCheckFileTS;
    QLabel *ViewerCheckInfoLb;
    QLabel *ViewerCheckStatusCapLb;
    QLabel *ViewerCheckStatusLb;
    QLabel *ViewerCheckResultCapLb;
    QLabel *ViewerCheckResultLb;
    QProgressBar *ViewerCheckProgressBar;
    QPushButton *ViewerRunCheckBt;

    QPushButton *ViewerRestoreBt;
    QPushButton *ViewerDeleteBt;
    QPushButton *ViewerCloseBt;
    TPNGBtnEx *viewerHelpBt;

private:
    void BuildDetailsPage();
    void BuildCheckPage();
    void NameForAssistiveTechnology();
};
