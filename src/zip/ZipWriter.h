#pragma once

#include "zip/ZipLib.h"
#include "zip/ZipReader.h"
#include "zip/ZipVolumeOutput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace zip {

enum TZipAction : std::uint8_t { zaUpdate = 0, zaReplace = 1, zaFreshen = 2 };
enum TUpdateAction : std::uint8_t { uaReplacing = 0, uaKeeping = 1 };

// Settings of multi-volume output: one archive file per removable disk
// (mmSpan) or numbered part files of a fixed size (mmBlocks).
class TMultiZipInfo
{
public:
    qint64 BlockSize = 1457600;
    qint64 FirstBlockSize = 0; // 0: BlockSize
    qint64 SaveOnFirstDisk = 0;
    bool SaveZipInfoOnFirstDisk = false;
    TMultiMode MultiMode = mmNone;
    bool CheckDiskLabels = true;
    bool WriteDiskLabels = true;

    void Assign(const TMultiZipInfo &source) { *this = source; }
};

class TZipWriter;

namespace events {
using TStartZip = std::function<void(TZipWriter &, const QString &fileName, TZipHeaderInfo &header, bool &skip)>;
using TStartZipInfo =
    std::function<void(TZipWriter &, int numFiles, qint64 totalBytes, TEndCentral *&endCentral, bool &stopNow)>;
using TEndZip = std::function<void(TZipWriter &, const QString &fileName, qint64 uncompressedSize,
                                   qint64 compressedSize, qint64 currentZipSize)>;
using TFileVeto = std::function<void(TZipWriter &, const QString &fileName, bool &skip)>;
using TFileNotice = std::function<void(TZipWriter &, const QString &fileName)>;
using TZipComplete = std::function<void(TZipWriter &, int fileCount)>;
using TUpdate = std::function<void(TZipWriter &, TUpdateAction action, int fileIndex)>;
using TPrepareNextDisk = std::function<void(TZipWriter &, int diskNumber)>;
using TStartSpanCopy = std::function<void(TZipWriter &, const QString &fileName, qint64 fileSize)>;
using TGetNextStream = std::function<void(TZipWriter &, TStream *stream, QString &nextFileName)>;
} // namespace events

// The writer component of the ZIP engine: builds a new archive from the
// files of FilesList, or rewrites an existing one, adding, replacing,
// keeping or freshening entries as ZipAction says. An archive is always
// written under a temporary name beside its target and put in place only
// when it is complete, so a failed or canceled run leaves the old archive as
// it was.
class TZipWriter : public TZipReader
{
public:
    explicit TZipWriter(QObject *owner = nullptr);
    ~TZipWriter() override;

    // Copies the reader's settings and the writer's settings and handlers of
    // a TZipWriter source; any other reader goes to TZipReader::Assign.
    void Assign(const TZipReader &source) override;
    void Loaded();

    void SetZipName(const QString &name) override;
    bool GetCheckDiskLabels() const override { return MultiZipInfo.CheckDiskLabels; }
    void SetCheckDiskLabels(bool check) override;
    TMultiMode GetMultiMode() const override { return MultiZipInfo.MultiMode; }
    void SetMultiMode(TMultiMode mode) override;

    // One run; returns the number of entries written from files (new or
    // replacing). FilesList is empty afterwards.
    int CompressFiles();
    // Rewrites the archive when an archive or entry comment was changed;
    // refused for multi-volume archives, which are never rewritten in place.
    void SaveChangedComments();

    int PackLevel = 6; // 0 stores, 1..9 deflate
    // Threads that deflate one large file; 0: one per hardware thread, 1:
    // a single thread, as fast as zlib alone but with the least memory.
    int DeflateThreads = 0;
    bool Recurse = false;
    // Each FilesList item names one file as it is: no item is a wildcard
    // spec, takes a "|" or ">" prefix or stands for a folder by its final
    // backslash, since a Linux file name may itself hold any of these. An
    // item that names no file is reported through OnNoSuchFile.
    bool LiteralNames = false;
    bool Dispose = false;
    bool StorePaths() const { return m_storePaths; }
    void SetStorePaths(bool value);
    bool RelativePaths() const { return m_relativePaths; }
    void SetRelativePaths(bool value);
    bool StoreVolumes() const { return m_storeVolumes; }
    void SetStoreVolumes(bool value);
    TZipAction ZipAction = zaUpdate;
    TMultiZipInfo MultiZipInfo;
    bool Store83Names = false;
    // Folder for the data of the entry being written in a multi-volume run.
    // A single-file archive is always written beside its target and renamed
    // into place.
    QString TempPath;
    bool SkipIfArchiveBitNotSet = false;
    bool ResetArchiveBitOnZip = false;
    QStringList ExcludeList;
    QStringList NoCompressList;
    bool AddDirEntriesOnRecurse = false;
    bool IncludeHiddenFiles() const { return (m_includeMask & faHidden) != 0; }
    void SetIncludeHiddenFiles(bool value) { SetMaskBit(faHidden, value); }
    bool IncludeSysFiles() const { return (m_includeMask & faSysFile) != 0; }
    void SetIncludeSysFiles(bool value) { SetMaskBit(faSysFile, value); }
    bool IncludeReadOnlyFiles() const { return (m_includeMask & faReadOnly) != 0; }
    void SetIncludeReadOnlyFiles(bool value) { SetMaskBit(faReadOnly, value); }
    bool IncludeArchiveFiles() const { return (m_includeMask & faArchive) != 0; }
    void SetIncludeArchiveFiles(bool value) { SetMaskBit(faArchive, value); }
    TEncryptStrength EncryptStrength = esPKStandard;
    // Tests each entry written from a file on a thread of its own while the
    // next ones are written, so that a TestAllEntries of the finished archive
    // reads only what was not tested yet. A multi-volume archive, and one
    // encrypted by an OnEncrypt handler, is tested after the end as before.
    bool TestWhileWriting = false;

