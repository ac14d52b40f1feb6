#include "backup/categories/RegistryImportFilter.h"

#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFile.h"
#include "platform/Paths.h"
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

QString ShortRootName(TRootKey root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKCR");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKCU");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKLM");
    case HKEY_USERS:
        return QStringLiteral("HKU");
    case HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKCC");
    }
    return {};
}

// The sections of the model below the key, under either spelling of its root.
QStringList SectionsBelow(const TZqRegistryFile &model, const TRegistryKey &key)
{
    const QString path = KeyComponents(key.Key).join(QLatin1Char('\\'));
    QStringList sections;
    for (const QString &root : {platform::RootKeyName(key.RootKey), ShortRootName(key.RootKey)}) {
        QStringList exported = model.ExportKey(root + QLatin1Char('\\') + path);
        exported.removeFirst(); // the header
        sections << exported;
    }
    return sections;
}

} // namespace

TFilteredRegFile FilterRegFile(const QString &regFile, const TRegistryKeys &allowedKeys, const QString &filteredFile)
{
    TFilteredRegFile result;
    const auto changes = ParseFile(regFile);
    if (!changes)
        return result;
    for (const platform::RegistryChange &change : *changes) {
        if (IsAllowed(change, allowedKeys))
            continue;
        const QString key = platform::RootKeyName(change.root) + QLatin1Char('\\') + change.path;
        if (!result.DroppedKeys.contains(key, Qt::CaseInsensitive))
            result.DroppedKeys << key;
    }

    TZqRegistryFile model(regFile);
    const bool version5 = model.Tree().Format() == TRegFileFormat::Version5;
    QStringList lines{version5 ? QStringLiteral("Windows Registry Editor Version 5.00") : QStringLiteral("REGEDIT4")};
    for (int i = 0; i < allowedKeys.Count(); ++i)
        lines << SectionsBelow(model, allowedKeys.GetKey(i));
    if (!SaveStringListToFile(lines, filteredFile, version5 ? TTextEncoding::Utf16 : TTextEncoding::Ansi))
        return result;

    // The model and the importer read a file each in their own way; what
    // counts is what the importer would apply.
    const auto filtered = ParseFile(filteredFile);
    const bool confined = filtered && std::all_of(filtered->begin(), filtered->end(),
                                                  [&](const auto &change) { return IsAllowed(change, allowedKeys); });
    if (!confined) {
        QFile::remove(platform::HostPath(filteredFile));
        return result;
    }
    result.Readable = true;
    return result;
}
