#include "zip/ZipOutputFile.h"

#include "zip/ZipLib.h"
#include "zip/ZipTexts.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace zip {

namespace {

// The permissions the archive gets: those of the archive it replaces, else
// what a newly created file would get.
QFileDevice::Permissions TargetPermissions(const QString &hostTarget)
{
    const QFileInfo existing(hostTarget);
    if (existing.exists())
        return existing.permissions();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFileDevice::Permissions permissions;
    const mode_t mode = 0666 & ~mask;
    if (mode & S_IRUSR) permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) permissions |= QFileDevice::WriteOther;
    return permissions;
}

// Makes the rename itself durable.
void SyncFolder(const QString &hostFolder)
{
    const int folder = ::open(QFile::encodeName(hostFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

TZipOutputFile::TZipOutputFile(const QString &target, int bufferSize)
    : m_target(target), m_buffer(static_cast<std::size_t>(std::max(bufferSize, 4096)))
{
    const QString folder = ExtractFilePath(target);
    m_temporaryName = MakeTempFileName(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (m_temporaryName.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create a temporary file beside \"%1\".").arg(target));
    m_file.setFileName(m_temporaryName);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
        QFile::remove(m_temporaryName);
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(m_temporaryName, m_file.errorString()));
    }
    m_file.setPermissions(TargetPermissions(HostFileName(target)));
}

TZipOutputFile::~TZipOutputFile()
{
    if (m_committed)
        return;
    m_file.close();
    QFile::remove(m_temporaryName);
}

qint64 TZipOutputFile::Read(void *, qint64)
{
    throw EStreamError(QStringLiteral("The archive output cannot be read"));
}

qint64 TZipOutputFile::Write(const void *buffer, qint64 count)
{
    const auto *source = static_cast<const char *>(buffer);
    qint64 taken = 0;
    while (taken < count) {
        if (m_cursor == m_buffer.size())
            FlushBuffer();
        const auto piece = static_cast<std::size_t>(
            std::min<qint64>(count - taken, static_cast<qint64>(m_buffer.size() - m_cursor)));
        std::memcpy(m_buffer.data() + m_cursor, source + taken, piece);
        m_cursor += piece;
        m_filled = std::max(m_filled, m_cursor);
        taken += static_cast<qint64>(piece);
    }
    return taken;
}

void TZipOutputFile::FlushBuffer()
{
    if (m_filled > 0) {
        if (!m_file.seek(m_bufferStart))
            Fail(m_file.errorString());
        std::size_t written = 0;
        while (written < m_filled) {
            const qint64 got = m_file.write(m_buffer.data() + written, static_cast<qint64>(m_filled - written));
            if (got <= 0)
                Fail(m_file.errorString());
            written += static_cast<std::size_t>(got);
        }
        m_fileSize = std::max(m_fileSize, m_bufferStart + static_cast<qint64>(m_filled));
    }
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
    if (!m_file.resize(size))
        Fail(m_file.errorString());
    m_fileSize = size;
    m_bufferStart = std::min(position, size);
}

void TZipOutputFile::Commit()
{
    FlushBuffer();
    if (::fsync(m_file.handle()) != 0)
        Fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_file.close();
    const QString host = HostFileName(m_target);
    if (std::rename(QFile::encodeName(m_temporaryName).constData(), QFile::encodeName(host).constData()) != 0) {
        throw EZipException(ZipText(ZS_Error) + QStringLiteral(": ") + ZipText(ZS_CouldNotCopyFrom) + m_temporaryName
                            + QStringLiteral(" -> ") + m_target + QStringLiteral(" (")
                            + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
    }
    m_committed = true;
    SyncFolder(QFileInfo(host).absolutePath());
}

void TZipOutputFile::Fail(const QString &what)
{
    throw ENotEnoughRoom(ZipText(ZS_NotEnoughRoom) + QStringLiteral(" (") + m_temporaryName
                            + QStringLiteral(": ") + what + QLatin1Char(')'));
}

} // namespace zip
