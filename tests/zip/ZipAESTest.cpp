/*
 * Checks the AES entry crypto from the bottom up. PBKDF2-HMAC-SHA1, HMAC-SHA1 and the AES block
 * cipher are checked against published vectors. For each strength, TAesFcrypt's key layout,
 * counter keystream and code are then rebuilt from those primitives. Further tests show that
 * chunking leaves the data and code unchanged, that tampering changes the code, and which inputs
 * Init refuses.
 */
#include "zip/ZipAES.h"

#include "fixtures/RandomData.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <vector>

using namespace zip;

namespace {

using fixtures::RandomData;

// Views the array's bytes in place, with no copy.
std::span<const std::uint8_t> Span(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

// The non-const data() detaches a shared QByteArray, so writes through this span change only this
// array.
std::span<std::uint8_t> Span(QByteArray &data)
{
    return {reinterpret_cast<std::uint8_t *>(data.data()), static_cast<std::size_t>(data.size())};
}

// Runs `transform` over `data` in pieces whose lengths cycle through `sizes`.
template <typename Transform>
void InChunks(QByteArray &data, const std::vector<int> &sizes, Transform transform)
{
    // Sizes must not be empty or all zero. For example, {7, 100} over 210 bytes gives pieces of 7,
    // 100, 7, 96.
    std::span<std::uint8_t> rest = Span(data);
    for (std::size_t i = 0; !rest.empty(); ++i) {
        const std::size_t count =
            std::min(rest.size(), static_cast<std::size_t>(sizes[i % sizes.size()]));
        transform(rest.first(count));
        rest = rest.subspan(count);
    }
}

struct Pbkdf2Vector
{
    QByteArray password;
    QByteArray salt;
    int iterations;
    int length;
    QByteArray expectedHex;
};

} // namespace

TEST(Pbkdf2HmacSha1Test, MatchesRfc6070Vectors)
{
    // Each case gives password, salt, iteration count and output length in bytes. The embedded-NUL
    // case is built with explicit lengths so the NULs stay in.
    const std::vector<Pbkdf2Vector> vectors = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Pbkdf2Vector &v : vectors)
        EXPECT_EQ(Pbkdf2HmacSha1(v.password, v.salt, v.iterations, v.length).toHex(),
                  v.expectedHex)
            << v.password.toStdString() << " c=" << v.iterations;
}

