#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "app/dialogs/DialogParts.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TBackupFileReader;

// The form that asks for a backup's password.
class TZipPasswordDlgForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    explicit TZipPasswordDlgForm(QWidget *owner);

    QLabel *InfoLb;
    QLineEdit *passEdit;
    QPushButton *okBt;
    QPushButton *cancelBt;
};

// Asks for the password of an encrypted backup until the user enters the
// right one or cancels; a wrong one is answered by message 2768 and asked
// again. The password is compared exactly as the backup uses it: no blanks
// are trimmed, and characters beyond Windows-1252 count as the ZIP engine
// takes them.
class TZipPasswordDlg
{
public:
    explicit TZipPasswordDlg(QWidget *owner = nullptr);
    ~TZipPasswordDlg();
    TZipPasswordDlg(const TZipPasswordDlg &) = delete;
    TZipPasswordDlg &operator=(const TZipPasswordDlg &) = delete;

    // Checks against the password recorded in the description of a backup of
    // the older format.
    bool CheckPassword(const QString &recordedPassword);
    // The same with the reader of that backup, which keeps the recorded
    // password to itself.
    bool CheckPassword(const TBackupFileReader &reader);
    // Checks by the archive's encrypted entries: the password must pass the
    // cipher header of each (the AES ones sampled, their key derivation being
    // slow) and open the smallest of them completely.
    bool CheckPasswordByExtraction(const QString &backupFile);
    // Checks a protected backup's password: by extraction when its archive
    // has encrypted entries, otherwise against the recorded password.
    bool CheckBackupPassword(const TBackupFileReader &reader);

    // The accepted password as typed; empty until one is accepted.
    const QString &Password() const { return m_password; }
    bool PasswordOK() const { return m_passwordOK; }

    TZipPasswordDlgForm &Form() const { return *m_form; }

private:
    // Shows the form until `accepts` takes an entry or the user cancels.
    bool AskUntilAccepted(const std::function<bool(const QString &)> &accepts);

    TOwnedForm<TZipPasswordDlgForm> m_form;
    QString m_password;
    bool m_passwordOK = false;
};
