#pragma once

// The cipher library of the ZIP engine: AES block encryption, HMAC-SHA1,
// PBKDF2 and the WinZip AE layer (counter mode plus authentication code),
// built on OpenSSL's libcrypto primitives.

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct evp_cipher_ctx_st;
struct evp_mac_ctx_st;

namespace zip {

constexpr int kAesBlockLength = 16;
constexpr int kAesVerifierLength = 2;
constexpr int kAesMacLength = 10;
constexpr int kAesPbkdf2Iterations = 1000;
constexpr int kAesMaxPasswordLength = 128;
constexpr int kSha1DigestLength = 20;

// AE strength 1, 2 or 3 (AES-128, -192, -256).
constexpr int AesKeyLength(int strength) { return 8 * strength + 8; }
constexpr int AesSaltLength(int strength) { return 4 * strength + 4; }
constexpr bool IsAesStrength(int strength) { return strength >= 1 && strength <= 3; }

using TAesVerifier = std::array<std::uint8_t, kAesVerifierLength>;
using TAesMac = std::array<std::uint8_t, kAesMacLength>;

// PBKDF2 (RFC 2898) with HMAC-SHA1; the result has `length` bytes.
QByteArray Pbkdf2HmacSha1(const QByteArray &password, const QByteArray &salt, int iterations,
                          int length);

// Cryptographically strong random bytes; throws Exception when the system
// generator cannot deliver.
QByteArray RandomBytes(int length);

// An expanded AES encryption key. Encrypting without a key leaves the output
// untouched.
class TAesEncryptKey
{
public:
    TAesEncryptKey();
    ~TAesEncryptKey();
    TAesEncryptKey(TAesEncryptKey &&) noexcept;
    TAesEncryptKey &operator=(TAesEncryptKey &&) noexcept;

    // A key of 16, 24 or 32 bytes; any other length is refused and leaves no
    // key set.
    bool Set(std::span<const std::uint8_t> key);
    bool IsSet() const noexcept { return m_ctx != nullptr; }
    void Clear() noexcept;

    // Encrypts whole 16-byte blocks; `input` and `output` have equal length.
    void EncryptBlocks(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) const;

private:
    struct Free
    {
        void operator()(evp_cipher_ctx_st *ctx) const noexcept;
    };
    std::unique_ptr<evp_cipher_ctx_st, Free> m_ctx;
};

// Incremental HMAC-SHA1 (RFC 2104).
class THmacSha1
{
public:
    THmacSha1();
    ~THmacSha1();
    THmacSha1(THmacSha1 &&) noexcept;
    THmacSha1 &operator=(THmacSha1 &&) noexcept;

    void Begin(std::span<const std::uint8_t> key);
    void Data(std::span<const std::uint8_t> data);
    // The first `length` bytes (at most 20) of the code; the state is spent.
    QByteArray End(int length = kSha1DigestLength);
    void Clear() noexcept;

private:
    struct Free
    {
        void operator()(evp_mac_ctx_st *ctx) const noexcept;
    };
    std::unique_ptr<evp_mac_ctx_st, Free> m_ctx;
};

enum class TAesInitResult : int { Ok = 0, PasswordTooLong = -100, BadStrength = -101 };

// One entry's AE context: AES in counter mode with a little-endian counter
// over the first 8 bytes of the block, and HMAC-SHA1 over the encrypted bytes.
// Data may come in chunks of any length.
class TAesFcrypt
{
public:
    TAesFcrypt() = default;
    ~TAesFcrypt();
    TAesFcrypt(const TAesFcrypt &) = delete;
    TAesFcrypt &operator=(const TAesFcrypt &) = delete;

    // Derives the AES key, the HMAC key and the password verifier. Refused
    // set-ups leave the context cleared.
    TAesInitResult Init(int strength, const QByteArray &password, const QByteArray &salt,
                        TAesVerifier &verifier);
    bool IsReady() const noexcept { return m_key.IsSet(); }

    void Encrypt(std::span<std::uint8_t> block);
    void Decrypt(std::span<std::uint8_t> block);
    // The authentication code over all encrypted bytes so far.
    TAesMac End();

    void Clear() noexcept;

private:
    void Transform(std::span<std::uint8_t> block);
    void RefillKeystream();

    // Keystream is made many blocks at a time; 4096 bytes = 256 counter values.
    static constexpr std::size_t kKeystreamLength = 4096;

    TAesEncryptKey m_key;
    THmacSha1 m_hmac;
    std::uint64_t m_counter = 0;
    std::array<std::uint8_t, kKeystreamLength> m_keystream{};
    std::size_t m_position = kKeystreamLength;
};

} // namespace zip
