#include "zip/ZipTargetFile.h"

#include "zip/ZipAES.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zip {

namespace {

QString SystemError(const QString &what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// The name under which `component` exists in the folder, without regard to
// letter case; the component itself when nothing matches.
QByteArray ExistingName(int folder, const QString &component)
{
    const QByteArray exact = QFile::encodeName(component);
    struct stat info;
    if (fstatat(folder, exact.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return exact;
    const int listing = dup(folder);
    if (listing < 0)
        return exact;
    DIR *directory = fdopendir(listing);
    if (!directory) {
        close(listing);
        return exact;
    }
    rewinddir(directory);
    QByteArray found = exact;
    while (const dirent *entry = readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name).compare(component, Qt::CaseInsensitive) == 0) {
            found = name;
            break;
        }
    }
    closedir(directory);
    return found;
}

} // namespace

TTargetFile::TDescriptor::~TDescriptor()
{
    Close();
}

TTargetFile::TDescriptor::TDescriptor(TDescriptor &&other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

TTargetFile::TDescriptor &TTargetFile::TDescriptor::operator=(TDescriptor &&other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void TTargetFile::TDescriptor::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::optional<TTargetFile::TDescriptor> TTargetFile::OpenFolders(const QString &rootFolder,
                                                                 const QStringList &components,
                                                                 QString &path, QString &error,
                                                                 bool create)
{
    TDescriptor folder(
        ::open(QFile::encodeName(rootFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        error = SystemError(rootFolder);
        return std::nullopt;
    }
    path = rootFolder;
    for (const QString &component : components) {
        const QByteArray name = ExistingName(folder.Get(), component);
        if (create && mkdirat(folder.Get(), name.constData(), 0777) != 0 && errno != EEXIST) {
            error = SystemError(path + QLatin1Char('/') + component);
            return std::nullopt;
        }
        path += QLatin1Char('/') + QFile::decodeName(name);
        // O_NOFOLLOW: a link in the way is refused, not followed.
        TDescriptor next(openat(folder.Get(), name.constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen()) {
            error = SystemError(path);
            return std::nullopt;
        }
        folder = std::move(next);
    }
    return folder;
}

bool TTargetFile::CreateFolders(const QString &rootFolder, const QStringList &components,
                                QString &error)
{
    QString path;
    return OpenFolders(rootFolder, components, path, error).has_value();
}

std::optional<QString> TTargetFile::Existing(const QString &rootFolder,
                                             const QStringList &components)
{
    if (components.isEmpty())
        return std::nullopt;
    QString path;
    QString error;
    const std::optional<TDescriptor> folder =
        OpenFolders(rootFolder, components.first(components.size() - 1), path, error, false);
    if (!folder)
        return std::nullopt;
    const QByteArray name = ExistingName(folder->Get(), components.last());
    struct stat info;
    if (fstatat(folder->Get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
        || S_ISDIR(info.st_mode))
        return std::nullopt;
    return path + QLatin1Char('/') + QFile::decodeName(name);
}

std::optional<TTargetFile> TTargetFile::Create(const QString &rootFolder,
                                               const QStringList &components, QString &error,
                                               bool replaceReadOnly)
{
    if (components.isEmpty()) {
        error = QStringLiteral("No file name");
        return std::nullopt;
    }
    QString path;
    std::optional<TDescriptor> folder =
        OpenFolders(rootFolder, components.first(components.size() - 1), path, error);
    if (!folder)
        return std::nullopt;

    std::optional<TTargetFile> target(TTargetFile{});
    target->m_name = ExistingName(folder->Get(), components.last());
    target->m_path = path + QLatin1Char('/') + QFile::decodeName(target->m_name);
    // The rename would replace a read-only file as well; Windows refuses it.
    struct stat existing;
    if (!replaceReadOnly
        && fstatat(folder->Get(), target->m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(existing.st_mode) && (existing.st_mode & S_IWUSR) == 0) {
        error = QStringLiteral("%1: read-only").arg(target->m_path);
        return std::nullopt;
    }
    target->m_temporaryName =
        ".~" + target->m_name.left(64) + "." + RandomBytes(6).toHex() + ".part";
    target->m_file = TDescriptor(openat(folder->Get(), target->m_temporaryName.constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                        0666));
    if (!target->m_file.IsOpen()) {
        error = SystemError(target->m_path);
        return std::nullopt;
    }
    target->m_folder = std::move(*folder);
    return target;
}

TTargetFile::~TTargetFile()
{
    if (!m_committed && m_folder.IsOpen()) {
        m_file.Close();
        unlinkat(m_folder.Get(), m_temporaryName.constData(), 0);
    }
}

bool TTargetFile::Write(std::span<const std::uint8_t> data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(m_file.Get(), data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data = data.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

void TTargetFile::SetModified(const QDateTime &time)
{
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    const timespec times[2] = {
        {UTIME_OMIT, UTIME_OMIT},
        {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000},
    };
    futimens(m_file.Get(), times);
}

void TTargetFile::SetReadOnly()
{
    struct stat info;
    if (fstat(m_file.Get(), &info) == 0)
        fchmod(m_file.Get(), info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
}

bool TTargetFile::Commit(bool flush)
{
    if (flush && fsync(m_file.Get()) != 0)
        return false;
    m_file.Close();
    if (renameat(m_folder.Get(), m_temporaryName.constData(), m_folder.Get(), m_name.constData())
        != 0)
        return false;
    m_committed = true;
    // The rename itself survives a crash only once the folder is synced.
    if (flush)
        fsync(m_folder.Get());
    return true;
}

} // namespace zip
