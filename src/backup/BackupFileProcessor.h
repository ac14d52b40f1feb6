#pragma once

#include "backup/BackupProcessingInfo.h"
#include "backup/BackupZipComponent.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The processing statuses of a run. Statuses from Finished on end a run.
namespace ProcessingStatus {
constexpr quint8 Created = 0;
constexpr quint8 Started = 1;
constexpr quint8 Writing = 2;
constexpr quint8 Extracting = 3;
constexpr quint8 ArchiveDone = 4;
constexpr quint8 TestingArchive = 5;
constexpr quint8 CheckingCompleteness = 6;
constexpr quint8 Finished = 7;
constexpr quint8 FinishedWithErrors = 8;
constexpr quint8 Canceled = 9;
constexpr quint8 ArchiveFailed = 10;
constexpr quint8 PreparationFailed = 11;
constexpr quint8 CheckFailed = 12;
constexpr quint8 FinishedWithSkippedFiles = 13;

// Bit n allows status n.
constexpr quint16 BaseStatuses = 0x2D93;    // 0, 1, 4, 7, 8, 10, 11, 13
constexpr quint16 CreatorStatuses = 0x1264; // 2, 5, 6, 9, 12
constexpr quint16 LoaderStatuses = 0x0008;  // 3
} // namespace ProcessingStatus

// One planned file of a run.
struct TZipInfo
{
    // The file on disk; for a restore the extraction target.
    QString SourcePath;
    QString ArchivePath;
    TBackupCategory *Category = nullptr;
    // Uncompressed size recorded when the entry is written.
    qint64 Size = 0;
    // Entry index in the archive (restore only).
    qint32 ZipIndex = 0;
};
using TZipInfos = std::vector<TZipInfo>;

struct TSkippedFileInfo
{
    QString Name;
    zip::TSkipReason Reason = zip::srBadPassword;
    qint32 Index = 0;
};
using TSkippedFileInfos = std::vector<TSkippedFileInfo>;

// The reason's identifier as the skipped-files report names it ("srFileOpenError").
QString SkipReasonIdentifier(zip::TSkipReason reason);

// The common base of the processors that write and restore a backup file. It
// owns one ZIP component, handles its events, keeps the planned files and
// what went wrong with them, holds a status that moves only within the
// allowed set and reports to its owner through four events. A run happens in
// the GUI thread; the component pumps events, so `Cancel` may arrive in the
// middle of `Execute`.
class TBackupFileProcessor : public TBackupZipEvents
{
public:
    using TStatusChangeEvent = std::function<void(TBackupFileProcessor &sender, quint8 oldStatus, quint8 newStatus)>;
    using TFileProgressEvent = std::function<void(TBackupFileProcessor &sender, const QString &fileName,
                                                  quint8 status, const QString &categoryID)>;
    using TCategoryChangeEvent =
        std::function<void(TBackupFileProcessor &sender, const QString &oldCategoryID, const QString &newCategoryID)>;
    using TProgressEvent = std::function<void(TBackupFileProcessor &sender, int percent)>;

    // Builds a processor of the class and hands it the request, so that the
    // class's own `SetProcessingInfo` checks it.
    template <class Processor, class... Arguments>
    static std::unique_ptr<Processor> CreateWithInfo(std::unique_ptr<TBackupProcessingInfo> info,
                                                     Arguments &&...arguments)
    {
        auto processor = std::make_unique<Processor>(std::forward<Arguments>(arguments)...);
        processor->SetProcessingInfo(std::move(info));
        return processor;
    }

    // Without a component the engine's writer is used.
    explicit TBackupFileProcessor(std::unique_ptr<TBackupZipComponent> zip = {});
    ~TBackupFileProcessor() override;

    TBackupFileProcessor(const TBackupFileProcessor &) = delete;
    TBackupFileProcessor &operator=(const TBackupFileProcessor &) = delete;

    quint8 GetStatus() const { return m_status; }
    TBackupProcessingInfo *ProcessingInfo() const { return m_processingInfo.get(); }
    virtual void SetProcessingInfo(std::unique_ptr<TBackupProcessingInfo> info);

    // The base part of a run; the processors call it first.
    virtual void Execute();
    // When allowed: marks the run canceled, stops the component and, once
    // started, sets status 9.
    virtual void Cancel();

    bool CancelAllowed() const { return m_cancelAllowed; }
    bool Canceled() const { return m_canceled; }
    bool Testing() const { return m_testing; }
    const QString &CurrentFile() const { return m_currentFile; }
    const QString &CurrentCategoryID() const { return m_currentCategoryID; }
    TBackupCategory *CurrentCategory() const { return m_currentCategory; }

