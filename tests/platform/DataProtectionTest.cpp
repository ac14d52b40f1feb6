/*
 * Tests sealing secrets with a per-user key: ProtectData turns a secret into a blob that
 * UnprotectData restores, the key file lives under the prefix's data folder with no group or other
 * access, and damaged blobs, a deleted key or a replaced key must all yield nothing.
 */
#include "fixtures/TemporaryPrefix.h"
#include "platform/DataProtection.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(DataProtection, SecretsComeBackAndTheKeyIsTheUsersAlone)
{
    fixtures::TemporaryPrefix prefix;
    // Empty, one with a NUL byte and a byte above ASCII, and 1000 bytes.
    for (const QByteArray &secret : {QByteArray(), QByteArray("p\xe4ssw\x00rd", 8), QByteArray(1000, 'k')}) {
        const std::optional<QByteArray> blob = platform::ProtectData(secret);
        ASSERT_TRUE(blob);
        // Any array contains an empty one, so the empty secret is exempt.
        EXPECT_FALSE(blob->contains(secret) && !secret.isEmpty());
        EXPECT_EQ(platform::UnprotectData(*blob), secret);
    }
    EXPECT_NE(platform::ProtectData("same"), platform::ProtectData("same")) << "every blob has its own nonce";

    const QFileInfo key(prefix.DataHome() + "/serravel/protection.key");
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(key.size(), 32);
}

TEST(DataProtection, BlobsThatCannotBeOpenedGiveNothing)
{
    fixtures::TemporaryPrefix prefix;
    const QByteArray blob = platform::ProtectData("secret").value();
    // Empty, plain text, one byte short, only 10 bytes, then one copy per fifth byte with its
    // lowest bit flipped.
    std::vector<QByteArray> broken = {QByteArray(), QByteArray("secret"), blob.left(blob.size() - 1), blob.left(10)};
    for (qsizetype i = 0; i < blob.size(); i += 5) {
        QByteArray flipped = blob;
        flipped[i] = char(flipped[i] ^ 0x01);
        broken.push_back(flipped);
    }
    for (const QByteArray &bytes : broken)
        EXPECT_FALSE(platform::UnprotectData(bytes)) << bytes.toHex().toStdString();

    ASSERT_TRUE(QFile::remove(prefix.DataHome() + "/serravel/protection.key"));
    EXPECT_FALSE(platform::UnprotectData(blob)) << "without its key";
    // With the key gone, ProtectData is expected to create a new one.
    ASSERT_TRUE(platform::ProtectData("new key"));
    EXPECT_FALSE(platform::UnprotectData(blob)) << "with another key";
}

} // namespace
