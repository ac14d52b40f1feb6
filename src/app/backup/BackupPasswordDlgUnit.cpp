/*
 * Builds a modal dialog with an info label, two masked entry fields and OK and Cancel buttons, and
 * wraps it so a caller can run it and then read both entries. Execute reports only whether the
 * dialog ended with the OK result. Password and Verification return the raw text of the two fields
 * without comparing them, so the caller must check that they match.
 */
#include "app/backup/BackupPasswordDlgUnit.h"

#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PasswordText = 1092;
constexpr int RepeatText = 1093;
constexpr int CancelText = 1066;
constexpr int OkText = 1151;
constexpr int InfoText = 22252;

// Each field masks what is typed. The caption is also set as the accessible name, so the field
// carries its caption itself and not only through the separate label that its form row creates.
QLineEdit *MakePasswordEdit(QWidget *parent, const char *name, const QString &caption)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(caption);
    return edit;
}

} // namespace

TBackupPasswordDlgForm::TBackupPasswordDlgForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("BackupPasswordDlgForm"));
    setWindowTitle(GlobalString(PasswordText));

    InfoLb = new QLabel(GlobalString(InfoText), this);
    InfoLb->setObjectName(QStringLiteral("InfoLb"));
    InfoLb->setWordWrap(true);
    passEdit = MakePasswordEdit(this, "passEdit", GlobalString(PasswordText));
    verifyEdit = MakePasswordEdit(this, "verifyEdit", GlobalString(RepeatText));
    okBt = MakeModalButton(*this, this, "okBt", GlobalString(OkText), mrOk);
    okBt->setDefault(true);
    cancelBt = MakeModalButton(*this, this, "cancelBt", GlobalString(CancelText), mrCancel);

    auto *fields = new QFormLayout;
    fields->addRow(GlobalString(PasswordText), passEdit);
    fields->addRow(GlobalString(RepeatText), verifyEdit);
    QHBoxLayout *buttons = MakeButtonRow({okBt, cancelBt});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(InfoLb);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // A word-wrapped label needs a definite width. With it, the fixed-size layout can take the
    // dialog's height from the wrapped text instead of stretching the label to one long line.
    InfoLb->setFixedWidth(300);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The cursor starts in the password field, so the user can type at once.
    passEdit->setFocus();
}

TBackupPasswordDlg::TBackupPasswordDlg(QWidget *owner) : m_form(DialogOwner(owner)) {}

bool TBackupPasswordDlg::Execute()
{
    // Cancel, or closing the window, ends the dialog with a result other than OK and gives false.
    return m_form->exec() == mrOk;
}

QString TBackupPasswordDlg::Password() const
{
    return m_form->passEdit->text();
}

QString TBackupPasswordDlg::Verification() const
{
    return m_form->verifyEdit->text();
}
