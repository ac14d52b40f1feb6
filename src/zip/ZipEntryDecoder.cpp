/*
 * Carries one entry's stored bytes from archive reads to target writes. CheckPassword consumes the
 * cipher header. Decode then reads the remaining data in blocks and decrypts it, on this thread or
 * ahead on another for large encrypted entries. It passes the plain bytes to a block-wise copy or
 * to an inflater, and finally checks the AES code, the size and the CRC. Every output block passes
 * a guard that counts bytes and CRC and stops decoding on output beyond the declared size. The
 * crypto state set up by the password check carries over into Decode.
 */
#include "zip/ZipEntryDecoder.h"

#include "zip/ZipCrc32.h"
#include "zip/ZipDecryptAhead.h"
#include "zip/ZipInflate.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zip {

namespace {

// Thrown by the guarded writer to stop inflating; never leaves the decoder.
struct TOutputTooLarge
{
};

bool ReadExactly(const TEntryDecoder::TRead &read, std::span<std::uint8_t> target)
{
    // A short read means the archive ends inside the entry.
    return read(target) == target.size();
}

} // namespace

TEntryData EntryDataOf(const TZipHeaderInfo &record)
{
    TEntryData data;
    data.method = record.CompressionMethod;
    data.flags = record.Flag;
    data.dosDateTime = record.ModifDateTime;
    data.crc = record.CRC32;
    data.compressedSize = static_cast<std::uint64_t>(record.GetCompressedSize());
    data.uncompressedSize = static_cast<std::uint64_t>(record.GetUncompressedSize());
    // An AES strength counts only when the record is marked as encrypted.
    data.aesStrength = record.IsEncrypted() ? record.AESStrength : 0;
    return data;
}

TEntryDecoder::TEntryDecoder(const TEntryData &entry) : m_entry(entry) {}

TEntryDecoder::TEntryDecoder(const TEntryData &entry, TZipInflater &inflater) : m_entry(entry), m_inflater(&inflater)
{
}

bool TEntryDecoder::IsSupportedMethod(std::uint16_t method)
{
    return method == kMethodStored || method == kMethodDeflated;
}

std::uint64_t TEntryDecoder::CipherOverhead() const
{
    // Example: an AES entry carries its salt, verifier and authentication code beside the data,
    // while a ZIP 2.0 entry carries only its fixed cipher header.
    if (!m_entry.IsEncrypted())
        return 0;
    if (m_entry.aesStrength != 0)
        return AesSaltLength(m_entry.aesStrength) + kAesVerifierLength + kAesMacLength;
    return kZipCryptoHeaderLength;
}

TPasswordCheck TEntryDecoder::CheckPassword(const QByteArray &password, const TRead &read)
{
    ZqAssert(m_entry.IsEncrypted(), QStringLiteral("Password check of an unencrypted entry"));
    // Cleared first, so a failed retry never leaves an earlier pass standing.
    m_passwordPassed = false;
    if (password.isEmpty())
        return TPasswordCheck::Failed;
    // An entry shorter than its own cipher overhead is reported as truncated without reading
    // anything.
    if (m_entry.compressedSize < CipherOverhead())
        return TPasswordCheck::Truncated;

    if (m_entry.aesStrength == 0) {
        TZipCryptoHeader header{};
        if (!ReadExactly(read, header))
            return TPasswordCheck::Truncated;
        // The check byte comes from the flags, the time and the CRC. Which one is used follows
        // ZipCryptoCheckByte, which is why the caller passes the time from the local header.
        m_passwordPassed = m_crypto.CheckHeader(password, header)
                           == ZipCryptoCheckByte(m_entry.flags, m_entry.dosDateTime, m_entry.crc);
    } else if (IsAesStrength(m_entry.aesStrength)) {
        QByteArray salt(AesSaltLength(m_entry.aesStrength), '\0');
        TAesVerifier stored{};
        if (!ReadExactly(read, {reinterpret_cast<std::uint8_t *>(salt.data()),
                                static_cast<std::size_t>(salt.size())})
            || !ReadExactly(read, stored))
            return TPasswordCheck::Truncated;
        m_passwordPassed = m_crypto.CheckAesVerifier(m_entry.aesStrength, password, salt, stored);
    }
    return m_passwordPassed ? TPasswordCheck::Passed : TPasswordCheck::Failed;
}

