#include "zip/ZipTargetFile.h"

#include <QFile>

namespace zip {

using platform::TAtomicFile;
using platform::TFolderHandle;

bool TTargetFile::Write(std::span<const std::uint8_t> data)
{
    return m_file.Write(reinterpret_cast<const char *>(data.data()),
                        static_cast<qint64>(data.size()));
}

bool TTargetFile::Commit(bool flush)
{
    if (!m_file.Commit(flush))
        return false;
    m_index->insert(m_foldedName, m_name);
    return true;
}

TFolderIndex &TTargetFolders::IndexOf(const TFolderHandle &folder)
{
    const auto known = m_indexes.find(folder.Path());
    if (known != m_indexes.end())
        return known->second;
    TFolderIndex &index = m_indexes[folder.Path()];
    for (const QByteArray &name : folder.Names())
        index.insert(QFile::decodeName(name).toCaseFolded(), name);
    return index;
}

QByteArray TTargetFolders::ExistingName(const TFolderHandle &folder, const QString &component)
{
    const QByteArray exact = QFile::encodeName(component);
    if (folder.Entry(exact).kind != TFolderHandle::TKind::Missing)
        return exact;
    const TFolderIndex &index = IndexOf(folder);
    const auto found = index.constFind(component.toCaseFolded());
    // The index may know a name that has gone since.
    if (found != index.constEnd() && folder.Entry(*found).kind != TFolderHandle::TKind::Missing)
        return *found;
    return exact;
}

std::optional<TFolderHandle> TTargetFolders::OpenFolders(const QString &rootFolder,
                                                         const QStringList &components,
                                                         QString &error, bool create)
{
    std::optional<TFolderHandle> folder = TFolderHandle::Open(rootFolder, error);
    for (const QString &component : components) {
        if (!folder)
            return std::nullopt;
        const QByteArray name = ExistingName(*folder, component);
        const bool missing = folder->Entry(name).kind == TFolderHandle::TKind::Missing;
        std::optional<TFolderHandle> next = folder->OpenChild(name, create, error);
        if (next && missing)
            IndexOf(*folder).insert(component.toCaseFolded(), name);
        folder = std::move(next);
    }
    return folder;
}

bool TTargetFolders::CreateFolders(const QString &rootFolder, const QStringList &components,
                                   QString &error)
{
    return OpenFolders(rootFolder, components, error, true).has_value();
}

std::optional<QString> TTargetFolders::Existing(const QString &rootFolder,
                                                const QStringList &components)
{
    if (components.isEmpty())
        return std::nullopt;
    QString error;
    const std::optional<TFolderHandle> folder =
        OpenFolders(rootFolder, components.first(components.size() - 1), error, false);
    if (!folder)
        return std::nullopt;
    const QByteArray name = ExistingName(*folder, components.last());
    const TFolderHandle::TKind kind = folder->Entry(name).kind;
    if (kind == TFolderHandle::TKind::Missing || kind == TFolderHandle::TKind::Folder)
        return std::nullopt;
    return folder->Path() + QLatin1Char('/') + QFile::decodeName(name);
}

std::optional<TTargetFile> TTargetFolders::Create(const QString &rootFolder,
                                                  const QStringList &components, QString &error,
                                                  bool replaceReadOnly)
{
    if (components.isEmpty()) {
        error = QStringLiteral("No file name");
        return std::nullopt;
    }
    std::optional<TFolderHandle> folder =
        OpenFolders(rootFolder, components.first(components.size() - 1), error, true);
    if (!folder)
        return std::nullopt;
    const QByteArray name = ExistingName(*folder, components.last());
    // The rename would replace a read-only file as well; Windows refuses it.
    const TFolderHandle::TEntry existing = folder->Entry(name);
    if (!replaceReadOnly && existing.kind == TFolderHandle::TKind::File && !existing.writable) {
        error = QStringLiteral("%1/%2: read-only").arg(folder->Path(), QFile::decodeName(name));
        return std::nullopt;
    }
    TFolderIndex *index = &IndexOf(*folder);
    std::optional<TAtomicFile> file =
        TAtomicFile::Create(std::move(*folder), name, TAtomicFile::TPermissions::New, error);
    if (!file)
        return std::nullopt;
    return TTargetFile(std::move(*file), index, components.last().toCaseFolded(), name);
}

} // namespace zip
