// .reg files come from backup archives and from the user. Whatever an import
// file asks for must survive Wine's file form: the changes are made to one
// hive per root, which is written and read again.
#include "RegistryTreeText.h"
#include "platform/RegFileImport.h"
#include "platform/WineRegistryFile.h"

#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

void ApplyChange(platform::RegistryKey &root, const platform::RegistryChange &change)
{
    using Kind = platform::RegistryChange::Kind;
    QStringList components = platform::SplitKeyPath(change.path);
    if (components.isEmpty())
        return; // Wine's files hold no values of the root; the store refuses them
    switch (change.kind) {
    case Kind::CreateKey:
        root.Force(components).hasSection = true;
        break;
    case Kind::SetValue:
        root.Force(components).SetValue(change.name, change.value);
        break;
    case Kind::DeleteValue:
        if (platform::RegistryKey *key = root.Find(components))
            key->RemoveValue(change.name);
        break;
    case Kind::DeleteKey: {
        const QString name = components.takeLast();
        if (platform::RegistryKey *parent = root.Find(components))
            parent->RemoveSubkey(name);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<std::vector<platform::RegistryChange>> changes = platform::ParseRegFile(content);
    if (!changes)
        return 0;
    std::map<platform::RootKey, platform::RegistryHive> hives;
    for (const platform::RegistryChange &change : *changes) {
        auto [hive, added] = hives.try_emplace(change.root);
        if (added)
            hive->second = platform::NewWineHive(QStringLiteral("REGISTRY\\Machine"));
        ApplyChange(hive->second.root, change);
    }
    for (const auto &[root, hive] : hives) {
        const std::optional<platform::RegistryHive> again = platform::ParseWineRegistry(platform::FormatWineRegistry(hive));
        if (!again || fuzzing::KeysAndValues(again->root) != fuzzing::KeysAndValues(hive.root))
            std::abort();
    }
    return 0;
}
