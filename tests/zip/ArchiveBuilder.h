#pragma once

#include "zip/ZipRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace fixtures {

// Builds small archives of stored or deflated entries with the engine's own record
// writers, so tests can damage them byte by byte.
class ArchiveBuilder
{
public:
    struct Entry
    {
        QString name; // with backslashes, as the engine keeps it
        QByteArray data;
        QByteArray comment;
        std::uint32_t dosTime = 0x5A2B1C3D;
        std::uint32_t attributes = 0x20;
        // The size both headers give in place of the data's own (Zip64
        // fields from 4 GiB on, also beyond 2^63 - 1).
        std::optional<quint64> declaredSize = {};
        // The uncompressed size alone given in place of the data's own.
        std::optional<quint64> declaredUncompressedSize = {};
        bool deflated = false;
    };

    ArchiveBuilder &Add(const QString &name, const QByteArray &data, const QByteArray &comment = {});
    ArchiveBuilder &Add(const Entry &entry);
    ArchiveBuilder &Prefix(const QByteArray &bytes);
    ArchiveBuilder &Comment(const QByteArray &comment);

    QByteArray Build();

    // Offsets of the last Build.
    qint64 CentralDirectoryOffset() const { return m_centralOffset; }
    qint64 EndRecordOffset() const { return m_endOffset; }
    const std::vector<qint64> &CentralHeaderOffsets() const { return m_centralHeaders; }

private:
    std::vector<Entry> m_entries;
    QByteArray m_prefix;
    QByteArray m_comment;
    qint64 m_centralOffset = 0;
    qint64 m_endOffset = 0;
    std::vector<qint64> m_centralHeaders;
};

bool WriteFile(const QString &path, const QByteArray &bytes);

} // namespace fixtures
