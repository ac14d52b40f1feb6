/*
 * Base of backup creation and restore: it owns the zip component and receives its events for its
 * own lifetime. It keeps a plan of records, m_plannedFiles, to which the events map each file.
 * SetStatus guards every change against an allowed set and notifies a listener, and Execute must
 * run first to reset the run's state. While zipping, HandleBeginZipFile moves forward through the
 * plan by file name and HandleNoSuchFile moves vanished files to m_missingFiles. While unzipping,
 * HandleStartUnZip finds the record by entry index and finishes each category when the next one
 * begins; HandleUnZipComplete finishes the last.
 */
#include "backup/BackupFileProcessor.h"

#include "platform/Exception.h"
#include "platform/FileNameText.h"

#include <typeinfo>

// Gives the enumerator's name for the skipped-files report; a value outside the listed ones is
// shown as its number.
QString SkipReasonIdentifier(zip::TSkipReason reason)
{
    switch (reason) {
    case zip::srBadPassword: return QStringLiteral("srBadPassword");
    case zip::srNoOverwrite: return QStringLiteral("srNoOverwrite");
    case zip::srFileOpenError: return QStringLiteral("srFileOpenError");
    case zip::srCreateError: return QStringLiteral("srCreateError");
    case zip::srExcludeList: return QStringLiteral("srExcludeList");
    case zip::srArchiveBitNotSet: return QStringLiteral("srArchiveBitNotSet");
    case zip::srNoFileToFreshen: return QStringLiteral("srNoFileToFreshen");
    case zip::srSkippedInStartZip: return QStringLiteral("srSkippedInStartZip");
    case zip::srDamagedData: return QStringLiteral("srDamagedData");
    case zip::srUnknownMethod: return QStringLiteral("srUnknownMethod");
    }
    return QString::number(int(reason));
}

TBackupFileProcessor::TBackupFileProcessor(std::unique_ptr<TBackupZipComponent> zip)
    : m_zip(zip ? std::move(zip) : CreateBackupZipComponent())
{
    m_zip->SetEvents(this);
}

TBackupFileProcessor::~TBackupFileProcessor()
{
    // Detached before destruction, so no later event reaches this object.
    m_zip->SetEvents(nullptr);
}

void TBackupFileProcessor::SetProcessingInfo(std::unique_ptr<TBackupProcessingInfo> info)
{
    m_processingInfo = std::move(info);
}

void TBackupFileProcessor::SetStatus(quint8 status)
{
    // A status is a bit index: status 3 is accepted only when bit 1 << 3 is set in
    // m_allowedStatuses, and values of 16 or more are rejected before shifting. The listener sees
    // the old and new values before m_status changes.
    if (status >= 16 || (m_allowedStatuses & (1u << status)) == 0)
        throw Exception(QStringLiteral("Invalid Status for %1: %2").arg(ClassNameOf(typeid(*this))).arg(status));
    if (OnStatusChange)
        OnStatusChange(*this, m_status, status);
    m_status = status;
}

void TBackupFileProcessor::Execute()
{
    // Cleared first so a cancel from an earlier run does not carry over.
    m_canceled = false;
    ZqAssert(m_processingInfo != nullptr, QStringLiteral("ProcessingInfo not set!"));
    m_skippedFiles.clear();
    m_missingFiles.clear();
    m_nextPendingRecord = 0;
    m_currentIndex = -1;
    // Started must be among the subclass's allowed statuses, or this throws.
    SetStatus(ProcessingStatus::Started);
}

void TBackupFileProcessor::Cancel()
{
    if (!m_cancelAllowed)
        return;
    m_canceled = true;
    m_zip->RequestCancel();
    // Before Execute the status stays Created; the flag is set, but Execute clears it again.
    if (m_status != ProcessingStatus::Created)
        SetStatus(ProcessingStatus::Canceled);
}

bool TBackupFileProcessor::AfterProcessing()
{
    return true;
}

void TBackupFileProcessor::AfterCategoryRestore(TBackupCategory &category)
{
    category.AfterRestore();
}

quint8 TBackupFileProcessor::ResultStatus(bool errorsMarked) const
{
    // Marked errors outrank skipped or missing files.
    if (errorsMarked)
        return ProcessingStatus::FinishedWithErrors;
    if (HasSkippedFiles() || HasMissingFiles())
        return ProcessingStatus::FinishedWithSkippedFiles;
    return ProcessingStatus::Finished;
}

void TBackupFileProcessor::FireCategoryChange(const QString &newCategoryID)
{
    if (OnCategoryChange)
        OnCategoryChange(*this, m_currentCategoryID, newCategoryID);
    m_currentCategoryID = newCategoryID;
}

void TBackupFileProcessor::FireFileProgress(const QString &fileName)
{
    if (OnFileProgress)
        OnFileProgress(*this, fileName, m_status, m_currentCategoryID);
}

QStringList TBackupFileProcessor::GetSkippedFilesReport() const
{
    QStringList report;
    for (const TSkippedFileInfo &skipped : m_skippedFiles)
        report << QString::number(skipped.Index) + QStringLiteral(" - ") + platform::PrintableName(skipped.Name)
               << SkipReasonIdentifier(skipped.Reason) << QString();
    return report;
}

QStringList TBackupFileProcessor::GetMissingFilesReport() const
{
    QStringList report;
    for (const TZipInfo &missing : m_missingFiles)
        report << platform::PrintableName(missing.SourcePath)
               << QLatin1Char('\t') + platform::PrintableName(missing.ArchivePath)
               << QLatin1Char('\t') + (missing.Category ? missing.Category->Caption() : QString()) << QString();
    return report;
}

