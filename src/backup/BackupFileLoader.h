#pragma once

#include "backup/BackupFileProcessor.h"
#include "platform/Exception.h"

#include <QHash>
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
// the trash or keeps a ".bak" name first. A restore cannot be canceled and
// never raises to its caller; `SizeMismatchFiles` holds its error report.
class TBackupFileLoader : public TBackupFileProcessor
{
public:
    explicit TBackupFileLoader(std::unique_ptr<TBackupZipComponent> zip = {});

    // Asserts that the info is a `TBackupRestoreInfo`.
    void SetProcessingInfo(std::unique_ptr<TBackupProcessingInfo> info) override;
    void Execute() override;

    void HandleStartUnZip(int fileIndex, QString &fileName, bool &skip) override;
    void HandleEndUnZip(int fileIndex, const QString &fileName) override;
    void HandleStartUnZipInfo(int numFiles, qint64 totalBytes, bool &stopNow) override;
    void HandleBadCRC(std::uint32_t calculatedCrc, std::uint32_t storedCrc, int fileIndex) override;
    void HandleSkippingFile(zip::TSkipReason reason, const QString &fileName, int fileIndex, bool &retry) override;

private:
    TBackupRestoreInfo &RestoreInfo() const;
    void SetUpZip();
    bool Prepare();
    void PlanCategory(TBackupCategory &category, QStringList &assignedTargets);
    bool Extract();
    void FinishCategories();
    // Makes room for the record's target by the category's mode; false when
    // the old file could not be kept aside, and the entry must not be written.
    bool KeepExistingFile(const TZipInfo &record);
    // Marks the category of the planned record of the entry as failed.
    void FailEntry(int fileIndex, const QString &line);

    // Per category the files that did not arrive, for the report.
    QHash<TBackupCategory *, QStringList> m_failedFiles;
};
