/*
 * Writes and parses the ZIP container by hand, with no engine code. TWriter appends little-endian
 * fields and TReader takes them back with bounds checks. BuildArchive lays out one local header,
 * its data, one central header and the end record. ReadArchive walks from the end record through
 * the central directory to each local header and cuts out the stored data. AeExtra and
 * FindAeRecord turn an optional TAeRecord into its extra block and back, and RawInflate and Crc32
 * let tests check the recovered data.
 */
#include "TestArchive.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <zlib.h>

#include <stdexcept>

namespace testarchive {

namespace {

// ZIP record signatures, written through U32 so they land in the file in little-endian byte order.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint16_t kAeTag = 0x9901;

class TWriter
{
public:
    void U16(std::uint16_t value) { Append(value); }
    void U32(std::uint32_t value) { Append(value); }
    void Bytes(const QByteArray &bytes) { m_data += bytes; }
    const QByteArray &Data() const { return m_data; }

private:
    template <typename T>
    void Append(T value)
    {
        // qToLittleEndian makes the bytes match the ZIP layout on any host.
        const T little = qToLittleEndian(value);
        m_data.append(reinterpret_cast<const char *>(&little), sizeof little);
    }
    QByteArray m_data;
};

class TReader
{
public:
    // The reader keeps a reference to data, so the array must outlive the reader.
    TReader(const QByteArray &data, qsizetype position) : m_data(data), m_position(position) {}

