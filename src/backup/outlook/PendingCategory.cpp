/*
 * Keeps a category slot filled with nothing but the ID given at construction; its backup and
 * restore preparation do nothing.
 */
#include "backup/outlook/PendingCategory.h"

TPendingCategory::TPendingCategory(ConstructionKey key, TAppProfile &profile, QString categoryID)
    : TBackupCategory(key, profile), m_pendingID(std::move(categoryID))
{
}

void TPendingCategory::SetIdentity()
{
    m_categoryID = m_pendingID;
}

void TPendingCategory::InitForRestore() {}

void TPendingCategory::InitForBackup() {}
