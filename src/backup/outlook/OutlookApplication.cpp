/*
 * Locates OUTLOOK.EXE by trying several searches in a fixed order and, last of all, asking the
 * user. It derives the Office version from the file's version, and from that version the Office
 * registry key. It chooses the profiles key by Windows platform. Set-up is judged from the
 * FirstRun value below the Office key, and profiles are read as the subkeys of the profiles key.
 * CheckSetUp, CheckVersionSupported and LoadProfiles read the fields SetIdentity fills, so
 * SetIdentity has to run first.
 */
#include "backup/outlook/OutlookApplication.h"

#include "backup/outlook/OutlookExeSearch.h"
#include "backup/outlook/OutlookProfile.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqRegistryFunctions.h"
#include "functions/ZqSystemFunctions.h"
#include "platform/UserInteraction.h"

#include <functional>

namespace {

const QString ExeName = QStringLiteral("OUTLOOK.EXE");
const QString TargetAppExePathValue = QStringLiteral("TargetAppEXEPath");
constexpr int SelectionPromptText = 22200;

const QString ProfilesKeyNT =
    QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\");
const QString ProfilesKey9x = QStringLiteral("\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles\\");

constexpr int Windows9xPlatform = 1;

} // namespace

TOutlookApplication::TOutlookApplication(ConstructionKey key, QString programRegistryKey)
    : TBackupTargetApplication(key), m_programRegistryKey(std::move(programRegistryKey))
{
}

QString TOutlookApplication::GetExePathFromCommandLine(const QString &commandLine)
{
    QString folder = commandLine;
    if (folder.startsWith(u'"')) {
        folder.remove(0, 1);
        const qsizetype quote = folder.indexOf(u'"');
        if (quote >= 0)
            folder.truncate(quote);
    }
    while (!folder.isEmpty() && !folder.endsWith(u'\\'))
        folder.chop(1);
    return folder + ExeName;
}

void TOutlookApplication::SetIdentity()
{
    m_appID = QStringLiteral("Outlook");
    m_appName = QStringLiteral("Outlook");
    m_exePath = FindExecutable();
    m_officeVersion = m_exePath.isEmpty() ? ovUnknown : OfficeVersionOf(GetFileVersion(m_exePath));
    // An Office version the program does not know has no key of its own:
    // nothing may read or write below "...\Office\\".
    const QString versionNumber = OfficeVersionNumber(m_officeVersion);
    m_appRegKey = versionNumber.isEmpty() ? QString() : QStringLiteral("\\Software\\Microsoft\\Office\\") + versionNumber + u'\\';
    m_profilesKey = GetWindowsPlatform() == Windows9xPlatform ? ProfilesKey9x : ProfilesKeyNT;
}

QString TOutlookApplication::FindExecutable() const
{
    // The first step that returns a non-empty path wins. The searches come first, then the path
    // the user stored earlier, and the dialog only when every other step found nothing.
    const std::function<QString()> steps[] = {
        outlookexe::FromAppPaths,         outlookexe::FromMuiCache,   outlookexe::FromOfficeProgramDir,
        outlookexe::FromOpenWithCommands, outlookexe::FromComServers, outlookexe::FromProgramFiles,
        [this] {
            if (m_programRegistryKey.isEmpty())
                return QString();
            const QString stored = RegReadString(HKEY_CURRENT_USER, m_programRegistryKey, TargetAppExePathValue, QString());
            // A stored path whose file no longer exists is ignored, so the search falls through to
            // asking the user.
            return !stored.isEmpty() && FileExistsQuiet(stored) ? stored : QString();
        },
        [this] { return AskForExecutable(); },
    };
    for (const auto &step : steps)
        if (const QString found = step(); !found.isEmpty())
            return found;
    return {};
}

QString TOutlookApplication::AskForExecutable() const
{
    const QString chosen =
        platform::Interaction().SelectTargetApplication(m_appName, ExeName, GlobalString(SelectionPromptText));
    // A cancelled dialog, or a choice that points to a missing file, yields an empty path, and
    // nothing is stored.
    if (chosen.isEmpty() || !FileExistsQuiet(chosen))
        return {};
    if (!m_programRegistryKey.isEmpty())
        RegWriteString(HKEY_CURRENT_USER, m_programRegistryKey, TargetAppExePathValue, chosen);
    return chosen;
}

void TOutlookApplication::CheckSetUp()
{
    // Outlook counts as set up when the Office key is unknown or has no FirstRun value; a FirstRun
    // value that reads true marks it as not set up yet.
    m_isSetUp = true;
    if (m_appRegKey.isEmpty())
        return;
    const QString general = m_appRegKey + QStringLiteral("Common\\General\\");
    if (RegValueExists(HKEY_CURRENT_USER, general, QStringLiteral("FirstRun")))
        m_isSetUp = !RegReadBool(HKEY_CURRENT_USER, general, QStringLiteral("FirstRun"), false);
}

void TOutlookApplication::CheckVersionSupported()
{
    m_isVersionSupported = m_officeVersion != ovUnknown;
}

void TOutlookApplication::LoadProfiles()
{
    m_profiles.Clear();
    // Each remaining subkey becomes one profile and is given its full key with a trailing
    // backslash; subkeys whose names start with that prefix are not treated as profiles.
    for (const QString &name : RegGetKeyNames(HKEY_CURRENT_USER, m_profilesKey))
        if (!name.startsWith(QStringLiteral("AvastPst")))
            m_profiles.Add(TAppProfile::Create<TOutlookProfile>(*this, QString(), m_profilesKey + name + u'\\', QString()));
}
