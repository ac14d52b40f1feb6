#pragma once

#include "app/viewer/ViewerManager.h"

// The product's viewer: it reads backups of Outlook profiles (the older
// format too) and lists their Outlook data files.
class TKelViewerManager : public TViewerManager
{
    Q_OBJECT

public:
    using TViewerManager::TViewerManager;

protected:
    void CreateBackupFileReader() override;
    void ShowDataFiles() override;
    // Backups of the older format keep no comment of their own.
    bool CanChangeComment() const override;
};
