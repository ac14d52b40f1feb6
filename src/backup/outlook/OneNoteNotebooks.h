#pragma once

#include "backup/categories/ZqCommonBackupCategories.h"

// The folders of the notebooks OneNote 2010 has open, one store each. A
// notebook registered with a relative path lies below the documents folder.
class TOneNoteNotebooks final : public TMSMFFilesCategory
{
public:
    using TMSMFFilesCategory::TMSMFFilesCategory;

    // The notebook folders of the target and its documents folder, where
    // notebooks that it does not have yet come back to.
    QStringList RestoreRoots() const override;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};
