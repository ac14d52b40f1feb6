/*
 * Buffers reads and writes to a wrapped stream in one vector, and m_mode tells whether it holds
 * read-ahead bytes, pending writes or nothing. Read refills through FillBuffer, or reads straight
 * into the caller's memory for a whole buffer or more. Write copies in and flushes through
 * FlushBuffer when full. Going from reading to writing seeks the wrapped stream back to the
 * logical position. Seek, SetSize and Release write pending bytes first.
 */
#include "zip/ZipBufferStream.h"

#include "zip/ZipTexts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zip {

TS_BufferStream::TS_BufferStream(TStream &stream, int bufferSize)
    : m_stream(stream), m_buffer(std::max(bufferSize, 1)), m_end(static_cast<qint64>(m_buffer.size()))
{
}

TS_BufferStream::~TS_BufferStream()
{
    Release();
}

void TS_BufferStream::Release()
{
    // The flag lets both a derived destructor and this base destructor call Release while only the
    // first one writes.
    if (m_released)
        return;
    m_released = true;
    if (m_mode == Writing)
        FlushBuffer();
    if (FlushOnDestroy && m_written) {
        if (auto *file = dynamic_cast<TFileStream *>(&m_stream))
            file->FlushToDisk();
    }
}

qint64 TS_BufferStream::Read(void *buffer, qint64 count)
{
    if (m_mode == Writing)
        FlushBuffer();
    // Any mode but Reading counts the buffer as empty, so the loop first fills or reads directly.
    if (m_mode != Reading)
        m_current = m_end;
    if (count < 1)
        return 0;
    auto *target = static_cast<char *>(buffer);
    qint64 copied = 0;
    while (copied < count) {
        if (m_current >= m_end && count - copied >= static_cast<qint64>(m_buffer.size())) {
            // A read of a whole buffer or more goes straight to the caller's
            // memory: copying it through the buffer would only cost time.
            const qint64 got = std::max<qint64>(0, m_stream.Read(target + copied, count - copied));
            // Marking the buffer as used up keeps LogicalPosition equal to the wrapped position
            // after a direct read.
            m_current = m_end = static_cast<qint64>(m_buffer.size());
            m_mode = Reading;
            copied += got;
            if (got == 0)
                break;
            continue;
        }
        if (m_current >= m_end && !FillBuffer())
            break;
        const qint64 piece = std::min(m_end - m_current, count - copied);
        std::memcpy(target + copied, m_buffer.data() + m_current, piece);
        m_current += piece;
        copied += piece;
    }
    return copied;
}

bool TS_BufferStream::FillBuffer()
{
    const qint64 got = std::max<qint64>(0, m_stream.Read(m_buffer.data(), static_cast<qint64>(m_buffer.size())));
    m_current = 0;
    m_end = got;
    // An empty read leaves Idle, so LogicalPosition takes the wrapped position as it is.
    m_mode = got > 0 ? Reading : Idle;
    DoAfterFill();
    return got > 0;
}

qint64 TS_BufferStream::Write(const void *buffer, qint64 count)
{
    if (m_mode == Reading) {
        // Example: after a fill of 4,096 bytes with 100 read, the wrapped stream is 3,996 bytes
        // ahead, so it goes back to where reading stopped.
        m_stream.Seek(LogicalPosition(), soBeginning);
        m_current = -1;
        m_mode = Idle;
    }
    if (m_current < 0 || m_mode == Idle) {
        m_current = 0;
        m_end = static_cast<qint64>(m_buffer.size());
    }
    const auto *source = static_cast<const char *>(buffer);
    qint64 taken = 0;
    while (taken < count) {
        const qint64 piece = std::min(m_end - m_current, count - taken);
        std::memcpy(m_buffer.data() + m_current, source + taken, piece);
        m_current += piece;
        taken += piece;
        if (m_current >= m_end && !FlushBuffer())
            break;
    }
    // A write that ends exactly on a flush leaves m_current at 0, which counts as Idle.
    m_mode = m_current > 0 ? Writing : Idle;
    m_written = true;
    return taken;
}

bool TS_BufferStream::FlushBuffer()
{
    // After a Seek m_current is -1, which counts as nothing to write.
    const qint64 pending = std::max<qint64>(0, m_current);
    const qint64 written = pending > 0 ? m_stream.Write(m_buffer.data(), pending) : 0;
    m_current = 0;
    m_end = static_cast<qint64>(m_buffer.size());
    m_mode = Idle;
    DoAfterFlush();
    // The buffer is reset whether or not the write was whole; only the result tells the caller.
    return written == pending;
}

void TS_BufferStream::PutBack(char byte)
{
    // Right after a Seek m_current is -1, so a put back then throws.
    if (m_current <= 0)
        throw EStreamError(ZipText(ZS_PutbackOverflow));
    --m_current;
    m_buffer[m_current] = byte;
}

void TS_BufferStream::DoAfterFill()
{
    if (OnBufferFilled)
        OnBufferFilled(*this);
}

void TS_BufferStream::DoAfterFlush()
{
    if (OnBufferFlushed)
        OnBufferFlushed(*this);
}

qint64 TS_BufferStream::LogicalPosition()
{
    const qint64 underlying = m_stream.Seek(0, soCurrent);
    switch (m_mode) {
    // When reading, the wrapped stream stands past the m_end - m_current unread bytes. When
    // writing, it stands before the m_current pending ones.
    case Reading: return underlying + (m_current - m_end);
    case Writing: return underlying + m_current;
    case Idle: break;
    }
    return underlying;
}

qint64 TS_BufferStream::Seek(qint64 offset, int origin)
{
    qint64 target = 0;
    switch (origin) {
    case soBeginning: target = offset; break;
    case soCurrent: target = LogicalPosition() + offset; break;
    case soEnd: target = Size() - std::llabs(offset); break;
    default: throw Exception(ZipTextFmt(ZS_InvalidSeekOrigin, origin));
    }
    // Seeking to where the stream already is keeps the buffer and its contents.
    if (target == LogicalPosition())
        return target;
    if (m_mode == Writing && !FlushBuffer())
        throw Exception(ZipText(ZS_SeekError));
    m_stream.Seek(target, soBeginning);
    m_current = -1;
    m_end = static_cast<qint64>(m_buffer.size());
    m_mode = Idle;
    return target;
}

qint64 TS_BufferStream::Size()
{
    // Bytes waiting to be written make the file longer; a position past
    // its end does not.
    if (m_mode == Writing)
        return std::max(m_stream.Size(), LogicalPosition());
    return m_stream.Size();
}

qint64 TS_BufferStream::ReadAt(qint64 position, void *buffer, qint64 count)
{
    return m_stream.ReadAt(position, buffer, count);
}

void TS_BufferStream::SetSize(qint64 size)
{
    // The position is taken before the flush and is kept within the new size. Example: at 500,
    // SetSize(200) leaves the stream at 200.
    const qint64 position = LogicalPosition();
    if (m_mode == Writing)
        FlushBuffer();
    m_stream.SetSize(size);
    m_stream.Seek(std::min(position, size), soBeginning);
    m_current = -1;
    m_mode = Idle;
}

TLFNFileStream::TLFNFileStream(const QString &fileName, int bufferSize, bool flushOnDestroy, std::uint16_t mode)
    : OwnedFileStream(fileName, mode), TS_BufferStream(file, bufferSize)
{
    // Flushing to disk is kept only when the low two bits of mode are not both zero.
    FlushOnDestroy = flushOnDestroy && (mode & 3) != 0;
}

TLFNFileStream::~TLFNFileStream()
{
    Release();
}

} // namespace zip
