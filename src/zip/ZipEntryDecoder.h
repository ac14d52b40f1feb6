#pragma once

// The data path of one entry on extraction or test: reads the stored bytes
// in blocks of at most 32768, checks the password and decrypts, inflates,
// writes, and verifies the CRC-32 and the AES authentication code. The caller
// supplies the archive reads and the target writes, and keeps the events.

#include "zip/ZipCrypto.h"
#include "zip/ZipRecords.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <span>

namespace zip {

class TZipInflater;

// What the data path needs of an entry record.
struct TEntryData
{
    std::uint16_t method = 0; // the real method; an AES entry's from its AE record
    std::uint16_t flags = 0;
    std::uint32_t dosDateTime = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0; // as stored: cipher header and code included
    std::uint64_t uncompressedSize = 0;
    int aesStrength = 0; // AE strength 1..3 of an AES entry, else 0

    bool IsEncrypted() const { return (flags & kFlagEncrypted) || aesStrength != 0; }
    bool operator==(const TEntryData &) const = default;
};

// The data path's view of a record read from the central directory, where
// an AES entry's method is already the real one.
TEntryData EntryDataOf(const TZipHeaderInfo &record);

enum class TPasswordCheck { Passed, Failed, Truncated };

enum class TEntryOutcome {
    Ok,
    BadCrc,            // unencrypted data whose CRC differs
    BadPassword,       // ZIP 2.0 data that fails any check after decryption
    Unverifiable,      // data, but no CRC stored and no authentication code
    TooLarge,          // more output than the uncompressed size says
    DamagedData,       // deflate data that zlib refuses, or AES data that fails
                       // a check although its password verifier passed
    Truncated,         // the archive ends inside the entry
    UnsupportedMethod, // nothing was read or written
};

struct TEntryResult
{
    TEntryOutcome outcome = TEntryOutcome::Ok;
    std::uint32_t computedCrc = 0;
    std::uint64_t written = 0;
};

class TEntryDecoder
{
public:
    // Reads up to the span's length from the archive at the current position;
    // fewer bytes mean the archive ends there.
    using TRead = std::function<std::size_t(std::span<std::uint8_t>)>;
    using TWrite = std::function<void(std::span<const std::uint8_t>)>;

    static constexpr std::size_t kBlockLength = 32768;
    // From this size on, an encrypted entry is decrypted on a second thread
    // while the caller inflates; below it the thread would cost more than it
    // saves.
    static constexpr std::uint64_t kDecryptAheadFrom = 512 * 1024;

    explicit TEntryDecoder(const TEntryData &entry);
    // The same, inflating with `inflater`, which it resets first: a run of
    // many small entries sets up one inflater instead of one per entry.
    TEntryDecoder(const TEntryData &entry, TZipInflater &inflater);

    static bool IsSupportedMethod(std::uint16_t method);

    // Reads the cipher header of an encrypted entry (right after the local
    // header) and checks the password; an empty password fails without
    // reading. After a failure the caller moves back to the data start before
    // trying another password.
    TPasswordCheck CheckPassword(const QByteArray &password, const TRead &read);

    // Reads the rest of the entry's data. An encrypted entry needs a passed
    // password check first.
    TEntryResult Decode(const TRead &read, const TWrite &write);

private:
    // Takes the plain stored bytes in order; false once the rest is of no use.
    using TUse = std::function<bool(std::span<std::uint8_t>)>;

    std::uint64_t CipherOverhead() const;
    // Reads `remaining` stored bytes in blocks of at most kBlockLength,
    // decrypts them and hands them to `use` in order, with the decryption on
    // this thread or on a second one; false when the archive ends before them.
    bool DecryptAndUse(const TRead &read, std::uint64_t remaining, const TUse &use);
    bool DecryptAheadAndUse(const TRead &read, std::uint64_t remaining, const TUse &use);
    // How a failed data check counts for this entry: as `unencrypted` says
    // for plain data, as a wrong password or damaged data for encrypted data.
    TEntryOutcome DataFailure(TEntryOutcome unencrypted) const;
    TEntryOutcome Verify(std::uint32_t computedCrc, std::uint64_t written, bool macMatches) const;

    TEntryData m_entry;
    TZipInflater *m_inflater = nullptr; // none: one of its own per entry
    TZipCrypto m_crypto;
    bool m_passwordPassed = false;
};

} // namespace zip
