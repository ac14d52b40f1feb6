/*
 * Builds the password dialog for a protected backup and tests each entry against the backup. It
 * also pairs backed-up Firefox profiles with existing ones by position, and shows a restore report
 * as one message. For an encrypted structure, a password is tested by extracting the first
 * encrypted file into memory; otherwise it is compared with the reader's stored password.
 */
#include "app/RestoreDialogs.h"

#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/UserInteraction.h"
#include "zip/ZipStream.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PasswordInfo = 3010;
constexpr int WrongPassword = 2768;

// The first encrypted file of the backup, on which a password is tried.
QString FirstEncryptedFile(const TBackupFileStructure &structure)
{
    // The first file, in GetFiles order, that FindFile resolves and whose entry is encrypted; the
    // result is empty when no file qualifies.
    for (const QString &file : structure.GetFiles(QString(), true)) {
        const TContentFile *entry = nullptr;
        if (structure.FindFile(file, entry) && entry->Encrypted)
            return file;
    }
    return {};
}

// The structure's password is swapped for the candidate only for the length of one trial
// extraction. Because the structure is reached through a pointer, this works even though the
// reader is const.
bool PasswordOpens(const TBackupFileReader &reader, const QString &password)
{
    TBackupFileStructure *structure = reader.Structure();
    if (structure && structure->Encrypted()) {
        const QString file = FirstEncryptedFile(*structure);
        const QString previous = structure->Password();
        structure->SetPassword(password);
        zip::TMemoryStream sink;
        TExtractFailure failure = TExtractFailure::None;
        structure->ExtractToStream(sink, file, &failure);
        // The previous password is put back whatever the outcome, so a rejected entry never stays
        // set on the structure.
        structure->SetPassword(previous);
        // Only a wrong-password result rejects the entry. Any other extraction failure, or an
        // empty file name when no encrypted file exists, counts as a match.
        return failure != TExtractFailure::WrongPassword;
    }
    // Only this stored-password path trims the entry; the trial extraction above uses the password
    // exactly as typed.
    return reader.StoredPasswordMatches(password.trimmed());
}

} // namespace

bool AskBackupPassword(const TBackupFileReader &reader, QWidget *owner, QString &password)
{
    // Every widget and layout below is parented to the stack-allocated form, so they are destroyed
    // when the function returns.
    QDialog form(owner);
    form.setObjectName(QStringLiteral("ZipPasswordDlgForm"));
    auto *info = new QLabel(GlobalString(PasswordInfo), &form);
    info->setObjectName(QStringLiteral("InfoLb"));
    info->setWordWrap(true);
    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("passEdit"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(GlobalString(1092));
    auto *ok = new QPushButton(GlobalString(1151), &form);
    ok->setObjectName(QStringLiteral("okBt"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(GlobalString(1066), &form);
    cancel->setObjectName(QStringLiteral("cancelBt"));
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(info);
    layout->addWidget(edit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    form.setFixedSize(320, 150);

    // Each accepted entry is tested; a wrong one shows an error, clears the edit and reopens the
    // dialog. `password` is written only on Accept, so cancelling the first time leaves it
    // unchanged.
    while (form.exec() == QDialog::Accepted) {
        password = edit->text();
        if (PasswordOpens(reader, password))
            return true;
        ShowErrorMessage(WrongPassword);
        edit->clear();
    }
    return false;
}

bool AssignFirefoxProfiles(const QStringList &backedUpProfiles, const QStringList &existingProfiles,
                           TSmallIntArray &assignment, QWidget *)
{
    // One slot per backed-up profile, each starting at -1 (not restored).
    assignment.assign(std::size_t(backedUpProfiles.size()), -1);
    // Pairs by index up to the shorter list. With 3 backed-up and 2 existing profiles this gives
    // {0, 1, -1}. The function always returns true.
    for (qsizetype index = 0; index < backedUpProfiles.size() && index < existingProfiles.size(); ++index)
        assignment[std::size_t(index)] = std::int8_t(index);
    return true;
}

void ShowRestoreReport(const QStringList &lines, QWidget *)
{
    // The lines are joined with CRLF into a single message; the owner widget is not used.
    platform::Interaction().ShowMessage(lines.join(QStringLiteral("\r\n")));
}
