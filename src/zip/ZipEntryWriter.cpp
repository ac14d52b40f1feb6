/*
 * Writes entries one at a time into an output stream: new entries from a source stream (stored or
 * deflated on one thread or several, optionally encrypted with ZIP 2.0 or AES), folder entries,
 * and entries copied unchanged from another archive. For a new entry, WriteFile writes a
 * provisional local header, any cipher header, the data and any AES MAC, then seeks back and
 * rewrites the header with the real CRC and sizes, so that header must keep its length. When the
 * source changes while it is read, the output is cut back and the entry is written again, up to
 * kAttempts times. The block buffer, the sequential deflater and the parallel deflater are kept
 * between entries and reused while their settings match.
 */
#include "zip/ZipEntryWriter.h"

#include "zip/Zip20ParallelCipher.h"
#include "zip/ZipBytes.h"
#include "zip/ZipCrc32.h"
#include "zip/ZipDeflate.h"
#include "zip/ZipParallelDeflate.h"
#include "zip/ZipStreamCrc.h"
#include "zip/ZipTexts.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace zip {

namespace {

// Levels 0 to 2 get the super-fast flag, 8 and above the maximum flag, and the levels between get
// neither; level 5, for example, gives 0.
std::uint16_t LevelFlags(int packLevel)
{
    if (packLevel <= 2)
        return kFlagSuperFast;
    return packLevel >= 8 ? kFlagMaximum : 0;
}

int AvailableThreads(int setting)
{
    // A setting of zero or less means one thread per hardware thread. The max with 1 covers
    // hardware_concurrency reporting 0.
    return setting > 0 ? setting : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

// Threads worth starting for a source: none beyond one per block.
int DeflateThreads(int setting, qint64 sourceSize)
{
    // A ceiling division: 2.5 blocks of source count as 3, so at most 3 threads. An empty source
    // gives 0 blocks and so 0 threads, which sends WriteData down the single-thread path.
    const qint64 blocks = (sourceSize + TZipEntryWriter::kBlockLength - 1) / TZipEntryWriter::kBlockLength;
    return static_cast<int>(std::min<qint64>(AvailableThreads(setting), blocks));
}

std::span<std::uint8_t> Bytes(QByteArray &data, qint64 length)
{
    return {reinterpret_cast<std::uint8_t *>(data.data()), static_cast<std::size_t>(length)};
}

// Sizes for the local header. Once the first header carried the Zip64 block,
// the second one carries it too, with both sizes, so its length stays.
void SetLocalSizes(TZipHeaderInfo &record, bool zip64Block, qint64 compressed, qint64 uncompressed)
{
    record.SetCompressedSize(compressed);
    record.SetUncompressedSize(uncompressed);
    // The size goes into the Zip64 record, and the 32-bit field becomes the all-ones marker. This
    // holds even when the final size is small, because the rewritten header must match the first
    // header's length.
    if (zip64Block && record.UncompressedSize != kAllOnes32) {
        record.GetZip64Record().UncompressedSize = static_cast<std::uint64_t>(uncompressed);
        record.UncompressedSize = kAllOnes32;
    }
}

// The extra blocks of an old local header that a copy keeps: all but the
// Zip64 and AE blocks, which the record writes afresh.
QByteArray KeptExtraBlocks(const QByteArray &extra)
{
    QByteArray kept;
    TLittleEndianReader blocks(extra);
    // Each block is a 16-bit tag and a 16-bit size, then its data. The walk stops at a block that
    // runs past the end, and that block is dropped. For example, a 9-byte block with some other
    // tag followed by a Zip64 block keeps just those 9 bytes.
    while (blocks.Remaining() >= 4) {
        const qsizetype start = blocks.Position();
        const std::uint16_t tag = blocks.U16();
        const std::uint16_t size = blocks.U16();
        blocks.Skip(size);
        if (blocks.Overrun())
            break;
        if (tag != kZip64Tag && tag != kAesTag)
            kept += extra.mid(start, 4 + size);
    }
    return kept;
}

} // namespace

TZipEntryWriter::TZipEntryWriter(TStream &output)
    : m_output(output), m_block(static_cast<qsizetype>(kBlockLength), Qt::Uninitialized)
{
}

TZipEntryWriter::~TZipEntryWriter() = default;

TZipDeflater &TZipEntryWriter::Deflater(int level)
{
    // The cached deflater is reused only when it has the same level and its Reset succeeds;
    // otherwise a new one replaces it.
    if (!m_deflater || m_deflaterLevel != level || !m_deflater->Reset()) {
        m_deflater = std::make_unique<TZipDeflater>(level);
        m_deflaterLevel = level;
    }
    return *m_deflater;
}

TEntryWriteResult TZipEntryWriter::WriteFile(TZipHeaderInfo &record, TStream &source,
                                             const TEntryWriteOptions &options)
{
    const bool encrypted = !options.password.isEmpty();
    const bool store = options.store || options.packLevel == 0;
    const qint64 offset = m_output.Position();
    // Reserving the Zip64 block up front comes from the size before reading. A source that grows
    // past 32 bits while it is read is caught after the data and written again with the block.
    bool zip64Block = source.Size() >= kZip64Reserve;

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A retry rewinds the source and truncates the output back to where this entry's header
        // began, discarding the previous attempt.
        if (attempt > 0) {
            source.Seek(0, soBeginning);
            m_output.Seek(offset, soBeginning);
            m_output.SetSize(offset);
        }

        record.CompressionMethod = store ? kMethodStored : kMethodDeflated;
        // Of the previous flags, only the UTF-8 flag survives; the level flags are recomputed, and
        // the encrypted flag is added below when a password is given.
        record.Flag = static_cast<std::uint16_t>((record.Flag & kFlagUtf8) | LevelFlags(options.packLevel));
        if (encrypted) {
            record.Flag |= kFlagEncrypted;
            record.AESStrength = options.strength;
        }
        // ZIP 2.0 needs the CRC before the data: its header ends in it.
        const bool zip20 = encrypted && options.strength == esPKStandard;
        std::optional<TMemoryStream> kept;
        const TPass crcPass = zip20 ? ComputeCrc(source, options.threads, kept) : TPass{};
        record.CRC32 = crcPass.crc;
        // For now the sizes are zero, or all-ones when the Zip64 block is reserved. That makes the
        // first header as long as the one RewriteLocalHeader writes later.
        SetLocalSizes(record, zip64Block, 0, zip64Block ? kAllOnes32 : 0);
        record.WriteLocalHeader(m_output);
        const qint64 headerLength = m_output.Position() - offset;

        TZipCrypto crypto;
        if (zip20) {
            TZipCryptoHeader header = crypto.MakeZip20Header(options.password, crcPass.crc);
            WriteBlock({header.data(), header.size()}, {});
        } else if (encrypted) {
            QByteArray header = crypto.MakeAesHeader(options.strength, options.password);
            WriteBlock(Bytes(header, header.size()), {});
        }
        // The data start is taken before the cipher header. As a result, the compressed size below
        // counts the cipher header, the data and any AES MAC.
        const qint64 dataStart = offset + headerLength;
        const TPass dataPass = WriteData(kept ? *kept : source, options, crypto);
        if (encrypted && !zip20) {
            TAesMac mac = crypto.AesMac();
            WriteBlock({mac.data(), mac.size()}, {});
        }
        const qint64 compressed = m_output.Position() - dataStart;

        // The source changed between the CRC pass and the data pass, so the cipher header's check
        // no longer matches and the whole entry is written again.
        if (zip20 && dataPass.crc != crcPass.crc)
            continue; // the check byte in the header no longer fits the data
        // The comparison is >=, so a size of exactly 0xFFFFFFFF also needs Zip64, since that value
        // is the marker itself.
        if (!zip64Block && (dataPass.read >= kAllOnes32 || compressed >= kAllOnes32)) {
            zip64Block = true; // the file grew past what the first header can describe
            continue;
        }
        record.CRC32 = dataPass.crc;
        SetLocalSizes(record, zip64Block, compressed, dataPass.read);
        RewriteLocalHeader(record, headerLength);
        // SetLocalSizes may have left the all-ones marker in the 32-bit field. This puts the real
        // size back into the record after the header is on disk.
        record.SetUncompressedSize(dataPass.read);
        return TEntryWriteResult::Written;
    }
    // All attempts saw a changing source, so nothing of this entry stays in the output.
    m_output.Seek(offset, soBeginning);
    m_output.SetSize(offset);
    return TEntryWriteResult::SourceUnstable;
}

