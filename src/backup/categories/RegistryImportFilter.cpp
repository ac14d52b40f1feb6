#include "backup/categories/RegistryImportFilter.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RegFileExport.h"
#include "platform/RegFileImport.h"

#include <QFile>

#include <optional>
#include <vector>

namespace {

QStringList KeyComponents(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool IsAtOrBelow(const QStringList &path, const QStringList &key)
{
    if (path.size() < key.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (path[i].compare(key[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool IsAllowed(const platform::RegistryChange &change, const TRegistryKeys &allowedKeys)
{
    const QStringList path = KeyComponents(change.path);
    for (int i = 0; i < allowedKeys.Count(); ++i) {
        const TRegistryKey key = allowedKeys.GetKey(i);
        const QStringList components = KeyComponents(key.Key);
        if (key.RootKey == change.root && !components.isEmpty() && IsAtOrBelow(path, components))
            return true;
    }
    return false;
}

std::optional<std::vector<platform::RegistryChange>> ParseFile(const QString &file)
{
    QFile input(platform::HostPath(file));
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    return platform::ParseRegFile(input.readAll());
}

} // namespace

TFilteredRegFile FilterRegFile(const QString &regFile, const TRegistryKeys &allowedKeys, const QString &filteredFile)
{
    TFilteredRegFile result;
    // What the importer itself reads is what is filtered, change by change,
    // in the order the file gives them.
    const auto changes = ParseFile(regFile);
    if (!changes)
        return result;
    std::vector<platform::RegistryChange> allowed;
    for (const platform::RegistryChange &change : *changes) {
        if (IsAllowed(change, allowedKeys)) {
            allowed.push_back(change);
            continue;
        }
        const QString key = platform::RootKeyName(change.root) + QLatin1Char('\\') + change.path;
        if (!result.DroppedKeys.contains(key, Qt::CaseInsensitive))
            result.DroppedKeys << key;
    }

    if (!platform::WriteFileAtomically(platform::HostPath(filteredFile), platform::FormatRegChanges(allowed)))
        return result;
    // The written file must ask for exactly the allowed changes, or nothing is imported.
    if (ParseFile(filteredFile) != allowed) {
        QFile::remove(platform::HostPath(filteredFile));
        return result;
    }
    result.Readable = true;
    return result;
}
