#include "backup/categories/RegistryImportFilter.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RegFileExport.h"
#include "platform/RegFileImport.h"

#include <QFile>

#include <algorithm>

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

bool HasControlCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

// A report shows control characters as their pictures (U+2400 and on).
QString Printable(QString name)
{
    for (QChar &c : name)
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
    return name;
}

} // namespace

std::optional<std::vector<platform::RegistryChange>> ReadRegFileChanges(const QString &regFile)
{
    QFile input(platform::HostPath(regFile));
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    return platform::ParseRegFile(input.readAll());
}

TFilteredRegFile FilterRegFile(const QString &regFile, const TRegistryKeys &allowedKeys, const QString &filteredFile)
{
    TFilteredRegFile result;
    // What the importer itself reads is what is filtered, change by change,
    // in the order the file gives them.
    const auto changes = ReadRegFileChanges(regFile);
    if (!changes)
        return result;
    std::vector<platform::RegistryChange> allowed;
    for (const platform::RegistryChange &change : *changes) {
        // Names free of control characters keep every line of the written
        // file one line, however a reader splits lines.
        const bool keyAllowed = IsAllowed(change, allowedKeys) && !HasControlCharacter(change.path);
        if (keyAllowed && !HasControlCharacter(change.name)) {
            allowed.push_back(change);
            continue;
        }
        QString key = platform::RootKeyName(change.root) + QLatin1Char('\\') + change.path;
        if (keyAllowed)
            key += QLatin1Char('\\') + change.name;
        key = Printable(key);
        if (!result.DroppedKeys.contains(key, Qt::CaseInsensitive))
            result.DroppedKeys << key;
    }

    if (!platform::WriteFileAtomically(platform::HostPath(filteredFile), platform::FormatRegChanges(allowed)))
        return result;
    // The written file must ask for exactly the allowed changes, or nothing is imported.
    if (ReadRegFileChanges(filteredFile) != allowed) {
        QFile::remove(platform::HostPath(filteredFile));
        return result;
    }
    result.Readable = true;
    return result;
}
