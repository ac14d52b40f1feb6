#pragma once

// The file an archive is written to. It is created under a unique temporary
// name in the target's folder, and only Commit puts it in the target's place:
// after every byte reached the file, the file reached the disk (fsync) and a
// rename replaced the old target in one step. Until then the target stays as
// it was; an output that is never committed is deleted.

#include "zip/ZipExceptions.h"
#include "zip/ZipStream.h"

#include <QFile>
#include <QString>

#include <vector>

namespace zip {

class TZipOutputFile : public TStream
{
public:
    // Target is an engine path. Raises EFCreateError when no file can be
    // created in its folder.
    explicit TZipOutputFile(const QString &target, int bufferSize = kDefaultBufferSize);
    ~TZipOutputFile() override;

    static constexpr int kDefaultBufferSize = 1024 * 1024;

    // Writing never takes fewer bytes silently: any shortfall raises
    // ENotEnoughRoom. Reading is not offered.
    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Seek(qint64 offset, int origin) override;
    qint64 Size() override;
    void SetSize(qint64 size) override;

    // Flushes, syncs and renames over the target; raises ENotEnoughRoom
    // and leaves the target untouched when any step fails.
    void Commit();

    const QString &TemporaryName() const { return m_temporaryName; }

private:
    void FlushBuffer();
    [[noreturn]] void Fail(const QString &what);

    QString m_target;
    QString m_temporaryName;
    QFile m_file;
    std::vector<char> m_buffer;
    std::size_t m_pending = 0;
    qint64 m_position = 0; // logical: file position plus pending bytes
    bool m_committed = false;
};

} // namespace zip
