#pragma once

// The files that extraction writes. They are created below an existing folder
// by names that come from the archive, so no part of the way may be a symbolic
// link, and each is written beside its final name (unnamed where the file
// system allows it) and put in place only when the entry passed its checks: a
// failed or killed entry never leaves a damaged file under its name, and an
// older file of that name stays until the new one is complete.

#include "platform/AtomicFile.h"
#include "platform/FolderHandle.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace zip {

// A folder's names by their case-folded form.
using TFolderIndex = QHash<QString, QByteArray>;

class TTargetFile
{
public:
    // False when fewer bytes than given could be written.
    bool Write(std::span<const std::uint8_t> data);
    // Whether the data goes to the disk while it is written; only worth it
    // for a file that Commit flushes.
    void FlushWhileWriting(bool on) { m_file.FlushWhileWriting(on); }
    void SetModified(const QDateTime &time) { m_file.SetModified(time); }
    void SetReadOnly() { m_file.SetReadOnly(); }
    // Renames the file into place (replacing what is there, a link itself
    // rather than its target); with `flush` it reaches the disk first.
    bool Commit(bool flush);
    // The final host path.
    QString Path() const { return m_file.Path(); }

private:
    friend class TTargetFolders;
    TTargetFile(platform::TAtomicFile file, TFolderIndex *index, QString foldedName,
                QByteArray name)
        : m_file(std::move(file)), m_index(index), m_foldedName(std::move(foldedName)),
          m_name(std::move(name))
    {
    }

    platform::TAtomicFile m_file;
    TFolderIndex *m_index; // the folder's index, told of the name on Commit
    QString m_foldedName;
    QByteArray m_name;
};

// The target folders of one extraction run. A name that exists with other
// letter case is reused, as the Windows side would; each folder's names are
// listed once for the run and the index follows what the run creates, so
// finding them costs no listing per file. A folder once opened stays open
// for the run, so later files go where the first one went.
class TTargetFolders
{
public:
    // `components` are the folders below `rootFolder` (a host path) and, last,
    // the file name; missing folders are created. Gives no file, and says why
    // in `error`, when the way leads through a symbolic link or cannot be
    // created, and when a read-only file of that name is in the way unless
    // `replaceReadOnly`.
    std::optional<TTargetFile> Create(const QString &rootFolder, const QStringList &components,
                                      QString &error, bool replaceReadOnly = false);

    // Creates the folders of `components` below `rootFolder` on the same
    // terms; false, with the reason in `error`, when that is not possible.
    bool CreateFolders(const QString &rootFolder, const QStringList &components, QString &error);

    // The host path of what Create would replace: a file or link found on the
    // same terms, letter case included; none when nothing but folders stands
    // there or the way is missing.
    std::optional<QString> Existing(const QString &rootFolder, const QStringList &components);

private:
    struct TFolder
    {
        platform::TFolderHandle handle;
        std::optional<TFolderIndex> index; // listed when first needed
        bool swept = false; // what killed runs left there is gone
        bool made = false;  // by this run: its index knows every name in it
    };
    struct TName
    {
        QByteArray name;
        platform::TFolderHandle::TEntry entry;
    };

    // The folder that `components` (all folders) lead to below the root,
    // creating the missing ones when `create`.
    TFolder *OpenFolders(const QString &rootFolder, const QStringList &components,
                         QString &error, bool create);
    // The name under which `component` exists in the folder, without regard
    // to letter case (the component itself when nothing matches), and what
    // stands there.
    TName ExistingName(TFolder &folder, const QString &component);
    TFolderIndex &IndexOf(TFolder &folder);

    // By the root and the components that lead there; std::map keeps the
    // folders in place for the files that refer to their indexes.
    std::map<QString, TFolder> m_folders;
    // Under a second root a folder the run made may be reached by another
    // way, whose files its index does not know.
    int m_roots = 0;
};

} // namespace zip
