#include "platform/StandardOutput.h"

#include <cstdio>

namespace platform {

void WriteStandardOutput(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void WriteStandardErrorLine(const QString &text)
{
    const QByteArray bytes = text.simplified().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace platform
