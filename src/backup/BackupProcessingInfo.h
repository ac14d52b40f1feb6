#pragma once

#include "backup/BackupCategory.h"
#include "functions/ZqCommonClasses.h"
#include "functions/ZqCommonTypes.h"
#include "platform/DateTime.h"
#include "zip/ZipRecords.h"

#include <QString>

class TAppProfile;
class TBackupFileReader;

// The description values of a backup, as the creator writes them into the
// archive comment's section "BasicInfos".
struct TBasicInfoComment
{
    QString SourceAppName;
    QString SourceAppID;
    TVersion SourceAppVersion;
    TVersion BackupAppVersion;
    QString BackupAppID;
    TWindowsVersion WindowsVersion = wvOther;
    TDateTime BackupDate = 0;
    QString UserComment;
};

// The backed-up profile, as written into the section "SourceProfileInfos".
struct TSourceProfileComment
{
    QString Name;
    QString ID;
    QString StoreRoot;
    // Carried for callers; never written into a backup.
    bool IsDefault = false;
};

// The request a process manager hands to a processor, which owns it.
class TBackupProcessingInfo
{
public:
    TBackupProcessingInfo() = default;
    virtual ~TBackupProcessingInfo() = default;
    TBackupProcessingInfo(const TBackupProcessingInfo &) = delete;
    TBackupProcessingInfo &operator=(const TBackupProcessingInfo &) = delete;

    // Creator: folder of the backup file; loader: the extraction folder.
    QString TargetFolder;
    QString TempFolder;
    // The backup file's name (creator).
    QString FileName;
    // The selected categories in profile index order; slots may be null. Not owned.
    TBackupCategoryArray Categories;
};

class TBackupCreationInfo : public TBackupProcessingInfo
{
public:
    QString Password;
    // The cipher of an encrypted backup: WinZip AES unless ZIP 2.0 is asked
    // for, which older tools such as unzip can read.
    zip::TEncryptStrength EncryptStrength = zip::esAES256;
    TBasicInfoComment BasicInfo;
    TSourceProfileComment SourceProfile;
    quint8 CompressionLevel = 9;
    bool DoCRCCheck = false;
    bool DoCompleteCheck = false;
    bool DoAutoRun = false;
};

class TBackupRestoreInfo : public TBackupProcessingInfo
{
public:
    // The profile on this computer restored into, and the opened backup. Not owned.
    TAppProfile *TargetProfile = nullptr;
    TBackupFileReader *BackupReader = nullptr;
};
