/*
 * Writes files into the prefix at once but only queues registry changes, which Commit applies in a
 * single store call. A failed file write is remembered, and Commit then skips the registry batch
 * and reports that failure instead.
 */
#include "samplemachine/MachineWriter.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace samplemachine {

using platform::RegistryChange;
using platform::RegistryValue;
using platform::RootKey;

bool MachineWriter::File(const QString &windowsPath, const QByteArray &content)
{
    const QString hostPath = platform::HostPath(windowsPath);
    QFile file(hostPath);
    // Fails on a path that maps to no host path, a parent folder that cannot be made, an open
    // failure or a short write. Opening WriteOnly replaces an existing file's content.
    if (hostPath.isEmpty() || !QDir().mkpath(QFileInfo(hostPath).path()) || !file.open(QIODevice::WriteOnly)
        || file.write(content) != content.size()) {
        // Only the latest failure's message is kept, and a later successful write does not clear
        // it.
        m_fileError = QStringLiteral("Cannot write %1").arg(windowsPath);
        return false;
    }
    return true;
}

MachineWriter &MachineWriter::Key(RootKey root, const QString &key)
{
    m_changes.push_back({RegistryChange::Kind::CreateKey, root, key, {}, {}});
    return *this;
}

MachineWriter &MachineWriter::Value(RootKey root, const QString &key, const QString &name, const RegistryValue &value)
{
    m_changes.push_back({RegistryChange::Kind::SetValue, root, key, name, value});
    return *this;
}

MachineWriter &MachineWriter::String(RootKey root, const QString &key, const QString &name, const QString &text)
{
    return Value(root, key, name, RegistryValue::FromString(text));
}

MachineWriter &MachineWriter::Dword(RootKey root, const QString &key, const QString &name, quint32 number)
{
    return Value(root, key, name, RegistryValue::FromDword(number));
}

MachineWriter &MachineWriter::Binary(RootKey root, const QString &key, const QString &name, const QByteArray &bytes)
{
    return Value(root, key, name, RegistryValue::FromBinary(bytes));
}

bool MachineWriter::Commit(QString *error)
{
    platform::RegistryStore &store = platform::RegistryStore::Instance();
    QString failure = m_fileError;
    // A file error takes precedence, and the registry batch is then not applied at all.
    if (failure.isEmpty() && !store.Apply(m_changes))
        failure = store.LastError();
    // Both are cleared whether or not the commit succeeded, so the writer starts empty for another
    // batch.
    m_changes.clear();
    m_fileError.clear();
    if (error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace samplemachine
