#pragma once

// A folder held open by the system. Names below it are looked up and created
// relative to it, so a folder on the way that is renamed or replaced by a
// symbolic link in the meantime cannot redirect what is written there.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

class TFolderHandle
{
public:
    // None, with the reason in `error`, when the host folder cannot be opened.
    static std::optional<TFolderHandle> Open(const QString &hostPath, QString &error);

    TFolderHandle(TFolderHandle &&other) noexcept = default;
    TFolderHandle &operator=(TFolderHandle &&other) noexcept = default;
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

    // A second handle on the same folder. It shares the system's handle,
    // which closes with the last of them: every use names a place relative
    // to the folder, so no handle moves another's position.
    TFolderHandle Share() const { return TFolderHandle(m_descriptor, m_path); }

    const QString &Path() const { return m_path; }
    int Descriptor() const { return m_descriptor ? m_descriptor->fd : -1; }

private:
    struct TDescriptor
    {
        explicit TDescriptor(int descriptor) : fd(descriptor) {}
        ~TDescriptor();
        TDescriptor(const TDescriptor &) = delete;
        TDescriptor &operator=(const TDescriptor &) = delete;
        const int fd;
    };

    TFolderHandle(int fd, QString path);
    TFolderHandle(std::shared_ptr<const TDescriptor> descriptor, QString path)
        : m_descriptor(std::move(descriptor)), m_path(std::move(path))
    {
    }

    std::shared_ptr<const TDescriptor> m_descriptor;
    QString m_path;
};

// Whether `path` itself (a link is not followed) is the file that `other`
// names (a link is followed).
bool IsSameFile(const QString &path, const QString &other);

// A readable form of the system's last error, after `what`: "<what>: <reason>".
QString LastSystemError(const QString &what);

// The system's own words in such an error (and in errors that add text
// before it): the text after the last ": ", which the system's texts do not
// hold. A text without ": " is returned whole.
QString SystemReasonOf(const QString &error);

} // namespace platform
