#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace zip {

// Failures of the streams: a general stream error, opening, creating,
// reading and writing a whole block.
class EStreamError : public Exception
{
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// File open modes as the engine passes them: the low two bits choose the
// access, the share bits (0x0010-0x0040) are accepted and carry no meaning on
// this host, and fmCreate makes a new, empty file.
enum TFileMode : std::uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareDenyWrite = 0x0020,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFFFF,
};

// The engine's abstract byte stream: Read and Write move up to Count bytes
// and return how many moved; Seek returns the new position.
class TStream
{
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream &) = delete;
    TStream &operator=(const TStream &) = delete;

    virtual qint64 Read(void *buffer, qint64 count) = 0;
    virtual qint64 Write(const void *buffer, qint64 count) = 0;
    virtual qint64 Seek(qint64 offset, int origin) = 0;
    virtual qint64 Size();
    virtual void SetSize(qint64 size);
    // Reads up to Count bytes at Position without moving the stream's
    // position; safe on several threads at once, also while Read runs.
    // Returns -1 where the stream cannot do this.
    virtual qint64 ReadAt(qint64 position, void *buffer, qint64 count);
    // Whether ReadAt works on this stream.
    bool ReadsAtPositions()
    {
        std::uint8_t probe = 0;
        return ReadAt(0, &probe, 0) >= 0;
    }

    qint64 Position() { return Seek(0, soCurrent); }
    void SetPosition(qint64 position) { Seek(position, soBeginning); }

    // Whole-block transfers; a short transfer raises EReadError or EWriteError.
    void ReadBuffer(void *buffer, qint64 count);
    void WriteBuffer(const void *buffer, qint64 count);
    void WriteBytes(const QByteArray &bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

    // Copies Count bytes from Source at its position (all of it from its start
    // when Count is 0) and returns the number copied.
    qint64 CopyFrom(TStream &source, qint64 count);
};

// A stream over a growing block of memory.
class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Seek(qint64 offset, int origin) override;
    qint64 Size() override { return m_bytes.size(); }
    void SetSize(qint64 size) override;

    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

// A stream over an open file; the file handle belongs to the stream.
class TFileStream : public TStream
{
public:
    // FileName is an engine path (see HostFileName). Raises EFOpenError, or
    // EFCreateError for fmCreate, when the file cannot be opened.
    TFileStream(const QString &fileName, std::uint16_t mode);

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    // Raises EStreamError for a position that no file has (before the start,
    // beyond 64 bits) or that the system refuses; the position stays then.
    // A file open only for reading takes any position past its end, as a
    // file does, without asking the system: a read there finds nothing.
    qint64 Seek(qint64 offset, int origin) override;
    qint64 Size() override;
    void SetSize(qint64 size) override;
    qint64 ReadAt(qint64 position, void *buffer, qint64 count) override;

    // Asks the system to write the file's buffers to disk.
    void FlushToDisk();
    const QString &FileName() const { return m_fileName; }

private:
    bool ReadOnly() const { return !m_file.isWritable(); }

    QString m_fileName;
    QFile m_file;
    // Of a file open only for reading: its size as last learned (by a seek
    // past the size known before, or by Size), so that a seek inside it asks
    // the system nothing; and a position held past that end, -1 while the
    // file's own position holds.
    qint64 m_knownSize = 0;
    qint64 m_pastEnd = -1;
};

// Takes an entry's data and keeps none of it: an extraction that only checks.
class TDiscardStream final : public TStream
{
public:
    qint64 Read(void *, qint64) override { return 0; }
    qint64 Write(const void *, qint64 count) override
    {
        m_position += count;
        m_size = std::max(m_size, m_position);
        return count;
    }
    qint64 Seek(qint64 offset, int origin) override
    {
        m_position = origin == soBeginning ? offset : origin == soEnd ? m_size + offset : m_position + offset;
        return m_position;
    }

private:
    qint64 m_position = 0;
    qint64 m_size = 0;
};

} // namespace zip
