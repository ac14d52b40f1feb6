/*
 * Tests the add-on functions against a fake add-on. RegisterFakeAddOn decides whether the
 * registration names a server file. A live ScopedFakeAddOn makes the component creatable and
 * exposes a state whose flags inject failures and count calls. Each test's fixture holds a
 * TemporaryPrefix for the test's whole lifetime. The parameterized cases check that a
 * TAddOnAutoRun scope starts the add-on when allowed and, on leaving the scope, stops only an
 * add-on it started itself.
 */
#include "backup/AddOnFunctionsUnit.h"
#include "fixtures/FakeAddOn.h"
#include "fixtures/TemporaryPrefix.h"

#include <gtest/gtest.h>

namespace {

using fixtures::FakeAddOnState;
using fixtures::RegisterFakeAddOn;
using fixtures::ScopedFakeAddOn;
using fixtures::TemporaryPrefix;

class AddOn : public testing::Test
{
protected:
    TemporaryPrefix m_prefix;
};

TEST_F(AddOn, CountsAsInstalledOnlyWhenRegisteredWithItsFileAndCreatable)
{
    {
        ScopedFakeAddOn fake;
        EXPECT_FALSE(IsAddOnInstalled()) << "not registered";
        RegisterFakeAddOn(false);
        EXPECT_FALSE(IsAddOnInstalled()) << "server file missing";
        EXPECT_FALSE(StartAddOn());
        // Zero instances shows that StartAddOn gave up before trying to create the component.
        EXPECT_EQ(fake.state().instances, 0) << "nothing else is attempted without the server file";
    }
    RegisterFakeAddOn(true);
    EXPECT_FALSE(IsAddOnInstalled()) << "this system cannot load the component";
    EXPECT_EQ(GetAddOnVersion(), "0.0.0.0");

    ScopedFakeAddOn fake;
    EXPECT_TRUE(IsAddOnInstalled());
    // The first server file is the path that a registration with its file records.
    EXPECT_EQ(fake.state().serverFiles.value(0), "C:\\Program Files\\Brisamel\\Dorrisane.dll");
}

TEST_F(AddOn, StartAndStopReportTheStateThatFollows)
{
    RegisterFakeAddOn(true);
    ScopedFakeAddOn fake;
    FakeAddOnState &addOn = fake.state();

    EXPECT_FALSE(IsAddOnRunning());
    EXPECT_TRUE(StartAddOn());
    EXPECT_TRUE(IsAddOnRunning());
    EXPECT_TRUE(StartAddOn()) << "starting a running add-on succeeds";
    EXPECT_TRUE(StopAddOn());
    EXPECT_FALSE(IsAddOnRunning());

    // The start call succeeds, but the state stays not running, so StartAddOn reports false.
    addOn.startIsIgnored = true;
    EXPECT_FALSE(StartAddOn()) << "a start the state query does not confirm";
    addOn.startIsIgnored = false;
    addOn.startFails = true;
    EXPECT_FALSE(StartAddOn());
    addOn.startFails = false;

    ASSERT_TRUE(StartAddOn());
    addOn.stopFails = true;
    EXPECT_FALSE(StopAddOn());
    // The add-on is still running after the failed stop, so false comes only from the failing
    // query.
    addOn.stateFails = true;
    EXPECT_FALSE(IsAddOnRunning()) << "a failing state query reads as not running";
}

TEST_F(AddOn, VersionTextTakesTheFirstDigitThenAtMostThreeMore)
{
    RegisterFakeAddOn(true);
    ScopedFakeAddOn fake;
    const struct
    {
        int number;
        const char *text;
    } cases[] = {{1021, "1.021"}, {2, "2."}, {12345, "1.234"}, {35, "3.5"}};
    for (const auto &c : cases) {
        fake.state().version = c.number;
        EXPECT_EQ(GetAddOnVersion(), c.text) << c.number;
    }
    fake.state().versionFails = true;
    // A failing version query gives the same text as an add-on that is not installed.
    EXPECT_EQ(GetAddOnVersion(), "0.0.0.0");
}

TEST_F(AddOn, RegistersTheProgramPathAndSwallowsAFailure)
{
    RegisterFakeAddOn(true);
    ScopedFakeAddOn fake;
    RegisterAddOnApplication("C:\\Program Files\\Serravel\\Serravel.exe");
    EXPECT_EQ(fake.state().registeredPaths, QStringList{"C:\\Program Files\\Serravel\\Serravel.exe"});

    fake.state().registerFails = true;
    RegisterAddOnApplication("C:\\other.exe");
    // The failed registration adds no path, and the call returns normally.
    EXPECT_EQ(fake.state().registeredPaths.size(), 1);
}

struct AutoRunCase
{
    const char *name;
    bool doAutoRun;
    bool runningBefore;
    bool startFails;
    bool stopFails;
    bool runningDuring; // open files readable: no lock test needed
    // True only when the scope itself started an add-on that was not running before.
    bool startedByUs;
    bool runningAfter;
};

class AddOnAutoRun : public AddOn, public testing::WithParamInterface<AutoRunCase>
{
};

// Stops the add-on after the writing only when this run started it: an
// add-on the user had running keeps running.
TEST_P(AddOnAutoRun, StartsWhenAllowedAndStopsOnlyWhatItStarted)
{
    const AutoRunCase &c = GetParam();
    RegisterFakeAddOn(true);
    ScopedFakeAddOn fake;
    FakeAddOnState &addOn = fake.state();
    addOn.running = c.runningBefore;
    addOn.startFails = c.startFails;
    addOn.stopFails = c.stopFails;
    {
        TAddOnAutoRun scope(c.doAutoRun);
        EXPECT_EQ(scope.AddOnRunning(), c.runningDuring);
        EXPECT_EQ(scope.StartedByUs(), c.startedByUs);
        EXPECT_EQ(addOn.running, c.runningDuring);
    }
    EXPECT_EQ(addOn.running, c.runningAfter);
    // One stop is attempted exactly when this run started the add-on, even if that stop fails.
    EXPECT_EQ(addOn.stops, c.startedByUs ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddOnAutoRun,
    testing::Values(AutoRunCase{"StartedByUs", true, false, false, false, true, true, false},
                    AutoRunCase{"RunningBefore", true, true, false, false, true, false, true},
                    AutoRunCase{"RunningBeforeWithoutAutoRun", false, true, false, false, true, false, true},
                    AutoRunCase{"AutoRunOff", false, false, false, false, false, false, false},
                    AutoRunCase{"StartFails", true, false, true, false, false, false, false},
                    AutoRunCase{"FailsToStop", true, false, false, true, true, true, true}),
    [](const testing::TestParamInfo<AutoRunCase> &info) { return std::string(info.param.name); });

// Nothing is registered and no fake is alive, so the add-on can neither run nor be started.
TEST_F(AddOn, AutoRunWithoutTheAddOnNeedsTheLockTest)
{
    TAddOnAutoRun scope(true);
    EXPECT_FALSE(scope.AddOnRunning());
    EXPECT_FALSE(scope.StartedByUs());
}

} // namespace
