#pragma once

#include "backup/BackupProcessingInfo.h"
#include "functions/FileInfoIni.h"

#include <QString>

// Names of the sections and values of a backup's content description (the
// archive comment) and of its entry comments.
namespace BackupFormat {
inline const QString BasicInfos = QStringLiteral("BasicInfos");
inline const QString SourceAppName = QStringLiteral("SourceAppName");
inline const QString SourceAppID = QStringLiteral("SourceAppID");
inline const QString SourceAppVersion = QStringLiteral("SourceAppVersion");
inline const QString BackupAppVersion = QStringLiteral("BackupAppVersion");
inline const QString BackupAppID = QStringLiteral("BackupAppID");
inline const QString WindowsVersion = QStringLiteral("WindowsVersion");
inline const QString BackupDate = QStringLiteral("BackupDate");
inline const QString UserComment = QStringLiteral("UserComment");
// Written by old versions only: the password in clear.
inline const QString Password = QStringLiteral("Password");

inline const QString SourceProfileInfos = QStringLiteral("SourceProfileInfos");
inline const QString Name = QStringLiteral("Name");
inline const QString ID = QStringLiteral("ID");
inline const QString StoreRoot = QStringLiteral("StoreRoot");
inline const QString IsDefault = QStringLiteral("IsDefault");

inline const QString CategoryInfos = QStringLiteral("CategoryInfos");
// A single-file category's value there: its ID followed by this names the
// file it saved.
inline const QString FileNameSuffix = QStringLiteral("_FileName");

// The top-level entry that describes a backup of the older format, which
// has no content description.
inline const QString ContentList = QStringLiteral("content.kec");

// Entry comments.
inline const QString CategoryID = QStringLiteral("CategoryID");
inline const QString OriginalFilename = QStringLiteral("OriginalFilename");
} // namespace BackupFormat

// The content description of a backup: the values of "BasicInfos" and
// "SourceProfileInfos" in their order, then the categories' own values
// merged in. The password is never part of it.
TFileInfoIni BuildContentDescription(const TBasicInfoComment &basicInfo, const TSourceProfileComment &sourceProfile,
                                     const TFileInfoIni &categoryInfos);
