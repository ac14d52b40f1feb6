/*
 * Writes a multi-volume archive as a series of files, each limited to the room its open callback
 * reports. Volume 0 is opened at once by the constructor, and writes go to the current volume's
 * file. KeepTogether and SpanCopy decide when to move on, and NextVolume completes one volume
 * before opening the next. A completed volume on a removable disk is committed at once; on a fixed
 * disk it waits in m_pending until Finish puts the whole set in place.
 */
#include "zip/ZipVolumeOutput.h"

#include "platform/OpenFileLimit.h"
#include "zip/ZipBytes.h"
#include "zip/ZipLib.h"
#include "zip/ZipRecords.h"
#include "zip/ZipTexts.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zip {

namespace {

constexpr qint64 kCopyPiece = 16384;

} // namespace

TZipVolumeOutput::TZipVolumeOutput(TOpenVolume open, TVolumeDone done) : m_open(std::move(open)), m_done(std::move(done))
{
    // Opening volume 0 here means every stream call has a current file from the start.
    Open(0);
}

void TZipVolumeOutput::Open(int volume)
{
    // The callback is asked first; its name, room and removable flag then describe the file just
    // created.
    const TVolume next = m_open(volume);
    m_file = std::make_unique<TZipOutputFile>(next.fileName);
    m_fileName = next.fileName;
    m_removable = next.removable;
    m_volume = volume;
    m_room = next.room;
}

void TZipVolumeOutput::CompleteCurrent()
{
    if (m_removable) {
        // Committed at once, because the next volume may need a different disk in the drive.
        m_file->Commit();
        m_finished.append(m_fileName);
    } else {
        // Each waiting volume holds its lock, and so a descriptor.
        platform::AllowOpenFiles(static_cast<int>(m_pending.size()) + 1);
        // The limit is raised before the push: with 3 volumes already waiting it allows 4 open
        // files.
        m_pending.push_back({m_fileName, m_file->Complete()});
    }
    m_file.reset();
    // Called after the file is released, and before Open asks for the next volume.
    if (m_done)
        m_done(m_volume);
}

void TZipVolumeOutput::PutPendingInPlace(const QString &lastName)
{
    if (m_pending.empty())
        return;
    // The last volume is renamed only when lastName lies in the same folder as its file; otherwise
    // it keeps the name its callback gave it.
    if (!lastName.isEmpty()) {
        const QFileInfo last(HostFileName(lastName));
        TPendingVolume &volume = m_pending.back();
        if (last.absolutePath() == QFileInfo(volume.file.Path()).absolutePath()) {
            volume.file.SetTarget(QFile::encodeName(last.fileName()));
            volume.fileName = lastName;
        }
    }
    // The data is on disk already; the renames follow one another closely,
    // and the folders are synced once they are all done.
    for (TPendingVolume &volume : m_pending) {
        TZipOutputFile::CommitCompleted(volume.file, volume.fileName);
        m_finished.append(volume.fileName);
    }
    QString synced;
    // A folder is synced again only when it differs from the one just synced: volumes in folders
    // A, A, B sync A and then B.
    for (const TPendingVolume &volume : m_pending) {
        if (volume.file.Folder().Path() != synced) {
            volume.file.Folder().Sync();
            synced = volume.file.Folder().Path();
        }
    }
    m_pending.clear();
}

qint64 TZipVolumeOutput::RoomLeft()
{
    return m_room - m_file->Position();
}

void TZipVolumeOutput::KeepTogether(qint64 size)
{
    // For example, with room 1000 and position 900, a record of 200 does not fit in the 100 left,
    // so it goes to the next volume.
    if (size <= RoomLeft())
        return;
    // An empty volume cannot gain room by moving on, so the record can never fit.
    if (m_file->Position() == 0)
        throw ENotEnoughRoom(ZipText(ZS_NotEnoughRoom));
    NextVolume();
    // The fresh volume may still be too small, for instance room 150 for a 200-byte record.
    if (size > RoomLeft())
        throw ENotEnoughRoom(ZipText(ZS_NotEnoughRoom));
}

void TZipVolumeOutput::NextVolume()
{
    CompleteCurrent();
    Open(m_volume + 1);
}

void TZipVolumeOutput::SpanCopy(TStream &source, qint64 count, const std::function<void(qint64 copied)> &progress)
{
    // A volume that is already full moves on before the first byte is copied, rather than failing
    // inside the loop.
    if (count > 0 && RoomLeft() <= 0)
        NextVolume();
    QByteArray piece(static_cast<qsizetype>(kCopyPiece), Qt::Uninitialized);
    qint64 copied = 0;
    while (copied < count) {
        const qint64 room = RoomLeft();
        // This is reached only just after NextVolume, so a new volume with no room fails here
        // instead of looping forever.
        if (room <= 0)
            throw ENotEnoughRoom(ZipText(ZS_NotEnoughRoom));
        // Copying 40000 bytes with 30000 bytes of room copies 30000 here, in pieces of 16384 and
        // 13616, and the other 10000 on the next volume.
        const qint64 part = std::min(count - copied, room);
        for (qint64 done = 0; done < part;) {
            const qint64 length = std::min(kCopyPiece, part - done);
            source.ReadBuffer(piece.data(), length);
            WriteBuffer(piece.constData(), length);
            done += length;
            copied += length;
            if (progress)
                progress(copied);
        }
        if (copied < count)
            NextVolume();
    }
}

void TZipVolumeOutput::Finish(const QString &lastName)
{
    // Only an archive that stayed on volume 0 gets the marker. The first four bytes are
    // overwritten, and the position is put back to the end so the file keeps its full length.
    if (m_volume == 0) {
        const qint64 end = m_file->Position();
        TLittleEndianWriter marker;
        marker.U32(kSingleVolumeSpanningSig);
        m_file->Seek(0, soBeginning);
        m_file->WriteBytes(marker.Data());
        m_file->Seek(end, soBeginning);
    }
    CompleteCurrent();
    PutPendingInPlace(lastName);
}

// The stream calls below all go to the current volume's file.
qint64 TZipVolumeOutput::Read(void *buffer, qint64 count)
{
    return m_file->Read(buffer, count);
}

qint64 TZipVolumeOutput::Write(const void *buffer, qint64 count)
{
    return m_file->Write(buffer, count);
}

qint64 TZipVolumeOutput::Seek(qint64 offset, int origin)
{
    return m_file->Seek(offset, origin);
}

qint64 TZipVolumeOutput::Size()
{
    return m_file->Size();
}

} // namespace zip
