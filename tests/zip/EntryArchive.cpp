/*
 * Builds archives for the decoder tests from TTestEntry values, each stored, deflated, and
 * optionally encrypted with the engine's own crypto and header records. It also finds passwords
 * that every encrypted entry rejects. StoredData gives an entry's bytes as written after its local
 * header. BuildEntryArchive writes local headers with those bytes, then the central headers and
 * the end record. PasswordFailingEveryCheck reads an archive back and tries candidate passwords
 * against each entry's stored check data.
 */
#include "zip/EntryArchive.h"

#include "zip/ZipCrypto.h"
#include "zip/ZipEntryDecoder.h"
#include "zip/ZipReader.h"
#include "zip/ZipStream.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>

#include <memory>

namespace fixtures {

using namespace zip;

namespace {

// Entry data as the writer stores it: compressed, then encrypted.
QByteArray StoredData(const TTestEntry &entry, std::uint32_t crc)
{
    // Deflating comes first, so the encryption covers the compressed bytes.
    QByteArray data = entry.method == kMethodDeflated ? RawDeflate(entry.data) : entry.data;
    if (entry.cipher == kNoCipher)
        return data;
    TZipCrypto crypto;
    QByteArray stored;
    if (entry.timeChecked) {
        // The header's last plain byte is the CRC's high byte: hand over the time's.
        const TZipCryptoHeader header =
            crypto.MakeZip20Header(entry.password, (entry.dosTime & 0xFF00u) << 16);
        stored = QByteArray(reinterpret_cast<const char *>(header.data()), header.size());
    } else {
        // Other entries get their header from the cipher strength, the password and the real CRC.
        stored = crypto.MakeEncryptionHeader(static_cast<TEncryptStrength>(entry.cipher),
                                             entry.password, crc);
    }
    // The data is encrypted in place and then appended after the header.
    crypto.EncryptBlock({reinterpret_cast<std::uint8_t *>(data.data()),
                         static_cast<std::size_t>(data.size())});
    stored += data;
    // Any cipher other than PK standard gets the AES MAC appended after the data.
    if (entry.cipher != esPKStandard) {
        const TAesMac mac = crypto.AesMac();
        stored.append(reinterpret_cast<const char *>(mac.data()), mac.size());
    }
    return stored;
}

} // namespace

QByteArray RawDeflate(const QByteArray &plain)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream with no zlib header or checksum. Level 6 and
    // memLevel 8 are used.
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the output so that one Z_FINISH call completes, and the buffer is then
    // cut to total_out.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, plain.size())), '\0');
    // A copy is taken because next_in takes a non-const pointer.
    QByteArray in = plain;
    stream.next_in = reinterpret_cast<Bytef *>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

std::uint32_t Crc(const QByteArray &data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size())));
}

QByteArray BuildEntryArchive(const std::vector<TTestEntry> &entries)
{
    TMemoryStream archive;
    std::vector<std::unique_ptr<TZipHeaderInfo>> records;
    for (const TTestEntry &entry : entries) {
        auto record = std::make_unique<TZipHeaderInfo>();
        record->OEMConvert = oemNever;
        const qsizetype split = entry.name.lastIndexOf(QLatin1Char('\\')) + 1;
        record->SetEntryDirectory(entry.name.left(split));
        record->SetEntryName(entry.name.mid(split));
        // A declaredMethod other than 0xFFFF is written in place of the real method, so the header
        // can name a method that the data does not use.
        record->CompressionMethod = entry.declaredMethod != 0xFFFF ? entry.declaredMethod : entry.method;
        record->ModifDateTime = entry.dosTime;
        record->InternalFileAttributes = 0;
        // The CRC is computed over the plain data, before compression and encryption.
        record->CRC32 = Crc(entry.data);
        if (entry.cipher != kNoCipher) {
            // Time-checked entries also set the data-descriptor flag, to match the header check
            // byte taken from the time.
            record->Flag = kFlagEncrypted | (entry.timeChecked ? kFlagDataDescriptor : 0);
            record->AESStrength = static_cast<TEncryptStrength>(entry.cipher);
        }
        const QByteArray stored = StoredData(entry, record->CRC32);
        // The compressed size counts everything stored: the encryption header, the encrypted data
        // and any MAC.
        record->SetCompressedSize(stored.size());
        record->SetUncompressedSize(entry.data.size());
        record->WriteLocalHeader(archive);
        archive.WriteBytes(stored);
        records.push_back(std::move(record));
    }
    // The archive gets no prefix and no archive comment, unlike ArchiveBuilder's.
    const qint64 centralOffset = archive.Position();
    for (auto &record : records)
        record->WriteCentralHeader(archive);
    TEndCentral end;
    end.SetCentralDirOffset(centralOffset);
    end.SetCentralDirSize(archive.Position() - centralOffset);
    end.SetTotalEntries(static_cast<qint64>(records.size()));
    end.SetEntriesThisDisk(static_cast<qint64>(records.size()));
    end.Write(archive);
    return archive.Bytes();
}

QByteArray PasswordFailingEveryCheck(const QString &archivePath)
{
    TZipReader reader;
    reader.SetZipName(archivePath);
    reader.LoadArchiveDirectory();
    QFile file(archivePath);
    // The result is empty when the file cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray archive = file.readAll();
    const auto u16 = [&](qint64 at) {
        return static_cast<quint8>(archive[at]) | static_cast<quint8>(archive[at + 1]) << 8;
    };
    for (int attempt = 0;; ++attempt) {
        // Candidates falsch0, falsch1 and so on are tried in turn. Entries that are not encrypted
        // are skipped, so an archive without any encrypted entry returns falsch0.
        const QByteArray candidate = "falsch" + QByteArray::number(attempt);
        bool failsAll = true;
        for (int i = 0; i < reader.EntryCount() && failsAll; ++i) {
            if (!reader.EntryEncrypted(i))
                continue;
            const qint64 local = reader.EntryInfo(i).GetLocalHeaderOffset();
            // The data starts after the 30-byte fixed local header, the name and the extra field,
            // whose lengths sit at offsets 26 and 28. A header at 0 with a 5-byte name and an
            // 11-byte extra field gives 46.
            qint64 position = local + 30 + u16(local + 26) + u16(local + 28);
            // Serves the entry's bytes from position onward, giving fewer bytes or none at the
            // archive's end.
            const auto read = [&](std::span<std::uint8_t> target) {
                const auto count = static_cast<std::size_t>(
                    std::clamp<qint64>(archive.size() - position, 0, static_cast<qint64>(target.size())));
                std::copy_n(archive.constData() + position, count, target.begin());
                position += static_cast<qint64>(count);
                return count;
            };
            // A candidate counts only when the check reports Failed for every encrypted entry, and
            // the inner loop stops at the first entry that does not.
            failsAll = TEntryDecoder(EntryDataOf(reader.EntryInfo(i))).CheckPassword(candidate, read)
                       == TPasswordCheck::Failed;
        }
        if (failsAll)
            return candidate;
    }
}

} // namespace fixtures
