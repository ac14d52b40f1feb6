/*
 * Encrypts secrets with AES-256-GCM under a 32-byte key file shared by every process of the user.
 * ProtectData gets or creates the key and draws a fresh 12-byte nonce. It authenticates the magic
 * prefix as additional data and returns magic, nonce, cipher text and tag in that order.
 * UnprotectData splits that layout again and uses only a key already on disk. It returns nothing
 * when the tag does not verify.
 */
#include "platform/DataProtection.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// Blob: magic and version (also authenticated), nonce, cipher text, tag.
const QByteArray kMagic = QByteArrayLiteral("SRVDP\x01");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QString KeyFolder()
{
    return XdgDataHome() + QLatin1String("/serravel");
}

QString KeyPath()
{
    return KeyFolder() + QLatin1String("/protection.key");
}

std::optional<QByteArray> ReadKey()
{
    QFile file(KeyPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte beyond the key size lets a longer file be rejected as well as a shorter
    // one.
    const QByteArray key = file.read(kKeySize + 1);
    if (key.size() != kKeySize)
        return std::nullopt;
    return key;
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A zero or negative return ends the write as a failure, and the caller then drops the
        // temporary file.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Makes the key file: written 0600 under a temporary name, then linked into
// place only when no key exists yet, so a key made meanwhile by another
// process is kept and used.
std::optional<QByteArray> CreateKey()
{
    if (!QDir().mkpath(KeyFolder()))
        return std::nullopt;
    // The folder is limited to its owner even when mkpath found it already there.
    QFile::setPermissions(KeyFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1)
        return std::nullopt;
    // mkstemp replaces the six X characters in this buffer in place, so the same buffer then names
    // the file for link and unlink.
    QByteArray temporary = QFile::encodeName(KeyPath()) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // created 0600
    if (fd < 0)
        return std::nullopt;
    const bool written = WriteAll(fd, key) && ::fsync(fd) == 0;
    ::close(fd);
    // link fails when the target exists, so a key placed by another process is never replaced. The
    // temporary name is removed whether or not the link succeeded.
    const bool linked = written && ::link(temporary.constData(), QFile::encodeName(KeyPath()).constData()) == 0;
    ::unlink(temporary.constData());
    if (!linked)
        return ReadKey();
    return key;
}

std::optional<QByteArray> UserKey(bool create)
{
    if (std::optional<QByteArray> key = ReadKey())
        return key;
    // Decryption passes false, so a missing key gives nothing rather than a new key that could not
    // open existing blobs.
    return create ? CreateKey() : std::nullopt;
}

const unsigned char *Bytes(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

unsigned char *Bytes(QByteArray &bytes)
{
    return reinterpret_cast<unsigned char *>(bytes.data());
}

} // namespace

std::optional<QByteArray> ProtectData(const QByteArray &secret)
{
    const std::optional<QByteArray> key = UserKey(true);
    if (!key)
        return std::nullopt;
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(Bytes(nonce), kNonceSize) != 1)
        return std::nullopt;

    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // GCM keeps the length, so the cipher text is as long as the secret and the final step adds no
    // bytes.
    QByteArray cipherText(secret.size(), Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, Bytes(*key), Bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(kMagic), int(kMagic.size())) != 1
        || EVP_EncryptUpdate(context.get(), Bytes(cipherText), &length, Bytes(secret), int(secret.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), Bytes(cipherText) + length, &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, Bytes(tag)) != 1)
        return std::nullopt;
    // Example: a 10-byte secret gives kMagic.size() + 12 + 10 + 16 bytes.
    return kMagic + nonce + cipherText + tag;
}

std::optional<QByteArray> UnprotectData(const QByteArray &blob)
{
    // The size check leaves room for the nonce and the tag, so a blob of an empty secret is still
    // accepted.
    if (!blob.startsWith(kMagic) || blob.size() < kMagic.size() + kNonceSize + kTagSize)
        return std::nullopt;
    const std::optional<QByteArray> key = UserKey(false);
    if (!key)
        return std::nullopt;
    const QByteArray nonce = blob.mid(kMagic.size(), kNonceSize);
    const QByteArray cipherText = blob.mid(kMagic.size() + kNonceSize, blob.size() - kMagic.size() - kNonceSize - kTagSize);
    QByteArray tag = blob.right(kTagSize);

    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray secret(cipherText.size(), Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, Bytes(*key), Bytes(nonce)) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(kMagic), int(kMagic.size())) != 1
        || EVP_DecryptUpdate(context.get(), Bytes(secret), &length, Bytes(cipherText), int(cipherText.size())) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, Bytes(tag)) != 1
        || EVP_DecryptFinal_ex(context.get(), Bytes(secret) + length, &finalLength) != 1)
        return std::nullopt;
    return secret;
}

} // namespace platform