void TZipEntryWriter::WriteFolder(TZipHeaderInfo &record)
{
    record.CompressionMethod = kMethodStored;
    record.CRC32 = 0;
    record.SetCompressedSize(0);
    record.SetUncompressedSize(0);
    record.WriteLocalHeader(m_output);
}

TZipEntryWriter::TPass TZipEntryWriter::ComputeCrc(TStream &source, int threadSetting,
                                                    std::optional<TMemoryStream> &kept)
{
    TPass pass;
    // Reads up to one block into memory. Filling the whole block means the source grew past its
    // reported size, so it is treated as a large file and read again from the start.
    if (source.Size() < kBlockLength) {
        QByteArray data(static_cast<qsizetype>(kBlockLength), Qt::Uninitialized);
        for (qint64 got; pass.read < kBlockLength
                         && (got = source.Read(data.data() + pass.read, kBlockLength - pass.read)) > 0;)
            pass.read += got;
        if (pass.read < kBlockLength) {
            data.truncate(static_cast<qsizetype>(pass.read));
            pass.crc = Crc32(0, Bytes(data, pass.read));
            kept.emplace(std::move(data));
            return pass;
        }
        // It grew beyond a block meanwhile: read it as a large file.
        source.Seek(0, soBeginning);
        pass = {};
    }
    // ParallelStreamCrc leaves the source position unchanged. The sequential fallback below reads
    // to the end, so it has to seek back to 0 itself.
    if (const std::optional<TStreamCrc> whole =
            ParallelStreamCrc(source, DeflateThreads(threadSetting, source.Size()))) {
        pass.crc = whole->crc;
        pass.read = whole->length;
        return pass; // the stream's position did not move
    }
    for (qint64 got; (got = source.Read(m_block.data(), kBlockLength)) > 0;) {
        pass.crc = Crc32(pass.crc, Bytes(m_block, got));
        pass.read += got;
    }
    source.Seek(0, soBeginning);
    return pass;
}

