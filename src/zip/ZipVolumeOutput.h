#pragma once

// The output of a multi-volume archive: one file per volume, each holding
// at most its room. Records that must not be split ask for room first
// (KeepTogether); entry data flows on over as many volumes as it needs
// (SpanCopy). Each volume is written under a temporary name. On a fixed disk
// the volumes keep their temporary names, locked, until the whole set is
// complete, and are then put in place one right after the other: a failed or
// killed run leaves an earlier set of the same names as it was. A volume on
// a removable disk is put in place as soon as it is complete, since the
// next volume needs the disk swapped; a failed run keeps those.

#include "zip/ZipOutputFile.h"
#include "zip/ZipStream.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zip {

class TZipVolumeOutput : public TStream
{
public:
    struct TVolume
    {
        QString fileName;
        qint64 room = 0;
        bool removable = false;
    };
    // Asked for each volume (zero-based) before its file is created.
    using TOpenVolume = std::function<TVolume(int volume)>;
    // Told when a volume is complete, before the next one is asked for.
    using TVolumeDone = std::function<void(int volume)>;

    TZipVolumeOutput(TOpenVolume open, TVolumeDone done);

    int Volume() const { return m_volume; }
    qint64 RoomLeft();

    // Moves to the next volume unless Size bytes fit into the room left.
    // Raises ENotEnoughRoom when they do not fit on an empty volume either.
    void KeepTogether(qint64 size);
    void NextVolume();

    // Copies Count bytes of Source from its position, going on to the next
    // volume whenever one is full; Progress gets the bytes copied so far
    // after each piece.
    void SpanCopy(TStream &source, qint64 count, const std::function<void(qint64 copied)> &progress);

    // Completes the last volume and puts the set in place, the last volume
    // under `lastName` when given (an engine name in the same folder) and
    // the volume still waits for the set. An archive that took one volume
    // only gets the one-volume marker in place of the spanning signature.
    void Finish(const QString &lastName = {});

    // The volumes put in place so far, in order.
    const QStringList &FinishedVolumes() const { return m_finished; }

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Seek(qint64 offset, int origin) override;
    qint64 Size() override;

private:
    void Open(int volume);
    void CompleteCurrent();

    TOpenVolume m_open;
    TVolumeDone m_done;
    // A complete volume that waits, locked, for the rest of its set.
    struct TPendingVolume
    {
        QString fileName;
        platform::TAtomicFile file;
    };
    void PutPendingInPlace(const QString &lastName);

    std::unique_ptr<TZipOutputFile> m_file;
    QString m_fileName;
    bool m_removable = false;
    int m_volume = -1;
    qint64 m_room = 0;
    std::vector<TPendingVolume> m_pending;
    QStringList m_finished;
};

} // namespace zip
