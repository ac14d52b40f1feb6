#pragma once

#include "platform/RegistryKey.h"
#include "platform/RegistryValue.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_CURRENT_USER" and so on.
QString RootKeyName(RootKey root);
// The root of a full ("HKEY_CURRENT_USER") or short ("HKCU") name, any case.
std::optional<RootKey> RootKeyFromName(QStringView name);

// One change for RegistryStore::Apply.
struct RegistryChange
{
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };

    Kind kind = Kind::CreateKey;
    RootKey root = RootKey::CurrentUser;
    QString path;
    QString name;
    RegistryValue value;

    friend bool operator==(const RegistryChange &, const RegistryChange &) = default;
};

// The registry of the Wine prefix: HKEY_CURRENT_USER lives in "user.reg",
// HKEY_LOCAL_MACHINE in "system.reg"; HKEY_CLASSES_ROOT reads
// HKCU\Software\Classes over HKLM\Software\Classes, writes to the former and
// deletes from both;
// HKEY_USERS\<the SID that "user.reg" belongs to> is HKEY_CURRENT_USER, as
// in Wine; the rest of HKEY_USERS and HKEY_CURRENT_CONFIG hold only what this
// process writes.
// The files are read again whenever they change on disk or the prefix
// changes; every write is saved at once, atomically. A batch of changes reads
// the files again, changes and saves them under a lock beside them, so
// processes never lose each other's writes. While a wineserver of the prefix
// runs, Wine owns the files: reads go on, writes fail.
// Key paths are relative to the root; names compare as Wine compares them
// (CompareRegistryNames), and Windows' limits on names and depth hold.
class RegistryStore
{
public:
    static RegistryStore &Instance();

    RegistryStore();
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    bool KeyExists(RootKey root, const QString &path);
    bool ValueExists(RootKey root, const QString &path, const QString &name);
    QStringList SubkeyNames(RootKey root, const QString &path);
    QStringList ValueNames(RootKey root, const QString &path);
    std::optional<RegistryValue> ReadValue(RootKey root, const QString &path, const QString &name);
    // A copy of the key with its subtree (merged for HKEY_CLASSES_ROOT), named
    // by the last path component; null when the key does not exist.
    std::unique_ptr<RegistryKey> Snapshot(RootKey root, const QString &path);

    // Each write returns False and sets LastError when it cannot be done.
    bool CreateKey(RootKey root, const QString &path);
    bool WriteValue(RootKey root, const QString &path, const QString &name, const RegistryValue &value);
    // False also when the key or the value does not exist.
    bool DeleteValue(RootKey root, const QString &path, const QString &name);
    // Deletes the key with all its subkeys; True when it is gone (or was never there).
    // The root itself cannot be deleted.
    bool DeleteKey(RootKey root, const QString &path);
    // Applies the changes in order and saves once; nothing is saved when a
    // change cannot be made. Deleting missing keys or values is no error.
    bool Apply(const std::vector<RegistryChange> &changes);

    QString LastError() const { return m_lastError; }

    // Whether writes to the key reach the prefix's registry files, which
    // Wine reads; False for keys the store keeps in memory only.
    bool IsKeptInPrefix(RootKey root, const QString &path);
    // How long a batch waits for another process's batch (15 s by default).
    void SetLockTimeout(std::chrono::milliseconds timeout);

private:
    struct Hive;
    struct Target
    {
        Hive *hive;
        QStringList components;
    };

    void Refresh();
    QString UserSid() const;
    std::vector<const RegistryKey *> Layers(RootKey root, const QString &path);
    std::vector<Target> Targets(RootKey root, const QString &path, bool forWriting);
    bool Fail(const QString &message);

    QString m_prefix;
    std::unique_ptr<Hive> m_user;
    std::unique_ptr<Hive> m_machine;
    std::unique_ptr<Hive> m_users;
    std::unique_ptr<Hive> m_currentConfig;
    QString m_lastError;
    std::chrono::milliseconds m_lockTimeout{15000};
};

} // namespace platform