qint64 TZipEntryWriter::ReadBlock(TStream &source, qint64 readSoFar)
{
    // A negative result from Read is treated as end of data. onRead receives the running total,
    // not the block length.
    const qint64 got = std::max<qint64>(0, source.Read(m_block.data(), kBlockLength));
    if (got > 0 && m_events.onRead)
        m_events.onRead(readSoFar + got);
    return got;
}

TZipEntryWriter::TPass TZipEntryWriter::WriteData(TStream &source, const TEntryWriteOptions &options,
                                                  TZipCrypto &crypto)
{
    TPass pass;
    const TCipher cipher = Cipher(options, crypto);
    const bool store = options.store || options.packLevel == 0;
    if (store) {
        for (qint64 got; (got = ReadBlock(source, pass.read)) > 0;) {
            pass.crc = Crc32(pass.crc, Bytes(m_block, got));
            pass.read += got;
            WriteBlock(Bytes(m_block, got), cipher);
        }
        return pass;
    }
    const bool levelInRange = options.packLevel >= 1 && options.packLevel <= 9;
    // Parallel deflation needs more than one useful thread and a level from 1 to 9; any other
    // level goes to the single deflater.
    if (DeflateThreads(options.threads, source.Size()) > 1 && levelInRange)
        return WriteDeflatedInParallel(source, options, cipher, crypto, AvailableThreads(options.threads));
    TZipDeflater &deflater = Deflater(options.packLevel);
    const auto write = [&](std::span<std::uint8_t> block) { WriteBlock(block, cipher); };
    bool ok = deflater.IsReady();
    for (qint64 got; ok && (got = ReadBlock(source, pass.read)) > 0;) {
        pass.crc = Crc32(pass.crc, Bytes(m_block, got));
        pass.read += got;
        ok = deflater.Feed(Bytes(m_block, got), write);
    }
    // A failed Feed stops the loop early, and Finish is then skipped. Either failure raises the
    // same compression error.
    if (!ok || !deflater.Finish(write))
        throw EZCompressionError(QStringLiteral("error"));
    return pass;
}

