/*
 * Wraps OpenSSL for the ZIP engine: PBKDF2 and random bytes, an AES key used only to encrypt
 * counter blocks, incremental HMAC-SHA1, and TAesFcrypt, which combines them into WinZip AE
 * counter mode. Init derives one PBKDF2 output and splits it into the AES key, the HMAC key and
 * the two-byte verifier. Encrypt and Decrypt XOR in keystream made 256 counter blocks at a time
 * and feed the encrypted bytes to the HMAC. End returns the first ten bytes of the code. Failed
 * OpenSSL calls that are checked throw Exception through CryptoFailure, and derived key material
 * is wiped after use.
 */
#include "zip/ZipAES.h"

#include "platform/Exception.h"

#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace zip {

namespace {

const std::uint8_t *Bytes(const QByteArray &data)
{
    return reinterpret_cast<const std::uint8_t *>(data.constData());
}

std::span<const std::uint8_t> ByteSpan(const QByteArray &data)
{
    return {Bytes(data), static_cast<std::size_t>(data.size())};
}

[[noreturn]] void CryptoFailure(const char *what)
{
    throw Exception(QStringLiteral("OpenSSL: %1 failed").arg(QLatin1String(what)));
}

// Any length other than 16, 24 or 32 gets null, which Set turns into a refusal.
const EVP_CIPHER *AesEcbCipher(std::size_t keyLength)
{
    switch (keyLength) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

struct MacFree
{
    void operator()(EVP_MAC *mac) const noexcept { EVP_MAC_free(mac); }
};

} // namespace

QByteArray Pbkdf2HmacSha1(const QByteArray &password, const QByteArray &salt, int iterations,
                          int length)
{
    // The buffer is sized first; OpenSSL writes exactly `length` bytes into it.
    QByteArray result(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), Bytes(salt),
                          static_cast<int>(salt.size()), iterations, EVP_sha1(), length,
                          reinterpret_cast<unsigned char *>(result.data()))
        != 1)
        CryptoFailure("PBKDF2");
    return result;
}

QByteArray RandomBytes(int length)
{
    QByteArray result(length, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(result.data()), length) != 1)
        CryptoFailure("RAND_bytes");
    return result;
}

// ---- TAesEncryptKey ----

void TAesEncryptKey::Free::operator()(evp_cipher_ctx_st *ctx) const noexcept
{
    EVP_CIPHER_CTX_free(ctx);
}

TAesEncryptKey::TAesEncryptKey() = default;
TAesEncryptKey::~TAesEncryptKey() = default;
TAesEncryptKey::TAesEncryptKey(TAesEncryptKey &&) noexcept = default;
TAesEncryptKey &TAesEncryptKey::operator=(TAesEncryptKey &&) noexcept = default;

bool TAesEncryptKey::Set(std::span<const std::uint8_t> key)
{
    // Clearing before the length check means a refused key also drops any previous key.
    Clear();
    const EVP_CIPHER *cipher = AesEcbCipher(key.size());
    if (!cipher)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, Free> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        CryptoFailure("EVP_CIPHER_CTX_new");
    // Only the encrypt direction is set up because counter mode never runs AES backwards; ECB
    // takes no IV.
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr) != 1)
        CryptoFailure("EVP_EncryptInit_ex");
    // With padding off and whole-block input, EncryptUpdate writes every byte at once, so no final
    // call is needed.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    m_ctx = std::move(ctx);
    return true;
}

void TAesEncryptKey::Clear() noexcept
{
    m_ctx.reset();
}

void TAesEncryptKey::EncryptBlocks(std::span<const std::uint8_t> input,
                                   std::span<std::uint8_t> output) const
{
    ZqAssert(input.size() == output.size() && input.size() % kAesBlockLength == 0,
             QStringLiteral("AES input must be whole blocks"));
    // Without a key the output is left as it was; empty input returns before calling OpenSSL.
    if (!m_ctx || input.empty())
        return;
    int written = 0;
    if (EVP_EncryptUpdate(m_ctx.get(), output.data(), &written, input.data(),
                          static_cast<int>(input.size()))
        != 1)
        CryptoFailure("EVP_EncryptUpdate");
}

