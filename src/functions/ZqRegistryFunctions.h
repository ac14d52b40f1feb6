#pragma once

#include "functions/ZqCommonTypes.h"
#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The registry access of the whole program: typed reads with defaults, typed
// writes, key lists for .reg exports, .reg export, merge and import, the
// Windows version, special folders, file types, the folder browser and
// services. Every call works on the prefix's registry and keeps nothing open.

using TRootKey = platform::RootKey;
inline constexpr TRootKey HKEY_CLASSES_ROOT = platform::RootKey::ClassesRoot;
inline constexpr TRootKey HKEY_CURRENT_USER = platform::RootKey::CurrentUser;
inline constexpr TRootKey HKEY_LOCAL_MACHINE = platform::RootKey::LocalMachine;
inline constexpr TRootKey HKEY_USERS = platform::RootKey::Users;
inline constexpr TRootKey HKEY_CURRENT_CONFIG = platform::RootKey::CurrentConfig;

// Reading: a missing key or value, a value of another type and any error
// give the default; with the create flag a missing value is written with it.
QString RegReadString(TRootKey root, const QString &key, const QString &name, const QString &defaultValue,
                      bool create = false);
QString RegReadStringReadOnly(TRootKey root, const QString &key, const QString &name);
QString RegReadBinaryString(TRootKey root, const QString &key, const QString &name,
                            const QString &defaultValue, bool create = false);
void RegReadBinary(TRootKey root, const QString &key, const QString &name, TByteArray &data);
QString RegReadBinaryHex(TRootKey root, const QString &key, const QString &name);
bool RegReadBool(TRootKey root, const QString &key, const QString &name, bool defaultValue,
                 bool create = false);
int RegReadInteger(TRootKey root, const QString &key, const QString &name, int defaultValue,
                   bool create = false);
TDateTime RegReadDateTime(TRootKey root, const QString &key, const QString &name, TDateTime defaultValue,
                          bool create = false);
bool RegKeyExists(TRootKey root, const QString &key);
bool RegValueExists(TRootKey root, const QString &key, const QString &name);
QStringList RegGetKeyNames(TRootKey root, const QString &key);
QStringList RegGetValueNames(TRootKey root, const QString &key);

// Writing: each creates the key when missing; False on an error.
bool RegWriteString(TRootKey root, const QString &key, const QString &name, const QString &value);
bool RegWriteBool(TRootKey root, const QString &key, const QString &name, bool value);
bool RegWriteInteger(TRootKey root, const QString &key, const QString &name, int value);
bool RegWriteDateTime(TRootKey root, const QString &key, const QString &name, TDateTime value);
bool RegWriteBinary(TRootKey root, const QString &key, const QString &name, const TByteArray &data);
bool RegDeleteValue(TRootKey root, const QString &key, const QString &name);
bool RegDeleteKey(TRootKey root, const QString &key);

// Registry changes collected and then written together: one save of the
// prefix's registry files, all of them or none.
class TRegistryBatch
{
public:
    void WriteString(TRootKey root, const QString &key, const QString &name, const QString &value);
    void WriteBool(TRootKey root, const QString &key, const QString &name, bool value);
    void WriteInteger(TRootKey root, const QString &key, const QString &name, int value);
    void WriteBinary(TRootKey root, const QString &key, const QString &name, const QByteArray &data);
    // Deleting a value or key that does not exist is no error.
    void DeleteValue(TRootKey root, const QString &key, const QString &name);
    void DeleteKey(TRootKey root, const QString &key);

    bool IsEmpty() const { return m_changes.empty(); }
    // Applies the changes in order; False, with nothing written, on an error.
    bool Commit();

private:
    void Set(TRootKey root, const QString &key, const QString &name, const platform::RegistryValue &value);

    std::vector<platform::RegistryChange> m_changes;
};

struct TRegistryKey
{
    TRootKey RootKey = HKEY_CURRENT_USER;
    QString Key;
};

// The keys a registry backup exports, in order.
class TRegistryKeys
{
public:
    void Add(TRootKey root, const QString &key) { m_keys.push_back(TRegistryKey{root, key}); }
    void AddKey(const TRegistryKey &key) { m_keys.push_back(key); }
    int Count() const { return int(m_keys.size()); }
    // Raises EAssertionFailed for a position out of range.
    TRegistryKey GetKey(int position) const;

private:
    std::vector<TRegistryKey> m_keys;
};

// 0 when exported, 1 when the key does not exist, 2 when the export failed.
int ExportRegistryKey(const QString &targetFile, TRootKey root, const QString &key);
// Exports all keys into the one target file; the caller checks that it exists.
void ExportRegistryKeys(const QString &targetFile, const TRegistryKeys &keys);
// Appends the second file's sections to the first; True when both existed.
bool MergeRegFiles(const QString &firstFile, const QString &secondFile);
// 0 when imported, 2 when the file could not be read or applied.
int ImportRegistryFile(const QString &regFile);

// The Windows the prefix reports in its CurrentVersion keys.
TWindowsVersion GetWindowsVersion();
// 1 for the Windows 95 family, 2 for the NT family, 0 otherwise.
int GetWindowsPlatform();

// Special folders (CSIDL numbers), with a trailing backslash.
QString GetSpecialFolder(int csidl);
QString GetDesktopFolder();
QString GetFavoritesFolder();
QString GetMyDocumentsFolder();
QString GetTempFolder();
QString GetAppDataFolder();
QString GetLocalAppDataFolder();

// False when the desktop's files cannot be written, with the folder that
// refused them in `unwritableFolder`.
bool RegisterFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &executablePath, const QString &argument, int iconIndex,
                      QString *unwritableFolder = nullptr);
bool IsFileTypeRegistered(const QString &typeName, const QString &executablePath);

// The shell's folder browser is replaceable: the application installs a
// dialog; without one the browser gives the empty text (cancelled).
using TBrowseForFolderFunction = std::function<QString(const QString &title, const QString &startFolder)>;
TBrowseForFolderFunction SetBrowseForFolderFunction(TBrowseForFolderFunction browser);
QString BrowseForFolder(const QString &title, const QString &startFolder);

// Service states as the service control manager reports them; 0 when the
// service cannot be opened.
int GetServiceState(const QString &serviceName, const QString &machineName);
bool IsServiceRunning(const QString &serviceName, const QString &machineName);
bool StartServiceAndWait(const QString &serviceName, const QString &machineName);
bool StopServiceAndWait(const QString &serviceName, const QString &machineName);
