#pragma once

#include "app/controls/ReadingOrderDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TZqLabeledFolderSelectionEdit;

// The options dialog: nine pages of settings, a help button and OK/Cancel.
// The options manager fills the controls and reads them back; the managers
// reach them by their object names.
class TBackupAppOptionsForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    explicit TBackupAppOptionsForm(QWidget *parent = nullptr);
    ~TBackupAppOptionsForm() override;

    // Places each spin edit in the run of blanks its check box's text keeps
    // for it; called again when those texts change.
    void PlaceSpinEdits();

    // The texts that name the target application ("Outlook").
    void SetTargetApplicationName(const QString &name);

    QTabWidget *PageControl;

    QWidget *FilesTab;
    QLabel *filesLabel1;
    QPushButton *RegBackupFileExtBt;
    QPushButton *RegParamFileExtBt;
    QLabel *filesLabel2;
    QRadioButton *OpenFileInViewerRB;
    QRadioButton *OpenFileInRestoreRb;

    QWidget *FoldersTab;
    QLabel *foldersLabel1;
    TZqLabeledFolderSelectionEdit *TempDirEdit;
    QLabel *foldersLabel2;
    TZqLabeledFolderSelectionEdit *DefaultBackupDirEdit;
    TZqLabeledFolderSelectionEdit *DefaultRestoreDirEdit;

    QWidget *SecurityTab;
    QLabel *securityLabel1;
    QCheckBox *DoCRCCheckCB;
    QLabel *securityLabel2;
    QCheckBox *DoEncryptionCB;

    QWidget *AutoBackupTab;
    QLabel *autoBackupLabel1;
    QCheckBox *DoSilenteBackupCB;
    QLabel *autoBackupLabel2;
    QCheckBox *DoDeleteAgeCB;
    QSpinBox *DeleteAgeSE;
    QCheckBox *DoDeleteCountCB;
    QSpinBox *DeleteCountSE;

    QWidget *UpdatesTab;
    QLabel *updatesLabel1;
    QCheckBox *DoUpdateSearchCB;
    QSpinBox *SearchIntervalSE;
    QLabel *updatesLabel2;
    QCheckBox *UseProxySettingsCB;
    QLabel *proxyNameLb;
    QLineEdit *ProxyNameEdit;
    QLabel *proxyPortLb;
    QLineEdit *proxyPortEdit;
    QLabel *proxyUsernameLb;
    QLineEdit *ProxyUsernameEdit;
    QLabel *proxyPasswordLb;
    QLineEdit *ProxyPasswordEdit;

    QWidget *CompressionTab;
    QLabel *compressionLevelLb;
    QSlider *CompressionLevelTB;
    QLabel *compressionLevelCapLb;
    QLabel *compressionHintLb;

    QWidget *MessagesTab;
    QLabel *messagesInfoLb;
    QCheckBox *ShowAppActiveMsgCB;
    QCheckBox *ShowOverrideBackupMsgCB;
    QCheckBox *ShowOverrideExistingMsgCB;
    QCheckBox *ShowConfirmCancelMsgCB;
    QCheckBox *showParamfileInfoPageCB;
    QPushButton *RestoreMessagesBt;

    QWidget *AddOnTab;
    QLabel *addOnLabel1;
    QLabel *addOnInstalledCapLb;
    QLabel *addOnVersionCapLb;
    QLabel *addOnRunningCapLb;
    QLabel *AddOnIsInstalledLb;
    QLabel *AddOnVersionLb;
    QLabel *AddOnIsActiveLb;
    QCheckBox *AddOnDoAutoRunCB;
    QPushButton *AddOnStartBt;

    QWidget *quickBackupTab;
    QLabel *HTMLabel1;
    QCheckBox *AktivateQuickBackupOptionsCB;

    QToolButton *HelpImg;
    QPushButton *btOK;
    QPushButton *cancelBt;

signals:
    // The user asked for help on the active page; the keyword names it
    // (empty for a page without its own topic).
    void HelpRequested(const QString &keyword);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FitAllTabs();
    void CreateFilesTab();
    void CreateFoldersTab();
    void CreateSecurityTab();
    void CreateAutoBackupTab();
    void CreateUpdatesTab();
    void CreateCompressionTab();
    void CreateMessagesTab();
    void CreateAddOnTab();
    void CreateQuickBackupTab();

    void CompressionLevelTBChange(int position);
    void SetEnableClick();
    void HelpImgClick();
};
