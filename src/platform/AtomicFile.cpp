/*
 * Creates a replacement file beside a target, either as an unnamed O_TMPFILE file or as a locked
 * named ".part" temporary, writes through its descriptor, and on Commit links or renames it over
 * the target. Create picks the kind and first sweeps leftovers of the target; the constructor
 * marks a named temporary with TFileInMaking, so that exit() removes it; Write may hand flushing
 * to a background flusher, which Sync and Commit wait for. Commit closes the descriptor, so it
 * ends the object's use; the destructor deletes an uncommitted named temporary. Free helpers write
 * a whole file in one step, sweep stale temporaries and rename a finished file into place.
 */
#include "platform/AtomicFile.h"

#include "platform/BackgroundFlush.h"
#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

// The ".~" prefix and this suffix together let the sweeps match only temporaries named by this
// code.
const QByteArray kTemporarySuffix = QByteArrayLiteral(".part");

QByteArray TemporaryPrefixFor(const QByteArray &name)
{
    // Only the first 64 bytes of the target name are used, so two targets whose names share those
    // 64 bytes share one prefix and match each other's sweep.
    return ".~" + name.left(64) + ".";
}

QByteArray TemporaryNameFor(const QByteArray &name)
{
    return TemporaryPrefixFor(name) + RandomNamePart() + kTemporarySuffix;
}

// Cleared only through SetUnnamedFilesAllowed; while false, every TAtomicFile is named.
std::atomic<bool> g_unnamedFilesAllowed{true};

// Whether the system links a file by its descriptor alone: newer kernels do
// for the process that opened it, older ones only for a privileged process.
std::atomic<bool> g_linkByDescriptor{true};