TEntryResult TEntryDecoder::Decode(const TRead &read, const TWrite &write)
{
    TEntryResult result;
    if (!IsSupportedMethod(m_entry.method)) {
        result.outcome = TEntryOutcome::UnsupportedMethod;
        return result;
    }
    const bool encrypted = m_entry.IsEncrypted();
    ZqAssert(!encrypted || m_passwordPassed,
             QStringLiteral("Decoding an encrypted entry without a passed password check"));

    std::uint32_t crc = 0;
    const auto guardedWrite = [&](std::span<const std::uint8_t> block) {
        // Counting comes only after the check, so written never exceeds uncompressedSize and the
        // subtraction cannot wrap. Example: size 100, written 90, and a block of 20 throws before
        // anything is written.
        if (block.size() > m_entry.uncompressedSize - result.written)
            throw TOutputTooLarge{};
        write(block);
        crc = Crc32(crc, block);
        result.written += block.size();
    };
    const auto finish = [&](TEntryOutcome outcome) {
        result.computedCrc = crc;
        result.outcome = outcome;
        return result;
    };

    std::optional<TZipInflater> ownInflater;
    TZipInflater *inflater = nullptr;
    if (m_entry.method == kMethodDeflated) {
        // A shared inflater still holds the state of the previous entry.
        if (m_inflater)
            m_inflater->Reset();
        // An entry's own inflater is made only for deflated data and only when none was supplied.
        inflater = m_inflater ? m_inflater : &ownInflater.emplace();
    }
    TZipInflater::TStatus inflation = TZipInflater::TStatus::NeedMore;
    // False once the deflate data is found damaged.
    const auto use = [&](std::span<std::uint8_t> plain) {
        if (m_entry.method == kMethodStored) {
            // Buffers from the decrypt-ahead path can be larger than a block, so stored data is
            // split before writing.
            for (std::size_t done = 0; done < plain.size(); done += kBlockLength)
                guardedWrite(plain.subspan(done, std::min(kBlockLength, plain.size() - done)));
        } else if (inflation == TZipInflater::TStatus::NeedMore) {
            inflation = inflater->Feed(plain, guardedWrite);
        }
        // Bytes after the end of the deflate data are still read: an AES
        // code covers every stored byte.
        return inflation != TZipInflater::TStatus::Error;
    };
    // Decode runs after a passed check, and that check rejected entries shorter than their
    // overhead, so this cannot wrap. For plain entries the overhead is 0.
    const std::uint64_t dataLength = m_entry.compressedSize - CipherOverhead();
    try {
        // The second thread is used only for encrypted entries of at least kDecryptAheadFrom data
        // bytes.
        const bool complete = encrypted && dataLength >= kDecryptAheadFrom
                                  ? DecryptAheadAndUse(read, dataLength, use)
                                  : DecryptAndUse(read, dataLength, use);
        if (!complete)
            return finish(TEntryOutcome::Truncated);
    } catch (const TOutputTooLarge &) {
        return finish(DataFailure(TEntryOutcome::TooLarge));
    }

    // Deflate data must reach its end marker. Input that runs out while the inflater still wants
    // more is damaged.
    if (m_entry.method == kMethodDeflated && inflation != TZipInflater::TStatus::End)
        return finish(DataFailure(TEntryOutcome::DamagedData));
    bool macMatches = true;
    // The AES code follows the data, so it is read only after every data byte has been consumed.
    if (m_entry.aesStrength != 0) {
        TAesMac stored{};
        if (!ReadExactly(read, stored))
            return finish(TEntryOutcome::Truncated);
        macMatches = m_crypto.CheckAesMac(stored);
    }
    return finish(Verify(static_cast<std::uint32_t>(crc), result.written, macMatches));
}