int TBackupFileProcessor::PendingRecordOf(const QString &fileName) const
{
    // Only records from m_nextPendingRecord on are searched, so a record already begun is not
    // matched again; -1 when none matches.
    for (int index = m_nextPendingRecord; index < int(m_plannedFiles.size()); ++index) {
        if (m_plannedFiles[std::size_t(index)].SourcePath == fileName)
            return index;
    }
    return -1;
}

// The planned records are in the order of the component's file list. The
// record is looked up by its file after the records already begun: a file
// that vanishes while the archive is written leaves the list, and a lookup
// by list position would then hand every later file the record of its
// successor.
void TBackupFileProcessor::HandleBeginZipFile(const QString &fileName, int fileListIndex)
{
    const int index = PendingRecordOf(fileName);
    ZqAssert(index >= 0, QStringLiteral("Index Error Zip - %1 - %2\r%3")
                             .arg(fileListIndex)
                             .arg(m_plannedFiles.size())
                             .arg(fileName));
    m_currentIndex = index;
    // Example: a match at record 4 makes 5 the start of the next search, whatever fileListIndex
    // says.
    m_nextPendingRecord = index + 1;
    const TZipInfo &record = m_plannedFiles[std::size_t(index)];
    const QString categoryID = record.Category ? record.Category->CategoryID() : QString();
    // A category change is fired only when the id differs from the current one.
    if (categoryID != m_currentCategoryID)
        FireCategoryChange(categoryID);
    FireFileProgress(fileName);
}

void TBackupFileProcessor::HandleStartZip(const QString &, zip::TZipHeaderInfo &header, bool &)
{
    // With no current record, after its file vanished, no size is recorded.
    if (m_currentIndex >= 0)
        m_plannedFiles[std::size_t(m_currentIndex)].Size = header.GetUncompressedSize();
}

void TBackupFileProcessor::HandleStartUnZip(int fileIndex, QString &, bool &skip)
{
    // Every entry is listed, test runs included.
    m_extractedFiles.append(m_zip->EntryFullPath(fileIndex));
    // A test run maps no records and fires no category events.
    if (m_testing)
        return;
    m_currentIndex = -1;
    for (int index = 0; index < int(m_plannedFiles.size()); ++index) {
        if (m_plannedFiles[std::size_t(index)].ZipIndex == fileIndex) {
            m_currentIndex = index;
            break;
        }
    }
    if (m_currentIndex < 0) {
        skip = true;
        return;
    }
    TBackupCategory *category = m_plannedFiles[std::size_t(m_currentIndex)].Category;
    // The previous category is finished before the change is fired; the last one is finished by
    // HandleUnZipComplete.
    if (category != m_currentCategory) {
        if (m_currentCategory)
            AfterCategoryRestore(*m_currentCategory);
        FireCategoryChange(category ? category->CategoryID() : QString());
        m_currentCategory = category;
    }
}

void TBackupFileProcessor::HandleTotalPercentDone(int percent)
{
    if (OnProgress)
        OnProgress(*this, percent);
}

void TBackupFileProcessor::HandleBadCRC(std::uint32_t, std::uint32_t, int fileIndex)
{
    m_badCRCFiles.append(m_zip->EntryFullPath(fileIndex));
}

// The component shows no message boxes of its own: every failure reaches the
// processor as an exception or an event, and a run without a display never waits.
void TBackupFileProcessor::HandleMessage(int, const QString &, const QString &, std::uint32_t, int &) {}

void TBackupFileProcessor::HandleNoSuchFile(const QString &fileName)
{
    // Pending records are searched first, then those already begun.
    int index = PendingRecordOf(fileName);
    for (int before = 0; index < 0 && before < m_nextPendingRecord; ++before) {
        if (m_plannedFiles[std::size_t(before)].SourcePath == fileName)
            index = before;
    }
    if (index < 0)
        return;
    m_missingFiles.push_back(m_plannedFiles[std::size_t(index)]);
    // Indexes after the erased record move down by one. Example: next 2 and current 1; if record 1
    // vanishes, next becomes 1 and current becomes -1; if record 2 vanishes, both stay.
    m_plannedFiles.erase(m_plannedFiles.begin() + index);
    if (index < m_nextPendingRecord)
        --m_nextPendingRecord;
    if (index == m_currentIndex)
        m_currentIndex = -1;
    else if (index < m_currentIndex)
        --m_currentIndex;
}

void TBackupFileProcessor::HandleStartZipInfo(int, qint64, bool &) {}

void TBackupFileProcessor::HandleEndZip(const QString &, qint64, qint64, qint64) {}

void TBackupFileProcessor::HandleZipComplete(int) {}

void TBackupFileProcessor::HandleStartUnZipInfo(int, qint64, bool &)
{
    // Cleared when each extraction starts.
    m_extractedFiles.clear();
}

void TBackupFileProcessor::HandleEndUnZip(int, const QString &) {}

void TBackupFileProcessor::HandleUnZipComplete(int)
{
    if (m_currentCategory)
        AfterCategoryRestore(*m_currentCategory);
}

void TBackupFileProcessor::HandleSkippingFile(zip::TSkipReason reason, const QString &fileName, int fileIndex,
                                              bool &)
{
    // Recorded in the order the component reports them.
    m_skippedFiles.push_back({fileName, reason, fileIndex});
}