TZipEntryWriter::TPass TZipEntryWriter::WriteDeflatedInParallel(TStream &source, const TEntryWriteOptions &options,
                                                                 const TCipher &cipher, const TZipCrypto &crypto,
                                                                 int threads)
{
    static_assert(TZipParallelDeflater::kBlockLength == static_cast<std::size_t>(kBlockLength));
    TPass pass;
    // The engine's own cipher runs on the workers: ZIP 2.0 on several blocks
    // at once, AES in order. A handler of the caller only ever runs on the
    // caller's thread.
    const bool cipherOnWorkers = cipher && !options.encrypt;
    std::optional<TZip20ParallelCipher> zip20;
    // Taken from the entry before, and kept for the next one only when this
    // stream ends well: a stream cut short leaves blocks in its slots.
    std::unique_ptr<TZipParallelDeflater> parallel = std::move(m_parallel);
    if (!parallel || m_parallelLevel != options.packLevel || m_parallelThreads != threads) {
        parallel = std::make_unique<TZipParallelDeflater>(options.packLevel, threads);
        m_parallelLevel = options.packLevel;
        m_parallelThreads = threads;
    }
    TZipParallelDeflater &deflater = *parallel;
    if (cipherOnWorkers && options.strength == esPKStandard)
        deflater.Restart(zip20.emplace(crypto.Zip20Keys()));
    else
        deflater.Restart(cipherOnWorkers ? cipher : TCipher{});
    const TCipher &onCaller = cipherOnWorkers ? TCipher{} : cipher;
    const auto write = [&](std::span<std::uint8_t> block) { WriteBlock(block, onCaller); };
    bool compressed = false;
    // The ReadAt path keeps its own position counter and refills each block until it is full or
    // the source ends; a short block means the end.
    if (source.ReadsAtPositions()) {
        // The source is read on a thread of its own, so that this thread
        // only passes the compressed blocks on.
        qint64 position = source.Position();
        const auto read = [&source, &position](std::span<std::uint8_t> block) {
            std::size_t filled = 0;
            for (qint64 got; filled < block.size()
                             && (got = source.ReadAt(position, block.data() + filled,
                                                     static_cast<qint64>(block.size() - filled)))
                                    > 0;) {
                filled += static_cast<std::size_t>(got);
                position += got;
            }
            return filled;
        };
        compressed = deflater.Compress(read, write, [&](std::uint64_t passedOn) {
            pass.read = static_cast<qint64>(passedOn);
            if (m_events.onRead)
                m_events.onRead(pass.read);
        });
    } else {
        for (;;) {
            // NextInput may first pass finished compressed blocks to write, which frees a slot to
            // read into.
            const std::span<std::uint8_t> input = deflater.NextInput(write);
            const qint64 got = std::max<qint64>(0, source.Read(input.data(), kBlockLength));
            if (got == 0)
                break;
            pass.read += got;
            if (m_events.onRead)
                m_events.onRead(pass.read);
            deflater.Push(static_cast<std::size_t>(got), write);
        }
        compressed = deflater.Finish(write);
    }
    if (!compressed)
        throw EZCompressionError(QStringLiteral("error"));
    // The CRC comes from the deflater, which sees every uncompressed byte it compresses.
    pass.crc = deflater.Crc();
    // This must happen before returning: the local zip20 cipher ends with this call, while the
    // deflater lives on in m_parallel.
    deflater.Restart(); // lets go of this entry's cipher
    m_parallel = std::move(parallel);
    return pass;
}

TZipEntryWriter::TCipher TZipEntryWriter::Cipher(const TEntryWriteOptions &options, TZipCrypto &crypto)
{
    if (options.password.isEmpty())
        return {};
    if (options.encrypt)
        return options.encrypt;
    // Captures crypto by reference, so the returned cipher may be used only while WriteFile's
    // crypto exists.
    return [&crypto](std::span<std::uint8_t> block) { crypto.EncryptBlock(block); };
}

