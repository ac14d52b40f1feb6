#pragma once

#include "backup/BackupTargetApplication.h"
#include "functions/ZqCommonTypes.h"

#include <QString>

// Outlook as the target application: finds OUTLOOK.EXE, derives the Office
// version and its registry keys, and loads the MAPI profiles of the user.
class TOutlookApplication : public TBackupTargetApplication
{
public:
    // The program's own registry key (HKEY_CURRENT_USER) keeps a path the user
    // chose for OUTLOOK.EXE ("TargetAppEXEPath"); empty: none is kept.
    TOutlookApplication(ConstructionKey key, QString programRegistryKey = {});

    TOfficeVersion OfficeVersion() const { return m_officeVersion; }
    // The MAPI profiles key under HKEY_CURRENT_USER, with leading and trailing backslash.
    const QString &ProfilesKey() const { return m_profilesKey; }

    // The folder of the program a command line starts, followed by "OUTLOOK.EXE".
    static QString GetExePathFromCommandLine(const QString &commandLine);

protected:
    void SetIdentity() override;
    void CheckSetUp() override;
    void CheckVersionSupported() override;
    void LoadProfiles() override;

private:
    QString FindExecutable() const;
    QString AskForExecutable() const;

    QString m_programRegistryKey;
    TOfficeVersion m_officeVersion = ovUnknown;
    QString m_profilesKey;
};
