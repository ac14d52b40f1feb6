#pragma once

#include "app/dialogs/DialogParts.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The form that asks for the password of a backup about to be written: the
// password and its repetition.
class TBackupPasswordDlgForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBackupPasswordDlgForm(QWidget *owner);

    QLabel *InfoLb;
    QLineEdit *passEdit;
    QLineEdit *verifyEdit;
    QPushButton *okBt;
    QPushButton *cancelBt;
};

// Asks for the password of an encrypted backup that starts without the
// target page, such as a quick backup. The entries are checked by the target
// page as if typed there.
class TBackupPasswordDlg
{
public:
    explicit TBackupPasswordDlg(QWidget *owner = nullptr);

    // True when the user chose OK.
    bool Execute();
    QString Password() const;
    QString Verification() const;

    TBackupPasswordDlgForm &Form() const { return *m_form; }

private:
    TOwnedForm<TBackupPasswordDlgForm> m_form;
};
