#pragma once

// Archives of stored, deflated and encrypted entries, built with the engine's
// own record writers and ciphers, for the extraction tests.

#include "zip/ZipRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace fixtures {

constexpr std::uint32_t kEntryDosTime = 0x5A219C37; // 1 Jan 2025, 19:33:46
constexpr int kNoCipher = -1;

struct TTestEntry
{
    QString name; // backslashes; a folder ends in one
    QByteArray data;
    std::uint16_t method = zip::kMethodDeflated;
    int cipher = kNoCipher; // else the TEncryptStrength ordinal
    QByteArray password = "geheim";
    std::uint16_t declaredMethod = 0xFFFF; // another method for the header
    std::uint32_t dosTime = kEntryDosTime;
    // A ZIP 2.0 entry written the way streaming tools do: flag bit 3, and a
    // header checked against the high byte of the time instead of the CRC.
    bool timeChecked = false;
};

QByteArray RawDeflate(const QByteArray &plain);
std::uint32_t Crc(const QByteArray &data);
QByteArray BuildEntryArchive(const std::vector<TTestEntry> &entries);

// A wrong password that fails the password check of every encrypted entry
// of the archive file. A fixed wrong password would pass the random ZIP 2.0
// header of one entry in 256 and the AES verifier of one in 65536.
QByteArray PasswordFailingEveryCheck(const QString &archivePath);

} // namespace fixtures
