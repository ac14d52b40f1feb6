#pragma once

// Reads back what the writer wrote, independently of its records: every
// entry's central record as the reader loads it, the fields of its local
// header as they stand in the file, and its data through the extraction
// path (decrypted with the password).

#include "zip/ZipReader.h"
#include "zip/ZipEntryDecoder.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fixtures {

struct WrittenEntry
{
    QString name;          // full name as the reader loads it
    std::uint16_t versionMadeBy = 0;
    std::uint16_t flags = 0;        // central header
    std::uint16_t method = 0;       // central header, as stored (99 for AES)
    std::uint32_t crc = 0;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    bool hasZip64 = false;          // the central header carries a Zip64 block
    QByteArray comment;
    // The local header as it stands in the file.
    std::uint16_t localFlags = 0;
    std::uint16_t localMethod = 0;
    std::uint32_t localCrc = 0;
    std::uint32_t localCompressedField = 0;
    std::uint32_t localUncompressedField = 0;
    QByteArray localExtra;
    QByteArray rawName;
    zip::TEntryOutcome outcome = zip::TEntryOutcome::UnsupportedMethod;
    zip::TPasswordCheck passwordCheck = zip::TPasswordCheck::Passed;
    QByteArray data;
};

struct WrittenArchive
{
    std::vector<WrittenEntry> entries;
    QByteArray comment;
    qint64 totalEntries = 0;

    const WrittenEntry *Find(const QString &name) const;
    QStringList Names() const;
};

WrittenArchive ReadWrittenArchive(const QString &path, const QByteArray &password = {});

QByteArray ReadAll(const QString &path);

} // namespace fixtures
