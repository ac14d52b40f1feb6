/*
 * Implements the Outlook account categories, each of which saves one kind of account as a .reg
 * file. On backup, InitForBackup asks TOLAccountSearchManager for the registry keys of the kind
 * that SetIdentity chose, and keeps the profile's accounts key. GetFileInfoText writes that key
 * into each entry's info text, and InitForRestore reads it back from the first entry.
 * FinishRestore then imports every restored file with ImportAccountRegFile, aimed at the accounts
 * key of this computer's category, and collects a message for each file that fails. The three
 * subclasses differ only in the identity they set.
 */
#include "backup/outlook/OLAccounts.h"

#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "backup/outlook/OLAccountImport.h"
#include "backup/outlook/OLAccountSearchManager.h"
#include "backup/outlook/OutlookProfile.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Paths.h"

#include <QFile>

namespace {

// Ids of global strings: three captions, then the messages that FinishRestore puts together for
// failed imports.
constexpr int MailAccountsCaption = 10013;
constexpr int ExchangeAccountsCaption = 22023;
constexpr int FaxMobileAccountsCaption = 22024;
constexpr int AccountStorageMismatch = 22160;
constexpr int NoAccountsInFile = 22161;
constexpr int AccountsKeyRefused = 22162;
constexpr int RegKeyRefused = 10352;

// The section and value name that GetFileInfoText writes and InitForRestore reads back; both sides
// must use the same pair.
const QString AccountInfos = QStringLiteral("OLAccountInfos");
const QString AccountsRegKeyValue = QStringLiteral("AccountsRegKey");

// Gives ovNone for a profile that is not a TOutlookProfile, and ImportAccountRegFile receives that
// value.
TOfficeVersion OfficeVersionOf(const TAppProfile &profile)
{
    const auto *outlook = dynamic_cast<const TOutlookProfile *>(&profile);
    return outlook ? outlook->OfficeVersion() : ovNone;
}

} // namespace

void TOLAccounts::InitForBackup()
{
    // A profile of another class returns at once and leaves the key list and the accounts key
    // untouched.
    const auto *profile = dynamic_cast<const TOutlookProfile *>(&Profile());
    if (!profile)
        return;
    // m_accountKind, set by SetIdentity, selects Mail, Exchange or FaxMobile keys; any other value
    // gives an empty list.
    m_registryKeys = TOLAccountSearchManager(*profile).GetAccountKeys(m_accountKind);
    m_accountsRegKey = profile->AccountsKey();
}

void TOLAccounts::InitForRestore()
{
    TBasicRegistryCategory::InitForRestore();
    const TBackupFileReader *reader = Profile().Reader();
    const TContentFile *file = nullptr;
    // Only the first file is read, because GetFileInfoText writes the same key into every entry.
    // With no files, no reader or a missing entry, the key stays as it was.
    if (!m_files.isEmpty() && reader && reader->Structure() && reader->Structure()->FindFile(m_files.first(), file) && file)
        m_accountsRegKey = file->Comment.ReadString(AccountInfos, AccountsRegKeyValue);
}

void TOLAccounts::GetFileInfoText(const QString &file, QString &text) const
{
    TBackupCategory::GetFileInfoText(file, text);
    TFileInfoIni accountInfo;
    // The stored value is the full key with "HKEY_CURRENT_USER" in front, which is what
    // AccountsRegKey returns on the backup side after InitForRestore.
    accountInfo.WriteString(AccountInfos, AccountsRegKeyValue, QStringLiteral("HKEY_CURRENT_USER") + m_accountsRegKey, true);
    text += QStringLiteral("\r\n") + accountInfo.SaveToText();
}

bool TOLAccounts::FinishRestore()
{
    m_restoreErrors.clear();
    bool result = true;
    // The target is the accounts key of this computer's category; without such a category the
    // target is empty.
    const auto *system = dynamic_cast<const TOLAccounts *>(SystemCategory());
    const QString targetKey = system ? system->AccountsRegKey() : QString();
    for (const QString &file : std::as_const(m_restoredFiles)) {
        // A restored file that no longer exists is skipped without a message and does not make the
        // result false.
        if (!FileExistsQuiet(file))
            continue;
        const TOLAccountImport import = ImportAccountRegFile(file, m_accountsRegKey, OfficeVersionOf(Profile()), targetKey);
        // Each failing outcome records a message and moves on without importing or deleting the
        // file; Unreadable records only the file's path.
        switch (import.Rewrite.Outcome) {
        case TOLAccountRewrite::Result::NoAccounts:
            m_restoreErrors << GlobalStringFmt(NoAccountsInFile, {file, m_caption});
            result = false;
            continue;
        case TOLAccountRewrite::Result::StorageMismatch:
            m_restoreErrors << GlobalStringFmt(AccountStorageMismatch, {file, m_caption});
            result = false;
            continue;
        case TOLAccountRewrite::Result::RefusedAccountsKey:
            m_restoreErrors << GlobalStringFmt(AccountsKeyRefused, {file, m_caption, import.Rewrite.AccountsKey});
            result = false;
            continue;
        case TOLAccountRewrite::Result::Unreadable:
            m_restoreErrors << file;
            result = false;
            continue;
        case TOLAccountRewrite::Result::Rewritten:
            break;
        }
        // Keys dropped by the rewrite are reported one by one, but the rest of the file is still
        // imported.
        for (const QString &key : import.Rewrite.DroppedKeys)
            m_restoreErrors << GlobalStringFmt(RegKeyRefused, {key, m_caption});
        // The .reg file is deleted only after a successful import; a failed import keeps it and
        // lists its path as an error.
        if (import.Imported)
            QFile::remove(platform::HostPath(file));
        else
            m_restoreErrors << file;
        // A file counts as success only when it was imported and lost no key; once the result is
        // false it stays false.
        result = result && import.Imported && import.Rewrite.DroppedKeys.isEmpty();
    }
    return result;
}

void TOLMailAccounts::SetIdentity()
{
    m_categoryID = QStringLiteral("OL_MailAccount");
    m_caption = GlobalString(MailAccountsCaption);
    m_archiveFolder = QStringLiteral("Accounts\\");
    m_regFileName = QStringLiteral("EMailAccounts.reg");
    m_isTargetAppData = true;
    // All three kinds share the folder "Accounts\\", so their .reg file names must stay distinct.
    m_accountKind = TOLAccountSearchManager::Mail;
}

void TOLExchangeAccounts::SetIdentity()
{
    m_categoryID = QStringLiteral("OL_ExchangeAccount");
    m_caption = GlobalString(ExchangeAccountsCaption);
    m_archiveFolder = QStringLiteral("Accounts\\");
    m_regFileName = QStringLiteral("ExchangeAccounts.reg");
    m_isTargetAppData = true;
    m_accountKind = TOLAccountSearchManager::Exchange;
}

void TOLFaxMobileAccounts::SetIdentity()
{
    m_categoryID = QStringLiteral("OL_FaxMobileAccount");
    m_caption = GlobalString(FaxMobileAccountsCaption);
    m_archiveFolder = QStringLiteral("Accounts\\");
    m_regFileName = QStringLiteral("FaxMobileAccounts.reg");
    m_isTargetAppData = true;
    m_accountKind = TOLAccountSearchManager::FaxMobile;
}