TEST(HmacSha1Test, MatchesRfc2202VectorsFedInPieces)
{
    struct Vector
    {
        QByteArray key;
        QByteArray data;
        QByteArray expectedHex;
    };
    const std::vector<Vector> vectors = {
        {QByteArray(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        // A key longer than the 64-byte block is hashed first.
        {QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const Vector &v : vectors) {
        THmacSha1 hmac;
        hmac.Begin(Span(v.key));
        // Splitting after 3 bytes checks that Data carries its state from one call to the next.
        hmac.Data(Span(v.data).first(3));
        hmac.Data(Span(v.data).subspan(3));
        EXPECT_EQ(hmac.End().toHex(), v.expectedHex);
    }

    THmacSha1 truncated;
    truncated.Begin(Span(vectors[0].key));
    truncated.Data(Span(vectors[0].data));
    // The truncated code is the first 10 bytes of the first vector's full code.
    EXPECT_EQ(truncated.End(kAesMacLength).toHex(), QByteArray("b617318655057264e28b"));
}

TEST(AesEncryptKeyTest, MatchesFips197AndRefusesOtherKeyLengths)
{
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray key32 =
        QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::vector<std::pair<int, QByteArray>> vectors = {
        {16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto &[length, expectedHex] : vectors) {
        TAesEncryptKey key;
        // The three key lengths are prefixes of the same 32-byte key.
        ASSERT_TRUE(key.Set(Span(key32).first(length)));
        QByteArray out(16, '\0');
        key.EncryptBlocks(Span(plain), Span(out));
        EXPECT_EQ(out.toHex(), expectedHex) << length;
    }

    // For each refused length, Set fails, and EncryptBlocks must then leave the output as it was.
    for (const int badLength : {0, 15, 20, 31}) {
        TAesEncryptKey key;
        EXPECT_FALSE(key.Set(Span(key32).first(badLength)));
        QByteArray out(16, 'x');
        key.EncryptBlocks(Span(plain), Span(out));
        EXPECT_EQ(out, QByteArray(16, 'x')) << "no key set, output untouched";
    }
}

class AesFcryptStrengthTest : public testing::TestWithParam<int>
{
};

// Checks the whole key layout against the primitives: PBKDF2 gives 2K+2
// bytes (AES key, HMAC key, verifier), the keystream is AES of a
// little-endian counter starting at 1, and the code is HMAC over the
// encrypted bytes.
TEST_P(AesFcryptStrengthTest, KeyLayoutCounterAndCode)
{
    const int strength = GetParam();
    const int keyLength = AesKeyLength(strength);
    const QByteArray password = "Geheim!";
    // The salt is 4*strength+4 bytes: 8, 12 or 16.
    const QByteArray salt = RandomData(AesSaltLength(strength), 4711);
    ASSERT_EQ(salt.size(), 4 * strength + 4);

    // The iteration count of 1000 must match the one Init uses. K = 16, 24 or 32 gives 34, 50 or
    // 66 bytes.
    const QByteArray material = Pbkdf2HmacSha1(password, salt, 1000, 2 * keyLength + 2);
    ASSERT_EQ(material.size(), strength == 1 ? 34 : strength == 2 ? 50 : 66);

    TAesFcrypt aes;
    TAesVerifier verifier{};
    ASSERT_EQ(aes.Init(strength, password, salt, verifier), TAesInitResult::Ok);
    // The verifier is the last two bytes of the derived material.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(verifier.data()), 2), material.right(2));

    // Zeros encrypt to the keystream itself; 257 blocks reach a carry into
    // the counter's second byte.
    QByteArray keystream(257 * 16, '\0');
    // Odd piece sizes make pieces cross the 16-byte block edges of the keystream.
    InChunks(keystream, {7, 100, 1000, 16}, [&](std::span<std::uint8_t> piece) {
        aes.Encrypt(piece);
    });

    TAesEncryptKey key;
    ASSERT_TRUE(key.Set(Span(material).first(keyLength)));
    // Block n is AES of the counter n+1, stored little-endian. Block 255 uses 256 (bytes 00 01),
    // and block 256 uses 257 (bytes 01 01).
    const std::vector<std::pair<int, QByteArray>> counters = {
        {0, "01000000000000000000000000000000"},
        {1, "02000000000000000000000000000000"},
        {255, "00010000000000000000000000000000"},
        {256, "01010000000000000000000000000000"},
    };
    for (const auto &[block, counterHex] : counters) {
        QByteArray expected(16, '\0');
        key.EncryptBlocks(Span(QByteArray::fromHex(counterHex)), Span(expected));
        EXPECT_EQ(keystream.mid(block * 16, 16).toHex(), expected.toHex()) << "block " << block;
    }

    THmacSha1 hmac;
    // The HMAC key is the K bytes after the AES key. Since the plain text was zeros, the keystream
    // is also the ciphertext the code covers.
    hmac.Begin(Span(material).subspan(keyLength, keyLength));
    hmac.Data(Span(keystream));
    const TAesMac code = aes.End();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(code.data()), 10), hmac.End(10));
}

INSTANTIATE_TEST_SUITE_P(Strengths, AesFcryptStrengthTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int> &info) {
                             // Strengths 1, 2 and 3 are named Aes128, Aes192 and Aes256.
                             return "Aes" + std::to_string(64 + 64 * info.param);
                         });

TEST(AesFcryptTest, ChunkingDoesNotChangeDataOrCodeAndTamperingChangesTheCode)
{
    // 16 bytes is the strength-3 salt length. 100003 bytes leaves a partial last block.
    const QByteArray salt = RandomData(16, 4711);
    const QByteArray plain = RandomData(100003, 4711);
    TAesVerifier verifier{};

    TAesFcrypt whole;
    ASSERT_EQ(whole.Init(3, "pw", salt, verifier), TAesInitResult::Ok);
    QByteArray wholeCipher = plain;
    whole.Encrypt(Span(wholeCipher));
    const TAesMac wholeCode = whole.End();

    TAesFcrypt pieces;
    ASSERT_EQ(pieces.Init(3, "pw", salt, verifier), TAesInitResult::Ok);
    QByteArray piecesCipher = plain;
    InChunks(piecesCipher, {1, 15, 17, 4095, 32768, 3}, [&](auto piece) { pieces.Encrypt(piece); });
    EXPECT_EQ(piecesCipher, wholeCipher);
    EXPECT_EQ(pieces.End(), wholeCode);

    TAesFcrypt reader;
    ASSERT_EQ(reader.Init(3, "pw", salt, verifier), TAesInitResult::Ok);
    QByteArray decrypted = wholeCipher;
    // Decrypt must give the same code as Encrypt did, since the code covers the encrypted bytes
    // either way.
    InChunks(decrypted, {32768, 5}, [&](auto piece) { reader.Decrypt(piece); });
    EXPECT_EQ(decrypted, plain);
    EXPECT_EQ(reader.End(), wholeCode);

    TAesFcrypt tampered;
    ASSERT_EQ(tampered.Init(3, "pw", salt, verifier), TAesInitResult::Ok);
    QByteArray damaged = wholeCipher;
    // Flipping a single bit in the middle must change the code.
    damaged[50000] = static_cast<char>(damaged[50000] ^ 1);
    tampered.Decrypt(Span(damaged));
    EXPECT_NE(tampered.End(), wholeCode);
}

TEST(AesFcryptTest, InitRefusesLongPasswordsAndUnknownStrengths)
{
    struct Case
    {
        int strength;
        int passwordLength;
        TAesInitResult expected;
    };
    // 128 bytes is the longest password accepted and 129 is refused. An empty password is
    // accepted, and strengths outside 1..3 are refused.
    const std::vector<Case> cases = {
        {1, 128, TAesInitResult::Ok},
        {3, 0, TAesInitResult::Ok},
        {1, 129, TAesInitResult::PasswordTooLong},
        {0, 5, TAesInitResult::BadStrength},
        {4, 5, TAesInitResult::BadStrength},
    };
    for (const Case &c : cases) {
        TAesFcrypt aes;
        TAesVerifier verifier{};
        // Invalid strengths have no salt length to ask for, so they get 8 bytes.
        const QByteArray salt(IsAesStrength(c.strength) ? AesSaltLength(c.strength) : 8, 's');
        EXPECT_EQ(aes.Init(c.strength, QByteArray(c.passwordLength, 'p'), salt, verifier),
                  c.expected)
            << c.strength << "/" << c.passwordLength;
        // IsReady is true only after an Init that returned Ok.
        EXPECT_EQ(aes.IsReady(), c.expected == TAesInitResult::Ok);
    }
}
