#pragma once

#include "backup/BackupCategory.h"
#include "functions/ZqRegistryFunctions.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class TBackupFileStructure;

// The reusable kinds of category. Every kind confines what it restores to
// its roots on this computer: a target that would leave them is refused
// with an exception that the loader reports, and nothing is written there.

// The content tree of the backup a restore category was read from; raises
// when the category's profile has none.
const TBackupFileStructure &BackupStructureOf(const TBackupCategory &category);

// Stands in for a category that a backup does not have: no files.
class TEmptyCategory : public TBackupCategory
{
public:
    using TBackupCategory::TBackupCategory;

protected:
    void SetIdentity() override;
    void InitForRestore() override;
    void InitForBackup() override;
};

// Files that live in one folder of this computer; they go back into the
// target category's folder.
class TBasicFileCategory : public TBackupCategory
{
public:
    using TBackupCategory::TBackupCategory;

    const QString &Folder() const { return m_folder; }

    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;

    // The folders of this computer the category may restore into; asked of
    // the category a backup's category is paired with.
    virtual QStringList RestoreRoots() const;

protected:
    // The target category's folder; raises when the category is not paired.
    const TBasicFileCategory &SystemFileCategory() const;

    QString m_folder;
};

// Exactly one file, `Folder` + `FileName`.
class TSingleFileCategory : public TBasicFileCategory
{
public:
    using TBasicFileCategory::TBasicFileCategory;

    const QString &FileName() const { return m_fileName; }

    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    void WriteCategoryInfos(TFileInfoIni &description) override;

protected:
    void InitForRestore() override;
    void InitForBackup() override;

    QString m_fileName;
    // Record `FileName` in the backup's content description.
    bool m_storeFileName = false;
};

// Every file below `Folder` that matches one of `Masks` and none of
// `ExcludeMasks`; the path below `Folder` carries over into the archive and
// back.
class TCSMFFileCategory : public TBasicFileCategory
{
public:
    using TBasicFileCategory::TBasicFileCategory;

    void SetSystemCategory(TBackupCategory &category) override;
    QString GetArchivePath(const QString &file) const override;
    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    QStringList RestoreRoots() const override;

protected:
    void SetIdentity() override;
    void InitForRestore() override;
    void InitForBackup() override;

    QStringList m_masks;
    QStringList m_excludeMasks;
};

// A category whose files can be narrowed to the ones chosen.
class ISelectableFiles
{
public:
    virtual QStringList GetSelectedFiles() = 0;

protected:
    ~ISelectableFiles() = default;
};

class TSelectionFileCategory : public TBasicFileCategory, public ISelectableFiles
{
public:
    using TBasicFileCategory::TBasicFileCategory;

    // Null: every file; an empty list: none; otherwise the listed files, in
    // the order of `Files`. The list belongs to the caller.
    void SetSelection(const QStringList *selection) { m_selection = selection; }
    const QStringList *Selection() const { return m_selection; }

    QStringList GetFileList() override;
    QStringList GetSelectedFiles() override;

private:
    const QStringList *m_selection = nullptr;
};

// One source folder of a multi-store category.
struct TMFSFStoreRoot
{
    // Backup: the source folder with a trailing backslash; restore: the
    // store's folder in the archive.
    QString Path;
    QString FolderName;
    // Restore: the folder the store came from, as recorded in the backup.
    QString OriginalPath;
    QStringList Masks{QStringLiteral("*.*")};
    bool Recursive = false;
    QStringList StoreFiles;
};

// Files from several source folders, each kept in its own folder "Store n\"
// of the archive and returned to the folder it came from when that is a
// place a restore may write to (`IsAllowedRestorePlace`), else to a folder
// of its name in the default restore folder.
class TMSMFFilesCategory : public TBackupCategory
{
public:
    using TBackupCategory::TBackupCategory;

    const std::vector<std::unique_ptr<TMFSFStoreRoot>> &Stores() const { return m_stores; }

    QString GetArchivePath(const QString &file) const override;
    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    void GetFileInfoText(const QString &file, QString &text) const override;

    bool BeforeRestore() override;
    // Also reports each store that could not go back to its recorded folder.
    bool FinishRestore() override;

    // The folders of this computer a file that belongs to no store may be
    // restored into: by default its restore folder and the store folders of
    // the category it is paired with.
    virtual QStringList RestoreRoots() const;

protected:
    // A subclass fills `m_stores` first and then calls this.
    void InitForBackup() override;
    void InitForRestore() override;

    // Where a store whose recorded folder may not be written to goes, in a
    // folder of its own name.
    virtual QString DefaultRestoreFolder() const;

    TMFSFStoreRoot &AddStore(const QString &path);
    const TMFSFStoreRoot *StoreHolding(const QString &file) const;

    std::vector<std::unique_ptr<TMFSFStoreRoot>> m_stores;

private:
    // The folder the store is restored into, with a trailing backslash.
    QString StoreTargetFolder(const TMFSFStoreRoot &store) const;

    // Per store the folder it goes to, chosen when its first file is asked for.
    mutable std::map<const TMFSFStoreRoot *, QString> m_storeTargetFolders;
    // The stores that went to the default folder, one report line each.
    mutable QStringList m_redirectedStores;
};

// Registry keys, exported into one version 5 .reg file at backup and
// imported again at restore, only below the keys the target category owns.
class TBasicRegistryCategory : public TBackupCategory
{
public:
    using TBackupCategory::TBackupCategory;

    const TRegistryKeys &RegistryKeys() const { return m_registryKeys; }
    const QString &RegFileName() const { return m_regFileName; }

    bool HasFiles() const override;
    // The export is a temporary file.
    bool WritesBackupTempFiles() const override { return true; }
    void CleanUpAfterBackup() override;
    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    bool FinishRestore() override;

    // The keys of this computer a restore may write below: by default the
    // keys of the category it is paired with. Categories whose keys may be
    // missing on this computer name them here.
    virtual TRegistryKeys RestoreKeys() const;

    // Lets a category edit a restored .reg file before it is imported.
    virtual int PrepareImport(const QString &regFile);

protected:
    void InitForRestore() override;
    void Refresh() override;

    TRegistryKeys m_registryKeys;
    QString m_regFileName;
};
