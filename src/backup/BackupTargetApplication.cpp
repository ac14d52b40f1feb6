/*
 * Implements the generic application's construction steps and profile queries. Construct runs the
 * virtual steps in order: identity, executable lookup, then, only for an installed application,
 * version, set-up check and version check. Profiles load only when both checks pass. Derived
 * classes replace the steps, and the generic ones leave the application without profiles.
 */
#include "backup/BackupTargetApplication.h"

#include "backup/AppProfile.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqSystemFunctions.h"

namespace {

// The path of the design-time placeholder: never read for a version.
const QString PlaceholderExePath = QStringLiteral("C:\\Path\\To\\Programm.exe");

} // namespace

TBackupTargetApplication::TBackupTargetApplication(ConstructionKey) {}

TBackupTargetApplication::~TBackupTargetApplication() = default;

void TBackupTargetApplication::Construct()
{
    SetIdentity();
    LocateExe();
    // Without an executable the version is reset and no further step runs, so the set-up, support
    // and profile flags keep their false defaults.
    if (!m_isInstalled) {
        m_version = TVersion();
        return;
    }
    m_version = GetVersion();
    CheckSetUp();
    CheckVersionSupported();
    if (m_isSetUp && m_isVersionSupported) {
        LoadProfiles();
        m_hasProfiles = m_profiles.GetCount() > 0;
    }
}

void TBackupTargetApplication::SetIdentity()
{
    m_appID = QStringLiteral("ABC");
    m_appName = QStringLiteral("Zielanwendung Mail");
    m_exePath.clear();
    m_appRegKey.clear();
}

void TBackupTargetApplication::CheckSetUp()
{
    m_isSetUp = true;
}

void TBackupTargetApplication::LocateExe()
{
    ExpandPathPlaceholders(m_exePath);
    m_isInstalled = FileExistsQuiet(m_exePath);
    // A missing executable clears the path, so IsRunning and GetVersion see it as not installed.
    if (!m_isInstalled)
        m_exePath.clear();
}

void TBackupTargetApplication::CheckVersionSupported()
{
    m_isVersionSupported = true;
}

TVersion TBackupTargetApplication::GetVersion() const
{
    // The design-time placeholder gives an empty version instead of reading a file version.
    if (m_isInstalled && m_exePath != PlaceholderExePath)
        return GetFileVersion(m_exePath);
    return TVersion();
}

void TBackupTargetApplication::LoadProfiles() {}

bool TBackupTargetApplication::IsRunning() const
{
    return m_isInstalled && IsApplicationRunning(m_exePath);
}

void TBackupTargetApplication::ReloadProfiles()
{
    m_profiles.Clear();
    LoadProfiles();
}

QList<TProfileName> TBackupTargetApplication::GetProfileNames() const
{
    QList<TProfileName> names;
    for (int index = 0; index < m_profiles.GetCount(); ++index) {
        TAppProfile &profile = m_profiles.GetProfile(index);
        const TProfileName name{profile.Name(), &profile};
        // Prepending puts the default profile first; if two were default, the later one would
        // lead.
        if (profile.IsDefault())
            names.prepend(name);
        else
            names.append(name);
    }
    return names;
}

int TBackupTargetApplication::GetCategoryCount() const
{
    return m_profiles.GetCount() > 0 ? m_profiles.GetProfile(0).CategoryCount() : 0;
}
