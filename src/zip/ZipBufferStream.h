#pragma once

#include "zip/ZipStream.h"

#include <functional>
#include <memory>
#include <vector>

namespace zip {

// A read-ahead and write-behind buffer over another stream (not owned).
// Reads and writes may alternate without a Seek between them; the logical
// position always counts the bytes still held in the buffer.
class TS_BufferStream : public TStream
{
public:
    using TNotifyEvent = std::function<void(TS_BufferStream &sender)>;

    TS_BufferStream(TStream &stream, int bufferSize);
    ~TS_BufferStream() override;

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    // Origin soEnd ignores the sign of Offset: both +10 and -10 go 10 bytes
    // before the end.
    qint64 Seek(qint64 offset, int origin) override;
    qint64 Size() override;
    void SetSize(qint64 size) override;
    // Reads the underlying stream directly: bytes still waiting in the buffer
    // to be written are not seen.
    qint64 ReadAt(qint64 position, void *buffer, qint64 count) override;

    virtual bool FillBuffer();
    virtual bool FlushBuffer();
    // Hands one byte back, so the next Read returns it.
    virtual void PutBack(char byte);

    int BufferSize() const { return static_cast<int>(m_buffer.size()); }
    bool FlushOnDestroy = false;
    TNotifyEvent OnBufferFilled;
    TNotifyEvent OnBufferFlushed;

protected:
    virtual void DoAfterFill();
    virtual void DoAfterFlush();
    // Writes pending bytes and, when asked and something was written, makes
    // the system put the file on disk; destructors of derived streams call it
    // while the underlying stream still exists.
    void Release();

private:
    enum Mode : char { Idle = 0, Reading = 1, Writing = 2 };

    qint64 LogicalPosition();

    TStream &m_stream;
    std::vector<char> m_buffer;
    qint64 m_current = -1; // -1: nothing buffered since creation or the last Seek
    qint64 m_end;
    Mode m_mode = Idle;
    bool m_written = false;
    bool m_released = false;
};

namespace detail {
// Holds the file of a TLFNFileStream, so that it is opened before and closed
// after the buffer that works on it.
struct OwnedFileStream
{
    OwnedFileStream(const QString &fileName, std::uint16_t mode) : file(fileName, mode) {}
    TFileStream file;
};
} // namespace detail

// A buffered stream over a file that it opens and owns.
class TLFNFileStream : private detail::OwnedFileStream, public TS_BufferStream
{
public:
    TLFNFileStream(const QString &fileName, int bufferSize, bool flushOnDestroy, std::uint16_t mode);
    ~TLFNFileStream() override;

    const QString &FileName() const { return file.FileName(); }
};

} // namespace zip
