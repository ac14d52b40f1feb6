#pragma once

#include "app/options/OptionsTypes.h"
#include "app/options/StoredPassword.h"

#include <QString>

class TRegistryBatch;

// The stored options: 33 values directly under the application's key of
// HKEY_CURRENT_USER. Reading gives the default for a missing value, a value
// of another type and a number out of its range; folders end in their
// separator. The proxy password is stored protected for the current user.
class TOptionsStorage
{
public:
    // `registryKey` is the application's key; `defaults` the values of a first start.
    TOptionsStorage(QString registryKey, TBackupAppOptions defaults);

    const TBackupAppOptions &Defaults() const { return m_defaults; }

    // Reads every option; the missing ones are created with their defaults
    // in one write (when the registry takes it).
    TBackupAppOptions Read();

    // Adds every option to the batch. False when the proxy password cannot be
    // protected: its stored value is then left as it is.
    bool AddTo(TRegistryBatch &batch, const TBackupAppOptions &options);

    // The last Read found a protected proxy password this user cannot open.
    bool ProxyPasswordUnreadable() const { return m_proxyPassword.Unreadable(); }

private:
    QString m_key;
    TBackupAppOptions m_defaults;
    TStoredPassword m_proxyPassword;
};

// The folder as the program speaks it: a Windows path ending in "\" (a host
// path becomes the Windows path of the prefix that leads to it); the empty
// text stays empty.
QString WithTrailingSeparator(const QString &folder);
