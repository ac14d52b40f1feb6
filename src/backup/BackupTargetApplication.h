#pragma once

#include "backup/AppProfileList.h"
#include "functions/ZqCommonClasses.h"

#include <QList>
#include <QString>

#include <memory>

class TAppProfile;

// A profile's display name with the profile it names (not owned).
struct TProfileName
{
    QString Name;
    TAppProfile *Profile = nullptr;
};

// An application whose data is backed up. Products derive from it and
// override the virtual steps; `Create` runs them in their fixed order.
class TBackupTargetApplication
{
protected:
    // Only `Create` constructs: the construction steps are virtual and must
    // run on the complete object.
    struct ConstructionKey
    {
        explicit ConstructionKey() = default;
    };

public:
    // Builds an application of the given class (the generic one by default)
    // and runs its construction: identity, executable, version, checks and,
    // when usable, the profiles.
    template <class Application = TBackupTargetApplication, class... Arguments>
    static std::unique_ptr<Application> Create(Arguments &&...arguments)
    {
        auto application = std::make_unique<Application>(ConstructionKey{},
                                                         std::forward<Arguments>(arguments)...);
        application->Construct();
        return application;
    }

    explicit TBackupTargetApplication(ConstructionKey);
    virtual ~TBackupTargetApplication();

    TBackupTargetApplication(const TBackupTargetApplication &) = delete;
    TBackupTargetApplication &operator=(const TBackupTargetApplication &) = delete;

    const QString &AppID() const { return m_appID; }
    const QString &AppName() const { return m_appName; }
    const QString &ExePath() const { return m_exePath; }
    const QString &AppRegKey() const { return m_appRegKey; }
    bool IsSetUp() const { return m_isSetUp; }
    bool IsInstalled() const { return m_isInstalled; }
    bool IsVersionSupported() const { return m_isVersionSupported; }
    bool HasProfiles() const { return m_hasProfiles; }
    const TVersion &Version() const { return m_version; }
    TAppProfileList &Profiles() { return m_profiles; }
    const TAppProfileList &Profiles() const { return m_profiles; }

    // True when a process of `ExePath` shows a visible top-level window.
    virtual bool IsRunning() const;

    // Empties the profile list (freeing its profiles) and loads it again.
    virtual void ReloadProfiles();

    // The profiles' names in list order, the default profile first.
    virtual QList<TProfileName> GetProfileNames() const;

    // The first profile's category count; 0 without profiles.
    int GetCategoryCount() const;

protected:
    virtual void SetIdentity();
    virtual void CheckSetUp();
    virtual void LocateExe();
    virtual void CheckVersionSupported();
    virtual TVersion GetVersion() const;

    // Fills `Profiles` with the live profiles; the generic application has none.
    virtual void LoadProfiles();

    QString m_appID;
    QString m_appName;
    QString m_exePath;
    QString m_appRegKey;
    bool m_isSetUp = false;
    bool m_isInstalled = false;
    bool m_isVersionSupported = false;
    bool m_hasProfiles = false;
    TVersion m_version;
    TAppProfileList m_profiles;

private:
    void Construct();
};