// Gives the unnamed file `fd` the name `name` in the folder; false with
// errno set (EEXIST when the name is taken).
bool LinkUnnamed(int fd, int folder, const char *name)
{
    if (g_linkByDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return true;
        // Only ENOENT and EPERM mean that linking by descriptor is unsupported; any other error,
        // EEXIST included, goes back to the caller with errno intact.
        if (errno != ENOENT && errno != EPERM)
            return false;
        // Remembered for the whole process, so later calls go straight to the /proc route.
        g_linkByDescriptor.store(false, std::memory_order_relaxed);
    }
    // Elsewhere through the file's entry in /proc.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // AT_SYMLINK_FOLLOW makes linkat link the open file that the /proc entry leads to rather than
    // the entry itself.
    return ::linkat(AT_FDCWD, self.constData(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}

bool ProcLinksAvailable()
{
    // Checked once per process; unnamed files are used only where this /proc route and the /proc
    // path of ReadablePath exist.
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// An unnamed file in the folder, or -1 where the file system (or the
// system) has none.
int CreateUnnamedFile(const TFolderHandle &folder)
{
    // Also -1 when openat fails, as on a file system without O_TMPFILE; Create then falls back to
    // a named file.
    if (!g_unnamedFilesAllowed.load(std::memory_order_relaxed) || !ProcLinksAvailable())
        return -1;
    // 0666: the process's umask gives a new file its usual permissions.
    return ::openat(folder.Descriptor(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

int RemoveStaleReplacements(const TFolderHandle &folder, const QByteArray &name)
{
    // The middle of a candidate is the text between this prefix and the suffix; only candidates
    // whose middle passes IsRandomNamePart are removed.
    const QByteArray prefix = TemporaryPrefixFor(name);
    return RemoveStaleTemporaries(folder, [&](const QByteArray &candidate) {
        return candidate.startsWith(prefix) && candidate.endsWith(kTemporarySuffix)
               && IsRandomNamePart(candidate.mid(prefix.size(),
                                                 candidate.size() - prefix.size() - kTemporarySuffix.size()));
    });
}

} // namespace

std::optional<TAtomicFile> TAtomicFile::Create(TFolderHandle folder, const QByteArray &name,
                                               TPermissions permissions, QString &error,
                                               TStaleFiles stale, TTemporary temporary)
{
    // Built before anything is created, so that error messages and Path() name the final target.
    const QString path = folder.Path() + QLatin1Char('/') + QFile::decodeName(name);
    if (stale == TStaleFiles::RemoveOfTarget)
        RemoveStaleReplacements(folder, name);
    // Copies all permission bits (07777, so setuid and sticky too) of a regular file under the
    // target name; a missing or non-regular target leaves the umask-derived mode. fstatat with
    // flags 0 follows a symlink, so a symlinked target lends the mode of the file it points to.
    const auto keepPermissions = [&](int fd) {
        struct stat replaced;
        if (permissions == TPermissions::KeepReplaced
            && ::fstatat(folder.Descriptor(), name.constData(), &replaced, 0) == 0
            && S_ISREG(replaced.st_mode))
            ::fchmod(fd, replaced.st_mode & 07777);
    };
    if (temporary == TTemporary::UnnamedWherePossible) {
        if (const int fd = CreateUnnamedFile(folder); fd >= 0) {
            keepPermissions(fd);
            // An empty temporary name is what IsUnnamed reports as unnamed.
            return TAtomicFile(std::move(folder), name, QByteArray(), fd, path);
        }
    }
    // Up to 16 random names are tried; only EEXIST tries again, and any other error ends Create
    // with its reason.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray temporaryName = TemporaryNameFor(name);
        // 0666: the process's umask gives a new file its usual permissions.
        const int fd = CreateLockedFile(folder, temporaryName, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = LastSystemError(path);
            return std::nullopt;
        }
        keepPermissions(fd);
        return TAtomicFile(std::move(folder), name, temporaryName, fd, path);
    }
    // After 16 collisions errno is still EEXIST, and that becomes the reported error.
    error = LastSystemError(path);
    return std::nullopt;
}

std::optional<TAtomicFile> TAtomicFile::Create(const QString &hostPath, TPermissions permissions,
                                               QString &error)
{
    const QFileInfo target(hostPath);
    // The folder's own open error is passed on; this overload takes the default options, so the
    // file is always named and this target's leftovers are swept first.
    std::optional<TFolderHandle> folder = TFolderHandle::Open(target.absolutePath(), error);
    if (!folder)
        return std::nullopt;
    return Create(std::move(*folder), QFile::encodeName(target.fileName()), permissions, error);
}

TAtomicFile::TAtomicFile(TFolderHandle folder, QByteArray name, QByteArray temporaryName, int fd,
                         QString path)
    : m_folder(std::move(folder)), m_name(std::move(name)),
      m_temporaryName(std::move(temporaryName)), m_fd(fd), m_path(std::move(path))
{
    // Only a named temporary is marked; an unnamed file vanishes with its descriptor anyway.
    if (!IsUnnamed())
        m_inMaking.emplace(m_folder.Descriptor(), m_temporaryName);
}

// The moved-from object gets descriptor -1 and committed true, so its destructor neither unlinks
// nor closes anything.
TAtomicFile::TAtomicFile(TAtomicFile &&other) noexcept
    : m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)),
      m_temporaryName(std::move(other.m_temporaryName)), m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)), m_lastError(std::move(other.m_lastError)),
      m_flushWhileWriting(other.m_flushWhileWriting), m_unflushed(other.m_unflushed), m_flusher(std::move(other.m_flusher)), m_committed(std::exchange(other.m_committed, true)), m_inMaking(std::move(other.m_inMaking))
{
}

