/*
 * Implements the test model's classes. Each overridden step appends its name to the shared Log
 * before doing its work or calling the base step. Categories increment Log::liveCategories when
 * constructed and decrement it when destroyed, so the counter shows how many exist.
 * TestApplication takes everything it finds from its Machine. BackupReader builds a TestProfile
 * from the backup description and fills it with categories.
 */
#include "TestTargetModel.h"

#include "platform/Exception.h"

namespace testmodel {

TestCategory::TestCategory(ConstructionKey key, TAppProfile &profile, Log &log)
    : TBackupCategory(key, profile), m_log(log)
{
    ++m_log.liveCategories;
}

TestCategory::~TestCategory()
{
    --m_log.liveCategories;
}

ListCategory::ListCategory(ConstructionKey key, TAppProfile &profile, Log &log, QString id, QString archiveFolder,
                           QStringList files)
    : TBackupCategory(key, profile), m_log(log), m_id(std::move(id)), m_folder(std::move(archiveFolder))
{
    // m_files is the base class's member, so it is assigned here instead of in the initializer
    // list.
    m_files = std::move(files);
}

void ListCategory::SetIdentity()
{
    // The same id serves as both the category ID and the caption.
    m_categoryID = m_id;
    m_caption = m_id;
    m_archiveFolder = m_folder;
}

bool ListCategory::AfterRestore()
{
    m_log.steps << m_id + ".AfterRestore";
    // Always reports success, so restores never fail because of this hook.
    return true;
}

TestProfile::TestProfile(ConstructionKey key, TBackupTargetApplication &application, Log &log,
                         QString name, bool isDefault)
    : TAppProfile(key, application), m_log(log), m_systemName(std::move(name)), m_systemDefault(isDefault)
{
}

TestProfile::TestProfile(ConstructionKey key, TBackupFileReader &reader, Log &log)
    : TAppProfile(key, reader), m_log(log)
{
}

void TestProfile::SetIdentity()
{
    m_log.steps << "profile.SetIdentity";
}

void TestProfile::InitFromSystem()
{
    m_log.steps << "profile.InitFromSystem";
    // The name and default flag are assigned after the base call, so they win over anything the
    // base sets.
    TAppProfile::InitFromSystem();
    m_name = m_systemName;
    m_isDefault = m_systemDefault;
}

void TestProfile::InitFromBackupFile()
{
    m_log.steps << "profile.InitFromBackupFile";
    TAppProfile::InitFromBackupFile();
}

void TestProfile::InitCategoryCount()
{
    m_log.steps << "profile.InitCategoryCount";
    // Sets the count before CreateCategories fills indices 0 to Categories-1.
    SetCategoryCount(Categories);
}

void TestProfile::CreateCategories()
{
    // Each new TestCategory raises liveCategories, so recreating the categories of one profile
    // adds 3.
    for (int index = 0; index < Categories; ++index)
        SetCategory(index, TBackupCategory::Create<TestCategory>(*this, m_log));
}

TestApplication::TestApplication(ConstructionKey key, Machine machine, Log &log)
    : TBackupTargetApplication(key), m_machine(std::move(machine)), m_log(log)
{
}

void TestApplication::SetIdentity()
{
    m_log.steps << "SetIdentity";
    m_appID = "Test";
    m_appName = "Test Mail";
    m_exePath = m_machine.exePath;
}

void TestApplication::CheckSetUp()
{
    m_log.steps << "CheckSetUp";
    m_isSetUp = m_machine.setUp;
}

void TestApplication::LocateExe()
{
    m_log.steps << "LocateExe";
    TBackupTargetApplication::LocateExe();
}

void TestApplication::CheckVersionSupported()
{
    m_log.steps << "CheckVersionSupported";
    m_isVersionSupported = m_machine.versionSupported;
}

TVersion TestApplication::GetVersion() const
{
    m_log.steps << "GetVersion";
    // Returns a fixed version, whatever the Machine says.
    return TVersion::CreateFromText("12.0.6700.5000");
}

void TestApplication::LoadProfiles()
{
    m_log.steps << "LoadProfiles";
    // Only the profile whose index equals defaultProfile is the default; the default value -1
    // matches none of them.
    for (int index = 0; index < m_machine.profileNames.size(); ++index)
        m_profiles.Add(TAppProfile::Create<TestProfile>(*this, QString::number(index), "Profiles\\" + QString::number(index),
                                                        QString(), m_log, m_machine.profileNames[index],
                                                        index == m_machine.defaultProfile));
}

TestReader::TestReader(const QString &name, const QString &id, bool isDefault, const QString &appVersion)
{
    m_name = name;
    m_id = id;
    m_isDefault = isDefault;
    m_sourceAppVersion = TVersion::CreateFromText(appVersion);
}

void BackupReader::CreateProfile()
{
    // Throws before any profile is created, so SetProfile is never reached.
    if (SourceAppID() == "Broken")
        throw Exception("no profile for this application");
    auto profile = TAppProfile::CreateFromReader<TestProfile>(*this, m_log);
    // Categories are created before the profile is handed over, so the reader's profile arrives
    // already filled.
    profile->RecreateCategories();
    SetProfile(std::move(profile));
}

} // namespace testmodel