    std::uint16_t U16() { return qFromLittleEndian<std::uint16_t>(Take(2).constData()); }
    std::uint32_t U32() { return qFromLittleEndian<std::uint32_t>(Take(4).constData()); }
    QByteArray Take(qsizetype length)
    {
        // A negative length or a read past the end throws instead of returning short data. The
        // position moves only when a read succeeds.
        if (length < 0 || m_position + length > m_data.size())
            throw std::runtime_error("archive ends early");
        const QByteArray bytes = m_data.mid(m_position, length);
        m_position += length;
        return bytes;
    }
    void Skip(qsizetype length) { Take(length); }

private:
    const QByteArray &m_data;
    qsizetype m_position;
};

QByteArray AeExtra(const std::optional<TAeRecord> &ae)
{
    // Without an AE record the extra field stays empty.
    if (!ae)
        return {};
    TWriter writer;
    writer.U16(kAeTag);
    // Size 7 covers the fields that follow: vendor version (2 bytes), the AE vendor id (2),
    // strength (1) and the real method (2).
    writer.U16(7);
    writer.U16(ae->vendorVersion);
    writer.Bytes("AE");
    writer.Bytes(QByteArray(1, static_cast<char>(ae->strength)));
    writer.U16(ae->method);
    return writer.Data();
}

std::optional<TAeRecord> FindAeRecord(const QByteArray &extra)
{
    TReader reader(extra, 0);
    // Walks the tag/size blocks. position mirrors the reader, so the loop stops when fewer than 4
    // bytes, one block head, remain. A block whose size reaches past the end makes Skip throw.
    for (qsizetype position = 0; position + 4 <= extra.size();) {
        const std::uint16_t tag = reader.U16();
        const std::uint16_t size = reader.U16();
        // A block with the AE tag but shorter than 7 bytes is stepped over like any other block.
        if (tag == kAeTag && size >= 7) {
            TAeRecord ae;
            ae.vendorVersion = reader.U16();
            // Skips the two-byte vendor id.
            reader.Skip(2);
            ae.strength = static_cast<std::uint8_t>(reader.Take(1).at(0));
            ae.method = reader.U16();
            return ae;
        }
        reader.Skip(size);
        position += 4 + size;
    }
    return std::nullopt;
}

} // namespace

QByteArray BuildArchive(const TEntry &entry)
{
    const QByteArray extra = AeExtra(entry.ae);
    // An AE entry's headers carry 99 as the method; the entry's real method travels in the AE
    // block.
    const std::uint16_t method = entry.ae ? 99 : entry.method;
    TWriter out;
    out.U32(kLocalSignature);
    out.U16(entry.versionNeeded);
    out.U16(entry.flags);
    out.U16(method);
    out.U32(entry.dosDateTime);
    out.U32(entry.crc);
    // The compressed size is the data as stored, so for an encrypted entry it includes the cipher
    // header and the code.
    out.U32(static_cast<std::uint32_t>(entry.data.size()));
    out.U32(entry.uncompressedSize);
    out.U16(static_cast<std::uint16_t>(entry.name.size()));
    out.U16(static_cast<std::uint16_t>(extra.size()));
    out.Bytes(entry.name);
    out.Bytes(extra);
    out.Bytes(entry.data);

    // The central directory starts right behind the data. The only local header sits at offset 0,
    // which is why the central record below writes 0 as its offset.
    const auto centralOffset = static_cast<std::uint32_t>(out.Data().size());
    out.U32(kCentralSignature);
    // Version made by, the field that the central header has in front of version needed.
    out.U16(45);
    out.U16(entry.versionNeeded);
    out.U16(entry.flags);
    out.U16(method);
    out.U32(entry.dosDateTime);
    out.U32(entry.crc);
    out.U32(static_cast<std::uint32_t>(entry.data.size()));
    out.U32(entry.uncompressedSize);
    out.U16(static_cast<std::uint16_t>(entry.name.size()));
    out.U16(static_cast<std::uint16_t>(extra.size()));
    out.U16(0); // comment length
    out.U16(0); // disk number start
    out.U16(0); // internal attributes
    out.U32(32); // archive attribute
    out.U32(0); // local header offset
    out.Bytes(entry.name);
    out.Bytes(extra);
    // Size of the one central record: 46 fixed bytes plus the name and the extra. For a name of
    // "a" with no AE block that is 47.
    const auto centralSize = static_cast<std::uint32_t>(out.Data().size()) - centralOffset;

    out.U32(kEndSignature);
    // Both disk numbers are 0, then one entry on this disk and one entry in all.
    out.U16(0);
    out.U16(0);
    out.U16(1);
    out.U16(1);
    out.U32(centralSize);
    out.U32(centralOffset);
    // No archive comment.
    out.U16(0);
    return out.Data();
}

std::vector<TEntry> ReadArchive(const QByteArray &archive)
{
    const QByteArray endSignature("PK\x05\x06", 4);
    // lastIndexOf takes the last match, since the end record sits at the tail.
    const qsizetype end = archive.lastIndexOf(endSignature);
    if (end < 0)
        throw std::runtime_error("no end record");
    // Offset 10 steps over the signature, the two disk fields and the this-disk count, and lands
    // on the total entry count. The four bytes after it, the directory size, are skipped.
    TReader endRecord(archive, end + 10);
    const std::uint16_t count = endRecord.U16();
    endRecord.Skip(4);
    const std::uint32_t centralOffset = endRecord.U32();

    std::vector<TEntry> entries;
    TReader central(archive, centralOffset);
    for (int i = 0; i < count; ++i) {
        if (central.U32() != kCentralSignature)
            throw std::runtime_error("bad central header");
        TEntry entry;
        // Skips version made by.
        central.Skip(2);
        entry.versionNeeded = central.U16();
        entry.flags = central.U16();
        entry.method = central.U16();
        entry.dosDateTime = central.U32();
        entry.crc = central.U32();
        const std::uint32_t compressedSize = central.U32();
        entry.uncompressedSize = central.U32();
        const std::uint16_t nameLength = central.U16();
        const std::uint16_t extraLength = central.U16();
        const std::uint16_t commentLength = central.U16();
        // Skips disk number start, internal attributes and external attributes (2 + 2 + 4 bytes).
        central.Skip(8);
        const std::uint32_t localOffset = central.U32();
        entry.name = central.Take(nameLength);
        // entry.method keeps the header's value, 99 for AE entries, and the AE block is parsed
        // beside it.
        entry.ae = FindAeRecord(central.Take(extraLength));
        central.Skip(commentLength);

        // Sizes come from the central header, because a local header may hold zeros when a data
        // descriptor follows. The local header is read only for its own name and extra lengths,
        // which can differ from the central ones.
        TReader local(archive, localOffset);
        if (local.U32() != kLocalSignature)
            throw std::runtime_error("bad local header");
        // 22 bytes: version, flags, method, time, CRC and both sizes.
        local.Skip(22);
        const std::uint16_t localNameLength = local.U16();
        const std::uint16_t localExtraLength = local.U16();
        local.Skip(localNameLength + localExtraLength);
        entry.data = local.Take(compressedSize);
        entries.push_back(entry);
    }
    return entries;
}

QByteArray RawInflate(const QByteArray &deflated)
{
    z_stream stream{};
    // Negative window bits ask zlib for raw deflate, with no zlib header or checksum, which is the
    // form ZIP stores.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("inflateInit2 failed");
    QByteArray result;
    // The copy gives next_in a writable pointer.
    QByteArray input = deflated;
    stream.next_in = reinterpret_cast<Bytef *>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    int status = Z_OK;
    // Inflates in 32 KiB steps until zlib stops returning Z_OK. Input that ends before the final
    // block stops with Z_BUF_ERROR and is reported as damaged below; so does empty input.
    while (status == Z_OK) {
        char buffer[32768];
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        result.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    // inflateEnd runs before the status check, so the throw below leaves no zlib state behind.
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("damaged deflate data");
    return result;
}

std::uint32_t Crc32(const QByteArray &data)
{
    // A zero seed gives the standard CRC-32 that ZIP stores.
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
    // Two-minute limit. A tool that does not start, times out or crashes gives -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

} // namespace testarchive