// ---- THmacSha1 ----

void THmacSha1::Free::operator()(evp_mac_ctx_st *ctx) const noexcept
{
    EVP_MAC_CTX_free(ctx);
}

THmacSha1::THmacSha1() = default;
THmacSha1::~THmacSha1() = default;
THmacSha1::THmacSha1(THmacSha1 &&) noexcept = default;
THmacSha1 &THmacSha1::operator=(THmacSha1 &&) noexcept = default;

void THmacSha1::Begin(std::span<const std::uint8_t> key)
{
    Clear();
    const std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac)
        CryptoFailure("EVP_MAC_fetch");
    std::unique_ptr<EVP_MAC_CTX, Free> ctx(EVP_MAC_CTX_new(mac.get()));
    if (!ctx)
        CryptoFailure("EVP_MAC_CTX_new");
    // A writable array because OSSL_PARAM_construct_utf8_string takes a non-const pointer.
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // OpenSSL refuses a null key pointer even for an empty key.
    static const std::uint8_t noKey = 0;
    if (EVP_MAC_init(ctx.get(), key.empty() ? &noKey : key.data(), key.size(), params) != 1)
        CryptoFailure("EVP_MAC_init");
    m_ctx = std::move(ctx);
}

void THmacSha1::Data(std::span<const std::uint8_t> data)
{
    ZqAssert(m_ctx != nullptr, QStringLiteral("HMAC used without a key"));
    // Empty chunks are skipped rather than passed to OpenSSL.
    if (!data.empty() && EVP_MAC_update(m_ctx.get(), data.data(), data.size()) != 1)
        CryptoFailure("EVP_MAC_update");
}

QByteArray THmacSha1::End(int length)
{
    ZqAssert(m_ctx != nullptr, QStringLiteral("HMAC used without a key"));
    std::array<unsigned char, kSha1DigestLength> digest{};
    std::size_t written = 0;
    if (EVP_MAC_final(m_ctx.get(), digest.data(), &written, digest.size()) != 1)
        CryptoFailure("EVP_MAC_final");
    // The context is dropped after finishing, so Data or End without a new Begin fails the
    // assertion.
    Clear();
    // The clamp keeps the requested length between 0 and the digest's actual length, e.g. 10 of 20
    // bytes for the AE code.
    const QByteArray result(reinterpret_cast<const char *>(digest.data()),
                            std::clamp(length, 0, static_cast<int>(written)));
    OPENSSL_cleanse(digest.data(), digest.size());
    return result;
}

void THmacSha1::Clear() noexcept
{
    m_ctx.reset();
}

// ---- TAesFcrypt ----

TAesFcrypt::~TAesFcrypt()
{
    Clear();
}

TAesInitResult TAesFcrypt::Init(int strength, const QByteArray &password, const QByteArray &salt,
                                TAesVerifier &verifier)
{
    Clear();
    // The password length is checked before the strength, so a 129-byte password reports
    // PasswordTooLong even when the strength is also bad.
    if (password.size() > kAesMaxPasswordLength)
        return TAesInitResult::PasswordTooLong;
    if (!IsAesStrength(strength))
        return TAesInitResult::BadStrength;
    // The salt length is checked only after the strength is known to be valid, e.g. strength 3
    // needs a 16-byte salt.
    ZqAssert(salt.size() == AesSaltLength(strength), QStringLiteral("AES salt of wrong length"));

    const int keyLength = AesKeyLength(strength);
    // Example for strength 3: 2 * 32 + 2 = 66 bytes, of which bytes 0 to 31 are the AES key, 32 to
    // 63 the HMAC key and 64 to 65 the verifier.
    QByteArray material =
        Pbkdf2HmacSha1(password, salt, kAesPbkdf2Iterations, 2 * keyLength + kAesVerifierLength);
    const std::span<const std::uint8_t> bytes = ByteSpan(material);
    m_key.Set(bytes.first(keyLength));
    m_hmac.Begin(bytes.subspan(keyLength, keyLength));
    std::copy_n(bytes.begin() + 2 * keyLength, kAesVerifierLength, verifier.begin());
    OPENSSL_cleanse(material.data(), static_cast<std::size_t>(material.size()));
    return TAesInitResult::Ok;
}

