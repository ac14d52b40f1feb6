#pragma once

#include "functions/ZqCommonClasses.h"

#include <QString>

#include <memory>
#include <vector>

class TBackupCategory;
class TBackupFileReader;
class TBackupTargetApplication;

// One user profile of a target application, either live on this computer or
// described by a backup file. It creates and owns its categories; the mode is
// handed on to each of them.
class TAppProfile
{
protected:
    // Only the `Create` functions construct: the construction steps are
    // virtual and must run on the complete object.
    struct ConstructionKey
    {
        explicit ConstructionKey() = default;
    };

public:
    // A live profile of this computer. Categories are not created yet: the
    // owner calls `RecreateCategories` when it needs them.
    template <class Profile, class... Arguments>
    static std::unique_ptr<Profile> Create(TBackupTargetApplication &application, const QString &id,
                                           const QString &registryKey, const QString &storeRoot,
                                           Arguments &&...arguments)
    {
        auto profile = std::make_unique<Profile>(ConstructionKey{}, application,
                                                 std::forward<Arguments>(arguments)...);
        profile->ConstructLive(id, registryKey, storeRoot);
        return profile;
    }

    // A profile described by a backup file; its reader then recreates the categories.
    template <class Profile, class... Arguments>
    static std::unique_ptr<Profile> CreateFromReader(TBackupFileReader &reader, Arguments &&...arguments)
    {
        auto profile = std::make_unique<Profile>(ConstructionKey{}, reader,
                                                 std::forward<Arguments>(arguments)...);
        profile->ConstructFromReader();
        return profile;
    }

    TAppProfile(ConstructionKey, TBackupTargetApplication &application);
    TAppProfile(ConstructionKey, TBackupFileReader &reader);
    virtual ~TAppProfile();

    TAppProfile(const TAppProfile &) = delete;
    TAppProfile &operator=(const TAppProfile &) = delete;

    TBackupTargetApplication &TargetApp() const { return *m_targetApp; }
    // The reader that described the profile; null for a live profile.
    TBackupFileReader *Reader() const { return m_reader; }
    const TVersion &AppVersion() const { return m_appVersion; }
    bool FromBackupFile() const { return m_fromBackupFile; }
    const QString &StoreRoot() const { return m_storeRoot; }
    const QString &RegistryKey() const { return m_registryKey; }
    bool CanHaveCategories() const { return m_canHaveCategories; }
    bool IsDefault() const { return m_isDefault; }
    const QString &Name() const { return m_name; }
    const QString &ID() const { return m_id; }
    int CategoryCount() const { return m_categoryCount; }

    // The category at the index, null while its slot is empty. Raises
    // EAssertionFailed for an index outside 0 .. CategoryCount - 1.
    virtual TBackupCategory *GetCategory(int index) const;

    // Frees every category, then creates them anew when the profile can have any.
    virtual void RecreateCategories();

    // The target application's own registry key.
    QString GetAppRegKey() const;

protected:
    virtual void SetIdentity();
    virtual void InitFromSystem();
    virtual void InitFromBackupFile();
    // Creates one category per index with `SetCategory`.
    virtual void CreateCategories() = 0;
    // Sets the number of category slots with `SetCategoryCount`.
    virtual void InitCategoryCount();

    void SetCategoryCount(int count);
    void SetCategory(int index, std::unique_ptr<TBackupCategory> category);

    QString m_storeRoot;
    QString m_registryKey;
    bool m_canHaveCategories = false;
    bool m_isDefault = false;
    QString m_name;
    QString m_id;

private:
    void ConstructLive(const QString &id, const QString &registryKey, const QString &storeRoot);
    void ConstructFromReader();

    // The generic application a profile from a backup file belongs to.
    std::unique_ptr<TBackupTargetApplication> m_ownTargetApp;
    TBackupTargetApplication *m_targetApp;
    TBackupFileReader *m_reader = nullptr;
    TVersion m_appVersion;
    bool m_fromBackupFile;
    std::vector<std::unique_ptr<TBackupCategory>> m_categories;
    int m_categoryCount = 0;
};