// When use returns false, the rest is left unread and true is returned, because the archive did
// not end early. Decode then judges by the inflater's status.
bool TEntryDecoder::DecryptAndUse(const TRead &read, std::uint64_t remaining, const TUse &use)
{
    // No larger than the entry needs: a small file pays for no full block.
    std::vector<std::uint8_t> block(std::min<std::uint64_t>(kBlockLength, remaining));
    while (remaining > 0) {
        const std::span<std::uint8_t> piece(block.data(),
                                            std::min<std::uint64_t>(kBlockLength, remaining));
        if (!ReadExactly(read, piece))
            return false;
        remaining -= piece.size();
        if (m_entry.IsEncrypted())
            m_crypto.DecryptBlock(piece);
        if (!use(piece))
            break;
    }
    return true;
}

// Alternates two steps. It fills each free buffer from the archive and hands it to the second
// thread to decrypt, and it uses the oldest decrypted buffer. Reading stops at the first short
// read, but every buffer already handed is still used in order.
bool TEntryDecoder::DecryptAheadAndUse(const TRead &read, std::uint64_t remaining, const TUse &use)
{
    TDecryptAhead ahead([this](std::span<std::uint8_t> bytes) { m_crypto.DecryptBlock(bytes); });
    bool truncated = false;
    for (;;) {
        while (!truncated && remaining > 0 && ahead.HasRoom()) {
            const std::span<std::uint8_t> buffer = ahead.NextToFill();
            std::size_t filled = 0;
            while (filled < buffer.size() && remaining > 0) {
                const std::span<std::uint8_t> piece = buffer.subspan(
                    filled, std::min<std::uint64_t>({kBlockLength, remaining, buffer.size() - filled}));
                // The pieces before a short one are still used, as they would
                // be without the thread.
                if (!ReadExactly(read, piece)) {
                    truncated = true;
                    break;
                }
                filled += piece.size();
                remaining -= piece.size();
            }
            // A partly filled buffer is handed with its true length.
            ahead.Hand(filled);
        }
        if (ahead.Pending() == 0)
            return !truncated;
        const bool goOn = use(ahead.Oldest());
        // Releasing the buffer lets it be refilled on the next round.
        ahead.ReleaseOldest();
        if (!goOn)
            return true;
    }
}

TEntryOutcome TEntryDecoder::DataFailure(TEntryOutcome unencrypted) const
{
    if (!m_entry.IsEncrypted())
        return unencrypted;
    // The AES verifier lets one wrong password in 65536 pass, so data that
    // fails after it passed is damaged; the ZIP 2.0 check byte lets one in
    // 256 pass, so such data most likely met a wrong password.
    return m_entry.aesStrength != 0 ? TEntryOutcome::DamagedData : TEntryOutcome::BadPassword;
}

TEntryOutcome TEntryDecoder::Verify(std::uint32_t computedCrc, std::uint64_t written,
                                    bool macMatches) const
{
    // The checks run in order: the AES code, then the size, then the CRC. A stored CRC of 0 is
    // taken as no CRC at all.
    if (!macMatches)
        return DataFailure(TEntryOutcome::DamagedData);
    // Data that ends before its declared size is as damaged as data of
    // another CRC; output beyond the size stopped the decoding already.
    if (written != m_entry.uncompressedSize)
        return DataFailure(TEntryOutcome::DamagedData);
    if (m_entry.crc != 0 && m_entry.crc != computedCrc)
        return DataFailure(TEntryOutcome::BadCrc);
    // No CRC stored (AE-2, or a writer that left it out): only the AES code
    // can vouch for the data.
    if (m_entry.crc == 0 && written > 0 && m_entry.aesStrength == 0)
        return TEntryOutcome::Unverifiable;
    return TEntryOutcome::Ok;
}

} // namespace zip
