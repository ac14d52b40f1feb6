#pragma once

#include "functions/ZqInterfacedObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TAppProfile;
class TFileInfoIni;

// One kind of data that is backed up and restored as a unit. Its profile
// creates and owns it; the mode is fixed from the profile at construction:
// 0 finds the files on this computer for a backup, 1 lists them inside a
// backup file for a restore.
class TBackupCategory : public TZqInterfacedObject
{
protected:
    // Only `Create` constructs: the construction steps are virtual and must
    // run on the complete object.
    struct ConstructionKey
    {
        explicit ConstructionKey() = default;
    };

public:
    // Builds a category of the class for the profile and initialises it for
    // the profile's mode. An error while it initialises is shown to the user
    // (text 10284) and the category is returned with what it found so far.
    template <class Category, class... Arguments>
    static std::unique_ptr<Category> Create(TAppProfile &profile, Arguments &&...arguments)
    {
        auto category = std::make_unique<Category>(ConstructionKey{}, profile, std::forward<Arguments>(arguments)...);
        category->Construct();
        return category;
    }

    TBackupCategory(ConstructionKey, TAppProfile &profile);
    ~TBackupCategory() override;

    const QString &CategoryID() const { return m_categoryID; }
    // 0: backup from this computer, 1: restore from a backup file.
    quint8 Mode() const { return m_mode; }
    TAppProfile &Profile() const { return m_profile; }
    // The category's name as messages show it, without keyboard-shortcut marks.
    const QString &Caption() const { return m_caption; }
    // The category's folder inside the archive, ending in a backslash.
    const QString &ArchiveFolder() const { return m_archiveFolder; }
    bool IsTargetAppData() const { return m_isTargetAppData; }
    bool IsMailData() const { return m_isMailData; }
    // Whether the creator tests a file for other programs' locks before zipping it.
    bool LockCheck() const { return m_lockCheck; }
    // Mode 0: the folder of this run's temporary files (exports), with a
    // trailing backslash; empty, with the reason, when none could be made.
    const QString &BackupTempPath() const { return m_backupTempPath; }
    const QString &BackupTempPathFault() const { return m_backupTempPathFault; }
    const QString &RestorePath() const { return m_restorePath; }
    const QString &RestoreTempPath() const { return m_restoreTempPath; }
    // Mode 1: the category of the same index of the profile restored into.
    TBackupCategory *SystemCategory() const { return m_systemCategory; }
    const QStringList &RestoredFiles() const { return m_restoredFiles; }
    const QStringList &RestoreErrors() const { return m_restoreErrors; }
    // What a restore leaves for the user to know or to do, though nothing
    // failed: where files went, what to finish in the target application.
    const QStringList &RestoreNotes() const { return m_restoreNotes; }
    // Mode 0: full source paths; mode 1: archive paths.
    const QStringList &Files() const { return m_files; }
    // A restored file that exists already: 0 overwrite, 1 to the Recycle Bin first, 2 renamed first.
    quint8 ExistingFileMode() const { return m_existingFileMode; }

    int GetFileCount() const { return int(m_files.size()); }

    // Whether a backup of the category writes temporary files (into `BackupTempPath`).
    virtual bool WritesBackupTempFiles() const { return false; }
    // The run's own folder for temporary files, or none and why.
    void SetBackupTempPath(const QString &folder, const QString &fault = {});
    // Raises when the folder does not exist; stores it with a trailing backslash.
    virtual void SetRestorePath(const QString &folder);
    virtual void SetRestoreTempPath(const QString &folder);
    // Pairs this restore category with the live one of the same ID; raises on another ID.
    virtual void SetSystemCategory(TBackupCategory &category);

    virtual bool HasFiles() const;
    // Mode 1: the backup's entries of this category whose names cannot be
    // used on this computer, as stored, each once. They are never in
    // `Files`; a restore of the category names them in its report.
    QStringList RefusedEntries() const;
    // Files, or entries that a restore refuses and reports: either makes the
    // category worth choosing.
    bool HasFilesOrRefusedEntries() const;
    // True when the category's data comes from the Windows registry; the
    // creator then makes sure Wine has written it to the prefix's files first.
    virtual bool ReadsRegistry() const { return false; }
    // `Refresh`, then a copy of `Files` that the caller may change.
    virtual QStringList GetFileList();
    virtual void CleanUpAfterBackup();
    virtual bool ContainsFile(const QString &file) const;
    // The entry path of a source file: the archive folder and the file's name.
    virtual QString GetArchivePath(const QString &file) const;
    // The target of an archive path on this computer; `assignedTargets` are
    // the targets given out in this run so far, which overrides keep unique.
    virtual void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                               QString &target) const;
    // The entry comment of a source file (a typed INI text).
    virtual void GetFileInfoText(const QString &file, QString &text) const;
    // Adds the category's own values to the backup's content description.
    virtual void WriteCategoryInfos(TFileInfoIni &description);
    virtual bool BeforeBackup();
    virtual bool AfterBackup();
    virtual bool BeforeRestore();
    virtual bool AfterRestore();
    // Post-processing after every file was extracted; False with `RestoreErrors` saying why.
    virtual bool FinishRestore();
    virtual void AddRestoredFile(const QString &file);
    // The restored file took the place of an existing file, which is kept at `keptAt`.
    virtual void AddReplacedFile(const QString &file, const QString &keptAt);

protected:
    // Sets the identity fields; runs first, in both modes.
    virtual void SetIdentity();
    // Mode 1: fills `Files` with the category's archive paths.
    virtual void InitForRestore() = 0;
    // Mode 0: fills `Files` with the existing source files; no data is no error.
    virtual void InitForBackup() = 0;
    // Runs just before `GetFileList` copies the files (temporary exports, for example).
    virtual void Refresh();

    // Raises "File does not exist in this Category: ..." unless the file is listed.
    void RequireFile(const QString &file) const;
    // The restore path; raises, naming the category, while there is none, so
    // that nothing is restored into a place that was never chosen.
    const QString &RequireRestorePath() const;

    QString m_categoryID;
    QString m_caption;
    QString m_archiveFolder;
    bool m_isTargetAppData = false;
    bool m_isMailData = false;
    bool m_lockCheck = true;
    QString m_backupTempPath;
    QString m_backupTempPathFault;
    QString m_restorePath;
    QString m_restoreTempPath;
    QStringList m_restoredFiles;
    QStringList m_restoreErrors;
    QStringList m_restoreNotes;
    QStringList m_files;
    quint8 m_existingFileMode = 0;

private:
    void Construct();

    TAppProfile &m_profile;
    quint8 m_mode;
    TBackupCategory *m_systemCategory = nullptr;
};

// A profile's categories in index order; empty slots are null.
using TBackupCategoryArray = std::vector<TBackupCategory *>;
