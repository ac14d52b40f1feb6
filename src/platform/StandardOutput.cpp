#include "platform/StandardOutput.h"

#include <cstdio>

namespace platform {

namespace {

void Write(const QString &text, std::FILE *stream)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void WriteStandardOutput(const QString &text)
{
    Write(text, stdout);
}

void WriteStandardError(const QString &text)
{
    Write(text, stderr);
}

void WriteStandardErrorLine(const QString &text)
{
    Write(text.simplified() + u'\n', stderr);
}

} // namespace platform
