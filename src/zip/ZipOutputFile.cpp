/*
 * Buffers writes to an atomic file in one window: m_bufferStart is the window's file offset,
 * m_cursor the write position in it and m_filled the highest byte written there. Writes fill the
 * window and flush it when the cursor reaches its end. Seeks inside the written part only move the
 * cursor; other seeks flush and open a new window. Finishing is either Commit, or Complete
 * followed by CommitCompleted on the returned file, and every write, resize or sync failure throws
 * ENotEnoughRoom.
 */
#include "zip/ZipOutputFile.h"

#include "zip/ZipLib.h"
#include "zip/ZipTexts.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace zip {

namespace {

std::optional<platform::TAtomicFile> CreateInFolder(const QFileInfo &host, QString &error)
{
    std::optional<platform::TFolderHandle> folder = platform::TFolderHandle::Open(host.absolutePath(), error);
    if (!folder)
        return std::nullopt;
    // Every archive a killed run left in the folder goes, whatever its name:
    // backups named by the time of their run never meet their own name again.
    platform::RemoveStaleReplacements(*folder);
    // The archive keeps the permissions of the one it replaces.
    return platform::TAtomicFile::Create(std::move(*folder), QFile::encodeName(host.fileName()),
                                         platform::TAtomicFile::TPermissions::KeepReplaced, error,
                                         platform::TAtomicFile::TStaleFiles::Keep);
}

platform::TAtomicFile CreateOutput(const QString &target)
{
    QString error;
    std::optional<platform::TAtomicFile> file = CreateInFolder(QFileInfo(HostFileName(target)), error);
    if (!file)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, error));
    return std::move(*file);
}

EZipException CommitFailure(const platform::TAtomicFile &file, const QString &target)
{
    return EZipException(ZipText(ZS_Error) + QStringLiteral(": ") + ZipText(ZS_CouldNotCopyFrom) + target
                         + QStringLiteral(" (") + file.LastError() + QLatin1Char(')'));
}

} // namespace

// Buffer sizes below 4096 bytes are raised to 4096, so 0 still yields a working window.
TZipOutputFile::TZipOutputFile(const QString &target, int bufferSize)
    : m_target(target), m_file(CreateOutput(target)),
      m_buffer(static_cast<std::size_t>(std::max(bufferSize, 4096)))
{
}

TZipOutputFile::~TZipOutputFile() = default;

qint64 TZipOutputFile::Read(void *, qint64)
{
    throw EStreamError(QStringLiteral("The archive output cannot be read"));
}

qint64 TZipOutputFile::Write(const void *buffer, qint64 count)
{
    const auto *source = static_cast<const char *>(buffer);
    qint64 taken = 0;
    while (taken < count) {
        // With a 4096-byte window and the cursor at 4000, a 200-byte write puts 96 bytes here and
        // flushes. The other 104 bytes start the next window at bufferStart + 4096.
        if (m_cursor == m_buffer.size())
            FlushBuffer();
        const auto piece = static_cast<std::size_t>(
            std::min<qint64>(count - taken, static_cast<qint64>(m_buffer.size() - m_cursor)));
        std::memcpy(m_buffer.data() + m_cursor, source + taken, piece);
        m_cursor += piece;
        // m_filled only grows, since a seek may have moved the cursor back over bytes already
        // held.
        m_filled = std::max(m_filled, m_cursor);
        taken += static_cast<qint64>(piece);
    }
    return taken;
}

void TZipOutputFile::FlushBuffer()
{
    if (m_filled > 0) {
        if (!m_file.Seek(m_bufferStart)
            || !m_file.Write(m_buffer.data(), static_cast<qint64>(m_filled)))
            Fail();
        m_fileSize = std::max(m_fileSize, m_bufferStart + static_cast<qint64>(m_filled));
    }
    // The next window starts at the cursor, not after m_filled; bytes past the cursor have already
    // gone to the file.
    m_bufferStart += static_cast<qint64>(m_cursor);
    m_filled = 0;
    m_cursor = 0;
}

qint64 TZipOutputFile::Seek(qint64 offset, int origin)
{
    const qint64 position = m_bufferStart + static_cast<qint64>(m_cursor);
    qint64 target = 0;
    switch (origin) {
    case soBeginning: target = offset; break;
    case soCurrent: target = position + offset; break;
    case soEnd: target = Size() + offset; break;
    default: throw EStreamError(ZipTextFmt(ZS_InvalidSeekOrigin, origin));
    }
    if (target < 0)
        throw EStreamError(ZipText(ZS_SeekError));
    // The end of the written part counts as inside, so seeking there keeps appending to the same
    // window.
    if (target >= m_bufferStart && target <= m_bufferStart + static_cast<qint64>(m_filled)) {
        m_cursor = static_cast<std::size_t>(target - m_bufferStart);
        return target;
    }
    FlushBuffer();
    m_bufferStart = target;
    return target;
}

qint64 TZipOutputFile::Size()
{
    return std::max(m_fileSize, m_bufferStart + static_cast<qint64>(m_filled));
}

void TZipOutputFile::SetSize(qint64 size)
{
    const qint64 position = m_bufferStart + static_cast<qint64>(m_cursor);
    FlushBuffer();
    if (!m_file.Resize(size))
        Fail();
    m_fileSize = size;
    // A position beyond the new size moves to its end: at 100 with size 50, the next write goes to
    // 50.
    m_bufferStart = std::min(position, size);
}

qint64 TZipOutputFile::InFileBefore() const
{
    // The bytes held are always one window; what lies before it was written.
    return m_filled > 0 ? m_bufferStart : std::max(m_fileSize, m_bufferStart);
}

void TZipOutputFile::Commit()
{
    FlushBuffer();
    if (!m_file.Commit(true))
        throw CommitFailure(m_file, m_target);
}

platform::TAtomicFile TZipOutputFile::Complete()
{
    FlushBuffer();
    if (!m_file.Sync())
        Fail();
    // The buffer's memory is released before the file moves to the caller.
    m_buffer = {};
    return std::move(m_file);
}

void TZipOutputFile::CommitCompleted(platform::TAtomicFile &file, const QString &target)
{
    if (!file.Commit(false))
        throw CommitFailure(file, target);
}

void TZipOutputFile::Fail()
{
    throw ENotEnoughRoom(ZipText(ZS_NotEnoughRoom) + QStringLiteral(" (") + m_file.LastError()
                         + QLatin1Char(')'));
}

} // namespace zip
