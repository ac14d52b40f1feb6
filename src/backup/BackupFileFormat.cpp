/*
 * Builds a backup's content description in a fresh TFileInfoIni: the basic and source-profile
 * values are written first in a fixed order, then the categories' values are merged in. The result
 * is returned by value.
 */
#include "backup/BackupFileFormat.h"

TFileInfoIni BuildContentDescription(const TBasicInfoComment &basicInfo, const TSourceProfileComment &sourceProfile,
                                     const TFileInfoIni &categoryInfos)
{
    using namespace BackupFormat;
    TFileInfoIni description;
    description.WriteString(BasicInfos, SourceAppName, basicInfo.SourceAppName, true);
    description.WriteString(BasicInfos, SourceAppID, basicInfo.SourceAppID, true);
    description.WriteVersion(BasicInfos, SourceAppVersion, basicInfo.SourceAppVersion, true);
    description.WriteVersion(BasicInfos, BackupAppVersion, basicInfo.BackupAppVersion, true);
    description.WriteString(BasicInfos, BackupAppID, basicInfo.BackupAppID, true);
    description.WriteString(BasicInfos, WindowsVersion, WindowsVersionText(basicInfo.WindowsVersion, true), true);
    description.WriteDate(BasicInfos, BackupDate, basicInfo.BackupDate, true);
    // The user comment loses surrounding white space before it is stored; the other text values
    // are written as given.
    description.WriteString(BasicInfos, UserComment, basicInfo.UserComment.trimmed(), true);
    description.WriteString(SourceProfileInfos, Name, sourceProfile.Name, true);
    description.WriteString(SourceProfileInfos, ID, sourceProfile.ID, true);
    description.WriteString(SourceProfileInfos, StoreRoot, sourceProfile.StoreRoot, true);
    description.Merge(categoryInfos, true);
    return description;
}
