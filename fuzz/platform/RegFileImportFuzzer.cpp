// .reg files come from backup archives and from the user.
#include "platform/RegFileImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::ParseRegFile(content);
    return 0;
}
