/*
 * Implements the engine's byte streams. The base class builds size queries, whole-block transfers
 * and copying on the virtual Read, Write and Seek, and it turns any short transfer into an
 * exception. TMemoryStream works over a QByteArray that grows as it is written. TFileStream works
 * over a QFile that it opens unbuffered. For a file open only for reading, it keeps a seek past
 * the end in m_pastEnd instead of asking the system, and Read yields nothing while that position
 * is held. m_knownSize caches that file's size, so a seek inside it makes no size query.
 */
#include "zip/ZipStream.h"

#include "zip/ZipLib.h"
#include "zip/ZipTexts.h"

#include "platform/FolderHandle.h"
#include "platform/PositionedRead.h"

#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace zip {

qint64 TStream::Size()
{
    // Seeking to the end gives the size, and the position is then put back. To a caller the stream
    // seems unmoved, but a derived Seek with side effects still runs three times.
    const qint64 position = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(qint64)
{
    // Streams that do not override this have a fixed size.
    throw EStreamError(QStringLiteral("Stream cannot change its size"));
}

qint64 TStream::ReadAt(qint64, void *, qint64)
{
    // -1 tells ReadsAtPositions, which probes with a zero count, that this stream has no
    // positioned reads.
    return -1;
}

void TStream::ReadBuffer(void *buffer, qint64 count)
{
    // A zero count skips Read entirely, so an empty block never raises, even at the end of a
    // stream.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void *buffer, qint64 count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

qint64 TStream::CopyFrom(TStream &source, qint64 count)
{
    // A zero count means the whole source: it is rewound and its size is taken. For example, a
    // 40000-byte source is copied in pieces of 16384, 16384 and 7232 bytes.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::array<char, 16384> block;
    qint64 copied = 0;
    while (copied < count) {
        const qint64 piece = std::min<qint64>(count - copied, block.size());
        source.ReadBuffer(block.data(), piece);
        WriteBuffer(block.data(), piece);
        copied += piece;
    }
    return copied;
}

qint64 TMemoryStream::Read(void *buffer, qint64 count)
{
    // Seek allows positions past the end, and at such a position nothing is available. A negative
    // count is clamped to 0, so nothing is copied.
    const qint64 available = std::max<qint64>(0, m_bytes.size() - m_position);
    const qint64 taken = std::clamp<qint64>(count, 0, available);
    if (taken > 0)
        std::memcpy(buffer, m_bytes.constData() + m_position, taken);
    m_position += taken;
    return taken;
}

qint64 TMemoryStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    // The array grows to end at the last byte written. For example, writing 3 bytes at position 10
    // of a 4-byte array makes it 13 bytes long.
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, int origin)
{
    switch (origin) {
    case soBeginning: m_position = offset; break;
    case soCurrent: m_position += offset; break;
    case soEnd: m_position = m_bytes.size() + offset; break;
    default: throw EStreamError(QStringLiteral("Invalid seek origin (%1)").arg(origin));
    }
    // Negative results are raised to 0, but positions past the end are kept; Write later fills the
    // gap by resizing.
    m_position = std::max<qint64>(0, m_position);
    return m_position;
}

void TMemoryStream::SetSize(qint64 size)
{
    m_bytes.resize(size);
    // When the array is shortened, the position is pulled back inside it.
    m_position = std::min(m_position, size);
}

TFileStream::TFileStream(const QString &fileName, std::uint16_t mode)
    : m_fileName(fileName), m_file(HostFileName(fileName))
{
    // fmCreate is tested first, and only the low two bits decide among the others, so the share
    // bits are ignored. For example, fmOpenReadWrite|fmShareDenyWrite is 0x22, and 0x22 & 3 is 2,
    // which gives ReadWrite with ExistingOnly. An access value of 3 falls through to ReadOnly.
    QIODevice::OpenMode openMode;
    if (mode == fmCreate)
        openMode = QIODevice::ReadWrite | QIODevice::Truncate;
    else if ((mode & 3) == fmOpenWrite)
        openMode = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((mode & 3) == fmOpenReadWrite)
        openMode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    else
        openMode = QIODevice::ReadOnly;
    // An open handle on a folder is no file for the engine.
    if (QFileInfo(m_file).isDir() || !m_file.open(openMode | QIODevice::Unbuffered)) {
        // The reason text is read from the QFile before the exception is built.
        const QString reason = m_file.errorString();
        if (mode == fmCreate)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
    }
}

qint64 TFileStream::Read(void *buffer, qint64 count)
{
    // While a past-end position is held, the QFile sits elsewhere, so a read must find nothing.
    if (count <= 0 || m_pastEnd >= 0)
        return 0;
    // A failed read is no end of file: taken as one, it would cut the data short unnoticed.
    const qint64 got = m_file.read(static_cast<char *>(buffer), count);
    if (got < 0)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(m_fileName, m_file.errorString()));
    return got;
}

