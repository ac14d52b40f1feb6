#pragma once

#include "platform/RegistryStore.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace samplemachine {

// Fills the current Wine prefix (WINEPREFIX) the way an installed program
// would have: files at Windows paths, and registry keys and values collected
// and written in one batch through the program's own registry store.
class MachineWriter
{
public:
    // Writes the file at the Windows path, creating its folders. False when
    // it cannot be written.
    bool File(const QString &windowsPath, const QByteArray &content);

    MachineWriter &Key(platform::RootKey root, const QString &key);
    MachineWriter &Value(platform::RootKey root, const QString &key, const QString &name,
                         const platform::RegistryValue &value);
    MachineWriter &String(platform::RootKey root, const QString &key, const QString &name, const QString &text);
    MachineWriter &Dword(platform::RootKey root, const QString &key, const QString &name, quint32 number);
    MachineWriter &Binary(platform::RootKey root, const QString &key, const QString &name, const QByteArray &bytes);

    // Writes the collected registry changes; False with the store's error
    // when they could not be written (or a file failed before).
    bool Commit(QString *error = nullptr);

private:
    std::vector<platform::RegistryChange> m_changes;
    QString m_fileError;
};

} // namespace samplemachine
