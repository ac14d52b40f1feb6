/*
 * Places extracted files below a root folder by walking folder handles one component at a time.
 * Every opened folder is cached in m_folders under the root plus its case-folded components. Each
 * folder can carry an index from a case-folded name to the name actually on disk, which lets an
 * existing name that differs only in letter case be reused. Folders created by this run start with
 * an empty index and are marked made. Create opens or creates the parent folders, refuses a
 * read-only file unless told otherwise, sweeps stale replacements once per folder, and returns a
 * TTargetFile. That file's Commit adds its name to the folder's index once the TAtomicFile commit
 * succeeds.
 */
#include "zip/ZipTargetFile.h"

#include <QFile>

namespace zip {

using platform::TAtomicFile;
using platform::TFolderHandle;

bool TTargetFile::Write(std::span<const std::uint8_t> data)
{
    // The byte span is handed to the atomic file as characters, and its result is passed back
    // unchanged.
    return m_file.Write(reinterpret_cast<const char *>(data.data()),
                        static_cast<qint64>(data.size()));
}

bool TTargetFile::Commit(bool flush)
{
    // The index learns the name only after a successful commit, so a failed entry adds no name.
    if (!m_file.Commit(flush))
        return false;
    m_index->insert(m_foldedName, m_name);
    return true;
}

TFolderIndex &TTargetFolders::IndexOf(TFolder &folder)
{
    // The folder is listed once, on first need. If two names differ only in letter case, the later
    // one listed replaces the earlier in the index.
    if (!folder.index) {
        folder.index.emplace();
        for (const QByteArray &name : folder.handle.Names())
            folder.index->insert(QFile::decodeName(name).toCaseFolded(), name);
    }
    return *folder.index;
}

TTargetFolders::TName TTargetFolders::ExistingName(TFolder &folder, const QString &component)
{
    const QByteArray exact = QFile::encodeName(component);
    // Under a single root, a made folder's index is taken as complete. A match found there is
    // checked with one Entry call on that name, and no listing or exact-name query is made.
    if (folder.made && m_roots == 1) {
        // Only what the run put there can be there: no need to ask the system.
        const auto found = folder.index->constFind(component.toCaseFolded());
        const TFolderHandle::TEntry entry =
            found != folder.index->constEnd() ? folder.handle.Entry(*found) : TFolderHandle::TEntry{};
        return {entry.kind != TFolderHandle::TKind::Missing ? *found : exact, entry};
    }
    // The exact spelling is tried first, so an exact match wins over any case variant.
    const TFolderHandle::TEntry entry = folder.handle.Entry(exact);
    if (entry.kind != TFolderHandle::TKind::Missing)
        return {exact, entry};
    const TFolderIndex &index = IndexOf(folder);
    const auto found = index.constFind(component.toCaseFolded());
    if (found != index.constEnd()) {
        // The index may know a name that has gone since.
        const TFolderHandle::TEntry other = folder.handle.Entry(*found);
        if (other.kind != TFolderHandle::TKind::Missing)
            return {*found, other};
    }
    // When nothing matches, the exact spelling is returned together with its Missing entry.
    return {exact, entry};
}

TTargetFolders::TFolder *TTargetFolders::OpenFolders(const QString &rootFolder,
                                                     const QStringList &components,
                                                     QString &error, bool create)
{
    // The key starts with the root exactly as given. Components are appended case-folded, so
    // "Docs/Img" and "docs/IMG" share one cache entry, for example "/out/docs/img".
    QString key = rootFolder;
    const auto root = m_folders.find(key);
    TFolder *folder = root != m_folders.end() ? &root->second : nullptr;
    if (!folder) {
        std::optional<TFolderHandle> handle = TFolderHandle::Open(rootFolder, error);
        if (!handle)
            return nullptr;
        // Each root is opened once, and m_roots counts the distinct root keys.
        folder = &m_folders.emplace(key, TFolder{std::move(*handle), std::nullopt}).first->second;
        ++m_roots;
    }
    for (const QString &component : components) {
        key += QLatin1Char('/') + component.toCaseFolded();
        const auto known = m_folders.find(key);
        if (known != m_folders.end()) {
            folder = &known->second;
            continue;
        }
        const TName name = ExistingName(*folder, component);
        const bool missing = name.entry.kind == TFolderHandle::TKind::Missing;
        // Without create, a missing component ends the walk and the error names the parent path.
        if (missing && !create) {
            error = QStringLiteral("%1/%2: missing").arg(folder->handle.Path(), component);
            return nullptr;
        }
        bool created = false;
        // The child is opened by the name found on disk, so an existing folder with another letter
        // case is reused.
        std::optional<TFolderHandle> next = folder->handle.OpenChild(name.name, create, error, &created);
        if (!next)
            return nullptr;
        // The new name goes into the parent's index so that later lookups find it without listing
        // again.
        if (missing)
            IndexOf(*folder).insert(component.toCaseFolded(), name.name);
        // A folder this run made holds nothing yet: no listing, nothing stale.
        folder = &m_folders
                      .emplace(key, created ? TFolder{std::move(*next), TFolderIndex(), true, true}
                                            : TFolder{std::move(*next), std::nullopt})
                      .first->second;
    }
    return folder;
}

bool TTargetFolders::CreateFolders(const QString &rootFolder, const QStringList &components,
                                   QString &error)
{
    return OpenFolders(rootFolder, components, error, true) != nullptr;
}

std::optional<QString> TTargetFolders::Existing(const QString &rootFolder,
                                                const QStringList &components)
{
    if (components.isEmpty())
        return std::nullopt;
    QString error;
    // All components but the last lead to the parent folder, and the walk does not create
    // anything.
    TFolder *folder = OpenFolders(rootFolder, components.first(components.size() - 1), error, false);
    if (!folder)
        return std::nullopt;
    const TName name = ExistingName(*folder, components.last());
    // A folder, or nothing at all, at that name is something Create would not replace, so no path
    // is given.
    if (name.entry.kind == TFolderHandle::TKind::Missing
        || name.entry.kind == TFolderHandle::TKind::Folder)
        return std::nullopt;
    // The path uses the name as it exists on disk, with its own letter case.
    return folder->handle.Path() + QLatin1Char('/') + QFile::decodeName(name.name);
}

std::optional<TTargetFile> TTargetFolders::Create(const QString &rootFolder,
                                                  const QStringList &components, QString &error,
                                                  bool replaceReadOnly)
{
    if (components.isEmpty()) {
        error = QStringLiteral("No file name");
        return std::nullopt;
    }
    // Unlike Existing, this call creates the missing parent folders.
    TFolder *folder = OpenFolders(rootFolder, components.first(components.size() - 1), error, true);
    if (!folder)
        return std::nullopt;
    const TName name = ExistingName(*folder, components.last());
    // The rename would replace a read-only file as well; Windows refuses it.
    if (!replaceReadOnly && name.entry.kind == TFolderHandle::TKind::File && !name.entry.writable) {
        error = QStringLiteral("%1/%2: read-only").arg(folder->handle.Path(), QFile::decodeName(name.name));
        return std::nullopt;
    }
    // Once per folder and run, not per file: a folder may take many files.
    if (!folder->swept) {
        platform::RemoveStaleReplacements(folder->handle);
        folder->swept = true;
    }
    // The file is created under the name found on disk, so a case variant that is already there
    // gets replaced rather than duplicated.
    std::optional<TAtomicFile> file = TAtomicFile::Create(folder->handle.Share(), name.name,
                                                          TAtomicFile::TPermissions::New, error,
                                                          TAtomicFile::TStaleFiles::Keep,
                                                          TAtomicFile::TTemporary::UnnamedWherePossible);
    if (!file)
        return std::nullopt;
    // The file keeps a pointer to the folder's index; std::map nodes do not move, so the pointer
    // stays valid while other folders are added.
    return TTargetFile(std::move(*file), &IndexOf(*folder), components.last().toCaseFolded(),
                       name.name);
}

} // namespace zip
