#pragma once

// Temporary files of this program carry names that tell them as ours, and
// their writer holds a lock (flock) on each of them for as long as it works
// on it. The system drops that lock when the writer ends, however it ends (a
// SIGKILL included), so a temporary file of ours that nobody holds was left
// by a run that is gone: the next run that writes to the same place removes
// it.

#include "platform/AbruptExit.h"
#include "platform/FolderHandle.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// Creates `name` in the folder, new and exclusive, with the given
// permissions (before the umask), and locks it. The descriptor, or -1 with
// errno set; EEXIST when the name is taken.
int CreateLockedFile(const TFolderHandle &folder, const QByteArray &name, int permissions);

// Removes the files of the folder whose names `isTemporary` accepts, that
// belong to this user and that no running writer holds; returns how many.
int RemoveStaleTemporaries(const TFolderHandle &folder,
                            const std::function<bool(const QByteArray &name)> &isTemporary);

// A random part for temporary names: twelve hexadecimal digits.
QByteArray RandomNamePart();
// Whether `part` is such a random part (older names held fewer digits).
bool IsRandomNamePart(const QByteArray &part);

// A scratch file of this program, named <prefix><12 hex digits><suffix> in
// a folder, open and locked until the object goes, which deletes it (as
// does an exit() of the process meanwhile). Making one first removes the
// stale scratch files of the same form there.
class TScratchFile
{
public:
    // None, with the reason in `error`, when no file can be made there.
    static std::optional<TScratchFile> Create(const QString &hostFolder, const QByteArray &prefix,
                                              const QByteArray &suffix, QString &error);
    ~TScratchFile();
    TScratchFile(TScratchFile &&other) noexcept;
    TScratchFile &operator=(TScratchFile &&) = delete;

    // The host path.
    const QString &Path() const { return m_path; }

private:
    TScratchFile(TFolderHandle folder, QByteArray name, int fd, QString path);

    TFolderHandle m_folder;
    QByteArray m_name;
    int m_fd = -1;
    QString m_path;
    // Last: unmarked before the folder's descriptor closes.
    TFileInMaking m_inMaking;
};

// A scratch folder of this program, named <prefix><12 hex digits> in a
// folder, locked until the object goes, which removes it with what it holds.
// Making one first removes the stale scratch folders of the same form there,
// with their content: those whose run is gone, however it ended.
class TScratchFolder
{
public:
    // None, with the reason in `error`, when no folder can be made there.
    static std::optional<TScratchFolder> Create(const QString &hostFolder, const QByteArray &prefix,
                                                QString &error);
    ~TScratchFolder();
    TScratchFolder(TScratchFolder &&other) noexcept;
    TScratchFolder &operator=(TScratchFolder &&) = delete;

    // The name in the parent folder and the host path.
    const QByteArray &Name() const { return m_name; }
    const QString &Path() const { return m_path; }

private:
    TScratchFolder(TFolderHandle parent, TFolderHandle folder, QByteArray name);

    TFolderHandle m_parent;
    // Open and locked while the object lives.
    std::optional<TFolderHandle> m_folder;
    QByteArray m_name;
    QString m_path;
};

} // namespace platform
