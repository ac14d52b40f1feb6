#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "app/dialogs/DialogParts.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class TLabeledEdit;
class TZqLabeledFolderSelectionComboBox;

// The form that asks where to store a parameter file and under which name
// to keep a QuickBackup.
class TSaveParamFileDlgForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    explicit TSaveParamFileDlgForm(QWidget *owner);

    QCheckBox *createParamFileCB;
    QLabel *paramFileInfoLb;
    TZqLabeledFolderSelectionComboBox *paramFileDirEdit;
    TLabeledEdit *paramFileNameEdit;
    QCheckBox *createQuickBackupCB;
    QLabel *quickBackupInfoLb;
    TLabeledEdit *quickBackupNameEdit;
    QPushButton *okBt;
    QPushButton *cancelBt;

    // Enables the boxes that belong to a ticked choice, and OK with any.
    void CheckBoxClick();
    // Closes with OK when the ticked choices are complete; otherwise says what
    // is missing and stays open.
    void okBtClick();
};

// Asks where to store the backup settings: as a parameter file (folder and
// name) and/or as a QuickBackup (name).
class TSaveParamFileDlg
{
public:
    explicit TSaveParamFileDlg(QWidget *owner = nullptr);
    ~TSaveParamFileDlg();
    TSaveParamFileDlg(const TSaveParamFileDlg &) = delete;
    TSaveParamFileDlg &operator=(const TSaveParamFileDlg &) = delete;

    // Shows the dialog with the QuickBackup choice ticked in QuickBackup
    // mode, else the parameter file; the folder box keeps its recent folders
    // in "RecentParamFileFolder" below the registry key (HKEY_CURRENT_USER).
    // True on OK, with the results filled; on Cancel they are all empty.
    bool Execute(bool quickBackupMode, const QString &registryKey);

    bool CreateParamFile() const { return m_createParamFile; }
    bool CreateQuickBackup() const { return m_createQuickBackup; }
    // Folder and trimmed file name; empty without a parameter file.
    const QString &ParamFileName() const { return m_paramFileName; }
    // Trimmed; empty without a QuickBackup.
    const QString &QuickBackupName() const { return m_quickBackupName; }

    TSaveParamFileDlgForm &Form() const { return *m_form; }

private:
    TOwnedForm<TSaveParamFileDlgForm> m_form;
    bool m_createParamFile = false;
    bool m_createQuickBackup = false;
    QString m_paramFileName;
    QString m_quickBackupName;
};
