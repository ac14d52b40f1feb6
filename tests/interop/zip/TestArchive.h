#pragma once

// Test-time helpers for the interop tests: files, CRC and the peer tools.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace testarchive {

std::uint32_t Crc32(const QByteArray &data);

QByteArray ReadFile(const QString &path);
void WriteFile(const QString &path, const QByteArray &data);

// Runs a peer tool to its end and gives its exit code (-1 when it did not run).
int RunTool(const QString &program, const QStringList &arguments, const QString &workingFolder,
            QString *output = nullptr);

} // namespace testarchive