    int IncludeMask() const { return m_includeMask; }
    std::uint16_t SourceOpenMode = fmOpenRead | fmShareDenyNone;
    int WrittenCount() const { return m_writtenCount; }
    // The finished volumes that the last multi-volume run left behind when it
    // failed, so that they can be removed; empty after a successful run.
    const QStringList &PartsLeftBehind() const { return m_partsLeftBehind; }

    events::TStartZip OnStartZip;
    events::TStartZipInfo OnStartZipInfo;
    events::TEndZip OnEndZip;
    events::TFileVeto OnDisposeFile;
    events::TFileVeto OnDeleteEntry; // never raised by this writer
    events::TFileNotice OnNoSuchFile;
    events::TZipComplete OnZipComplete;
    events::TUpdate OnUpdate;
    events::TPrepareNextDisk OnPrepareNextDisk;
    events::TFileNotice OnRecursingFile;
    events::TCryptBlock OnEncrypt;
    events::TStartSpanCopy OnStartSpanCopy;
    events::TGetNextStream OnGetNextStream; // never raised by this writer
    events::TFileVeto OnBeginZipFile;

private:
    struct TRun;

    int ProcessArchive();
    void ExpandFilesList(TRun &run);
    void ExpandWildcardSpec(TRun &run, const QString &spec);
    bool AcceptFile(TRun &run, const QString &path, qint64 size, int attributes);
    void MergeArchive(TRun &run);
    bool AddEntry(TRun &run, const QString &path);
    bool WriteFileData(TRun &run, TZipHeaderInfo &record, const QString &path,
                       std::unique_ptr<TLFNFileStream> source, qint64 size);
    void CopyEntry(TRun &run, TZipHeaderInfo &record);
    void Register(TRun &run, std::unique_ptr<TZipHeaderInfo> record);
    // Test while writing: starts the test of the run's output, and hands
    // over the written entries whose bytes have reached the file.
    void StartTestAhead(TRun &run);
    void HandOverTests(TRun &run);
    void WriteCentralDirectory(TRun &run);
    void FinishRun(TRun &run);
    void DisposeFiles(const QStringList &files);

    // Multi-volume output (ZipWriterVolumes.cpp).
    std::unique_ptr<TZipVolumeOutput> CreateOutput();
    qint64 FirstVolumeReserve() const;
    TZipVolumeOutput::TVolume OpenVolume(int volume, qint64 reserve, QStringList &spanNames);
    QString AskForVolume(int diskNumber);
    void WriteDiskLabel(int volume);
    QString StagingFolder() const;
    // Puts an entry written to the staging file onto the volumes: its local
    // header whole, its data wherever the volumes break.
    void SpanCopy(TZipVolumeOutput &volumes, TStream &staging, TZipHeaderInfo &record,
                  const std::function<void(qint64 copied, qint64 total)> &progress);
    // Writes the central directory and the end record; returns their bytes.
    QByteArray WriteVolumeDirectory(TZipVolumeOutput &volumes, TSortedZip &entries, TEndCentral &endCentral);
    void FinishVolumes(TZipVolumeOutput &volumes, const QByteArray &directory);
    // Deletes the parts of an earlier block set of the same names that the
    // new set of `volumeCount` parts (`written`) does not replace, and what
    // killed runs left of parts beyond it.
    void RemoveSurplusParts(int volumeCount, const QStringList &written);
    void SaveDirectoryFile(const QByteArray &directory);
    void AdoptVolumes(int volumeCount);
    void ReportPartsLeftBehind(const QStringList &parts);

    QString StoredFolder(const QString &path) const;
    QString MatchingFolder(const QString &path) const;
    void SkipFile(TSkipReason reason, const QString &path);
    bool SkipFileRetry(TSkipReason reason, const QString &path);
    void ReportFileProgress(qint64 done, qint64 whole);
    void ReportTotalProgress(qint64 bytesDone, qint64 totalBytes);
    void SetMaskBit(int bit, bool value);
    void RefuseWhileBusy() const;

    bool m_storePaths = false;
    bool m_relativePaths = false;
    bool m_storeVolumes = false;
    int m_includeMask = 0x1F9;
    int m_writtenCount = 0;
    QStringList m_partsLeftBehind;
    int m_lastTotalPercent = -1;
    int m_lastFilePercent = -1;
};

} // namespace zip