TAtomicFile::~TAtomicFile()
{
    // The flusher was built on m_fd, so it goes before the descriptor is closed below.
    m_flusher.reset();
    // Removed while still locked, so no sweep sees it unheld; an unnamed
    // file goes with its descriptor.
    if (!m_committed && !IsUnnamed())
        ::unlinkat(m_folder.Descriptor(), m_temporaryName.constData(), 0);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TAtomicFile::Fail(const QString &what)
{
    m_lastError = LastSystemError(what);
    return false;
}

bool TAtomicFile::Write(const char *data, qint64 length)
{
    // Loops until all bytes are written; EINTR retries the same write.
    while (length > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<std::size_t>(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of zero bytes makes no progress; calling it ENOSPC ends the loop with a
            // reason instead of spinning.
            if (written == 0)
                errno = ENOSPC;
            return Fail(m_path);
        }
        data += written;
        length -= written;
        m_unflushed += written;
    }
    // Checked once per call, after the whole buffer is written: with the 64 MiB step, one 200 MiB
    // Write asks for one flush and sets the counter back to 0.
    if (m_flushWhileWriting && m_unflushed >= kFlushStep) {
        // A large file is flushed while it is written, so that Commit only
        // waits for the last part.
        m_unflushed = 0;
        if (!m_flusher)
            m_flusher = std::make_unique<TBackgroundFlush>(m_fd);
        m_flusher->Request();
    }
    return true;
}

bool TAtomicFile::Seek(qint64 position)
{
    // lseek returns the new offset; any other value, -1 included, records the error and gives
    // false.
    return ::lseek(m_fd, position, SEEK_SET) == position || Fail(m_path);
}

bool TAtomicFile::Resize(qint64 size)
{
    return ::ftruncate(m_fd, size) == 0 || Fail(m_path);
}

void TAtomicFile::SetModified(const QDateTime &time)
{
    // For example, 1500 ms since the epoch gives {1, 500000000}; the first entry, UTIME_OMIT,
    // leaves the access time unchanged, and the second sets the modification time.
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000},
    };
    ::futimens(m_fd, times);
}

void TAtomicFile::SetReadOnly()
{
    struct stat info;
    // Clears the three write bits and keeps the rest, so 0644 becomes 0444; when fstat fails the
    // mode stays as it was.
    if (::fstat(m_fd, &info) == 0)
        ::fchmod(m_fd, info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
}

bool TAtomicFile::Sync()
{
    // Waits for the background flush; its error is put in errno so that LastError reports it.
    const int error = m_flusher ? m_flusher->Finish() : 0;
    m_flusher.reset();
    if (error != 0) {
        errno = error;
        return Fail(m_path);
    }
    return ::fsync(m_fd) == 0 || Fail(m_path);
}

void TAtomicFile::SetTarget(const QByteArray &name)
{
    m_name = name;
    // Only the target changes; the temporary name and the descriptor stay, and errors now name the
    // new path.
    m_path = m_folder.Path() + QLatin1Char('/') + QFile::decodeName(name);
}

QString TAtomicFile::ReadablePath() const
{
    // The descriptor's entry stays valid through renames and for an unnamed file.
    if (IsUnnamed() || ProcLinksAvailable())
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    return m_folder.Path() + QLatin1Char('/') + QFile::decodeName(m_temporaryName);
}

bool TAtomicFile::Commit(bool flush)
{
    // Finish always runs, so the flusher has stopped before the rename; its error counts only when
    // `flush` is set.
    if (const int error = m_flusher ? m_flusher->Finish() : 0; flush && error != 0) {
        errno = error;
        return Fail(m_path);
    }
    if (flush && ::fsync(m_fd) != 0)
        return Fail(m_path);
    // Closed only after the rename: the lock keeps a sweep away until then.
    const bool renamed = IsUnnamed()
                             ? LinkIntoPlace()
                             : ::renameat(m_folder.Descriptor(), m_temporaryName.constData(),
                                          m_folder.Descriptor(), m_name.constData())
                                   == 0;
    // The error is recorded before close can change errno.
    if (!renamed)
        Fail(m_path);
    // The descriptor is closed whether or not the rename worked; after a failed Commit the
    // destructor removes the named temporary.
    m_flusher.reset();
    ::close(std::exchange(m_fd, -1));
    if (!renamed)
        return false;
    m_committed = true;
    // The mark is dropped only after a successful rename, since the file now has its final name
    // and must not be removed at exit.
    m_inMaking.reset();
    // The rename itself survives a crash only once the folder is synced.
    if (flush)
        m_folder.Sync();
    return true;
}

bool TAtomicFile::LinkIntoPlace()
{
    const int folder = m_folder.Descriptor();
    // When no file stands under the target name, one link finishes the job.
    if (LinkUnnamed(m_fd, folder, m_name.constData()))
        return true;
    if (errno != EEXIST)
        return false;
    // A link cannot replace what stands under the name: the file takes a
    // temporary name first, locked against sweeps, and is renamed over it.
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Like Create, up to 16 random names are tried; EEXIST tries again, and any other failure
    // returns with its errno.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray temporaryName = TemporaryNameFor(m_name);
        if (!LinkUnnamed(m_fd, folder, temporaryName.constData())) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // renameat replaces whatever stands under the target name in one step.
        if (::renameat(folder, temporaryName.constData(), folder, m_name.constData()) == 0)
            return true;
        // errno is saved around unlinkat so the caller sees the rename's error; the unlink removes
        // only the temporary name, and the data stays in the open descriptor.
        const int renameError = errno;
        ::unlinkat(folder, temporaryName.constData(), 0);
        errno = renameError;
        return false;
    }
    // After 16 collisions: false, with errno EEXIST.
    return false;
}

