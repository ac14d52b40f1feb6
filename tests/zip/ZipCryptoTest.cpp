/*
 * Exercises the ZIP encryption helpers: password encoding for writing and the byte forms tried
 * when reading, the ZIP 2.0 check byte and 12-byte header, and AES entries with salt, two-byte
 * verifier and authentication code. Writers and readers are separate TZipCrypto objects; a header
 * call or key set-up comes first and the block calls continue from the key state it left, so the
 * tests use each object for one entry in the order header, blocks, then code. Data goes through in
 * chunks of different sizes to show that block boundaries do not change the result.
 */
#include "zip/ZipCrypto.h"

#include "fixtures/RandomData.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <zlib.h>

#include <vector>

using namespace zip;

namespace {

using fixtures::RandomData;

std::span<std::uint8_t> Span(QByteArray &data)
{
    return {reinterpret_cast<std::uint8_t *>(data.data()), static_cast<std::size_t>(data.size())};
}

// Reference CRC from zlib, used as the entry CRC that the ZIP 2.0 header carries.
std::uint32_t Crc32(const QByteArray &data)
{
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                            static_cast<uInt>(data.size())));
}

// Applies transform to consecutive spans of chunk bytes, the last one shorter: 70000 bytes in
// 32768-byte chunks give 32768, 32768 and 4464.
template <typename Transform>
void InChunks(QByteArray &data, int chunk, Transform transform)
{
    for (qsizetype done = 0; done < data.size(); done += chunk)
        transform(Span(data).subspan(done, std::min<qsizetype>(chunk, data.size() - done)));
}

// The AES header is the salt followed by two verifier bytes, so the verifier is its last two
// bytes.
TAesVerifier VerifierOf(const QByteArray &header)
{
    return {static_cast<std::uint8_t>(header.at(header.size() - 2)),
            static_cast<std::uint8_t>(header.back())};
}

} // namespace

