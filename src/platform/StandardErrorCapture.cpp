/*
 * Sends descriptor 2 into an in-memory file and later points it back. The constructor keeps a
 * duplicate of the old descriptor. Restore reinstates it, reads the whole memory file and closes
 * both descriptors. Release writes what was read to standard error, and Drop discards it. After
 * the first restore both descriptors are -1, so later calls write nothing.
 */
#include "platform/StandardErrorCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

StandardErrorCapture::StandardErrorCapture()
{
    // A file in memory, not a pipe: however much is written, nothing blocks.
    m_kept = ::memfd_create("serravel-stderr", MFD_CLOEXEC);
    if (m_kept < 0)
        return;
    // Flushing first keeps text buffered before the capture out of the memory file.
    std::fflush(stderr);
    m_original = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_original < 0 || ::dup2(m_kept, STDERR_FILENO) < 0) {
        if (m_original >= 0)
            ::close(m_original);
        ::close(m_kept);
        m_original = m_kept = -1;
    }
}

StandardErrorCapture::~StandardErrorCapture()
{
    Release();
}

void StandardErrorCapture::Release()
{
    const QByteArray written = Restore();
    std::fwrite(written.constData(), 1, std::size_t(written.size()), stderr);
    std::fflush(stderr);
}

void StandardErrorCapture::Drop()
{
    Restore();
}

QByteArray StandardErrorCapture::Restore()
{
    if (m_kept < 0)
        return {};
    std::fflush(stderr);
    ::dup2(m_original, STDERR_FILENO);
    ::close(m_original);
    QByteArray written;
    char buffer[4096];
    ::lseek(m_kept, 0, SEEK_SET);
    for (ssize_t count; (count = ::read(m_kept, buffer, sizeof buffer)) > 0;)
        written.append(buffer, count);
    ::close(m_kept);
    m_original = m_kept = -1;
    return written;
}

} // namespace platform
