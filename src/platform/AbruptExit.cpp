/*
 * Keeps one process-wide registry, guarded by a mutex, that holds the files in making and the
 * current run's exit line. The exit handler is installed on the registry's first use; it unlinks
 * every marked file and, when a run is set, writes the run's line and calls _exit with its status.
 * TFileInMaking adds and removes its entry by id, and TRunExitGuard sets and clears the run.
 */
#include "platform/AbruptExit.h"

#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct TMarkedFile
{
    // Taken from lastId, so it starts at 1; an object holding 0 has no entry.
    quint64 id;
    int folder;
    QByteArray name;
};

struct TRun
{
    QByteArray line;
    int status;
};

struct TRegistry
{
    std::mutex mutex;
    std::vector<TMarkedFile> files;
    quint64 lastId = 0;
    std::optional<TRun> run;
};

void AtExit();

TRegistry &Registry()
{
    static TRegistry registry;
    // Registered after the registry was made, so it runs before the
    // registry is destroyed.
    static const bool hooked = std::atexit(AtExit) == 0;
    Q_UNUSED(hooked);
    return registry;
}

void WriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        // Any failed or empty write, EINTR included, gives up on the rest of the line, since the
        // process is ending either way.
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

void AtExit()
{
    TRegistry &registry = Registry();
    const std::lock_guard lock(registry.mutex);
    for (const TMarkedFile &file : registry.files)
        ::unlinkat(file.folder, file.name.constData(), 0);
    registry.files.clear();
    if (!registry.run)
        return;
    WriteAll(STDERR_FILENO, registry.run->line);
    ::_exit(registry.run->status);
}

} // namespace

TFileInMaking::TFileInMaking(int folder, const QByteArray &name)
{
    TRegistry &registry = Registry();
    const std::lock_guard lock(registry.mutex);
    // Ids only grow, so 0 never names a marked file and each mark has its own id.
    m_id = ++registry.lastId;
    registry.files.push_back({m_id, folder, name});
}

TFileInMaking::TFileInMaking(const QString &path) : TFileInMaking(AT_FDCWD, QFile::encodeName(path)) {}

TFileInMaking::~TFileInMaking()
{
    Release();
}

// The moved-from object gets id 0, so only the new owner removes the mark.
TFileInMaking::TFileInMaking(TFileInMaking &&other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

void TFileInMaking::Release()
{
    if (m_id == 0)
        return;
    TRegistry &registry = Registry();
    const std::lock_guard lock(registry.mutex);
    // Removes only this object's entry; m_id becomes 0, so a second Release or the destructor
    // after it does nothing.
    std::erase_if(registry.files, [this](const TMarkedFile &file) { return file.id == m_id; });
    m_id = 0;
}

TRunExitGuard::TRunExitGuard(const QString &line, int status)
{
    TRegistry &registry = Registry();
    const std::lock_guard lock(registry.mutex);
    // The line is converted and given its newline now, so the exit handler only writes bytes; a
    // second guard would replace the first one's run.
    registry.run = TRun{line.toLocal8Bit() + '\n', status};
}

TRunExitGuard::~TRunExitGuard()
{
    TRegistry &registry = Registry();
    const std::lock_guard lock(registry.mutex);
    // With the run cleared, a later exit() still removes the marked files, but then ends the
    // process with the status that exit() was given.
    registry.run.reset();
}

} // namespace platform
