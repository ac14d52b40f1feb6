/*
 * Reads an archive file back for the tests in two passes over each entry. The reader loads the
 * central directory first. Then the file itself is seeked to each entry's local header to take
 * that header's fields as raw bytes. The bytes after the header go through the entry decoder with
 * the given password. ReadLocalHeader must run before Decode on the same QFile, because Decode
 * reads from wherever header reading left the file position.
 */
#include "zip/WrittenArchive.h"

#include "zip/ZipBytes.h"

#include <QFile>

#include <stdexcept>

namespace fixtures {

using namespace zip;

namespace {

// The method number ZIP stores for AES-encrypted entries.
const std::uint16_t kAes = 99;

// Reads the 30-byte fixed part, then the name and extra field that follow it, and leaves the file
// at the entry's data. The skipped U16 is the version needed, and the skipped U32 is the time and
// date.
void ReadLocalHeader(QFile &file, WrittenEntry &entry, qint64 offset)
{
    file.seek(offset);
    const QByteArray fixed = file.read(30);
    TLittleEndianReader in(fixed);
    // Any signature other than the local header's one stops the whole read with an exception.
    if (in.U32() != 0x04034B50)
        throw std::runtime_error("no local header at the entry's offset");
    in.U16();
    entry.localFlags = in.U16();
    entry.localMethod = in.U16();
    in.U32();
    entry.localCrc = in.U32();
    entry.localCompressedField = in.U32();
    entry.localUncompressedField = in.U32();
    const std::uint16_t nameLength = in.U16();
    const std::uint16_t extraLength = in.U16();
    entry.rawName = file.read(nameLength);
    entry.localExtra = file.read(extraLength);
}

// An encrypted entry whose password check fails keeps the default outcome (UnsupportedMethod) and
// empty data.
void Decode(QFile &file, WrittenEntry &entry, const TZipHeaderInfo &record, const QByteArray &password)
{
    const TEntryData data = EntryDataOf(record);
    // Gives back the count read, treating a failed read (-1) as 0 bytes.
    const auto read = [&](std::span<std::uint8_t> target) {
        return static_cast<std::size_t>(
            std::max<qint64>(0, file.read(reinterpret_cast<char *>(target.data()), static_cast<qint64>(target.size()))));
    };
    TEntryDecoder decoder(data);
    if (data.IsEncrypted()) {
        entry.passwordCheck = decoder.CheckPassword(password, read);
        if (entry.passwordCheck != TPasswordCheck::Passed)
            return;
    }
    entry.outcome = decoder
                        .Decode(read,
                                [&](std::span<const std::uint8_t> block) {
                                    entry.data.append(reinterpret_cast<const char *>(block.data()),
                                                      static_cast<qsizetype>(block.size()));
                                })
                        .outcome;
}

} // namespace

// Linear search that returns the first entry with that name, or null. The pointer stays valid only
// while entries is unchanged.
const WrittenEntry *WrittenArchive::Find(const QString &name) const
{
    for (const WrittenEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QStringList WrittenArchive::Names() const
{
    QStringList names;
    for (const WrittenEntry &entry : entries)
        names.append(entry.name);
    return names;
}

WrittenArchive ReadWrittenArchive(const QString &path, const QByteArray &password)
{
    TZipReader reader;
    reader.DoProcessMessages = false;
    reader.SetZipName(path);
    reader.LoadArchiveDirectory();
    WrittenArchive archive;
    archive.comment = reader.ArchiveComment();
    archive.totalEntries = reader.EntryCount();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the archive");
    for (int i = 0; i < reader.EntryCount(); ++i) {
        const TZipHeaderInfo &record = reader.EntryInfo(i);
        WrittenEntry entry;
        entry.name = record.FullName();
        entry.versionMadeBy = record.VersionMadeBy;
        entry.flags = record.Flag;
        // Encrypted entries with an AE record report 99 whatever CompressionMethod holds.
        entry.method = record.HasAERecord() && record.IsEncrypted() ? kAes : record.CompressionMethod;
        entry.crc = record.CRC32;
        entry.compressedSize = record.GetCompressedSize();
        entry.uncompressedSize = record.GetUncompressedSize();
        entry.hasZip64 = record.HasZip64Record();
        entry.comment = reader.EntryComment(i);
        ReadLocalHeader(file, entry, record.GetLocalHeaderOffset());
        Decode(file, entry, reader.EntryInfo(i), password);
        archive.entries.push_back(std::move(entry));
    }
    return archive;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fixtures