void TAesFcrypt::Encrypt(std::span<std::uint8_t> block)
{
    // The HMAC takes in the block after encryption, so the code covers the encrypted bytes.
    Transform(block);
    m_hmac.Data(block);
}

void TAesFcrypt::Decrypt(std::span<std::uint8_t> block)
{
    // The HMAC takes in the block before decryption, so both directions authenticate the encrypted
    // bytes.
    m_hmac.Data(block);
    Transform(block);
}

TAesMac TAesFcrypt::End()
{
    const QByteArray code = m_hmac.End(kAesMacLength);
    TAesMac mac{};
    // End clamps to the 20-byte digest, so the code has the full ten bytes to copy.
    std::copy_n(Bytes(code), kAesMacLength, mac.begin());
    return mac;
}

void TAesFcrypt::Clear() noexcept
{
    m_key.Clear();
    m_hmac.Clear();
    // Resetting the counter and marking the keystream as used up makes the next Init restart at
    // counter 1 with a fresh refill.
    m_counter = 0;
    OPENSSL_cleanse(m_keystream.data(), m_keystream.size());
    m_position = kKeystreamLength;
}

namespace {

// Eight bytes at a time: the keystream and the block may overlap as far as
// the compiler knows, which keeps it from doing this itself.
void XorInto(std::span<std::uint8_t> target, std::span<const std::uint8_t> keystream)
{
    std::size_t i = 0;
    for (; i + 8 <= target.size(); i += 8) {
        std::uint64_t word = 0;
        std::uint64_t key = 0;
        // memcpy moves the words without alignment or aliasing requirements.
        std::memcpy(&word, target.data() + i, 8);
        std::memcpy(&key, keystream.data() + i, 8);
        word ^= key;
        std::memcpy(target.data() + i, &word, 8);
    }
    // Bytes left over after the last whole 8-byte word are done one at a time.
    for (; i < target.size(); ++i)
        target[i] ^= keystream[i];
}

} // namespace

void TAesFcrypt::Transform(std::span<std::uint8_t> block)
{
    ZqAssert(m_key.IsSet(), QStringLiteral("AES used without a key"));
    std::size_t done = 0;
    // Each pass uses as much keystream as remains. Example: a fresh 5000-byte block refills, uses
    // 4096 bytes, refills again and uses 904, and m_position 904 carries the rest over to the next
    // call.
    while (done < block.size()) {
        if (m_position == kKeystreamLength)
            RefillKeystream();
        const std::size_t count = std::min(block.size() - done, kKeystreamLength - m_position);
        XorInto(block.subspan(done, count), std::span(m_keystream).subspan(m_position, count));
        done += count;
        m_position += count;
    }
}

// The counter runs little-endian through the first 8 bytes of the block; the
// other 8 stay 0. The first block encrypted is counter value 1.
void TAesFcrypt::RefillKeystream()
{
    std::array<std::uint8_t, kKeystreamLength> counters{};
    for (std::size_t offset = 0; offset < counters.size(); offset += kAesBlockLength) {
        // The pre-increment makes counter 1 the first value and gives each of the 256 blocks its
        // own value.
        qToLittleEndian(++m_counter, counters.data() + offset);
    }
    // AES is only ever asked to encrypt the counter blocks; the data itself is changed by the XOR.
    m_key.EncryptBlocks(counters, m_keystream);
    m_position = 0;
}

} // namespace zip
