#pragma once

// Test-time helpers of the cipher interop tests: files, CRC, and peer tools
// run for their exit code (a failing tool is an expected outcome there).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace helpers {

std::uint32_t Crc32(const QByteArray &data);

QByteArray ReadFile(const QString &path);
void WriteFile(const QString &path, const QByteArray &data);

// Runs a peer tool to its end and gives its exit code (-1 when it did not run).
int RunTool(const QString &program, const QStringList &arguments, const QString &workingFolder,
            QString *output = nullptr);

} // namespace helpers
