/*
 * Reads and writes one password value. Read records the protected blob it found and the password
 * it opened to. AddTo compares against that record to decide whether a new blob is needed, so an
 * existing blob can only be kept after a Read.
 */
#include "app/options/StoredPassword.h"

#include "platform/DataProtection.h"

TStoredPassword::TStoredPassword(QString key, QString name) : m_key(std::move(key)), m_name(std::move(name)) {}

QString TStoredPassword::Read()
{
    m_unreadable = false;
    m_blob.clear();
    m_blobPassword.clear();
    const std::optional<platform::RegistryValue> value =
        platform::RegistryStore::Instance().ReadValue(HKEY_CURRENT_USER, m_key, m_name);
    if (!value)
        return {};
    // Clear text leaves m_blob empty, so the next AddTo protects it.
    if (value->IsString())
        return value->ToString();
    if (value->type != platform::RegBinary || value->data.isEmpty())
        return {};
    const std::optional<QByteArray> secret = platform::UnprotectData(value->data);
    m_unreadable = !secret;
    m_blob = value->data;
    m_blobPassword = secret ? QString::fromUtf8(*secret) : QString();
    return m_blobPassword;
}

bool TStoredPassword::AddTo(TRegistryBatch &batch, const QString &password)
{
    // An unreadable blob with an empty password skips this and rewrites the old blob, since
    // m_blobPassword is then empty too.
    if (password.isEmpty() && !m_unreadable) {
        batch.WriteString(HKEY_CURRENT_USER, m_key, m_name, QString());
        m_blob.clear();
        m_blobPassword.clear();
        return true;
    }
    // The stored blob is kept while it holds the password: saving the same
    // options again changes no byte, and an unreadable blob is not lost.
    if (m_blob.isEmpty() || password != m_blobPassword) {
        const std::optional<QByteArray> blob = platform::ProtectData(password.toUtf8());
        if (!blob)
            return false;
        m_blob = *blob;
        m_blobPassword = password;
        m_unreadable = false;
    }
    batch.WriteBinary(HKEY_CURRENT_USER, m_key, m_name, m_blob);
    return true;
}
