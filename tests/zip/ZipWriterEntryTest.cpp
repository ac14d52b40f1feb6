#include "zip/ZipEntryWriter.h"

#include "zip/ZipBytes.h"
#include "zip/ZipEntryDecoder.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>

#include <zlib.h>

namespace {

using namespace zip;

// A source whose content depends on how often its start was read: each read
// of its start after the first begins the next pass, and pass N delivers
// Versions[min(N, last)]. Size() can claim another size, as a file that
// changes between stat and read does. A positioned source can also be read
// at positions, as files are, on several threads at once.
class ChangingSource : public TStream
{
public:
    explicit ChangingSource(std::vector<QByteArray> versions, qint64 claimedSize = -1, bool positioned = false)
        : m_versions(std::move(versions)), m_claimedSize(claimedSize), m_positioned(positioned)
    {
    }

    qint64 ReadAt(qint64 position, void *buffer, qint64 count) override
    {
        return m_positioned ? Take(position, buffer, count) : -1;
    }

    qint64 Read(void *buffer, qint64 count) override
    {
        const qint64 taken = Take(m_position, buffer, count);
        m_position += taken;
        return taken;
    }
    qint64 Write(const void *, qint64) override { return 0; }
    qint64 Seek(qint64 offset, int origin) override
    {
        m_position = origin == soBeginning ? offset : m_position + offset;
        return m_position;
    }
    qint64 Size() override { return m_claimedSize >= 0 ? m_claimedSize : Current().size(); }

private:
    const QByteArray &Current() const { return m_versions[std::min(m_pass.load(), m_versions.size() - 1)]; }

    qint64 Take(qint64 position, void *buffer, qint64 count)
    {
        if (position == 0 && count > 0 && m_startRead.exchange(true))
            ++m_pass;
        const QByteArray &data = Current();
        const qint64 taken = std::clamp<qint64>(data.size() - position, 0, count);
        std::memcpy(buffer, data.constData() + position, static_cast<std::size_t>(taken));
        return taken;
    }

