#pragma once

// The program's one way of replacing a file: the new content goes to a
// temporary file beside the target, which Commit flushes to disk and renames
// into place in one step, syncing the folder after. Until then the old file
// stays whole; a file that is never committed is deleted, so a failed or
// killed run leaves the old file as it was.
//
// Where the file system allows it, the temporary file may be unnamed until
// Commit links it into the folder: a killed run then leaves nothing behind,
// and a new file costs one name in the folder instead of two. Elsewhere, and
// for a named temporary file, a killed run cannot delete it. That file is
// named ".~<target>.<12 hex digits>.part" and stays locked while its writer
// lives (see TemporaryFiles.h), so the next replacement of the same target
// finds it unheld and removes it; an exit() of the process while it is
// written removes it too (see AbruptExit.h).

#include "platform/AbruptExit.h"
#include "platform/FolderHandle.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

class TBackgroundFlush;

class TAtomicFile
{
public:
    enum class TPermissions {
        New,          // those of a newly created file
        KeepReplaced, // those of the file it replaces, if any
    };

    enum class TStaleFiles {
        RemoveOfTarget, // what killed runs left of replacements of this target goes first
        Keep,           // the caller removes them (RemoveStaleReplacements of the folder)
    };

    enum class TTemporary {
        Named,              // always a named temporary file
        UnnamedWherePossible, // unnamed where the file system allows it, else named
    };

    // The replacement of `name` in `folder`. None, with the reason in `error`,
    // when no temporary file can be created there.
    static std::optional<TAtomicFile> Create(TFolderHandle folder, const QByteArray &name,
                                             TPermissions permissions, QString &error,
                                             TStaleFiles stale = TStaleFiles::RemoveOfTarget,
                                             TTemporary temporary = TTemporary::Named);
    // The same for a host path.
    static std::optional<TAtomicFile> Create(const QString &hostPath, TPermissions permissions,
                                             QString &error);

    ~TAtomicFile();
    TAtomicFile(TAtomicFile &&other) noexcept;
    TAtomicFile &operator=(TAtomicFile &&) = delete;

    // On (the default), a large file is flushed while it is written, so that
    // a flushing Commit waits only for the last part. Off for a file that
    // Commit will not flush: its data is left to the system's own write-back
    // and nothing waits for the disk.
    void FlushWhileWriting(bool on) { m_flushWhileWriting = on; }

    // Each false when the system refused; LastError says why.
    bool Write(const char *data, qint64 length);
    bool Seek(qint64 position);
    bool Resize(qint64 size);
    void SetModified(const QDateTime &time);
    void SetReadOnly();
    // Flushes the data to disk and keeps the file open, and locked, until
    // Commit or deletion.
    bool Sync();
    // Names another target in the same folder, before Commit.
    void SetTarget(const QByteArray &name);
    // Flushes the data to disk (when `flush`), renames the file over the
    // target, a link itself rather than its target, and syncs the folder.
    bool Commit(bool flush);

    const TFolderHandle &Folder() const { return m_folder; }

    // Whether the data is in an unnamed temporary file.
    bool IsUnnamed() const { return m_temporaryName.isEmpty(); }

    // The final host path.
    const QString &Path() const { return m_path; }
    // A host path that opens the file for reading before Commit, whatever
    // its name is by then: a second reader of what was written so far.
    QString ReadablePath() const;
    const QString &LastError() const { return m_lastError; }

private:
    TAtomicFile(TFolderHandle folder, QByteArray name, QByteArray temporaryName, int fd,
                QString path);
    bool Fail(const QString &what);
    // Gives the unnamed file its target's name, replacing what stands there.
    bool LinkIntoPlace();

    TFolderHandle m_folder;
    QByteArray m_name;
    QByteArray m_temporaryName;
    int m_fd = -1;
    QString m_path;
    QString m_lastError;
    static constexpr qint64 kFlushStep = 64 * 1024 * 1024;
    bool m_flushWhileWriting = true;
    qint64 m_unflushed = 0; // bytes written since the last flush was asked for
    std::unique_ptr<TBackgroundFlush> m_flusher;
    bool m_committed = false;
    // Last: unmarked before the folder's descriptor closes.
    std::optional<TFileInMaking> m_inMaking;
};

// Off: acts as a file system without unnamed temporary files, so every
// TAtomicFile is named (for tests of that path).
void SetUnnamedFilesAllowed(bool allowed);

// Writes the bytes through a TAtomicFile that keeps the old file's
// permissions. False with a readable error when any step fails; the target is
// then untouched.
bool WriteFileAtomically(const QString &path, const QByteArray &content, QString *error = nullptr);

// Removes the temporary files that killed runs left of replacements of the
// file (a host path); returns how many there were.
int RemoveStaleReplacements(const QString &hostPath);
// The same for every file of the folder, in one listing: for callers that
// replace many files there.
int RemoveStaleReplacements(const TFolderHandle &folder);

// Renames a complete file (host paths, same folder) over the target in one
// step and makes the rename durable; the old target stays until then. False
// with a readable error when it cannot.
bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error = nullptr);

} // namespace platform
