#pragma once

#include "backup/categories/ZqCommonBackupCategories.h"
#include "backup/outlook/OLDatafile.h"
#include "backup/outlook/SqlServices.h"

#include <QHash>

// The data files of an Outlook profile: personal and offline folders and
// Business Contact Manager databases, found in the profile's sections. A
// restore carries out one decision per backed-up data file and notes where
// each file went and where a file it replaced is kept. Where Outlook cannot
// be reached (no automation under Wine), what it would have done is noted
// with what the user has to do instead; what Outlook refuses is an error.
// A new file goes to the folder of its decision when a
// restore may write there (`IsAllowedRestorePlace`), else to Documents\Outlook
// Files, and the report says so.
class TOLDataFiles : public TSelectionFileCategory
{
public:
    using TSelectionFileCategory::TSelectionFileCategory;

    const TOLDataFileArray &DataFiles() const { return m_dataFiles; }
    const QString &ProfileKey() const { return m_profileKey; }

    // Set by the restore manager before a restore.
    void SetRestoreInfos(TOlDataFileRestoreInfos infos) { m_restoreInfos = std::move(infos); }
    const TOlDataFileRestoreInfos &RestoreInfos() const { return m_restoreInfos; }
    void SetRemoveExistingPSTs(bool remove) { m_removeExistingPSTs = remove; }

    const QStringList &StoresToAdd() const { return m_storesToAdd; }
    const QStringList &RestoredTargets() const { return m_restoredTargets; }
    int NewDefaultIndex() const { return m_newDefaultIndex; }
    const QStringList &StoppedServices() const { return m_services.StoppedServices(); }

    // The data files named in the profile's sections below the key.
    TOLDataFileArray ScanProfileDataFiles(const QString &profileKey) const;
    // Appends the personal- or offline-folders file a section names.
    static void AddProfileDataFile(const QString &path, const QString &sectionKey, TOLDataFileArray &dataFiles);
    // Adds a data file the user chose outside the profile.
    void AddDataFile(const QString &path);

    // Stops the database services; True when every one that counts is stopped.
    bool StopSqlServices();
    void RestartSqlServices();

    QStringList GetFileList() override;
    QString GetArchivePath(const QString &file) const override;
    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    void GetFileInfoText(const QString &file, QString &text) const override;
    bool BeforeBackup() override;
    bool AfterBackup() override;
    bool BeforeRestore() override;
    bool AfterRestore() override;
    bool FinishRestore() override;
    void AddReplacedFile(const QString &file, const QString &keptAt) override;

protected:
    void SetIdentity() override;
    void InitForRestore() override;
    void InitForBackup() override;

    // Archive paths of every file below the archive folder, in the tree's order.
    virtual QStringList GetArchiveDataFiles() const;
    // The lines of the content entry of an older backup; none for a backup
    // whose entries carry their own descriptions.
    virtual QStringList OlderFormatContentLines() const;

private:
    // Whether Outlook could be asked at all, and the stores it did not take.
    struct TOutlookOutcome
    {
        bool Reached = true;
        QStringList Left;
    };

    const TOLDataFiles *TargetCategory() const;
    TOlDataFileRestoreInfo *DecisionFor(const QString &archivePath) const;
    void PlanReplacement(const TOlDataFileRestoreInfo &decision) const;
    void PlanNewFiles(TOlDataFileRestoreInfo &decision, const QStringList &assignedTargets) const;
    TOutlookOutcome AddStores();
    void ChooseDefaultAmongRestored();
    void MoveDefaultFlag();
    // Left: the personal-folders stores of the target profile that stay in it.
    TOutlookOutcome RemoveOtherPersonalFolders();
    // One note per restored file: where it is, and where the file it replaced is kept.
    QStringList PlacementNotes() const;

    TOLDataFileArray m_dataFiles;
    QString m_profileKey;
    bool m_removeExistingPSTs = false;
    // A restore run's plan, filled as the loader asks for each file's target;
    // a new file's decision then holds its final target.
    mutable TOlDataFileRestoreInfos m_restoreInfos;
    mutable QStringList m_storesToAdd;
    mutable QStringList m_restoredTargets;
    mutable int m_newDefaultIndex = -1;
    // Per archive path (upper case) its target.
    mutable QHash<QString, QString> m_plannedTargets;
    // A report line per data file that could not go to the place it was to
    // go to and went to the default folder instead.
    mutable QStringList m_redirectedFiles;
    // Per restored file (upper case) where the file it replaced is kept.
    QHash<QString, QString> m_keptFiles;
    // A backup run's archive paths: those given out, and per source file (upper case) its own.
    mutable QStringList m_usedArchiveNames;
    mutable QHash<QString, QString> m_archiveNames;
    TStoppedSqlServices m_services;
};
