/*
 * Tests how a target application is built, using TestApplication from the test model. Each test
 * describes the computer as a Machine, creates the application through Create, and checks the
 * logged steps, the path and version found, and the profiles loaded. The fixture writes an empty
 * OUTLOOK.EXE into a temporary folder to stand for an installed executable. A never-created path
 * in that same folder serves as the missing one.
 */
#include "TestTargetModel.h"

#include "fixtures/TemporaryPrefix.h"
#include "platform/Environment.h"
#include "platform/Exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace testmodel;

// An executable that exists, as a host path.
class TargetApplication : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_exe = m_folder.filePath("OUTLOOK.EXE");
        QFile file(m_exe);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The application shares m_log with the fixture, so tests can read the logged steps and the
    // live category count after construction.
    std::unique_ptr<TestApplication> Make(Machine machine)
    {
        return TBackupTargetApplication::Create<TestApplication>(std::move(machine), m_log);
    }

    QTemporaryDir m_folder;
    QString m_exe;
    Log m_log;
};

// Cases after the first fail one check each. "not installed" stops right after LocateExe, so
// GetVersion, both checks and LoadProfiles never run.
TEST_F(TargetApplication, ConstructionRunsTheStepsInOrderAndStopsAtTheFirstFailure)
{
    struct Case
    {
        const char *name;
        bool installed;
        bool setUp;
        bool supported;
        QStringList steps;
        bool hasProfiles;
    };
    const QStringList checks{"SetIdentity", "LocateExe", "GetVersion", "CheckSetUp", "CheckVersionSupported"};
    const Case cases[] = {
        {"usable", true, true, true, checks + QStringList{"LoadProfiles"}, true},
        {"not set up", true, false, true, checks, false},
        {"version not supported", true, true, false, checks, false},
        {"not installed", false, true, true, {"SetIdentity", "LocateExe"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_log.steps.clear();
        // Every case offers one profile, "Work", so a count of 1 shows that LoadProfiles ran.
        const auto application = Make({.exePath = c.installed ? m_exe : m_folder.filePath("missing.exe"),
                                       .setUp = c.setUp,
                                       .versionSupported = c.supported,
                                       .profileNames = {"Work"}});
        // Profiles log their own "profile." steps in between, so they are filtered out to compare
        // only the application's own order.
        QStringList applicationSteps;
        for (const QString &step : m_log.steps)
            if (!step.startsWith("profile."))
                applicationSteps << step;
        EXPECT_EQ(applicationSteps, c.steps);
        EXPECT_EQ(application->HasProfiles(), c.hasProfiles);
        EXPECT_EQ(application->Profiles().GetCount(), c.hasProfiles ? 1 : 0);
        EXPECT_EQ(application->IsInstalled(), c.installed);
    }
}

TEST_F(TargetApplication, MissingExecutableGivesAnEmptyPathVersionZeroAndNoChecks)
{
    const auto application = Make({.exePath = m_folder.filePath("missing.exe")});
    EXPECT_FALSE(application->IsInstalled());
    EXPECT_TRUE(application->ExePath().isEmpty());
    EXPECT_EQ(application->Version().GetText(), "0.0.0.0");
    EXPECT_FALSE(application->IsSetUp());
    EXPECT_FALSE(application->IsVersionSupported());
    EXPECT_FALSE(application->IsRunning());
    EXPECT_EQ(application->GetCategoryCount(), 0);
}

TEST_F(TargetApplication, InstalledApplicationKeepsItsPathAndVersion)
{
    const auto application = Make({.exePath = m_exe});
    EXPECT_EQ(application->ExePath(), m_exe);
    EXPECT_EQ(application->Version().GetText(), "12.0.6700.5000");
    // No profile names were given, so there is no profile to take categories from.
    EXPECT_EQ(application->GetCategoryCount(), 0); // no profiles found
}

// This test uses no fixture, because the executable must lie inside a temporary prefix where the
// placeholder can resolve.
TEST(TargetApplicationInPrefix, LeadingPlaceholderOfTheExecutableIsExpanded)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/Program Files/Microsoft Office/Office14/OUTLOOK.EXE");
    Log log;
    const auto found = TBackupTargetApplication::Create<TestApplication>(
        Machine{.exePath = "%programfiles%\\Microsoft Office\\Office14\\OUTLOOK.EXE"}, log);
    EXPECT_TRUE(found->IsInstalled());
    // The expanded path is the variable's value followed by the unchanged rest, backslashes kept,
    // even though the placeholder was written in lowercase.
    EXPECT_EQ(found->ExePath(),
              platform::EnvironmentVariable("PROGRAMFILES") + "\\Microsoft Office\\Office14\\OUTLOOK.EXE");

    const auto missing = TBackupTargetApplication::Create<TestApplication>(
        Machine{.exePath = "%PROGRAMFILES%\\Microsoft Office\\Office12\\OUTLOOK.EXE"}, log);
    EXPECT_FALSE(missing->IsInstalled());
    // A placeholder path whose file does not exist ends, like any missing path, with an empty
    // ExePath.
    EXPECT_TRUE(missing->ExePath().isEmpty());
}

// Create with no type gives the generic application, which is not installed and carries
// placeholder ID and name.
TEST_F(TargetApplication, GenericApplicationCarriesThePlaceholders)
{
    const auto application = TBackupTargetApplication::Create();
    EXPECT_EQ(application->AppID(), "ABC");
    EXPECT_EQ(application->AppName(), "Zielanwendung Mail");
    EXPECT_FALSE(application->IsInstalled());
    EXPECT_EQ(application->Version().GetText(), "0.0.0.0");
}

TEST_F(TargetApplication, ProfileNamesListTheDefaultProfileFirst)
{
    // defaultProfile = 1 picks "Work". It moves to the front while the others keep their order:
    // Work, Home, Old.
    const auto application = Make({.exePath = m_exe, .profileNames = {"Home", "Work", "Old"}, .defaultProfile = 1});
    const QList<TProfileName> names = application->GetProfileNames();
    ASSERT_EQ(names.size(), 3);
    QStringList order;
    for (const TProfileName &name : names) {
        order << name.Name;
        EXPECT_EQ(name.Profile->Name(), name.Name);
    }
    EXPECT_EQ(order, (QStringList{"Work", "Home", "Old"}));
    // The count is one profile's Categories, not three times it, although three profiles exist.
    EXPECT_EQ(application->GetCategoryCount(), TestProfile::Categories);
}

TEST_F(TargetApplication, ReloadProfilesFreesTheOldProfilesAndTheirCategories)
{
    const auto application = Make({.exePath = m_exe, .profileNames = {"Home", "Work"}});
    for (int index = 0; index < application->Profiles().GetCount(); ++index)
        application->Profiles().GetProfile(index).RecreateCategories();
    // Two profiles with 3 categories each give 6 live categories.
    EXPECT_EQ(m_log.liveCategories, 2 * TestProfile::Categories);

    // Reloading must destroy all six categories while keeping the same two profile names.
    application->ReloadProfiles();
    EXPECT_EQ(m_log.liveCategories, 0);
    EXPECT_EQ(application->Profiles().GetCount(), 2);
}

TEST_F(TargetApplication, ProfileIndexOutsideTheListIsAnAssertion)
{
    const auto application = Make({.exePath = m_exe, .profileNames = {"Home"}});
    // Checks both sides of a one-profile list: -1 before the start and 1 just past the end.
    for (int index : {-1, 1}) {
        try {
            application->Profiles().GetProfile(index);
            ADD_FAILURE() << "no assertion for index " << index;
        } catch (const EAssertionFailed &error) {
            // Only the prefix is compared, because the message goes on after the "\r".
            EXPECT_TRUE(error.Message().startsWith("Ungültiger Index beim Zugriff auf GetProfile(). Meldung:\r"))
                << error.Message().toStdString();
        }
    }
}

} // namespace
