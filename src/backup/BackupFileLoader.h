#pragma once

#include "backup/BackupFileProcessor.h"
#include "backup/ExistingFileAside.h"
#include "platform/Exception.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// A file a category lists that the backup does not contain.
class EZqFileNotInZip : public Exception
{
public:
    using Exception::Exception;
};

// Restores the selected categories of one opened backup: maps every file to
// its place on this computer, extracts the entries there and lets each
// category finish. A file that exists already is never destroyed: it goes to
// the trash or keeps a ".bak" name first, and comes back when its
// replacement cannot be extracted. A category that fails (a refused target,
// any error of its own) fails alone: the others are restored. A restore
// cannot be canceled and never raises to its caller; `SizeMismatchFiles`
// holds its error report, `RestoreNotes` what the categories that finished
// leave for the user to know or to do.
class TBackupFileLoader : public TBackupFileProcessor
{
public:
    explicit TBackupFileLoader(std::unique_ptr<TBackupZipComponent> zip = {});

    // Asserts that the info is a `TBackupRestoreInfo`.
    void SetProcessingInfo(std::unique_ptr<TBackupProcessingInfo> info) override;
    void Execute() override;

    // Per category with notes: its caption and a colon, one line per note,
    // an empty line.
    const QStringList &RestoreNotes() const { return m_restoreNotes; }

    void HandleStartUnZip(int fileIndex, QString &fileName, bool &skip) override;
    void HandleEndUnZip(int fileIndex, const QString &fileName) override;
    void HandleStartUnZipInfo(int numFiles, qint64 totalBytes, bool &stopNow) override;
    void HandleBadCRC(std::uint32_t calculatedCrc, std::uint32_t storedCrc, int fileIndex) override;
    void HandleSkippingFile(zip::TSkipReason reason, const QString &fileName, int fileIndex, bool &retry) override;

protected:
    void AfterCategoryRestore(TBackupCategory &category) override;

private:
    TBackupRestoreInfo &RestoreInfo() const;
    void SetUpZip();
    bool Prepare();
    // Plans the category's files; a category that fails is left out of the
    // restore and reported.
    void PlanCategoryAlone(TBackupCategory &category, QStringList &assignedTargets);
    void PlanCategory(TBackupCategory &category, QStringList &assignedTargets);
    bool Extract();
    void FinishCategories();
    // Makes room for the record's target by the category's mode; false when
    // the old file could not be kept aside, and the entry must not be written.
    bool KeepExistingFile(const TZipInfo &record);
    // Puts back the old files whose replacements did not arrive.
    void PutBackUnreplacedFiles();
    // Marks the category of the planned record of the entry as failed.
    void FailEntry(int fileIndex, const QString &line);
    // Names every planned file that neither arrived nor was reported.
    void ReportFilesNotRestored();
    // Runs one of a category's hooks; a failure marks the category failed.
    template <class Hook>
    void RunCategoryHook(TBackupCategory &category, Hook &&hook);

    // Per category the files that did not arrive and its other errors, for the report.
    QHash<TBackupCategory *, QStringList> m_failedFiles;
    // The categories left out of the restore while it was prepared.
    QSet<TBackupCategory *> m_failedCategories;
    // Per entry index the old file put aside for its target.
    QHash<int, TExistingFileAside> m_filesAside;
    // The planned files (by their place in the plan) that arrived or were
    // reported while the entries were extracted.
    QSet<int> m_settledFiles;
    QStringList m_restoreNotes;
    // Entries left out because their names differ from a planned one's only in letter case.
    int m_twinsLeftOut = 0;
};
