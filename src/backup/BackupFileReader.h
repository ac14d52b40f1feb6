#pragma once

#include "functions/ZqCommonClasses.h"

#include <QString>

// Reads a backup file's description and builds the profile it describes.
class TBackupFileReader
{
public:
    virtual ~TBackupFileReader() = default;

    TBackupFileReader(const TBackupFileReader &) = delete;
    TBackupFileReader &operator=(const TBackupFileReader &) = delete;

    // 5 not opened yet, 0 opened, 1 missing file, 3 bad description, 4 bad archive.
    quint8 ErrorState() const { return m_errorState; }

    const TVersion &SourceAppVersion() const { return m_sourceAppVersion; }

    // The described profile's values of the section "SourceProfileInfos".
    const QString &Name() const { return m_name; }
    const QString &ID() const { return m_id; }
    bool IsDefault() const { return m_isDefault; }

protected:
    TBackupFileReader() = default;

    // Creates the described profile with the product's profile class.
    virtual void CreateProfile() = 0;

    quint8 m_errorState = 5;
    TVersion m_sourceAppVersion;
    QString m_name;
    QString m_id;
    bool m_isDefault = false;
};
