#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QProgressBar;
class QTreeWidget;
class TLabeledEdit;
class TOLDataSelection1Frame;
class TOLDatafilesListViewFrame;
class TOLStatusLabelFrame;
class TZqImageButton;
class TZqKelWizard;
class TZqLabeledComboBox;
class TZqLabeledFolderSelectionComboBox;
class TZqLineLabel;
class TZqWizardPage;


// The seven pages of the backup wizard and their controls, built on the
// wizard and owned by it. The backup manager reaches them by these names.
class TBackupWizardPages
{
public:
    explicit TBackupWizardPages(TZqKelWizard &wizard);

    // Sets every caption from the string table; targetAppName fills the
    // captions that name the target application.
    void ApplyTexts(const QString &targetAppName);

    // The method page: a manual backup or one of the quick backups.
    TZqWizardPage *saveBackupMethodePage;
    TZqLineLabel *manualBackupHeadlineLb;
    QLabel *manualBackupInfoLb;
    TZqImageButton *saveStartManualBackupBt;
    QCheckBox *saveAllwaysDoManualBackupCB;
    TZqLineLabel *quickBackupHeadlineLb;
    TZqImageButton *saveStartCompleteBackupBt;
    TZqImageButton *saveStartTargetAppOnlyBackupBt;
    TZqImageButton *saveStartMailsOnlyBackupBt;
    QCheckBox *saveQuickBackupManualFoderSelectionCB;
    TZqLineLabel *myQuickBackupsListHeadlineLb;
    QTreeWidget *saveQuickBackupsListView;
    TZqImageButton *saveCreateQuickBackupBt;
    TZqImageButton *saveRunQuickBackupBt;
    TZqImageButton *saveDeleteQuickBackupBt;

    // What parameter files are for.
    TZqWizardPage *saveParamInfoPage;
    QLabel *ParamInfoHtmlLb;
    QCheckBox *saveShowParamfileInfoPageCB;

    TZqWizardPage *saveProfileSelectionPage;
    QLabel *saveProfileSelectionInfoLb;
    TZqLabeledComboBox *saveSourceProfileCB;
    QLabel *saveOnlyOneProfileSkipLb;

    TZqWizardPage *saveDatafileSelectionPage;
    QLabel *saveDatafielSelectionInfoLb;
    TOLDatafilesListViewFrame *saveOLDatafilesListViewFrame;
    TZqImageButton *saveAddDatafileBt;
    QLabel *saveDatafielPSTInfoLb;
    QLabel *saveDatafielOSTInfoLb;
    QLabel *saveDatafielBCMInfoLb;

    TZqWizardPage *saveDataSelectionPage;
    TOLDataSelection1Frame *saveDataSelectionFrame1;

    // Target folder, file name, comment and password.
    TZqWizardPage *savePFCEPage;
    TZqLineLabel *savePFCEHeadline1Lb;
    QLabel *savePFCEInfo1Lb;
    TZqLabeledFolderSelectionComboBox *savePathEdit;
    TLabeledEdit *saveFilenameEdit;
    TLabeledEdit *saveCommentEdit;
    TZqLineLabel *savePFCEHeadline2Lb;
    QCheckBox *saveEncryptCB;
    QLabel *saveEncrypLb1;
    TLabeledEdit *savePasswordEdit;
    TLabeledEdit *saveVerifyPasswordEdit;

    // The run.
    TZqWizardPage *saveCompletePage;
    QLabel *saveCompletePageFolderCap;
    QLabel *saveCompletePageFilenameCap;
    QLabel *saveCompletePageStatusCap;
    QLabel *saveFolderLabel;
    QLabel *saveFilenameLabel;
    TOLStatusLabelFrame *saveStatusLabelFrame;
    QProgressBar *saveProgressBar;
    QLabel *saveZipStatusLb;

private:
    void BuildMethodPage(TZqKelWizard &wizard);
    void BuildParamInfoPage(TZqKelWizard &wizard);
    void BuildProfilePage(TZqKelWizard &wizard);
    void BuildDatafilePage(TZqKelWizard &wizard);
    void BuildCategoryPage(TZqKelWizard &wizard);
    void BuildPFCEPage(TZqKelWizard &wizard);
    void BuildCompletePage(TZqKelWizard &wizard);

    TZqKelWizard &m_wizard;
};
