#pragma once

#include "backup/categories/ZqCommonBackupCategories.h"

// The folders of the notebooks OneNote 2010 has open, one store each. A
// notebook registered with a relative path lies below the documents folder.
// Each notebook returns to its recorded folder where a restore may write.
class TOneNoteNotebooks final : public TMSMFFilesCategory
{
public:
    using TMSMFFilesCategory::TMSMFFilesCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
    // Documents\OneNote Notebooks, where OneNote puts new notebooks.
    QString DefaultRestoreFolder() const override;
};
