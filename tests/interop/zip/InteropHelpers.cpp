/*
 * File, checksum and process helpers for the cipher interop tests. ReadFile and WriteFile throw
 * std::runtime_error, so a test stops at the first file problem, while RunTool reports a failing
 * peer tool only through its return value.
 */
#include "InteropHelpers.h"

#include <QFile>
#include <QProcess>

#include <zlib.h>

#include <stdexcept>

namespace helpers {

std::uint32_t Crc32(const QByteArray &data)
{
    // A zero seed gives the plain CRC-32 that ZIP headers store; empty data gives 0.
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                            static_cast<uInt>(data.size())));
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A short write fails just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

int RunTool(const QString &program, const QStringList &arguments, const QString &workingFolder,
            QString *output)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to two minutes (120000 ms). A tool that never starts, times out or crashes gives -1
    // and leaves output untouched. Stdout and stderr arrive merged into one text.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

} // namespace helpers
