#pragma once

// A file that extraction writes. It is created below an existing folder by
// names that come from the archive, so no part of the way may be a symbolic
// link, and it is written beside its final name and renamed into place only
// when the entry passed its checks: a failed entry never leaves a damaged
// file, and an older file of that name stays until the new one is complete.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

namespace zip {

class TTargetFile
{
public:
    // `components` are the folders below `rootFolder` (a host path) and, last,
    // the file name; missing folders are created. A component that exists
    // with other letter case is reused, as the Windows side would. Gives no
    // file, and says why in `error`, when the way leads through a symbolic
    // link or cannot be created, and when a read-only file of that name is in
    // the way unless `replaceReadOnly`.
    static std::optional<TTargetFile> Create(const QString &rootFolder,
                                             const QStringList &components, QString &error,
                                             bool replaceReadOnly = false);

    // Creates the folders of `components` below `rootFolder` on the same
    // terms; false, with the reason in `error`, when that is not possible.
    static bool CreateFolders(const QString &rootFolder, const QStringList &components,
                              QString &error);

    // The host path of what Create would replace: a file or link found on the
    // same terms, letter case included; none when nothing but folders stands
    // there or the way is missing.
    static std::optional<QString> Existing(const QString &rootFolder,
                                           const QStringList &components);

    ~TTargetFile();
    TTargetFile(TTargetFile &&) noexcept = default;
    TTargetFile &operator=(TTargetFile &&) = delete;

    // False when fewer bytes than given could be written.
    bool Write(std::span<const std::uint8_t> data);
    void SetModified(const QDateTime &time);
    void SetReadOnly();
    // Renames the file into place (replacing what is there, a link itself
    // rather than its target); with `flush` it reaches the disk first.
    bool Commit(bool flush);
    // The final host path (valid after Commit).
    QString Path() const { return m_path; }

private:
    TTargetFile() = default;

    class TDescriptor
    {
    public:
        explicit TDescriptor(int fd = -1) : m_fd(fd) {}
        ~TDescriptor();
        TDescriptor(TDescriptor &&other) noexcept;
        TDescriptor &operator=(TDescriptor &&other) noexcept;
        int Get() const { return m_fd; }
        bool IsOpen() const { return m_fd >= 0; }
        void Close();

    private:
        int m_fd;
    };

    // The folder that `components` (all folders) lead to below the root,
    // creating the missing ones when `create`.
    static std::optional<TDescriptor> OpenFolders(const QString &rootFolder,
                                                  const QStringList &components, QString &path,
                                                  QString &error, bool create = true);

    TDescriptor m_folder;
    TDescriptor m_file;
    QByteArray m_temporaryName;
    QByteArray m_name;
    QString m_path;
    bool m_committed = false;
};

} // namespace zip