void SetUnnamedFilesAllowed(bool allowed)
{
    // A standalone flag, read by each later CreateUnnamedFile, so relaxed ordering is enough.
    g_unnamedFilesAllowed.store(allowed, std::memory_order_relaxed);
}

bool WriteFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    QString reason;
    // The host-path Create: a named temporary that keeps the old file's mode.
    std::optional<TAtomicFile> file =
        TAtomicFile::Create(path, TAtomicFile::TPermissions::KeepReplaced, reason);
    // Short-circuits: Write is skipped when Create failed, and Commit when Write failed; the
    // file's destructor then removes the temporary.
    const bool written = file && file->Write(content.constData(), content.size())
                         && file->Commit(true);
    if (!written && error)
        *error = QStringLiteral("Cannot write %1: %2")
                     .arg(path, file ? file->LastError() : reason);
    return written;
}

int RemoveStaleReplacements(const QString &hostPath)
{
    const QFileInfo target(hostPath);
    QString ignored;
    // A folder that cannot be opened counts as zero removed, and its error is dropped.
    const std::optional<TFolderHandle> folder = TFolderHandle::Open(target.absolutePath(), ignored);
    return folder ? RemoveStaleReplacements(*folder, QFile::encodeName(target.fileName())) : 0;
}

int RemoveStaleReplacements(const TFolderHandle &folder)
{
    return RemoveStaleTemporaries(folder, [](const QByteArray &candidate) {
        // Matches any target: after ".~" and with ".part" chopped, the last dot must lie beyond
        // index 2, so ".~.x.part" is refused for its empty target, and it must be followed by a
        // random name part.
        if (!candidate.startsWith(".~") || !candidate.endsWith(kTemporarySuffix))
            return false;
        const QByteArray rest = candidate.chopped(kTemporarySuffix.size());
        const qsizetype dot = rest.lastIndexOf('.');
        return dot > 2 && IsRandomNamePart(rest.mid(dot + 1));
    });
}

bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error)
{
    // std::rename replaces an existing target in one step; no temporary, lock or mark takes part.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot rename %1 to %2: %3")
                         .arg(source, target, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The rename itself survives a crash only once the folder is synced.
    QString ignored;
    // A folder that cannot be opened or synced does not change the result: the rename already
    // happened, so the function gives true.
    if (const std::optional<TFolderHandle> folder = TFolderHandle::Open(QFileInfo(target).absolutePath(), ignored))
        folder->Sync();
    return true;
}

} // namespace platform
