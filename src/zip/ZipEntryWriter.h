#pragma once

// Writes the entries of a new archive: a file's local header, its data
// (stored or deflated, optionally encrypted) and the local header again with
// the final CRC and sizes; or an entry of an older archive, copied raw.
// The events let the caller count progress, pump messages and cancel.

#include "zip/ZipCrypto.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipRecords.h"
#include "zip/ZipStream.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class TZipDeflater;
class TZipParallelDeflater;

namespace zip {

struct TEntryWriteOptions
{
    int packLevel = 6;  // 0 stores; also decides flag bits 1 and 2
    bool store = false; // store although packLevel asks for deflate
    // Deflate threads for entries larger than a block; 0: one per hardware
    // thread, 1: the single-threaded stream.
    int threads = 0;
    QByteArray password; // empty: not encrypted
    TEncryptStrength strength = esPKStandard;
    // Replaces the built-in cipher for the data blocks; the cipher header is
    // still made by the engine.
    std::function<void(std::span<std::uint8_t>)> encrypt;
};

enum class TEntryWriteResult {
    Written,
    // The source changed under every attempt to read it consistently; nothing
    // of the entry is left in the output.
    SourceUnstable,
};

class TZipEntryWriter
{
public:
    struct TEvents
    {
        // After each block read from a source: the bytes read of this file so
        // far (starting again from 0 when the entry is written again).
        std::function<void(qint64 readSoFar)> onRead;
        // After each block copied from an older archive: bytes copied so far.
        std::function<void(qint64 copiedSoFar, qint64 total)> onCopied;
        // After each block that reached the output.
        std::function<void()> onWritten;
    };

    static constexpr qint64 kBlockLength = 1024 * 1024;
    // Files from this size on get the Zip64 block in their first local header,
    // so that the header keeps its length when the data turns out larger.
    static constexpr qint64 kZip64Reserve = 0xF0000000LL;
    static constexpr int kAttempts = 3;

    explicit TZipEntryWriter(TStream &output);
    ~TZipEntryWriter();
    TZipEntryWriter(const TZipEntryWriter &) = delete;
    TZipEntryWriter &operator=(const TZipEntryWriter &) = delete;

    // The events of the entries written from now on.
    void SetEvents(TEvents events) { m_events = std::move(events); }

    // Raises EZCompressionError when zlib refuses (a level above 9).
    // The record holds name, folder, time, attributes and comment; the writer
    // fills offset, method, flags, CRC and sizes. The source is read from its
    // start up to its end, whatever its size was when it was opened.
    TEntryWriteResult WriteFile(TZipHeaderInfo &record, TStream &source, const TEntryWriteOptions &options);

    // A folder entry: its local header only.
    void WriteFolder(TZipHeaderInfo &record);

    // Copies an entry of the old archive unchanged, with its flag bit 3 and a
    // data descriptor when it had one (its ZIP 2.0 check byte depends on the
    // bit). The record is the entry's directory record.
    void CopyEntry(TZipHeaderInfo &record, TStream &archive);

private:
    struct TPass
    {
        std::uint32_t crc = 0;
        qint64 read = 0;
    };

    // Encrypts a block of the entry's data in place; empty: not encrypted.
    using TCipher = std::function<void(std::span<std::uint8_t>)>;

    // Reads the whole source; the CRCs of a large source's blocks are
    // computed by workers while this thread reads on. A source smaller than
    // a block is kept in `kept`, so the data pass need not read it again.
    TPass ComputeCrc(TStream &source, int threadSetting, std::optional<TMemoryStream> &kept);
    TPass WriteData(TStream &source, const TEntryWriteOptions &options, TZipCrypto &crypto);
    TPass WriteDeflatedInParallel(TStream &source, const TEntryWriteOptions &options, const TCipher &cipher,
                                  const TZipCrypto &crypto, int threads);
    static TCipher Cipher(const TEntryWriteOptions &options, TZipCrypto &crypto);
    void WriteBlock(std::span<std::uint8_t> block, const TCipher &cipher);
    qint64 ReadBlock(TStream &source, qint64 readSoFar);
    void RewriteLocalHeader(TZipHeaderInfo &record, qint64 headerLength);
    void WriteDataDescriptor(TZipHeaderInfo &record);

    TZipDeflater &Deflater(int level);

    TStream &m_output;
    TEvents m_events;
    QByteArray m_block;
    // Kept from entry to entry: setting up zlib costs more than a small file,
    // and starting the workers and touching their memory more than a file of
    // a few blocks.
    std::unique_ptr<TZipDeflater> m_deflater;
    int m_deflaterLevel = -1;
    std::unique_ptr<TZipParallelDeflater> m_parallel;
    int m_parallelLevel = -1;
    int m_parallelThreads = 0;
};

} // namespace zip
