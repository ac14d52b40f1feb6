#pragma once

// Test-only ZIP plumbing: builds one-entry archives byte by byte and lists the
// entries of archives that peer tools made, so the ciphers can be checked
// against those tools without the engine's own reader and writer.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace testarchive {

struct TAeRecord
{
    std::uint16_t vendorVersion = 1;
    std::uint8_t strength = 0;
    std::uint16_t method = 0;
};

struct TEntry
{
    QByteArray name;
    std::uint16_t versionNeeded = 20;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t dosDateTime = 0x5A210000; // 1 Jan 2025, 00:00
    std::uint32_t crc = 0;
    std::uint32_t uncompressedSize = 0;
    std::optional<TAeRecord> ae;
    QByteArray data; // as stored: cipher header, encrypted data, code
};

QByteArray BuildArchive(const TEntry &entry);

// Entries in central-directory order, their data cut from behind the local
// headers. Throws std::runtime_error on anything it cannot follow.
std::vector<TEntry> ReadArchive(const QByteArray &archive);

QByteArray RawInflate(const QByteArray &deflated);
std::uint32_t Crc32(const QByteArray &data);

QByteArray ReadFile(const QString &path);
void WriteFile(const QString &path, const QByteArray &data);

// Runs a peer tool to its end and gives its exit code (-1 when it did not run).
int RunTool(const QString &program, const QStringList &arguments, const QString &workingFolder,
            QString *output = nullptr);

} // namespace testarchive