TEST(ZipCryptoTest, PasswordIsWindows1252WhenItFitsElseUtf8AndReadingAlsoTriesUtf8)
{
    // Each case pairs a password with the bytes the writer must produce and the list that
    // ZipPasswordForms derives from those bytes alone.
    struct Case
    {
        QString password;
        QByteArray bytes;            // what the writer uses
        QList<QByteArray> forms;     // what the reader tries, in order
    };
    const std::vector<Case> cases = {
        {"Kennwort", "Kennwort", {"Kennwort"}},
        {QStringLiteral("M\u00fcller\u20ac"), QByteArray::fromHex("4dfc6c6c657280"),
         {QByteArray::fromHex("4dfc6c6c657280"), QByteArray::fromHex("4dc3bc6c6c6572e282ac")}},
        // Characters outside Windows-1252 never turn into "?".
        {QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c"), QByteArray::fromHex("d0bfd0b0d180d0bed0bbd18c"),
         {QByteArray::fromHex("d0bfd0b0d180d0bed0bbd18c")}},
        {QStringLiteral("\u00c3\u00a4"), QByteArray::fromHex("c3a4"),
         {QByteArray::fromHex("c3a4"), QByteArray::fromHex("c383c2a4")}},
        {QString(), QByteArray(), {QByteArray()}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZipPassword(c.password).toHex(), c.bytes.toHex()) << c.password.toStdString();
        // The plain ASCII, non-Windows-1252 and empty cases yield a single form; the other two add
        // a second form after the writer's own bytes.
        EXPECT_EQ(ZipPasswordForms(c.bytes), c.forms) << c.password.toStdString();
    }
    EXPECT_NE(ZipPassword(QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c")), "??????");
}

TEST(ZipCryptoTest, CheckByteComesFromTimeWithDataDescriptorElseFromCrc)
{
    const std::uint32_t dosDateTime = 0x5A21'9C37; // date high, time low
    const std::uint32_t crc = 0xDEADBEEF;
    // Flags 0x0001 take the top byte of the CRC, 0xDE; with bit 3 also set, 0x0009, the high byte
    // of the time half, 0x9C of 0x9C37, is used instead.
    EXPECT_EQ(ZipCryptoCheckByte(0x0001, dosDateTime, crc), 0xDE);
    EXPECT_EQ(ZipCryptoCheckByte(0x0009, dosDateTime, crc), 0x9C);
}

TEST(ZipCryptoTest, Zip20HeaderEndsInCrcBytesAndIsRandomPerEntry)
{
    const QByteArray password = "s3cret";
    const QByteArray plain = RandomData(70000, 1);
    const std::uint32_t crc = Crc32(plain);

    TZipCrypto writer;
    const TZipCryptoHeader header = writer.MakeZip20Header(password, crc);
    QByteArray cipher = plain;
    // The same writer encrypts the data, continuing from the key state its header left.
    InChunks(cipher, 32768, [&](auto block) { writer.EncryptBlock(block); });
    EXPECT_NE(cipher, plain);

    // The eleventh and twelfth plain bytes are bits 16-23 and 24-31 of the CRC.
    TZipCrypto keys;
    keys.InitKeys(password);
    TZipCryptoHeader decrypted = header;
    // Each byte is decrypted before the keys are updated with the plain result; swapping these two
    // steps gives other bytes.
    for (std::uint8_t &byte : decrypted) {
        byte ^= keys.DecryptByte();
        keys.UpdateKeys(byte);
    }
    EXPECT_EQ(decrypted[10], static_cast<std::uint8_t>(crc >> 16));
    EXPECT_EQ(decrypted[11], static_cast<std::uint8_t>(crc >> 24));

    TZipCrypto reader;
    // CheckHeader returns the decrypted last header byte, which for flags 0 must be the CRC's top
    // byte.
    ASSERT_EQ(reader.CheckHeader(password, header), ZipCryptoCheckByte(0, 0, crc));
    // Chunks of 777 bytes cross the writer's 32768-byte boundaries at other places.
    InChunks(cipher, 777, [&](auto block) { reader.DecryptBlock(block); });
    EXPECT_EQ(cipher, plain);

    EXPECT_NE(TZipCrypto().MakeZip20Header(password, crc), header)
        << "the first ten header bytes are random for every entry";
}

TEST(ZipCryptoTest, Zip20WrongPasswordFailsTheCheckByte)
{
    // A fixed header, so the one-in-256 chance of a passing wrong password
    // cannot make the test flaky.
    const TZipCryptoHeader plainHeader = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x34, 0x12};
    TZipCrypto writer;
    writer.InitKeys("right");
    TZipCryptoHeader header{};
    std::transform(plainHeader.begin(), plainHeader.end(), header.begin(),
                   [&](std::uint8_t byte) { return writer.EncryptByte(byte); });

    // Only the right password restores the last plain header byte, 0x12.
    EXPECT_EQ(TZipCrypto().CheckHeader("right", header), 0x12);
    EXPECT_NE(TZipCrypto().CheckHeader("wrong", header), 0x12);
    EXPECT_NE(TZipCrypto().CheckHeader("", header), 0x12);
}

TEST(ZipCryptoTest, AesEntryRoundTripsAndIsAuthenticated)
{
    const QByteArray password = "Pa\xdf" "wort";
    const QByteArray plain = RandomData(100000, 2);

    // Strengths 1 to 3 use different salt lengths, and the header size check follows each one.
    for (const int strength : {1, 2, 3}) {
        TZipCrypto writer;
        const QByteArray header = writer.MakeAesHeader(strength, password);
        ASSERT_EQ(header.size(), AesSaltLength(strength) + 2);
        QByteArray cipher = plain;
        InChunks(cipher, 32768, [&](auto block) { writer.EncryptBlock(block); });
        const TAesMac mac = writer.AesMac();

        const QByteArray salt = header.left(AesSaltLength(strength));
        EXPECT_NE(TZipCrypto().MakeAesHeader(strength, password).left(salt.size()), salt)
            << "every entry gets a fresh salt";

        // One wrong password in 65,536 passes the 2-byte verifier of a random
        // salt; the authentication code refuses it then.
        TZipCrypto wrong;
        // This branch runs only when the random salt happens to let the wrong password pass the
        // verifier.
        if (wrong.CheckAesVerifier(strength, "Passwort", salt, VerifierOf(header))) {
            QByteArray garbled = cipher;
            wrong.DecryptBlock(Span(garbled));
            EXPECT_FALSE(wrong.CheckAesMac(mac));
        }

        TZipCrypto reader;
        ASSERT_TRUE(reader.CheckAesVerifier(strength, password, salt, VerifierOf(header)));
        QByteArray decrypted = cipher;
        InChunks(decrypted, 1000, [&](auto block) { reader.DecryptBlock(block); });
        EXPECT_EQ(decrypted, plain);
        // The code is checked only after every block has passed through the reader.
        EXPECT_TRUE(reader.CheckAesMac(mac));

        TZipCrypto tampered;
        ASSERT_TRUE(tampered.CheckAesVerifier(strength, password, salt, VerifierOf(header)));
        // cipher is rebuilt from plain at the top of each strength, so this flip does not carry
        // into the next round.
        cipher[12345] = static_cast<char>(cipher[12345] ^ 0x40);
        tampered.DecryptBlock(Span(cipher));
        EXPECT_FALSE(tampered.CheckAesMac(mac)) << "one changed byte fails the code";
    }
}

// The verifier has two bytes: for this salt "wrong62703" gives the same
// verifier as the right password, and only the authentication code tells.
TEST(ZipCryptoTest, AWrongPasswordThatPassesTheAesVerifierFailsTheCode)
{
    const QByteArray password = "Pa\xdf" "wort";
    const QByteArray salt = QByteArray::fromHex("0102030405060708");
    TAesFcrypt writer;
    TAesVerifier verifier{};
    // Strength 1 accepts this eight-byte salt; Init fills the verifier, and End returns the code
    // over what Encrypt processed.
    ASSERT_EQ(writer.Init(1, password, salt, verifier), TAesInitResult::Ok);
    QByteArray cipher = RandomData(5000, 3);
    writer.Encrypt(Span(cipher));
    const TAesMac mac = writer.End();

    TZipCrypto wrong;
    ASSERT_TRUE(wrong.CheckAesVerifier(1, "wrong62703", salt, verifier));
    wrong.DecryptBlock(Span(cipher));
    EXPECT_FALSE(wrong.CheckAesMac(mac));
}

TEST(ZipCryptoTest, AesRefusesPasswordsOver128Bytes)
{
    const QByteArray longest(128, 'x');
    const QByteArray tooLong(129, 'x');
    TZipCrypto writer;
    // 128 bytes is the longest password accepted; writing with one byte more throws.
    const QByteArray header = writer.MakeAesHeader(3, longest);
    EXPECT_THROW(TZipCrypto().MakeAesHeader(3, tooLong), EAesPasswordTooLong);

    // Reading treats such a password as a wrong one.
    const QByteArray salt = header.left(16);
    EXPECT_TRUE(TZipCrypto().CheckAesVerifier(3, longest, salt, VerifierOf(header)));
    EXPECT_FALSE(TZipCrypto().CheckAesVerifier(3, tooLong, salt, VerifierOf(header)));
    // Reading also answers false for strength 4, even with an accepted password.
    EXPECT_FALSE(TZipCrypto().CheckAesVerifier(4, longest, salt, VerifierOf(header)));
}
