#pragma once

#include "backup/BackupCategory.h"

// A category of an Outlook profile whose own class is not part of the
// program yet: it carries its ID at its index and never has files.
class TPendingCategory : public TBackupCategory
{
public:
    TPendingCategory(ConstructionKey key, TAppProfile &profile, QString categoryID);

protected:
    void SetIdentity() override;
    void InitForRestore() override;
    void InitForBackup() override;

private:
    QString m_pendingID;
};