void TZipEntryWriter::WriteBlock(std::span<std::uint8_t> block, const TCipher &cipher)
{
    // The cipher encrypts the block in place before it is written, so the caller's buffer holds
    // ciphertext afterwards.
    if (cipher)
        cipher(block);
    m_output.WriteBuffer(block.data(), static_cast<qint64>(block.size()));
    if (m_events.onWritten)
        m_events.onWritten();
}

void TZipEntryWriter::RewriteLocalHeader(TZipHeaderInfo &record, qint64 headerLength)
{
    const qint64 end = m_output.Position();
    const qint64 offset = record.GetLocalHeaderOffset();
    // Rewrites the header at the record's own offset and then returns to the end of the data. The
    // assertion guards the data that directly follows the header.
    m_output.Seek(offset, soBeginning);
    record.WriteLocalHeader(m_output);
    ZqAssert(m_output.Position() - offset == headerLength,
             QStringLiteral("The local header changed its length"));
    m_output.Seek(end, soBeginning);
}

void TZipEntryWriter::CopyEntry(TZipHeaderInfo &record, TStream &archive)
{
    archive.Seek(record.GetLocalHeaderOffset(), soBeginning);
    char fixed[kLocalHeaderFixedSize];
    archive.ReadBuffer(fixed, sizeof fixed);
    TLittleEndianReader header(fixed, sizeof fixed);
    if (header.U32() != ZipSignatures().LocalFileHeader)
        throw EBadZipFile(ZipText(ZS_NotAValidZip));
    // Skips from after the signature to the name-length field at byte 26 of the fixed local
    // header.
    header.Skip(22);
    const std::uint16_t nameLength = header.U16();
    const std::uint16_t extraLength = header.U16();
    archive.Seek(nameLength, soCurrent);
    QByteArray extra(extraLength, Qt::Uninitialized);
    archive.ReadBuffer(extra.data(), extraLength);
    const QByteArray kept = KeptExtraBlocks(extra);

    // The record writes its own Zip64 and AES blocks, and the kept blocks follow it. The
    // extra-length field is set to the kept bytes alone.
    record.LocalExtraFieldLength = static_cast<std::uint16_t>(kept.size());
    record.WriteLocalHeader(m_output);
    m_output.WriteBytes(kept);

    const qint64 total = record.GetCompressedSize();
    // Copies the compressed data in block-sized pieces, reporting the bytes copied so far against
    // the total after each piece.
    for (qint64 copied = 0; copied < total;) {
        const qint64 piece = std::min(kBlockLength, total - copied);
        archive.ReadBuffer(m_block.data(), piece);
        m_output.WriteBuffer(m_block.constData(), piece);
        copied += piece;
        if (m_events.onCopied)
            m_events.onCopied(copied, total);
        if (m_events.onWritten)
            m_events.onWritten();
    }
    // The descriptor is rebuilt from the record rather than copied from the old archive, so its
    // size fields match this local header.
    if (record.HasDataDescriptor())
        WriteDataDescriptor(record);
}

void TZipEntryWriter::WriteDataDescriptor(TZipHeaderInfo &record)
{
    // Eight-byte sizes exactly when the local header carries a Zip64 block.
    TLittleEndianWriter out;
    out.U32(kDataDescriptorSig);
    out.U32(record.CRC32);
    // The sizes are eight bytes when the local header has a Zip64 block and four bytes otherwise,
    // truncated by the casts.
    if (record.Zip64ExtraSize(false) > 0) {
        out.U64(static_cast<std::uint64_t>(record.GetCompressedSize()));
        out.U64(static_cast<std::uint64_t>(record.GetUncompressedSize()));
    } else {
        out.U32(static_cast<std::uint32_t>(record.GetCompressedSize()));
        out.U32(static_cast<std::uint32_t>(record.GetUncompressedSize()));
    }
    m_output.WriteBytes(out.Data());
}

} // namespace zip
