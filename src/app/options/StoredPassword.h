#pragma once

#include "functions/ZqRegistryFunctions.h"

#include <QByteArray>
#include <QString>

// A password kept in one registry value, protected for the current user
// (binary data only this user can open). A value in clear text, as earlier
// versions wrote it, is read as it is and protected at the next write. A
// protected value this user cannot open reads as empty and is written back
// unchanged until another password replaces it, so nothing is lost to a
// password that was merely not readable here.
class TStoredPassword
{
public:
    TStoredPassword(QString key, QString name);

    // The password; empty for a missing value, a value of another type or one
    // that cannot be opened (Unreadable tells the last apart).
    QString Read();
    bool Unreadable() const { return m_unreadable; }

    // Adds the value for the password to the batch. False, with nothing
    // added, when the password cannot be protected: it is never stored in
    // clear text.
    bool AddTo(TRegistryBatch &batch, const QString &password);

private:
    QString m_key;
    QString m_name;
    bool m_unreadable = false;
    // The protected value last read or written, and the password it holds.
    QByteArray m_blob;
    QString m_blobPassword;
};