    std::vector<QByteArray> m_versions;
    qint64 m_claimedSize;
    bool m_positioned;
    std::atomic<bool> m_startRead = false;
    std::atomic<std::size_t> m_pass = 0;
    qint64 m_position = 0;
};

QByteArray Version(char fill)
{
    return QByteArray(300000, fill) + "tail";
}

// Larger than a block: the ZIP 2.0 CRC pass cannot keep it and reads it twice.
QByteArray LargeVersion(char fill)
{
    return QByteArray(TZipEntryWriter::kBlockLength + 300000, fill) + "tail";
}

// Decodes the entry that starts at Offset in Archive with the record's values.
QByteArray DecodeEntry(const QByteArray &archive, const TZipHeaderInfo &record, const QByteArray &password,
                       qint64 headerLength, TEntryOutcome &outcome)
{
    TEntryData data;
    data.method = record.ActualMethod();
    data.flags = record.Flag;
    data.dosDateTime = record.ModifDateTime;
    data.crc = record.CRC32;
    data.compressedSize = static_cast<std::uint64_t>(record.GetCompressedSize());
    data.uncompressedSize = static_cast<std::uint64_t>(record.GetUncompressedSize());
    if ((record.Flag & kFlagEncrypted) && record.AESStrength != esPKStandard)
        data.aesStrength = static_cast<int>(record.AESStrength);
    qsizetype position = record.GetLocalHeaderOffset() + headerLength;
    const auto read = [&](std::span<std::uint8_t> target) {
        const auto count = std::min<qsizetype>(static_cast<qsizetype>(target.size()), archive.size() - position);
        std::copy_n(archive.constData() + position, count, target.begin());
        position += count;
        return static_cast<std::size_t>(count);
    };
    TEntryDecoder decoder(data);
    if (decoder.CheckPassword(password, read) != TPasswordCheck::Passed) {
        outcome = TEntryOutcome::BadPassword;
        return {};
    }
    QByteArray plain;
    outcome = decoder
                  .Decode(read,
                          [&](std::span<const std::uint8_t> block) {
                              plain.append(reinterpret_cast<const char *>(block.data()),
                                           static_cast<qsizetype>(block.size()));
                          })
                  .outcome;
    return plain;
}

// Both for a source read in one stream and for one whose CRC pass reads it
// at positions on several threads.
TEST(ZipEntryWriterTest, ZipCryptoEntryIsWrittenAgainWhenTheSourceChangesBetweenItsTwoPasses)
{
    for (const bool positioned : {false, true}) {
        SCOPED_TRACE(positioned ? "read at positions" : "read in one stream");
        TMemoryStream output;
        output.WriteBytes("prefix");
        TZipEntryWriter writer(output);
        TZipHeaderInfo record;
        record.SetEntryName(QStringLiteral("changing.pst"));
        ChangingSource source({LargeVersion('a'), LargeVersion('b')}, -1, positioned);
        TEntryWriteOptions options;
        options.password = "secret";

        ASSERT_EQ(writer.WriteFile(record, source, options), TEntryWriteResult::Written);
        TEntryOutcome outcome{};
        const QByteArray plain = DecodeEntry(output.Bytes(), record, "secret", 30 + 12, outcome);
        EXPECT_EQ(outcome, TEntryOutcome::Ok);
        EXPECT_EQ(plain, LargeVersion('b'));
        EXPECT_EQ(record.GetLocalHeaderOffset(), 6);
        EXPECT_EQ(output.Size(), 6 + 30 + 12 + record.GetCompressedSize());
    }
}

// A source smaller than a block is read once; what changes after that read
// does not reach the entry, which stays consistent with its header.
TEST(ZipEntryWriterTest, SmallZipCryptoSourceIsReadOnce)
{
    TMemoryStream output;
    TZipEntryWriter writer(output);
    TZipHeaderInfo record;
    record.SetEntryName(QStringLiteral("changing.pst"));
    ChangingSource source({Version('a'), Version('b')});
    TEntryWriteOptions options;
    options.password = "secret";

    ASSERT_EQ(writer.WriteFile(record, source, options), TEntryWriteResult::Written);
    TEntryOutcome outcome{};
    EXPECT_EQ(DecodeEntry(output.Bytes(), record, "secret", 30 + 12, outcome), Version('a'));
    EXPECT_EQ(outcome, TEntryOutcome::Ok);
}

TEST(ZipEntryWriterTest, SourceThatNeverReadsTheSameTwiceIsGivenUpWithoutLeavingBytes)
{
    TMemoryStream output;
    output.WriteBytes("prefix");
    TZipEntryWriter writer(output);
    TZipHeaderInfo record;
    record.SetEntryName(QStringLiteral("log.txt"));
    std::vector<QByteArray> versions;
    for (char fill = 'a'; fill < 'a' + 2 * TZipEntryWriter::kAttempts + 1; ++fill)
        versions.push_back(LargeVersion(fill));
    ChangingSource source(versions);
    TEntryWriteOptions options;
    options.password = "secret";

    EXPECT_EQ(writer.WriteFile(record, source, options), TEntryWriteResult::SourceUnstable);
    EXPECT_EQ(output.Bytes(), QByteArray("prefix"));
    EXPECT_EQ(output.Position(), 6);
}

// Entries around the block size, written on several threads, where the
// cipher runs on the workers, and an empty one. Salts and ZIP 2.0 headers are
// random on every run, so this must hold whatever they are.
TEST(ZipEntryWriterTest, EncryptedEntriesAroundTheBlockSizeDecodeUnchanged)
{
    constexpr qint64 kBlock = TZipEntryWriter::kBlockLength;
    QByteArray text;
    for (int line = 0; text.size() < 3 * kBlock; ++line)
        text += "Line " + QByteArray::number(line % 7919) + " of the mailbox\r\n";
    for (const TEncryptStrength strength : {esPKStandard, esAES256}) {
        for (const qint64 size : {qint64{0}, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 3}) {
            SCOPED_TRACE(testing::Message() << "strength " << static_cast<int>(strength) << ", size " << size);
            const QByteArray plain = text.left(size);
            TMemoryStream output;
            TZipEntryWriter writer(output);
            TZipHeaderInfo record;
            record.SetEntryName(QStringLiteral("mailbox.pst"));
            TMemoryStream source(plain);
            TEntryWriteOptions options;
            options.packLevel = 1;
            options.threads = 4;
            options.password = "secret";
            options.strength = strength;
            ASSERT_EQ(writer.WriteFile(record, source, options), TEntryWriteResult::Written);

            TLittleEndianReader local(output.Bytes().constData(), 30);
            local.Skip(26);
            const qint64 headerLength = 30 + local.U16() + local.U16();
            TEntryOutcome outcome{};
            EXPECT_EQ(DecodeEntry(output.Bytes(), record, "secret", headerLength, outcome), plain);
            EXPECT_EQ(outcome, TEntryOutcome::Ok);
        }
    }
}

TEST(ZipEntryWriterTest, LocalHeaderKeepsItsReservedZip64BlockWhenTheDataTurnsOutSmall)
{
    TMemoryStream output;
    TZipEntryWriter writer(output);
    TZipHeaderInfo record;
    record.SetEntryName(QStringLiteral("shrunk.pst"));
    ChangingSource source({Version('z')}, TZipEntryWriter::kZip64Reserve + 1);
    TEntryWriteOptions options;
    options.packLevel = 0;

    ASSERT_EQ(writer.WriteFile(record, source, options), TEntryWriteResult::Written);
    const qint64 headerLength = 30 + 10 + 4 + 16;
    const QByteArray &bytes = output.Bytes();
    EXPECT_EQ(bytes.size(), headerLength + Version('z').size());
    TLittleEndianReader local(bytes.constData(), headerLength);
    local.Skip(4);
    EXPECT_EQ(local.U16(), 45) << "version needed for the Zip64 block";
    local.Skip(8);
    EXPECT_EQ(local.U32(), record.CRC32);
    EXPECT_EQ(local.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(local.U32(), 0xFFFFFFFFu);
    local.Skip(2);
    EXPECT_EQ(local.U16(), 20);
    local.Skip(10);
    EXPECT_EQ(local.U16(), 1);
    EXPECT_EQ(local.U16(), 16);
    EXPECT_EQ(local.U64(), static_cast<std::uint64_t>(Version('z').size())) << "uncompressed size";
    EXPECT_EQ(local.U64(), static_cast<std::uint64_t>(Version('z').size())) << "compressed size";
    // The central header needs no block for these sizes.
    EXPECT_EQ(record.GetUncompressedSize(), Version('z').size());
    EXPECT_EQ(record.Zip64ExtraSize(true), 0);
}

} // namespace
