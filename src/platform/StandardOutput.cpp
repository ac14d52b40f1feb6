#include "platform/StandardOutput.h"

#include <cstdio>

namespace platform {

void WriteStandardOutput(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace platform
