#pragma once

// The file an archive is written to, through the platform's atomic
// replacement: only Commit puts it in the target's place, after every byte
// reached the disk. Until then the target stays as it was; an output that is
// never committed is deleted.

#include "zip/ZipExceptions.h"
#include "zip/ZipStream.h"

#include "platform/AtomicFile.h"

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

    // Everything written before this position is in the file (perhaps only
    // in the system's cache), where another reader of the file sees it.
    qint64 InFileBefore() const;
    // Hands the bytes still held to the system, without waiting for the disk.
    void Flush() { FlushBuffer(); }
    // A host path under which the file can be read while it is written.
    QString ReadablePath() const { return m_file.ReadablePath(); }

    // Flushes, syncs and renames over the target. Raises ENotEnoughRoom when
    // the data cannot be written, EZipException when the rename fails; the
    // target is untouched then.
    void Commit();
    // Flushes and syncs the data and hands over the file, still under its
    // temporary name and locked, for a later CommitCompleted. The output
    // takes no more calls. Raises ENotEnoughRoom as Commit does.
    platform::TAtomicFile Complete();
    // Renames a completed file over its target (its engine name `target`
    // for the message); raises EZipException as Commit does.
    static void CommitCompleted(platform::TAtomicFile &file, const QString &target);

private:
    void FlushBuffer();
    [[noreturn]] void Fail();

    QString m_target;
    platform::TAtomicFile m_file;
    // A window of the file: m_filled bytes from m_bufferStart on, not yet
    // written. Seeks inside the window (a local header written again after
    // a small entry) cost no system call.
    std::vector<char> m_buffer;
    qint64 m_bufferStart = 0;
    std::size_t m_filled = 0;
    std::size_t m_cursor = 0; // the logical position is m_bufferStart + m_cursor
    qint64 m_fileSize = 0;
};

} // namespace zip
