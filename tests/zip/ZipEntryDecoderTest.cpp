/*
 * Tests TEntryDecoder on entries built in memory: stored or deflated; plain, ZIP 2.0 or AES-256;
 * and then damaged, cut short, or given wrong sizes or passwords. A test makes the bytes that
 * follow a local header with MakeEntry and feeds them through a TSource reader. CheckPassword
 * reads any encryption header, and Decode then reads the rest from the same source while output
 * blocks are collected. Results are compared with the TEntryOutcome each case should give. Some
 * tests also check which thread delivered the blocks and whether a shared inflater carries
 * anything from one entry to the next.
 */
#include "zip/ZipEntryDecoder.h"

#include "fixtures/RandomData.h"
#include "zip/EntryArchive.h"
#include "zip/ZipInflate.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>


#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace zip;
using fixtures::Crc;
using fixtures::RawDeflate;

namespace {

enum class TCipher { None, Zip20, Aes256 };

// bytes holds, in order, any encryption header, the data and, for AES, the authentication code;
// compressedSize counts all of it.
struct TStoredEntry
{
    TEntryData entry;
    QByteArray bytes; // what follows the local header
};

std::span<std::uint8_t> Span(QByteArray &data)
{
    return {reinterpret_cast<std::uint8_t *>(data.data()), static_cast<std::size_t>(data.size())};
}

// About 90000 bytes of numbered text, since the loop ends at the first size of at least 90000. It
// includes 20000 seeded random bytes from offset 30000, so deflate meets both easy and
// incompressible data.
QByteArray Plain()
{
    QByteArray data;
    for (int i = 0; data.size() < 90000; ++i)
        data += "Eintrag " + QByteArray::number(i) + ";";
    QRandomGenerator generator(7);
    for (int i = 0; i < 20000; ++i)
        data[30000 + i] = static_cast<char>(generator.bounded(256));
    return data;
}

// Large enough that an encrypted entry is decrypted on a second thread.
QByteArray LargePlain()
{
    // Attachments that deflate cannot shrink, with text between them.
    QByteArray data = fixtures::RandomData(3 * static_cast<qsizetype>(TEntryDecoder::kDecryptAheadFrom), 11);
    // Text runs of 2000 × 10 = 20000 bytes replace random bytes every 80000 bytes, and the loop
    // bound keeps each run inside data.
    const QByteArray text = QByteArray("Nachricht;").repeated(2000);
    for (qsizetype at = 0; at + text.size() < data.size(); at += 4 * text.size())
        data.replace(at, text.size(), text);
    return data;
}

// Plain data is deflated for method 8 and kept as is otherwise, then encrypted by one TZipCrypto.
// Its header call must come first, because it sets up the keys that EncryptBlock continues with.
TStoredEntry MakeEntry(const QByteArray &plain, std::uint16_t method, TCipher cipher,
                       const QByteArray &password = "geheim")
{
    TStoredEntry stored;
    stored.entry.method = method;
    stored.entry.crc = Crc(plain);
    stored.entry.uncompressedSize = static_cast<std::uint64_t>(plain.size());
    QByteArray data = method == 8 ? RawDeflate(plain) : plain;
    TZipCrypto crypto;
    if (cipher == TCipher::Zip20) {
        stored.entry.flags = 0x0001;
        const TZipCryptoHeader header = crypto.MakeZip20Header(password, stored.entry.crc);
        crypto.EncryptBlock(Span(data));
        // The ZIP 2.0 header goes in front of the data; with flags 0x0001 its check byte comes
        // from the CRC.
        stored.bytes = QByteArray(reinterpret_cast<const char *>(header.data()), header.size());
    } else if (cipher == TCipher::Aes256) {
        stored.entry.flags = 0x0001;
        stored.entry.aesStrength = 3;
        stored.bytes = crypto.MakeAesHeader(3, password);
        crypto.EncryptBlock(Span(data));
        const TAesMac mac = crypto.AesMac();
        // The code follows the encrypted data and is counted in compressedSize.
        data.append(reinterpret_cast<const char *>(mac.data()), mac.size());
    }
    stored.bytes += data;
    stored.entry.compressedSize = static_cast<std::uint64_t>(stored.bytes.size());
    return stored;
}

// A stored ZIP 2.0 entry as written with a data descriptor: its header's
// check byte is the high byte of the DOS time, so it needs no CRC.
TStoredEntry MakeZip20WithTimeCheck(const QByteArray &plain)
{
    TStoredEntry stored;
    // Bits 0 and 3 mean encrypted with a data descriptor, so the check byte is the time's high
    // byte 0x9C, which is the last header byte below.
    stored.entry.flags = 0x0009;
    stored.entry.dosDateTime = 0x5A21'9C37;
    stored.entry.crc = Crc(plain);
    stored.entry.uncompressedSize = static_cast<std::uint64_t>(plain.size());
    TZipCrypto writer;
    writer.InitKeys("geheim");
    const QByteArray header = QByteArray::fromHex("0102030405060708090a0b9c");
    // One key stream runs through header and data, as EncryptBlock would continue it.
    for (const char byte : header + plain)
        stored.bytes += static_cast<char>(writer.EncryptByte(static_cast<std::uint8_t>(byte)));
    stored.entry.compressedSize = static_cast<std::uint64_t>(stored.bytes.size());
    return stored;
}

// The archive as seen from the data start; counts what the decoder reads.
class TSource
{
public:
    explicit TSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // The reader copies at most the bytes left, returns 0 at the end and advances the position. It
    // captures this, so the source must outlive every reader taken from it.
    TEntryDecoder::TRead Reader()
    {
        return [this](std::span<std::uint8_t> target) {
            const auto count = std::min<qsizetype>(static_cast<qsizetype>(target.size()),
                                                   m_bytes.size() - m_position);
            std::copy_n(m_bytes.constData() + m_position, count, target.begin());
            m_position += count;
            return static_cast<std::size_t>(count);
        };
    }
    // How many bytes the decoder has taken so far.
    qsizetype Position() const { return m_position; }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

struct TDecoded
{
    TEntryResult result;
    QByteArray output;
    // Passed by default, because unencrypted entries skip the password check.
    TPasswordCheck check = TPasswordCheck::Passed;
};

// Decodes stored with password, optionally through a shared inflater, and gathers every output
// block.
TDecoded Decode(const TStoredEntry &stored, const QByteArray &password = "geheim", TZipInflater *inflater = nullptr)
{
    TSource source(stored.bytes);
    // Uses the shared inflater when one is given.
    TEntryDecoder decoder = inflater ? TEntryDecoder(stored.entry, *inflater) : TEntryDecoder(stored.entry);
    TDecoded decoded;
    if (stored.entry.IsEncrypted()) {
        // Both calls read from the same source, so Decode starts where the encryption header
        // ended.
        decoded.check = decoder.CheckPassword(password, source.Reader());
        // After a failed or truncated check, result stays default and output stays empty.
        if (decoded.check != TPasswordCheck::Passed)
            return decoded;
    }
    decoded.result = decoder.Decode(source.Reader(), [&](std::span<const std::uint8_t> block) {
        // No block handed to the sink may exceed kBlockLength.
        EXPECT_LE(block.size(), TEntryDecoder::kBlockLength);
        decoded.output.append(reinterpret_cast<const char *>(block.data()),
                              static_cast<qsizetype>(block.size()));
    });
    return decoded;
}

// A wrong password that passes the one-byte ZIP 2.0 check; about one in 256 do.
QByteArray WrongPasswordPassingCheck(const TStoredEntry &stored)
{
    // A fresh source is used for each candidate, because each check reads the header; the loop
    // runs until one passes, about 256 tries on average.
    for (int i = 0;; ++i) {
        const QByteArray candidate = "falsch" + QByteArray::number(i);
        TSource source(stored.bytes);
        if (TEntryDecoder(stored.entry).CheckPassword(candidate, source.Reader())
            == TPasswordCheck::Passed)
            return candidate;
    }
}

} // namespace

TEST(EntryDecoderTest, EveryMethodAndCipherGivesTheOriginalBytes)
{
    const QByteArray plain = Plain();
    // Two methods by three ciphers make six entries, each checked for outcome, bytes and written
    // count.
    for (const std::uint16_t method : {0, 8}) {
        for (const TCipher cipher : {TCipher::None, TCipher::Zip20, TCipher::Aes256}) {
            const TDecoded decoded = Decode(MakeEntry(plain, method, cipher));
            ASSERT_EQ(decoded.check, TPasswordCheck::Passed);
            EXPECT_EQ(decoded.result.outcome, TEntryOutcome::Ok)
                << "method " << method << " cipher " << static_cast<int>(cipher);
            EXPECT_EQ(decoded.output, plain);
            EXPECT_EQ(decoded.result.written, static_cast<std::uint64_t>(plain.size()));
        }
    }
}

TEST(EntryDecoderTest, LargeEncryptedEntriesEndAsSmallOnesDoWithTheirOutputOnTheCallingThread)
{
    const QByteArray plain = LargePlain();
    struct Case
    {
        const char *what;
        std::function<void(TStoredEntry &)> change;
        TEntryOutcome zip20;
        TEntryOutcome aes;
        bool unchangedOutput; // what was written is the data's start
    };
    // Each case gives a change to the stored bytes and the outcome expected for ZIP 2.0 and for
    // AES. Chopping 40000 bytes leaves output that must still be a prefix of plain.
    const std::vector<Case> cases = {
        {"intact", [](TStoredEntry &) {}, TEntryOutcome::Ok, TEntryOutcome::Ok, true},
        {"one byte changed near its end",
         [](TStoredEntry &stored) {
             // ZIP 2.0 reports this one-bit change as BadPassword, AES as DamagedData.
             char &byte = stored.bytes[stored.bytes.size() - 300];
             byte = static_cast<char>(byte ^ 0x01);
         },
         TEntryOutcome::BadPassword, TEntryOutcome::DamagedData, false},
        {"archive ending inside it", [](TStoredEntry &stored) { stored.bytes.chop(40000); },
         TEntryOutcome::Truncated, TEntryOutcome::Truncated, true},
    };
    const std::thread::id caller = std::this_thread::get_id();
    for (const std::uint16_t method : {0, 8}) {
        for (const TCipher cipher : {TCipher::Zip20, TCipher::Aes256}) {
            for (const Case &c : cases) {
                TStoredEntry stored = MakeEntry(plain, method, cipher);
                // Guards the premise that the entry is large enough to be decrypted ahead on a
                // second thread.
                ASSERT_GE(stored.entry.compressedSize, TEntryDecoder::kDecryptAheadFrom);
                c.change(stored);
                TSource source(stored.bytes);
                TEntryDecoder decoder(stored.entry);
                ASSERT_EQ(decoder.CheckPassword("geheim", source.Reader()), TPasswordCheck::Passed);
                QByteArray output;
                bool elsewhere = false;
                const TEntryResult result =
                    decoder.Decode(source.Reader(), [&](std::span<const std::uint8_t> block) {
                        // Records whether any block arrives off the calling thread; output must
                        // reach the sink on the caller's thread even when decryption runs ahead.
                        elsewhere = elsewhere || std::this_thread::get_id() != caller;
                        EXPECT_LE(block.size(), TEntryDecoder::kBlockLength);
                        output.append(reinterpret_cast<const char *>(block.data()),
                                      static_cast<qsizetype>(block.size()));
                    });
                const std::string what = std::string(c.what) + ", method " + std::to_string(method)
                                         + ", cipher " + std::to_string(static_cast<int>(cipher));
                EXPECT_EQ(result.outcome, cipher == TCipher::Zip20 ? c.zip20 : c.aes) << what;
                EXPECT_FALSE(elsewhere) << what;
                // The prefix is compared only for cases that leave the written bytes correct;
                // after a change, the output may already differ.
                if (c.unchangedOutput) {
                    EXPECT_TRUE(plain.startsWith(output)) << what;
                }
                if (result.outcome == TEntryOutcome::Ok) {
                    EXPECT_EQ(output.size(), plain.size()) << what;
                }
            }
        }
    }
}

TEST(EntryDecoderTest, WrongPasswordsFailTheCheckAndReadNothingWhenEmpty)
{
    for (const TCipher cipher : {TCipher::Zip20, TCipher::Aes256}) {
        // An empty password fails before the decoder reads anything, so the source position stays
        // 0.
        const TStoredEntry stored = MakeEntry("data", 0, cipher);
        TSource source(stored.bytes);
        EXPECT_EQ(TEntryDecoder(stored.entry).CheckPassword("", source.Reader()),
                  TPasswordCheck::Failed);
        EXPECT_EQ(source.Position(), 0);
    }
    // One wrong password in 65536 passes the verifier of a random salt; the
    // code fails it then.
    const TStoredEntry aes = MakeEntry("data", 0, TCipher::Aes256);
    const TDecoded wrong = Decode(aes, "Geheim");
    // Either outcome is accepted, since chance decides whether the wrong password already fails
    // the verifier or only the code.
    EXPECT_TRUE(wrong.check == TPasswordCheck::Failed
                || wrong.result.outcome == TEntryOutcome::DamagedData);
}

TEST(EntryDecoderTest, WrongZip20PasswordPassingTheCheckByteIsABadPassword)
{
    for (const std::uint16_t method : {0, 8}) {
        const TStoredEntry stored = MakeEntry(Plain(), method, TCipher::Zip20);
        // The password passes the check byte but yields wrong data, which ends as BadPassword for
        // both stored and deflated entries.
        const TDecoded decoded = Decode(stored, WrongPasswordPassingCheck(stored));
        ASSERT_EQ(decoded.check, TPasswordCheck::Passed);
        EXPECT_EQ(decoded.result.outcome, TEntryOutcome::BadPassword) << "method " << method;
    }
}

TEST(EntryDecoderTest, WrongAesPasswordPassingTheVerifierCountsAsDamagedData)
{
    TStoredEntry stored = MakeEntry(Plain(), 8, TCipher::Aes256);
    // Give the entry the verifier that the wrong password makes, as one
    // password in 65536 would by chance.
    TAesFcrypt aes;
    TAesVerifier verifier{};
    // Strength 3 takes the first 16 bytes as salt; the verifier bytes at 16 and 17 are then
    // overwritten with the wrong password's.
    ASSERT_EQ(aes.Init(3, "falsch", stored.bytes.left(16), verifier), TAesInitResult::Ok);
    stored.bytes[16] = static_cast<char>(verifier[0]);
    stored.bytes[17] = static_cast<char>(verifier[1]);

    // The reader cannot tell this from damage: the verifier vouches for the
    // password far more often than not.
    const TDecoded decoded = Decode(stored, "falsch");
    ASSERT_EQ(decoded.check, TPasswordCheck::Passed);
    EXPECT_EQ(decoded.result.outcome, TEntryOutcome::DamagedData);
}

TEST(EntryDecoderTest, WithoutStoredCrcOnlyTheAesCodeVouchesForTheData)
{
    const QByteArray plain = Plain();
    struct Case
    {
        const char *what;
        TCipher cipher;
        std::uint16_t method;
        bool damage;
        TEntryOutcome expected;
    };
    const std::vector<Case> cases = {
        {"AE-2 intact", TCipher::Aes256, 8, false, TEntryOutcome::Ok},
        {"AE-2 stored intact", TCipher::Aes256, 0, false, TEntryOutcome::Ok},
        {"AE-2 one byte changed", TCipher::Aes256, 0, true, TEntryOutcome::DamagedData},
        {"unencrypted stored", TCipher::None, 0, false, TEntryOutcome::Unverifiable},
        {"ZIP 2.0 stored", TCipher::Zip20, 0, false, TEntryOutcome::Unverifiable},
    };
    for (const Case &c : cases) {
        // ZIP 2.0 uses the time-check entry, because a header from MakeEntry takes its check byte
        // from the CRC that is zeroed next.
        TStoredEntry stored = c.cipher == TCipher::Zip20 ? MakeZip20WithTimeCheck(plain)
                                                         : MakeEntry(plain, c.method, c.cipher);
        // Zeroing the CRC leaves nothing to check plain or ZIP 2.0 data against, so they end
        // Unverifiable, while AES still judges the data by its code.
        stored.entry.crc = 0;
        if (c.damage)
            stored.bytes[1000] = static_cast<char>(stored.bytes[1000] ^ 0x20);
        const TDecoded decoded = Decode(stored);
        ASSERT_EQ(decoded.check, TPasswordCheck::Passed) << c.what;
        EXPECT_EQ(decoded.result.outcome, c.expected) << c.what;
    }

    TStoredEntry empty = MakeEntry("", 0, TCipher::None);
    // This entry keeps its real CRC, which is 0 for no data, so it is Ok rather than Unverifiable.
    EXPECT_EQ(Decode(empty).result.outcome, TEntryOutcome::Ok) << "an empty file has CRC 0";
}

TEST(EntryDecoderTest, DamagedUnencryptedEntriesAreReportedAsSuch)
{
    const QByteArray plain = Plain();

    TStoredEntry badCrc = MakeEntry(plain, 0, TCipher::None);
    // Stored data changed at byte 5 decodes fully, but its CRC differs, and computedCrc is the CRC
    // of what was written.
    badCrc.bytes[5] = 'X';
    const TDecoded crcResult = Decode(badCrc);
    EXPECT_EQ(crcResult.result.outcome, TEntryOutcome::BadCrc);
    EXPECT_NE(crcResult.result.computedCrc, badCrc.entry.crc);
    EXPECT_EQ(crcResult.result.computedCrc, Crc(crcResult.output));

    TStoredEntry badDeflate = MakeEntry(plain, 8, TCipher::None);
    // Overwriting the first 64 bytes breaks the deflate stream itself.
    badDeflate.bytes.replace(0, 64, QByteArray(64, '\xff'));
    EXPECT_EQ(Decode(badDeflate).result.outcome, TEntryOutcome::DamagedData);

    TStoredEntry cutDeflate = MakeEntry(plain, 8, TCipher::None);
    cutDeflate.bytes.chop(100);
    // The declared size shrinks with the data, so the source ends where the entry says; a deflate
    // stream without its end is damage, not truncation.
    cutDeflate.entry.compressedSize -= 100;
    EXPECT_EQ(Decode(cutDeflate).result.outcome, TEntryOutcome::DamagedData)
        << "deflate data without its end";

    for (const std::uint16_t method : {0, 8}) {
        TStoredEntry oversized = MakeEntry(plain, method, TCipher::None);
        // 40000 bytes are declared for more than 90000 bytes of data; decoding stops with
        // TooLarge.
        oversized.entry.uncompressedSize = 40000;
        const TDecoded decoded = Decode(oversized);
        EXPECT_EQ(decoded.result.outcome, TEntryOutcome::TooLarge);
        EXPECT_LE(decoded.output.size(), 40000) << "nothing beyond the declared size is written";
    }
}

TEST(EntryDecoderTest, ArchiveEndingInsideTheEntryIsTruncated)
{
    // For each cipher the source runs out before compressedSize bytes are read, which is
    // Truncated.
    for (const TCipher cipher : {TCipher::None, TCipher::Zip20, TCipher::Aes256}) {
        TStoredEntry stored = MakeEntry(Plain(), 8, cipher);
        stored.bytes.chop(5); // the directory still declares the full size
        EXPECT_EQ(Decode(stored).result.outcome, TEntryOutcome::Truncated)
            << static_cast<int>(cipher);
    }
    TStoredEntry header = MakeEntry("x", 0, TCipher::Aes256);
    // Ten bytes are fewer than the 16-byte salt and 2-byte verifier, so the password check itself
    // reports Truncated.
    header.bytes.truncate(10);
    EXPECT_EQ(Decode(header).check, TPasswordCheck::Truncated);
}

// A run keeps one inflater for all its entries: what an entry left in it,
// even a failure half-way, must not reach the next one.
TEST(EntryDecoderTest, OneInflaterServesEntryAfterEntryWhateverTheOneBeforeLeft)
{
    TStoredEntry damaged = MakeEntry(Plain(), 8, TCipher::None);
    damaged.bytes[0] = static_cast<char>(0xFF); // a block of the reserved type
    TStoredEntry truncated = MakeEntry(Plain(), 8, TCipher::None);
    truncated.bytes.chop(5);
    TStoredEntry tooLarge = MakeEntry(Plain(), 8, TCipher::None);
    tooLarge.entry.uncompressedSize = 40000;
    TStoredEntry halfRead = MakeEntry(LargePlain(), 8, TCipher::Aes256);
    // A flipped byte halfway through a large AES entry fails only after much output, leaving the
    // inflater mid-stream.
    halfRead.bytes[halfRead.bytes.size() / 2] ^= 0x20;
    const struct
    {
        const char *what;
        TStoredEntry stored;
        TEntryOutcome outcome;
        QByteArray plain;
    } entries[] = {
        {"plain", MakeEntry(Plain(), 8, TCipher::None), TEntryOutcome::Ok, Plain()},
        {"damaged", damaged, TEntryOutcome::DamagedData, {}},
        {"after damaged", MakeEntry(Plain(), 8, TCipher::None), TEntryOutcome::Ok, Plain()},
        {"truncated", truncated, TEntryOutcome::Truncated, {}},
        {"stored after truncated", MakeEntry(Plain(), 0, TCipher::None), TEntryOutcome::Ok, Plain()},
        {"after stored", MakeEntry("kurz", 8, TCipher::Zip20), TEntryOutcome::Ok, "kurz"},
        {"too large", tooLarge, TEntryOutcome::TooLarge, {}},
        {"changed in the middle", halfRead, TEntryOutcome::DamagedData, {}},
        {"large after all of them", MakeEntry(LargePlain(), 8, TCipher::Aes256), TEntryOutcome::Ok, LargePlain()},
    };
    // One inflater serves all nine entries in turn, and each Ok entry's output is compared with
    // its plain bytes.
    TZipInflater inflater;
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.what);
        const TDecoded decoded = Decode(entry.stored, "geheim", &inflater);
        EXPECT_EQ(decoded.result.outcome, entry.outcome);
        if (entry.outcome == TEntryOutcome::Ok)
            EXPECT_EQ(decoded.output, entry.plain);
    }
}

TEST(EntryDecoderTest, OlderMethodsAreUnsupportedAndNothingIsReadOrWritten)
{
    for (const std::uint16_t method : {1, 2, 3, 4, 5, 6, 9, 12, 14}) {
        // The entry is built as stored data and then relabelled, so only the method number makes
        // it unsupported.
        TStoredEntry stored = MakeEntry("some data", 0, TCipher::None);
        stored.entry.method = method;
        TSource source(stored.bytes);
        bool wrote = false;
        const TEntryResult result = TEntryDecoder(stored.entry)
                                        .Decode(source.Reader(), [&](auto) { wrote = true; });
        EXPECT_EQ(result.outcome, TEntryOutcome::UnsupportedMethod) << method;
        // Unsupported methods are refused before any read or sink call.
        EXPECT_EQ(source.Position(), 0);
        EXPECT_FALSE(wrote);
    }
}
