// The multi-volume side of the writer: volumes are asked for or named, the
// entries' data flows over them, and the directory file is saved.

#include "zip/ZipWriter.h"

#include "platform/AtomicFile.h"
#include "zip/ZipBytes.h"
#include "zip/ZipDiskIO.h"
#include "zip/ZipLib.h"
#include "zip/ZipTexts.h"

#include <QDir>
#include <QFileInfo>

namespace zip {

namespace {

// What the directory file needs per item beyond its stored path, and for
// the end record, the archive comment aside.
constexpr qint64 kCentralHeaderReserve = 46;
constexpr qint64 kEndRecordReserve = 22;
constexpr qint64 kDirectoryFileSlack = 2048;
constexpr qint64 kZip64EndRecordsSize = 56 + 20;

QString VolumeKey(const QString &name)
{
    return QFileInfo(HostFileName(name)).absoluteFilePath();
}

QString DriveRoot(const QString &name)
{
    return name.size() > 1 && name[1] == QLatin1Char(':') ? name.left(3).toUpper() : QString();
}

// Collects what is written while reporting the positions the bytes take on
// the volume, which the Zip64 locator records.
class TVolumeBytes : public TStream
{
public:
    explicit TVolumeBytes(qint64 volumePosition) : m_base(volumePosition) {}

    qint64 Read(void *, qint64) override { return 0; }
    qint64 Write(const void *buffer, qint64 count) override
    {
        m_bytes.append(static_cast<const char *>(buffer), static_cast<qsizetype>(count));
        return count;
    }
    qint64 Seek(qint64 offset, int origin) override
    {
        if (offset != 0 || origin != soCurrent)
            throw EStreamError(ZipText(ZS_SeekError));
        return m_base + m_bytes.size();
    }

