#pragma once

// The output of a multi-volume archive: one file per volume, each holding
// at most its room. Records that must not be split ask for room first
// (KeepTogether); entry data flows on over as many volumes as it needs
// (SpanCopy). Each volume is written under a temporary name and put in place
// once it is complete, so a failed run loses only the volume it was writing
// and keeps the finished ones.

#include "zip/ZipOutputFile.h"
#include "zip/ZipStream.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zip {

class TZipVolumeOutput : public TStream
{
public:
    struct TVolume
    {
        QString fileName;
        qint64 room = 0;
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

    // Completes the last volume. An archive that took one volume only gets
    // the one-volume marker in place of the spanning signature.
    void Finish();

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
    std::unique_ptr<TZipOutputFile> m_file;
    QString m_fileName;
    int m_volume = -1;
    qint64 m_room = 0;
    QStringList m_finished;
};

} // namespace zip
