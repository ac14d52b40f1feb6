#pragma once

// A folder held open by the system. Names below it are looked up and created
// relative to it, so a folder on the way that is renamed or replaced by a
// symbolic link in the meantime cannot redirect what is written there.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace platform {

class TFolderHandle
{
public:
    // None, with the reason in `error`, when the host folder cannot be opened.
    static std::optional<TFolderHandle> Open(const QString &hostPath, QString &error);

    ~TFolderHandle();
    TFolderHandle(TFolderHandle &&other) noexcept;
    TFolderHandle &operator=(TFolderHandle &&other) noexcept;
    TFolderHandle(const TFolderHandle &) = delete;
    TFolderHandle &operator=(const TFolderHandle &) = delete;

    // The sub-folder `name` (a file-system name, see QFile::encodeName),
    // created first when `create` and missing; `created`, when given, says
    // whether this call made it. A symbolic link in its place is refused, not
    // followed.
    std::optional<TFolderHandle> OpenChild(const QByteArray &name, bool create, QString &error,
                                           bool *created = nullptr) const;

    enum class TKind { Missing, File, Folder, Other };
    struct TEntry
    {
        TKind kind = TKind::Missing;
        bool writable = false; // the owner may write it
    };
    // What stands under `name`: a link itself, not its target.
    TEntry Entry(const QByteArray &name) const;

    // The names in the folder, without "." and "..".
    QList<QByteArray> Names() const;

    // Makes creations and renames in the folder survive a crash.
    void Sync() const;

    // A second handle on the same folder; none when the system refuses.
    std::optional<TFolderHandle> Duplicate() const;

    const QString &Path() const { return m_path; }
    int Descriptor() const { return m_fd; }

private:
    TFolderHandle(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    QString m_path;
};

// Whether `path` itself (a link is not followed) is the file that `other`
// names (a link is followed).
bool IsSameFile(const QString &path, const QString &other);

// A readable form of the system's last error, after `what`.
QString LastSystemError(const QString &what);

} // namespace platform
