/*
 * Checks how a profile is built around a target application, either live from a machine that the
 * test model sets up or from a reader that describes a backup file, and how its category slots are
 * filled. Each test gets an application from the fixture and creates a profile with
 * TAppProfile::Create or CreateFromReader. It then reads the shared Log for the order of the
 * construction steps and the number of live categories. The fixture's temporary folder holds an
 * empty app.exe, so the application has a real executable path.
 */
#include "TestTargetModel.h"

#include "platform/Exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace testmodel;

class AppProfile : public testing::Test
{
protected:
    // Creates an empty executable in the temporary folder and builds the application around it.
    // setUp is handed to the machine; with false, the profile test below finds CanHaveCategories
    // false.
    std::unique_ptr<TestApplication> MakeApplication(bool setUp)
    {
        const QString exe = m_folder.filePath("app.exe");
        QFile file(exe);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void; a failed open still fails the test.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return TBackupTargetApplication::Create<TestApplication>(Machine{.exePath = exe, .setUp = setUp}, m_log);
    }

    QTemporaryDir m_folder;
    // Shared by the application, the profile and its categories, which append their step names and
    // keep the live category count here.
    Log m_log;
};

TEST_F(AppProfile, LiveProfileTakesItsArgumentsAndRunsItsStepsInOrder)
{
    const auto application = MakeApplication(true);
    // Drops the steps the application logged while it was built, so only the profile's own
    // construction steps are compared.
    m_log.steps.clear();
    const auto profile = TAppProfile::Create<TestProfile>(*application, "ID-7", "Profiles\\Home",
                                                          "C:\\Stores", m_log, "Home");
    EXPECT_EQ(m_log.steps,
              (QStringList{"profile.SetIdentity", "profile.InitCategoryCount", "profile.InitFromSystem"}));
    EXPECT_FALSE(profile->FromBackupFile());
    EXPECT_EQ(&profile->TargetApp(), application.get());
    EXPECT_EQ(profile->Reader(), nullptr);
    EXPECT_EQ(profile->AppVersion().GetText(), "12.0.6700.5000");
    EXPECT_EQ(profile->RegistryKey(), "Profiles\\Home");
    // The store root gets a trailing backslash: "C:\\Stores" becomes "C:\\Stores\\".
    EXPECT_EQ(profile->StoreRoot(), "C:\\Stores\\");
    EXPECT_EQ(profile->Name(), "Home");
    EXPECT_EQ(profile->CategoryCount(), TestProfile::Categories);
    EXPECT_EQ(m_log.liveCategories, 0); // categories wait for RecreateCategories
}

TEST_F(AppProfile, RecreateCategoriesReplacesThemAndHandsOnTheMode)
{
    const auto application = MakeApplication(true);
    const auto profile = TAppProfile::Create<TestProfile>(*application, "1", "key", "", m_log);
    profile->RecreateCategories();
    TBackupCategory *first = profile->GetCategory(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Mode(), 0);
    EXPECT_EQ(&first->Profile(), profile.get());

    // A second call replaces the categories rather than adding to them: the live count stays at
    // Categories instead of doubling.
    profile->RecreateCategories();
    EXPECT_EQ(m_log.liveCategories, TestProfile::Categories);
    EXPECT_EQ(profile->GetAppRegKey(), application->AppRegKey());
}

TEST_F(AppProfile, ProfileOfAnApplicationNotSetUpLosesItsCategories)
{
    const auto notSetUp = MakeApplication(false);
    const auto profile = TAppProfile::Create<TestProfile>(*notSetUp, "1", "key", "", m_log);
    EXPECT_FALSE(profile->CanHaveCategories());
    profile->RecreateCategories();
    EXPECT_EQ(m_log.liveCategories, 0);
    // CategoryCount still reports the slots, but every slot stays null.
    for (int index = 0; index < profile->CategoryCount(); ++index)
        EXPECT_EQ(profile->GetCategory(index), nullptr);
}

TEST_F(AppProfile, ProfileFromABackupFileTakesTheReadersValuesAndAGenericApplication)
{
    // Name, ID, default flag and application version that the backup file describes.
    TestReader reader("Outlook", "0a0d020000000000c000000000000046", true, "14.0.4760.1000");
    m_log.steps.clear();
    const auto profile = TAppProfile::CreateFromReader<TestProfile>(reader, m_log);
    EXPECT_EQ(m_log.steps, (QStringList{"profile.SetIdentity", "profile.InitCategoryCount",
                                        "profile.InitFromBackupFile"}));
    EXPECT_TRUE(profile->FromBackupFile());
    EXPECT_EQ(profile->Reader(), &reader);
    EXPECT_EQ(profile->Name(), "Outlook");
    EXPECT_EQ(profile->ID(), "0a0d020000000000c000000000000046");
    EXPECT_TRUE(profile->IsDefault());
    EXPECT_EQ(profile->AppVersion().GetText(), "14.0.4760.1000");
    EXPECT_TRUE(profile->StoreRoot().isEmpty());
    EXPECT_TRUE(profile->RegistryKey().isEmpty());
    // A profile from a file gets a generic application with a fixed name that is not installed,
    // not one found on the machine.
    EXPECT_EQ(profile->TargetApp().AppName(), "Zielanwendung Mail");
    EXPECT_FALSE(profile->TargetApp().IsInstalled());

    // Not installed, yet a described profile always has categories, in restore mode.
    EXPECT_TRUE(profile->CanHaveCategories());
    profile->RecreateCategories();
    EXPECT_EQ(m_log.liveCategories, TestProfile::Categories);
    // Categories of a described profile are in mode 1, where live ones are in mode 0.
    EXPECT_EQ(profile->GetCategory(2)->Mode(), 1);
}

TEST_F(AppProfile, CategoryIndexOutsideTheSlotsIsAnAssertion)
{
    const auto application = MakeApplication(true);
    const auto profile = TAppProfile::Create<TestProfile>(*application, "1", "key", "", m_log);
    // Categories is one past the last valid slot and -1 is below the first; both are rejected by
    // an assertion.
    EXPECT_THROW(profile->GetCategory(TestProfile::Categories), EAssertionFailed);
    EXPECT_THROW(profile->GetCategory(-1), EAssertionFailed);
}

} // namespace
