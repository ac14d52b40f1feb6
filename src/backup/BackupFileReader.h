#pragma once

#include "backup/BackupFileStructure.h"
#include "functions/ZqCommonClasses.h"
#include "functions/ZqCommonTypes.h"
#include "platform/DateTime.h"

#include <QString>

#include <memory>
#include <vector>

class TAppProfile;

namespace zip {
class TZipReader;
}

// Opens a backup file, reads its description and builds the profile it
// describes. `Open` never raises: `ErrorState` says how it went.
class TBackupFileReader
{
public:
    enum : quint8 { Opened = 0, FileMissing = 1, DescriptionFailed = 3, ArchiveFailed = 4, NotOpened = 5 };

    TBackupFileReader();
    virtual ~TBackupFileReader();

    TBackupFileReader(const TBackupFileReader &) = delete;
    TBackupFileReader &operator=(const TBackupFileReader &) = delete;

    // True when the backup was opened (ErrorState 0).
    virtual bool Open(const QString &file);
    // Reads the description values into the fields.
    virtual void ReadFileInfo();

    // Rewrites the archive with the current text of the content description
    // (with an old backup's clear-text password where it stood) as its
    // comment, beside the old file and renamed into place, then reads the
    // values again. False (the old file unchanged) when it cannot be
    // written or the reader is not open.
    bool WriteContentDescription();
    // The password the user gave; the content tree extracts with it when the archive is encrypted.
    virtual void SetPassword(const QString &password);

    // Whether the description of an old backup carries a password in clear,
    // and whether a password equals it. The value itself is never handed out.
    bool HasStoredPassword() const { return !m_storedPassword.isEmpty(); }
    bool StoredPasswordMatches(const QString &password) const;

    quint8 ErrorState() const { return m_errorState; }
    const QString &FileName() const { return m_fileName; }
    TBackupFileStructure *Structure() const { return m_structure.get(); }
    TAppProfile *Profile() const { return m_profile.get(); }
    const QString &UserPassword() const { return m_userPassword; }
    const QString &SourceAppName() const { return m_sourceAppName; }
    const QString &SourceAppID() const { return m_sourceAppID; }
    const TVersion &SourceAppVersion() const { return m_sourceAppVersion; }
    const TVersion &BackupAppVersion() const { return m_backupAppVersion; }
    const QString &BackupAppID() const { return m_backupAppID; }
    TWindowsVersion WindowsVersion() const { return m_windowsVersion; }
    TDateTime BackupDate() const { return m_backupDate; }
    const QString &UserComment() const { return m_userComment; }
    // The described profile's values of the section "SourceProfileInfos".
    const QString &Name() const { return m_name; }
    const QString &ID() const { return m_id; }
    const QString &StoreRoot() const { return m_storeRoot; }
    bool IsDefault() const { return m_isDefault; }
    bool Encrypted() const { return m_encrypted; }

protected:
    // Creates `Profile` from this reader with the product's profile class,
    // and its categories.
    virtual void CreateProfile() = 0;
    // Whether the archive describes a backup: by its content description or,
    // in the older format, by "content.kec". Without either it opens as
    // damaged (ArchiveFailed).
    bool HasDescription() const;
    void SetProfile(std::unique_ptr<TAppProfile> profile);

    QString m_sourceAppName;
    QString m_sourceAppID;
    TVersion m_sourceAppVersion;
    TVersion m_backupAppVersion;
    QString m_backupAppID;
    TWindowsVersion m_windowsVersion = wvOther;
    TDateTime m_backupDate = 0;
    QString m_userComment;
    QString m_name;
    QString m_id;
    QString m_storeRoot;
    bool m_isDefault = false;

private:
    // A clear-text password of an old backup's description, taken out of it
    // while the backup is open and put back where it stood when the
    // description is written.
    struct TClearTextPassword
    {
        int Section;
        int Position;
        TFileInfoIniValue Value;
    };

    void Close();
    // Whether the description names files the backup saved (a single-file
    // category's file name) while the archive holds no file at all: its data
    // is gone. A description that names none may describe a backup of
    // nothing; it stays readable.
    bool LacksDescribedFiles() const;
    void TakeOutClearTextPasswords();
    QString DescriptionTextToWrite();

    QString m_fileName;
    // Declared before the tree and the profile, which use it until they go.
    std::unique_ptr<zip::TZipReader> m_zip;
    std::unique_ptr<TBackupFileStructure> m_structure;
    quint8 m_errorState = NotOpened;
    std::unique_ptr<TAppProfile> m_profile;
    QString m_userPassword;
    QString m_storedPassword;
    std::vector<TClearTextPassword> m_clearTextPasswords;
    bool m_encrypted = false;
};
