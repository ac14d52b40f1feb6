#include "backup/BackupCategory.h"

#include "backup/AppProfile.h"

TBackupCategory::TBackupCategory(TAppProfile &profile)
    : m_profile(profile), m_mode(profile.FromBackupFile() ? 1 : 0)
{
}