    const QStringList &BadCRCFiles() const { return m_badCRCFiles; }
    const QStringList &SizeMismatchFiles() const { return m_sizeMismatchFiles; }
    const TSkippedFileInfos &SkippedFiles() const { return m_skippedFiles; }
    const TZipInfos &MissingFiles() const { return m_missingFiles; }
    const TZipInfos &PlannedFiles() const { return m_plannedFiles; }
    const QStringList &ExtractedFiles() const { return m_extractedFiles; }

    bool HasSkippedFiles() const { return !m_skippedFiles.empty(); }
    bool HasMissingFiles() const { return !m_missingFiles.empty(); }
    // Three lines per skipped file: "index - name", the reason's identifier,
    // an empty line. Names and paths read as platform::PrintableName shows them.
    QStringList GetSkippedFilesReport() const;
    // Four lines per missing file: the source path, a tab and the archive
    // path, a tab and the category's caption, an empty line.
    QStringList GetMissingFilesReport() const;

    TStatusChangeEvent OnStatusChange;
    TFileProgressEvent OnFileProgress;
    TCategoryChangeEvent OnCategoryChange;
    TProgressEvent OnProgress;

    // The component's events.
    void HandleBeginZipFile(const QString &fileName, int fileListIndex) override;
    void HandleStartZip(const QString &fileName, zip::TZipHeaderInfo &header, bool &skip) override;
    void HandleStartUnZip(int fileIndex, QString &fileName, bool &skip) override;
    void HandleTotalPercentDone(int percent) override;
    void HandleBadCRC(std::uint32_t calculatedCrc, std::uint32_t storedCrc, int fileIndex) override;
    void HandleMessage(int messageId, const QString &text, const QString &caption, std::uint32_t flags,
                       int &result) override;
    void HandleNoSuchFile(const QString &fileName) override;
    void HandleStartZipInfo(int numFiles, qint64 totalBytes, bool &stopNow) override;
    void HandleEndZip(const QString &fileName, qint64 uncompressedSize, qint64 compressedSize,
                      qint64 currentZipSize) override;
    void HandleZipComplete(int fileCount) override;
    void HandleStartUnZipInfo(int numFiles, qint64 totalBytes, bool &stopNow) override;
    void HandleEndUnZip(int fileIndex, const QString &fileName) override;
    void HandleUnZipComplete(int fileCount) override;
    void HandleSkippingFile(zip::TSkipReason reason, const QString &fileName, int fileIndex, bool &retry) override;

protected:
    // Raises "Invalid Status for <class>: <n>" for a status outside the
    // allowed set; fires OnStatusChange before storing it.
    virtual void SetStatus(quint8 status);
    // Hook after the archive work and the categories' after-hooks.
    virtual bool AfterProcessing();
    // Calls the category's hook once its entries are extracted.
    virtual void AfterCategoryRestore(TBackupCategory &category);

    void AllowStatuses(quint16 statuses) { m_allowedStatuses |= statuses; }
    // How a run whose archive work is done ends: with errors, with skipped
    // or missing files, or without problems.
    quint8 ResultStatus(bool errorsMarked) const;
    void FireCategoryChange(const QString &newCategoryID);
    void FireFileProgress(const QString &fileName);

    TBackupZipComponent &Zip() { return *m_zip; }

    bool m_testing = false;
    bool m_cancelAllowed = true;
    bool m_canceled = false;
    bool m_doLockCheck = false;
    QString m_currentFile;
    QString m_currentCategoryID;
    TBackupCategory *m_currentCategory = nullptr;
    // The planned record of the file in work; -1 for none.
    int m_currentIndex = -1;
    QStringList m_badCRCFiles;
    QStringList m_sizeMismatchFiles;
    TSkippedFileInfos m_skippedFiles;
    TZipInfos m_missingFiles;
    TZipInfos m_plannedFiles;
    QStringList m_extractedFiles;

private:
    // The first planned record of the source file not yet begun.
    int PendingRecordOf(const QString &fileName) const;

    quint8 m_status = ProcessingStatus::Created;
    std::unique_ptr<TBackupZipComponent> m_zip;
    std::unique_ptr<TBackupProcessingInfo> m_processingInfo;
    quint16 m_allowedStatuses = ProcessingStatus::BaseStatuses;
    // Records before this one have begun to be zipped.
    int m_nextPendingRecord = 0;
};
