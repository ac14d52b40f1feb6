/*
 * Implements the test archive builder. Add, Prefix and Comment only record entries and options,
 * and Build turns them into archive bytes with the engine's header records. Build writes the
 * prefix, then each entry's local header and payload, then the central headers and the end record.
 * It keeps the offsets of the central directory, of each central header and of the end record, so
 * that tests can patch them. WriteFile stores such bytes to disk.
 */
#include "zip/ArchiveBuilder.h"

#include "zip/EntryArchive.h"

#include <QFile>

#include <zlib.h>

#include <memory>

namespace fixtures {

// Makes an entry with the default time, attributes and sizes, stored rather than deflated.
ArchiveBuilder &ArchiveBuilder::Add(const QString &name, const QByteArray &data, const QByteArray &comment)
{
    Entry entry;
    entry.name = name;
    entry.data = data;
    entry.comment = comment;
    return Add(entry);
}

ArchiveBuilder &ArchiveBuilder::Add(const Entry &entry)
{
    m_entries.push_back(entry);
    return *this;
}

ArchiveBuilder &ArchiveBuilder::Prefix(const QByteArray &bytes)
{
    m_prefix = bytes;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::Comment(const QByteArray &comment)
{
    m_comment = comment;
    return *this;
}

QByteArray ArchiveBuilder::Build()
{
    zip::TMemoryStream stream;
    // Offsets count from the start of the stream, so every recorded offset includes the prefix
    // bytes.
    stream.WriteBytes(m_prefix);
    std::vector<std::unique_ptr<zip::TZipHeaderInfo>> records;
    for (const Entry &entry : m_entries) {
        auto record = std::make_unique<zip::TZipHeaderInfo>();
        record->OEMConvert = zip::oemFlexible;
        // Splits at the last backslash: "dir\\sub\\a.txt" gives directory "dir\\sub\\" and name
        // "a.txt". With no backslash, lastIndexOf gives -1, so split is 0 and the directory is
        // empty.
        const qsizetype split = entry.name.lastIndexOf(QLatin1Char('\\')) + 1;
        record->SetEntryDirectory(entry.name.left(split));
        record->SetEntryName(entry.name.mid(split));
        record->CompressionMethod = entry.deflated ? zip::kMethodDeflated : zip::kMethodStored;
        record->ModifDateTime = entry.dosTime;
        record->ExternalFileAttributes = entry.attributes;
        record->InternalFileAttributes = 0;
        // The CRC covers the uncompressed data, whatever the method.
        record->CRC32 = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), static_cast<uInt>(entry.data.size())));
        const QByteArray payload = entry.deflated ? RawDeflate(entry.data) : entry.data;
        // The compressed size is declaredSize or else the payload length. The uncompressed size is
        // declaredUncompressedSize, else declaredSize, else the data length, so declaredSize alone
        // sets both sizes.
        record->SetCompressedSize(static_cast<qint64>(entry.declaredSize.value_or(quint64(payload.size()))));
        record->SetUncompressedSize(static_cast<qint64>(
            entry.declaredUncompressedSize.value_or(entry.declaredSize.value_or(quint64(entry.data.size())))));
        record->SetEntryComment(entry.comment);
        record->WriteLocalHeader(stream);
        stream.WriteBytes(payload);
        // Records are kept so that the central headers can be written after all the data, with the
        // same fields.
        records.push_back(std::move(record));
    }
    zip::TEndCentral end;
    m_centralOffset = stream.Position();
    // Cleared so that a second Build does not append to the offsets of the first.
    m_centralHeaders.clear();
    for (auto &record : records) {
        m_centralHeaders.push_back(stream.Position());
        record->WriteCentralHeader(stream);
    }
    end.SetCentralDirOffset(m_centralOffset);
    end.SetCentralDirSize(stream.Position() - m_centralOffset);
    end.SetTotalEntries(static_cast<qint64>(records.size()));
    end.SetEntriesThisDisk(static_cast<qint64>(records.size()));
    end.SetComment(m_comment);
    m_endOffset = stream.Position();
    end.Write(stream);
    return stream.Bytes();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens, is truncated, and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace fixtures
