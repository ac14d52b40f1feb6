#pragma once

#include "app/BackupManager.h"

#include <QStringList>

class TOLDataFiles;

// The Outlook backup: adds the data-file page, whose ticked data files are
// what the data-file category backs up.
class TOLBackupManager : public TBackupManager
{
    Q_OBJECT

public:
    using TBackupManager::TBackupManager;

    void BindEvents() override;
    void PageControlClick(QObject *sender) override;
    bool IsCategorySelected(int index) const override;
    void PreparePages() override;

protected:
    void PrepareRun() override;

private:
    // Lets the user add data files that the profile does not list.
    void AddDataFiles();
    TOLDataFiles *DataFileCategory() const;

    // The files of the ticked data files; the category reads it during the run.
    QStringList m_dataFileSelection;
    bool m_addButtonBound = false;
};
