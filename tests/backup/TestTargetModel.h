#pragma once

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupTargetApplication.h"

#include <QStringList>

// A small product built on the generic target model: it logs every virtual
// step it runs, so tests can check the construction order, and counts its
// live categories, so tests can check that profiles free them.
namespace testmodel {

struct Log
{
    QStringList steps;
    int liveCategories = 0;
};

class TestCategory final : public TBackupCategory
{
public:
    TestCategory(ConstructionKey key, TAppProfile &profile, Log &log);
    ~TestCategory() override;

protected:
    void InitForRestore() override {}
    void InitForBackup() override {}

private:
    Log &m_log;
};

// A category that holds the files it is given; it logs its after-restore hook.
class ListCategory final : public TBackupCategory
{
public:
    ListCategory(ConstructionKey key, TAppProfile &profile, Log &log, QString id, QString archiveFolder,
                 QStringList files);

    bool AfterRestore() override;

protected:
    void SetIdentity() override;
    void InitForRestore() override {}
    void InitForBackup() override {}

private:
    Log &m_log;
    QString m_id;
    QString m_folder;
};

class TestProfile final : public TAppProfile
{
public:
    static constexpr int Categories = 3;

    TestProfile(ConstructionKey key, TBackupTargetApplication &application, Log &log,
                QString name = {}, bool isDefault = false);
    TestProfile(ConstructionKey key, TBackupFileReader &reader, Log &log);

protected:
    void SetIdentity() override;
    void InitFromSystem() override;
    void InitFromBackupFile() override;
    void InitCategoryCount() override;
    void CreateCategories() override;

private:
    Log &m_log;
    QString m_systemName;
    bool m_systemDefault = false;
};

// What the test application finds on "this computer".
struct Machine
{
    QString exePath = {};
    bool setUp = true;
    bool versionSupported = true;
    QStringList profileNames = {};
    int defaultProfile = -1;
};

class TestApplication final : public TBackupTargetApplication
{
public:
    TestApplication(ConstructionKey key, Machine machine, Log &log);

protected:
    void SetIdentity() override;
    void CheckSetUp() override;
    void LocateExe() override;
    void CheckVersionSupported() override;
    TVersion GetVersion() const override;
    void LoadProfiles() override;

private:
    Machine m_machine;
    Log &m_log;
};

class TestReader final : public TBackupFileReader
{
public:
    TestReader(const QString &name, const QString &id, bool isDefault, const QString &appVersion);

protected:
    void CreateProfile() override {}
};

// Opens backups for the test product: the described profile gets the test
// profile's categories. A description whose SourceAppID is "Broken" makes
// the profile fail.
class BackupReader final : public TBackupFileReader
{
public:
    explicit BackupReader(Log &log) : m_log(log) {}

protected:
    void CreateProfile() override;

private:
    Log &m_log;
};

} // namespace testmodel
