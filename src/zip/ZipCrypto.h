#pragma once

// The per-entry cipher state of the ZIP engine: the traditional PKWARE
// (ZIP 2.0) stream cipher and the WinZip AE layer, in both directions. All
// operations work in place on blocks of any length, so an entry streams
// through without being held in memory.

#include "zip/ZipAES.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace zip {

constexpr int kZipCryptoHeaderLength = 12;

// The three keys of the ZIP 2.0 cipher.
struct TZip20Keys
{
    std::uint32_t key0 = 0;
    std::uint32_t key1 = 0;
    std::uint32_t key2 = 0;
};

using TZipCryptoHeader = std::array<std::uint8_t, kZipCryptoHeaderLength>;

// A user's password as the 8-bit string the ciphers use: Windows-1252, as
// stored backups have it, or UTF-8 for a password with characters that
// Windows-1252 lacks (rather than "?" for each, which would let other
// passwords open the archive).
QByteArray ZipPassword(const QString &password);

// The byte strings to try for a password when reading, in order: the
// password as given and, when those are the Windows-1252 bytes of a text
// beyond ASCII, that text's UTF-8 bytes, which other tools use.
QList<QByteArray> ZipPasswordForms(const QByteArray &password);

// The byte that the last plain byte of a ZIP 2.0 header must equal: the high
// byte of the DOS time for entries written with a data descriptor (flag
// bit 3), else the high byte of the CRC-32.
std::uint8_t ZipCryptoCheckByte(std::uint16_t flags, std::uint32_t dosDateTime,
                                std::uint32_t crc);

// Raised when an AES entry is to be written with a password that WinZip AES
// cannot take (more than 128 bytes); nothing of the entry has been produced.
class EAesPasswordTooLong : public EZipException
{
public:
    EAesPasswordTooLong();
};

class TZipCrypto
{
public:
    // ZIP 2.0 key schedule.
    void InitKeys(const QByteArray &password);
    void UpdateKeys(std::uint8_t plain);
    std::uint8_t DecryptByte() const;
    std::uint8_t EncryptByte(std::uint8_t plain);

    // Reading. A ZIP 2.0 header is decrypted with keys made from the password
    // and its last plain byte returned; compare it with ZipCryptoCheckByte.
    std::uint8_t CheckHeader(const QByteArray &password, const TZipCryptoHeader &header);
    // True when the password gives the stored verifier; a password or strength
    // that AES cannot take counts as wrong.
    bool CheckAesVerifier(int strength, const QByteArray &password, const QByteArray &salt,
                          const TAesVerifier &stored);
    void DecryptBlock(std::span<std::uint8_t> block);
    // After the last block of an AES entry: whether all 10 bytes of the
    // stored authentication code match.
    bool CheckAesMac(const TAesMac &stored);

    // Writing. The header goes right after the local header; its bytes count
    // in the compressed size. The CRC-32 of the plain data is needed by the
    // ZIP 2.0 header only.
    QByteArray MakeEncryptionHeader(TEncryptStrength strength, const QByteArray &password,
                                    std::uint32_t crc);
    TZipCryptoHeader MakeZip20Header(const QByteArray &password, std::uint32_t crc);
    // The keys after a ZIP 2.0 header, where the data's encryption starts.
    TZip20Keys Zip20Keys() const;
    // Fresh random salt followed by the password verifier.
    QByteArray MakeAesHeader(int strength, const QByteArray &password);
    void EncryptBlock(std::span<std::uint8_t> block);
    // The authentication code that follows an AES entry's data.
    TAesMac AesMac();

    void Clear() noexcept;

private:
    enum class TCipher { None, Zip20, Aes };
    enum class Direction { Encrypt, Decrypt };

    void TransformZip20(std::span<std::uint8_t> block, Direction direction);

    TCipher m_cipher = TCipher::None;
    std::array<std::uint32_t, 3> m_keys{};
    TAesFcrypt m_aes;
};

} // namespace zip
