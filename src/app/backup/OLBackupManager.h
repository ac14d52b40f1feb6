#pragma once

#include "app/backup/BackupManager.h"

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
    bool ApplyParameterFileToPage() override;
    bool ApplyQuickBackupToPage(quint8 kind) override;

protected:
    void PrepareRun() override;
    // Tells the product's Outlook add-in that its automatic backup ran.
    void AutomaticBackupSucceeded() override;

private:
    // Lets the user add data files that the profile does not list.
    void AddDataFiles();
    TOLDataFiles *DataFileCategory() const;
    bool IsDataFilePage() const;
    // Ticks the parameter file's data files, adding those the profile does
    // not list but that exist; false, after error 22151, when some are missing.
    bool ApplyParameterFileToDataFilePage();

    // The files of the ticked data files; the category reads it during the run.
    QStringList m_dataFileSelection;
    bool m_addButtonBound = false;
};
