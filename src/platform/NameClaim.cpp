/*
 * Makes and releases claim files. Claim opens the folder, sweeps away the unheld claim files left
 * in it, then creates ".~<name>.claim" exclusively and locked. It hands the folder handle, the
 * name and the descriptor to a TNameClaim, which owns the descriptor. The destructor deletes the
 * claim file through the folder handle before closing the descriptor. A moved-from object holds -1
 * and does nothing.
 */
#include "platform/NameClaim.h"

#include "platform/TemporaryFiles.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

const QByteArray ClaimPrefix = QByteArrayLiteral(".~");
const QByteArray ClaimSuffix = QByteArrayLiteral(".claim");

} // namespace

std::optional<TNameClaim> TNameClaim::Claim(const QString &hostFolder, const QString &fileName, bool &taken,
                                            QString &error)
{
    taken = false;
    std::optional<TFolderHandle> folder = TFolderHandle::Open(hostFolder, error);
    if (!folder)
        return std::nullopt;
    // The sweep matches only names longer than the prefix and suffix together, so only claims of a
    // non-empty name are removed.
    RemoveStaleTemporaries(*folder, [](const QByteArray &name) {
        return name.size() > ClaimPrefix.size() + ClaimSuffix.size() && name.startsWith(ClaimPrefix)
               && name.endsWith(ClaimSuffix);
    });
    const QByteArray name = ClaimPrefix + QFile::encodeName(fileName) + ClaimSuffix;
    const int fd = CreateLockedFile(*folder, name, 0600);
    if (fd < 0) {
        // EEXIST means another claim already holds the file; any other failure is reported as an
        // error.
        taken = errno == EEXIST;
        if (!taken)
            error = LastSystemError(hostFolder);
        return std::nullopt;
    }
    return TNameClaim(std::move(*folder), name, fd);
}

TNameClaim::TNameClaim(TFolderHandle folder, QByteArray name, int fd)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_fd(fd), m_inMaking(m_folder.Descriptor(), m_name)
{
}

TNameClaim::TNameClaim(TNameClaim &&other) noexcept
    : m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)), m_fd(std::exchange(other.m_fd, -1)),
      m_inMaking(std::move(other.m_inMaking))
{
}

TNameClaim::~TNameClaim()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so no sweep sees it unheld.
    ::unlinkat(m_folder.Descriptor(), m_name.constData(), 0);
    ::close(m_fd);
}

} // namespace platform
