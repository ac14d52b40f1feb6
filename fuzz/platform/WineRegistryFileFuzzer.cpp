// Wine registry files come from the prefix, which any Windows program can fill.
#include "RegistryTreeText.h"
#include "platform/WineRegistryFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<platform::RegistryHive> hive = platform::ParseWineRegistry(content);
    if (!hive)
        return 0;
    // What we write must read back to the keys and values read, and then to the same text.
    const QByteArray written = platform::FormatWineRegistry(*hive);
    const std::optional<platform::RegistryHive> again = platform::ParseWineRegistry(written);
    if (!again || fuzzing::KeysAndValues(again->root) != fuzzing::KeysAndValues(hive->root))
        std::abort();
    if (platform::FormatWineRegistry(*again) != written)
        std::abort();
    return 0;
}