qint64 TFileStream::ReadAt(qint64 position, void *buffer, qint64 count)
{
    // This goes through the raw handle and leaves the QFile's own position alone.
    const qint64 got = platform::ReadAt(m_file.handle(), position, buffer, count);
    if (got < 0)
        throw EReadError(platform::LastSystemError(QStringLiteral("Cannot read file \"%1\"").arg(m_fileName)));
    return got;
}

qint64 TFileStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    // A write failure, which QFile reports as -1, becomes 0 bytes written, and WriteBuffer turns
    // that into EWriteError.
    return std::max<qint64>(0, m_file.write(static_cast<const char *>(buffer), count));
}

qint64 TFileStream::Seek(qint64 offset, int origin)
{
    // A held past-end position counts as the current one, so soCurrent is relative to it.
    const qint64 position = m_pastEnd >= 0 ? m_pastEnd : m_file.pos();
    qint64 base = 0;
    switch (origin) {
    case soBeginning: break;
    case soCurrent: base = position; break;
    // For a read-only file, Size also refreshes m_knownSize.
    case soEnd: base = Size(); break;
    default: throw EStreamError(QStringLiteral("Invalid seek origin (%1)").arg(origin));
    }
    // An unsigned 64-bit offset beyond the largest signed one arrives here
    // negative: like a position before the start, no file has it.
    if (offset > std::numeric_limits<qint64>::max() - base || base + offset < 0)
        throw EStreamError(ZipText(ZS_SeekError));
    const qint64 target = base + offset;
    // Seeking to the same place needs no system call and leaves any held position as it is.
    if (target == position)
        return target;
    if (ReadOnly() && target > m_knownSize)
        m_knownSize = m_file.size(); // it may have grown since
    // Nothing can be read past the end of a file open for reading, and the
    // system refuses a position beyond its largest file: the stream holds
    // such a position itself.
    if (ReadOnly() && target > m_knownSize) {
        // For example, in a 100-byte read-only file, Seek(150, soBeginning) stores 150 here. A
        // later Seek(-60, soCurrent) gives 90, which is inside the file, so the file is really
        // sought and the held position is cleared.
        m_pastEnd = target;
        return target;
    }
    if (target != m_file.pos() && !m_file.seek(target))
        throw EStreamError(ZipText(ZS_SeekError));
    // The QFile now holds the position, so the past-end value is dropped.
    m_pastEnd = -1;
    return target;
}

qint64 TFileStream::Size()
{
    const qint64 size = m_file.size();
    // Only a read-only file caches its size, because a writable one can change under its own
    // writes.
    if (ReadOnly())
        m_knownSize = size;
    return size;
}

void TFileStream::SetSize(qint64 size)
{
    if (!m_file.resize(size))
        throw EStreamError(QStringLiteral("Cannot set the size of \"%1\". %2").arg(m_fileName, m_file.errorString()));
}

void TFileStream::FlushToDisk()
{
    // Qt's buffers are pushed to the descriptor first, and then fsync asks the system to write it
    // to disk. The fsync result is not checked.
    m_file.flush();
    ::fsync(m_file.handle());
}

} // namespace zip
