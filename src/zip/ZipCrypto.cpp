/*
 * Converts user passwords into the byte strings the ciphers take, and holds one entry's cipher
 * state: the three ZIP 2.0 keys or the AES context in m_aes, chosen by m_cipher. When reading,
 * CheckHeader or a passing CheckAesVerifier selects the cipher, then DecryptBlock runs over the
 * data in order, and for AES CheckAesMac follows the last block. When writing,
 * MakeEncryptionHeader (or MakeZip20Header or MakeAesHeader) selects the cipher, then EncryptBlock
 * runs, and for AES AesMac ends the entry. Each of these first steps calls Clear, so no state from
 * an earlier entry carries over, and the block calls assert that a cipher is selected.
 */
#include "zip/ZipCrypto.h"

#include "zip/Zip20Steps.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <openssl/crypto.h>
#include <zlib.h>

#include <algorithm>

namespace zip {

namespace {

// zlib's CRC-32 table, shared with the running CRC of the entries.
const z_crc_t *const kCrcTable = get_crc_table();

} // namespace

QByteArray ZipPassword(const QString &password)
{
    // If any character has no Windows-1252 byte, hasError is set and the UTF-8 bytes are used
    // instead of the encoder's substitutes.
    QStringEncoder toAnsi("windows-1252");
    const QByteArray ansi = toAnsi.encode(password);
    return toAnsi.hasError() ? password.toUtf8() : ansi;
}

QList<QByteArray> ZipPasswordForms(const QByteArray &password)
{
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const QString utf8Text = fromUtf8.decode(password);
    // Only one form exists when the bytes are valid UTF-8 and ZipPassword turns that text back
    // into the same bytes. Example: the single byte E9 is not valid UTF-8, so it falls through; as
    // Windows-1252 it reads "é", whose UTF-8 is C3 A9, giving the forms {E9, C3 A9}.
    if (!fromUtf8.hasError() && ZipPassword(utf8Text) == password)
        return {password}; // ASCII, or the only form of a text outside Windows-1252
    QStringDecoder fromAnsi("windows-1252");
    const QString ansiText = fromAnsi.decode(password);
    // Bytes that are not valid Windows-1252 either are tried only as given.
    if (fromAnsi.hasError())
        return {password};
    return {password, ansiText.toUtf8()};
}

std::uint8_t ZipCryptoCheckByte(std::uint16_t flags, std::uint32_t dosDateTime, std::uint32_t crc)
{
    if (flags & kFlagDataDescriptor)
        return static_cast<std::uint8_t>((dosDateTime >> 8) & 0xFF);
    return static_cast<std::uint8_t>(crc >> 24);
}

EAesPasswordTooLong::EAesPasswordTooLong()
    : EZipException(QStringLiteral("The password is longer than %1 bytes and cannot be used for "
                               "AES encryption")
                    .arg(kAesMaxPasswordLength))
{
}

void TZipCrypto::InitKeys(const QByteArray &password)
{
    // The keys always start from the same three values, so a password always yields the same keys;
    // each password byte is then absorbed in order.
    m_keys = {0x12345678, 0x23456789, 0x34567890};
    for (const char byte : password)
        UpdateKeys(static_cast<std::uint8_t>(byte));
}

void TZipCrypto::UpdateKeys(std::uint8_t plain)
{
    // The order matters: key1 uses the key0 just updated, and key2 uses the top byte of the key1
    // just updated.
    m_keys[0] = zip20::CrcStep(kCrcTable, m_keys[0], plain);
    m_keys[1] = zip20::Key1Step(m_keys[1], m_keys[0]);
    m_keys[2] = zip20::CrcStep(kCrcTable, m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
}

std::uint8_t TZipCrypto::DecryptByte() const
{
    // The keystream byte depends on key2 alone and leaves the keys unchanged, so it must be read
    // before UpdateKeys absorbs the byte.
    return zip20::Keystream(m_keys[2]);
}

TZip20Keys TZipCrypto::Zip20Keys() const
{
    // Valid only after CheckHeader or MakeZip20Header has selected ZIP 2.0.
    ZqAssert(m_cipher == TCipher::Zip20, QStringLiteral("No ZIP 2.0 entry in progress"));
    return {m_keys[0], m_keys[1], m_keys[2]};
}

std::uint8_t TZipCrypto::EncryptByte(std::uint8_t plain)
{
    // The keystream is taken before the keys absorb the plain byte; doing it the other way round
    // gives bytes that no decryptor reverses.
    const std::uint8_t key = DecryptByte();
    UpdateKeys(plain);
    return plain ^ key;
}

std::uint8_t TZipCrypto::CheckHeader(const QByteArray &password, const TZipCryptoHeader &header)
{
    // The cipher is set before DecryptBlock because DecryptBlock asserts that one is selected.
    Clear();
    InitKeys(password);
    m_cipher = TCipher::Zip20;
    // Decrypting the 12 header bytes advances the keys, so afterwards m_keys sit at the start of
    // the entry's data; the keys stay set even when the returned byte does not match.
    TZipCryptoHeader plain = header;
    DecryptBlock(plain);
    return plain.back();
}

bool TZipCrypto::CheckAesVerifier(int strength, const QByteArray &password,
                                  const QByteArray &salt, const TAesVerifier &stored)
{
    Clear();
    TAesVerifier verifier{};
    // A failed Init (a password or strength AES cannot take) counts as a wrong password, and
    // m_cipher stays None.
    if (m_aes.Init(strength, password, salt, verifier) != TAesInitResult::Ok)
        return false;
    if (verifier != stored) {
        // Clearing again drops the key material derived from the wrong password, so any later
        // block call asserts.
        Clear();
        return false;
    }
    m_cipher = TCipher::Aes;
    return true;
}

void TZipCrypto::DecryptBlock(std::span<std::uint8_t> block)
{
    ZqAssert(m_cipher != TCipher::None, QStringLiteral("Decrypting without a passed password check"));
    if (m_cipher == TCipher::Aes) {
        m_aes.Decrypt(block);
        return;
    }
    TransformZip20(block, Direction::Decrypt);
}

bool TZipCrypto::CheckAesMac(const TAesMac &stored)
{
    ZqAssert(m_cipher == TCipher::Aes, QStringLiteral("No AES entry in progress"));
    const TAesMac computed = m_aes.End();
    // Compares all computed.size() bytes with OpenSSL's CRYPTO_memcmp, whose running time does not
    // depend on where the bytes differ.
    return CRYPTO_memcmp(computed.data(), stored.data(), computed.size()) == 0;
}

QByteArray TZipCrypto::MakeEncryptionHeader(TEncryptStrength strength, const QByteArray &password,
                                            std::uint32_t crc)
{
    // Any strength other than esPKStandard goes to AES; MakeAesHeader asserts that it is 1, 2 or
    // 3.
    if (strength != esPKStandard)
        return MakeAesHeader(strength, password);
    const TZipCryptoHeader header = MakeZip20Header(password, crc);
    return QByteArray(reinterpret_cast<const char *>(header.data()), header.size());
}

TZipCryptoHeader TZipCrypto::MakeZip20Header(const QByteArray &password, std::uint32_t crc)
{
    Clear();
    InitKeys(password);
    m_cipher = TCipher::Zip20;
    TZipCryptoHeader header{};
    // Ten random bytes fill header[0..9]; bytes 10 and 11 take CRC bits 16–23 and 24–31.
    // Encrypting all 12 then leaves the keys where the data's encryption starts.
    const QByteArray random = RandomBytes(kZipCryptoHeaderLength - 2);
    std::copy(random.begin(), random.end(), header.begin());
    header[10] = static_cast<std::uint8_t>(crc >> 16);
    header[11] = static_cast<std::uint8_t>(crc >> 24);
    EncryptBlock(header);
    return header;
}

QByteArray TZipCrypto::MakeAesHeader(int strength, const QByteArray &password)
{
    ZqAssert(IsAesStrength(strength), QStringLiteral("AES strength must be 1, 2 or 3"));
    Clear();
    // The header begins with the random salt, of AesSaltLength(strength) bytes; the verifier Init
    // derives is appended after it. If Init fails, the throw happens before the cipher is set.
    QByteArray header = RandomBytes(AesSaltLength(strength));
    TAesVerifier verifier{};
    if (m_aes.Init(strength, password, header, verifier) != TAesInitResult::Ok)
        throw EAesPasswordTooLong();
    m_cipher = TCipher::Aes;
    header.append(reinterpret_cast<const char *>(verifier.data()), kAesVerifierLength);
    return header;
}

void TZipCrypto::EncryptBlock(std::span<std::uint8_t> block)
{
    ZqAssert(m_cipher != TCipher::None, QStringLiteral("Encrypting without a cipher header"));
    if (m_cipher == TCipher::Aes) {
        m_aes.Encrypt(block);
        return;
    }
    TransformZip20(block, Direction::Encrypt);
}

void TZipCrypto::TransformZip20(std::span<std::uint8_t> block, Direction direction)
{
    // The keys live in locals for the whole block: written back per byte, they
    // would be stored and loaded again for every byte, since the block's bytes
    // may alias them. The two directions get loops of their own: when
    // encrypting, the keys follow the plain bytes only, so their update runs
    // alongside the keystream instead of waiting for it, which a shared loop
    // (choosing the plain byte per iteration) would make it do.
    std::uint32_t key0 = m_keys[0];
    std::uint32_t key1 = m_keys[1];
    std::uint32_t key2 = m_keys[2];
    const z_crc_t *const table = kCrcTable;
    const auto step = [&](std::uint8_t plain) {
        key0 = zip20::CrcStep(table, key0, plain);
        key1 = zip20::Key1Step(key1, key0);
        key2 = zip20::CrcStep(table, key2, static_cast<std::uint8_t>(key1 >> 24));
    };
    // Both loops feed the plain byte to the keys. Encryption keeps it before overwriting it, and
    // decryption steps with the byte after it has been decrypted.
    if (direction == Direction::Encrypt) {
        for (std::uint8_t &byte : block) {
            const std::uint8_t plain = byte;
            byte = plain ^ zip20::Keystream(key2);
            step(plain);
        }
    } else {
        for (std::uint8_t &byte : block) {
            byte ^= zip20::Keystream(key2);
            step(byte);
        }
    }
    // Writing the keys back once lets the next block continue the stream: splitting data across
    // calls gives the same bytes as a single call.
    m_keys = {key0, key1, key2};
}

TAesMac TZipCrypto::AesMac()
{
    ZqAssert(m_cipher == TCipher::Aes, QStringLiteral("No AES entry in progress"));
    return m_aes.End();
}

void TZipCrypto::Clear() noexcept
{
    // Zeroes the keys and clears the AES context as well, so no password-derived state remains
    // once an entry ends.
    m_cipher = TCipher::None;
    m_keys.fill(0);
    m_aes.Clear();
}

} // namespace zip
