#include "app/dialogs/ZipPasswordDlgUnit.h"

#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipStream.h"
#include "zip/ZipWriter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int InfoText = 3010;
constexpr int OkText = 1151;
constexpr int CancelText = 1066;
constexpr int PasswordText = 22509;
constexpr int InvalidPassword = 2768;

// How many AES entries have their verifier checked: each costs a key
// derivation of 1000 rounds, and each wrong password passes one of them only
// once in 65536 tries.
constexpr int AesEntriesChecked = 16;

// The encrypted entries whose cipher headers are checked: every ZIP 2.0 one
// (a cheap key setup each), of AES ones the first, the last and an even
// spread between them.
QList<int> EntriesToCheck(const zip::TZipReader &zip)
{
    QList<int> encrypted;
    bool aes = false;
    for (int index = 0; index < zip.EntryCount(); ++index) {
        if (!zip.EntryEncrypted(index))
            continue;
        encrypted << index;
        aes = aes || zip.EntryInfo(index).HasAERecord();
    }
    if (!aes || encrypted.size() <= AesEntriesChecked)
        return encrypted;
    QList<int> sample;
    for (int i = 0; i < AesEntriesChecked; ++i)
        sample << encrypted[qsizetype(i) * (encrypted.size() - 1) / (AesEntriesChecked - 1)];
    return sample;
}

// The encrypted entry with the least data, which is opened completely; -1 when none is encrypted.
int SmallestEncryptedEntry(const zip::TZipReader &zip)
{
    int smallest = -1;
    for (int index = 0; index < zip.EntryCount(); ++index)
        if (zip.EntryEncrypted(index)
            && (smallest < 0 || zip.EntryCompressedSize(index) < zip.EntryCompressedSize(smallest)))
            smallest = index;
    return smallest;
}

} // namespace

TZipPasswordDlgForm::TZipPasswordDlgForm(QWidget *owner)
    : TReadingOrderDialog(owner)
{
    setObjectName(QStringLiteral("ZipPasswordDlgForm"));
    setWindowTitle(GlobalString(PasswordText));

    InfoLb = new QLabel(GlobalString(InfoText), this);
    InfoLb->setObjectName(QStringLiteral("InfoLb"));
    InfoLb->setWordWrap(true);
    passEdit = new QLineEdit(this);
    passEdit->setObjectName(QStringLiteral("passEdit"));
    passEdit->setEchoMode(QLineEdit::Password);
    passEdit->setAccessibleName(GlobalString(PasswordText));
    InfoLb->setBuddy(passEdit);
    okBt = MakeModalButton(*this, this, "okBt", GlobalString(OkText), mrOk);
    okBt->setDefault(true);
    cancelBt = MakeModalButton(*this, this, "cancelBt", GlobalString(CancelText), mrCancel);

    QHBoxLayout *buttons = MakeButtonRow({okBt, cancelBt});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(InfoLb);
    layout->addWidget(passEdit);
    layout->addLayout(buttons);
    // As wide as the box was designed and as high as the text needs.
    InfoLb->setFixedWidth(300);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    passEdit->setFocus();
}

TZipPasswordDlg::TZipPasswordDlg(QWidget *owner)
    : m_form(DialogOwner(owner))
{
}

TZipPasswordDlg::~TZipPasswordDlg() = default;

bool TZipPasswordDlg::AskUntilAccepted(const std::function<bool(const QString &)> &accepts)
{
    m_password.clear();
    m_passwordOK = false;
    for (;;) {
        m_form->passEdit->clear();
        m_form->passEdit->setFocus();
        if (m_form->exec() != mrOk)
            return m_passwordOK;
        const QString entered = m_form->passEdit->text();
        if (accepts(entered)) {
            m_password = entered;
            m_passwordOK = true;
            return true;
        }
        ShowErrorMessage(InvalidPassword);
    }
}

bool TZipPasswordDlg::CheckPassword(const QString &recordedPassword)
{
    return AskUntilAccepted([&recordedPassword](const QString &entered) {
        return !recordedPassword.isEmpty() && entered == recordedPassword;
    });
}

bool TZipPasswordDlg::CheckPassword(const TBackupFileReader &reader)
{
    return AskUntilAccepted([&reader](const QString &entered) { return reader.StoredPasswordMatches(entered); });
}

bool TZipPasswordDlg::CheckPasswordByExtraction(const QString &backupFile)
{
    zip::TZipWriter zip;
    zip.IncompleteZipMode = zip::izAssumeBad;
    bool badPassword = false;
    zip.OnBadPassword = [&badPassword](zip::TZipReader &, int, QByteArray &) { badPassword = true; };
    QList<int> checked;
    int opened = -1;
    try {
        zip.SetZipName(backupFile);
        zip.LoadArchiveDirectory();
        checked = EntriesToCheck(zip);
        opened = SmallestEncryptedEntry(zip);
    } catch (const std::exception &) {
        // A directory that cannot be read has nothing to check the password
        // with; the reader of the backup reports the damage.
    }
    return AskUntilAccepted([&](const QString &entered) {
        zip.Password = zip::ZipPassword(entered);
        badPassword = false;
        try {
            for (const int index : checked)
                if (!zip.EntryPasswordPasses(index))
                    return false;
            // A wrong ZIP 2.0 password passes a header once in 256 tries;
            // the data of one entry tells for sure.
            if (opened >= 0) {
                zip::TDiscardStream nowhere;
                zip.ExtractIndexToStream(opened, &nowhere);
            }
        } catch (const std::exception &) {
            // Damaged data is no verdict on the password.
        }
        return !badPassword;
    });
}

bool TZipPasswordDlg::CheckBackupPassword(const TBackupFileReader &reader)
{
    const TBackupFileStructure *structure = reader.Structure();
    return structure && structure->Encrypted() ? CheckPasswordByExtraction(reader.FileName()) : CheckPassword(reader);
}