    const QByteArray &Bytes() const { return m_bytes; }

private:
    qint64 m_base;
    QByteArray m_bytes;
};

} // namespace

std::unique_ptr<TZipVolumeOutput> TZipWriter::CreateOutput()
{
    m_multiMode = GetMultiMode();
    const qint64 reserve = FirstVolumeReserve();
    QStringList spanNames;
    auto volumes = std::make_unique<TZipVolumeOutput>(
        [this, reserve, spanNames](int volume) mutable { return OpenVolume(volume, reserve, spanNames); },
        [this](int volume) { WriteDiskLabel(volume); });
    TLittleEndianWriter signature;
    signature.U32(kSpanningSig);
    volumes->WriteBytes(signature.Data());
    return volumes;
}

qint64 TZipWriter::FirstVolumeReserve() const
{
    qint64 reserve = MultiZipInfo.SaveOnFirstDisk;
    if (!MultiZipInfo.SaveZipInfoOnFirstDisk)
        return reserve;
    const auto items = static_cast<qint64>(FilesList.size());
    qint64 averagePath = 0;
    if (StorePaths() && items > 0) {
        qint64 sum = 0;
        for (const QString &item : FilesList)
            sum += item.size() - 2;
        averagePath = sum / items;
    }
    reserve += (averagePath + kCentralHeaderReserve) * items + kEndRecordReserve + m_endCentral.Comment().size()
               + kDirectoryFileSlack;
    if (GetMultiMode() == mmSpan)
        reserve += DiskClusterSize(ZipName());
    return reserve;
}

TZipVolumeOutput::TVolume TZipWriter::OpenVolume(int volume, qint64 reserve, QStringList &spanNames)
{
    TZipVolumeOutput::TVolume next;
    if (GetMultiMode() == mmBlocks) {
        next.fileName = PartFileName(volume + 1, volume == 0 ? spFirst : spMiddle);
        next.room = volume == 0 && MultiZipInfo.FirstBlockSize > 0 ? MultiZipInfo.FirstBlockSize
                                                                   : MultiZipInfo.BlockSize;
    } else {
        next.fileName = AskForVolume(volume + 1);
        // Only a removable disk that the user swaps holds a new file under an
        // earlier volume's name; anywhere else that name is the earlier volume.
        const QString key = VolumeKey(next.fileName);
        if (spanNames.contains(key) && !IsRemovableDrive(DriveRoot(next.fileName)))
            throw ENotEnoughRoom(ZipText(ZS_NotEnoughRoom));
        spanNames.append(key);
        // On a fixed disk the earlier file of that name stays until the new
        // set is complete.
        next.removable = IsRemovableDrive(DriveRoot(next.fileName));
        if (next.removable && FileExists(next.fileName))
            DeleteFile(next.fileName);
        if (OnPrepareNextDisk)
            OnPrepareNextDisk(*this, volume + 1);
        next.room = DiskFreeSpace(next.fileName);
        if (next.room < 0)
            throw ENotEnoughRoom(ZipText(ZS_NotEnoughRoom));
    }
    if (volume == 0)
        next.room -= reserve;
    return next;
}

QString TZipWriter::AskForVolume(int diskNumber)
{
    QString name = ZipName();
    if (OnGetNextDisk) {
        OnGetNextDisk(*this, diskNumber, name);
    } else {
        const QString prompt = ZipText(ZS_InsertDisk) + QString::number(diskNumber) + ZipText(ZS_OfMultiDiskSet);
        if (HandleMessage(ZS_InsertDisk, prompt, QString(), MB_OKCANCEL) == IDCANCEL)
            name.clear();
    }
    if (name.isEmpty())
        throw EUserCanceled(ZipText(ZS_CanceledZip));
    return name;
}

void TZipWriter::WriteDiskLabel(int volume)
{
    const QString root = DriveRoot(ZipName());
    if (GetMultiMode() != mmSpan || !MultiZipInfo.WriteDiskLabels || !IsRemovableDrive(root))
        return;
    WriteVolumeLabel(root, QStringLiteral("PKBACK# ") + QString::number(volume + 1).rightJustified(3, QLatin1Char('0')));
}

QString TZipWriter::StagingFolder() const
{
    if (!TempPath.isEmpty() && DirectoryExists(TempPath))
        return TempPath;
    return QDir::tempPath();
}

void TZipWriter::SpanCopy(TZipVolumeOutput &volumes, TStream &staging, TZipHeaderInfo &record,
                          const std::function<void(qint64 copied, qint64 total)> &progress)
{
    const qint64 size = staging.Size();
    const qint64 data = record.GetCompressedSize();
    const qint64 headerLength = size - data;
    // The header whole, and at least the first byte of what follows it.
    volumes.KeepTogether(headerLength + 1);
    record.SetDiskNumberStart(static_cast<std::uint32_t>(volumes.Volume()));
    record.SetLocalHeaderOffset(volumes.Position());
    staging.Seek(0, soBeginning);
    volumes.CopyFrom(staging, headerLength);
    if (OnStartSpanCopy)
        OnStartSpanCopy(*this, record.FullName(), size);
    volumes.SpanCopy(staging, data, [&](qint64 copied) {
        if (progress)
            progress(copied, data);
    });
}

QByteArray TZipWriter::WriteVolumeDirectory(TZipVolumeOutput &volumes, TSortedZip &entries, TEndCentral &endCentral)
{
    QByteArray directory;
    qint64 onThisDisk = 0;
    for (int i = 0; i < entries.Count(); ++i) {
        TZipHeaderInfo &record = *entries.Items(i);
        const int before = volumes.Volume();
        volumes.KeepTogether(record.CentralHeaderSize());
        if (volumes.Volume() != before)
            onThisDisk = 0;
        if (i == 0) {
            endCentral.SetCentralDirDisk(static_cast<std::uint32_t>(volumes.Volume()));
            endCentral.SetCentralDirOffset(volumes.Position());
        }
        record.CentralHeaderPos = volumes.Position();
        TVolumeBytes header(volumes.Position());
        record.WriteCentralHeader(header);
        volumes.WriteBytes(header.Bytes());
        directory += header.Bytes();
        // The run's records become the loaded directory, which holds an AES
        // entry's actual method as the reader reads it.
        record.CompressionMethod = record.ActualMethod();
        ++onThisDisk;
        if (i % 1024 == 0)
            CheckCancel();
    }
    if (entries.Count() == 0) {
        endCentral.SetCentralDirDisk(static_cast<std::uint32_t>(volumes.Volume()));
        endCentral.SetCentralDirOffset(volumes.Position());
    }
    endCentral.SetTotalEntries(entries.Count());
    endCentral.SetCentralDirSize(directory.size());
    // Zip64 records, when needed, precede the end record on the same volume.
    const int before = volumes.Volume();
    volumes.KeepTogether(endCentral.RecordSize() + (endCentral.HasZip64EndRecord() ? kZip64EndRecordsSize : 0));
    if (volumes.Volume() != before)
        onThisDisk = 0;
    endCentral.SetEntriesThisDisk(onThisDisk);
    endCentral.SetThisDisk(static_cast<std::uint32_t>(volumes.Volume()));
    TVolumeBytes end(volumes.Position());
    endCentral.Write(end);
    volumes.WriteBytes(end.Bytes());
    return directory + end.Bytes();
}

void TZipWriter::FinishVolumes(TZipVolumeOutput &volumes, const QByteArray &directory)
{
    const int volumeCount = volumes.Volume() + 1;
    if (GetMultiMode() == mmBlocks) {
        const QString last = PartFileName(volumeCount, spLast);
        volumes.Finish(last);
        const QString written = volumes.FinishedVolumes().back();
        if (VolumeKey(written) != VolumeKey(last) && !ReplaceOnSameDrive(written, last))
            throw EZipException(ZipText(ZS_Error) + QStringLiteral(": ") + ZipText(ZS_CouldNotCopyFrom) + written
                                + QStringLiteral(" -> ") + last);
        SetZipName(last);
        RemoveSurplusParts(volumeCount, volumes.FinishedVolumes());
    } else {
        volumes.Finish();
    }
    if (MultiZipInfo.SaveZipInfoOnFirstDisk && volumeCount > 1) {
        if (GetMultiMode() == mmSpan) {
            GetNextDisk(1);
            CloseArchiveStream(true);
        }
        SaveDirectoryFile(directory);
    }
}

void TZipWriter::RemoveSurplusParts(int volumeCount, const QStringList &written)
{
    QStringList keys;
    for (const QString &name : written)
        keys.append(VolumeKey(name));
    keys.append(VolumeKey(ZipName()));
    // The new set's last part takes the name of the earlier set's last one;
    // the earlier set's numbered parts from this number on are left over.
    for (int part = volumeCount;; ++part) {
        const QString name = PartFileName(part, part == 1 ? spFirst : spMiddle);
        if (keys.contains(VolumeKey(name)) || !FileExists(name))
            break;
        DeleteFile(name);
    }
    // Each part's own writing removed what killed runs left of that part;
    // a killed run that had got further left more.
    for (int part = volumeCount + 1;; ++part) {
        if (platform::RemoveStaleReplacements(HostFileName(PartFileName(part, spMiddle))) == 0)
            break;
    }
}

void TZipWriter::SaveDirectoryFile(const QByteArray &directory)
{
    const QString name = ChangeFileExt(ZipName(), QStringLiteral(".zfc"));
    if (!platform::WriteFileAtomically(HostFileName(name), directory))
        throw EConfigFileSaveError(QStringLiteral("Unable to save Zip Configuration File to disk"));
}

void TZipWriter::AdoptVolumes(int volumeCount)
{
    m_multiMode = GetMultiMode();
    m_volumeCount = volumeCount;
    m_currentVolume = volumeCount - 1;
}

void TZipWriter::ReportPartsLeftBehind(const QStringList &parts)
{
    m_partsLeftBehind = parts;
    if (parts.isEmpty())
        return;
    HandleMessage(ZS_PartsLeftBehind, ZipText(ZS_PartsLeftBehind) + parts.join(QStringLiteral(", ")),
                  ZipText(ZS_ZipError), MB_OK);
}

} // namespace zip
