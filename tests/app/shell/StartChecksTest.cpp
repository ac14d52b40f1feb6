/*
 * Runs the program's start-up against several built machines and checks which message each one
 * shows and which start buttons stay usable. Each StartCase carries a builder that writes registry
 * values and files into a MachineWriter. The writer is committed into the fixture's temporary
 * prefix before StartApplication runs against a program executable placed inside it.
 * ScopedRecording captures the message ids and boxes shown during the start. Each case then checks
 * the expected ids, how the first box's text begins, and whether the manager's usable flag agrees
 * with the backup, restore and automatic-backup buttons; the viewer button is expected to stay
 * enabled in every case.
 */
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"

#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "samplemachine/SampleMachine.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::RootKey;
using samplemachine::MachineWriter;

// Path of the target application's executable as the sample machine defines it; the builders that
// install the application write it here.
const QString ExePath = QString::fromUtf16(samplemachine::OutlookExePath);

// One machine state. build returns false when writing fails. shown lists the message ids expected,
// in order. messageStart is the prefix of the first box's text, and empty means no text check.
// usable says whether the target may be used.
struct StartCase
{
    const char *name;
    std::function<bool(MachineWriter &)> build;
    QList<int> shown;
    QString messageStart;
    bool usable;
};

// Lets gtest print a case by its name in failure output instead of dumping its bytes.
void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << c.name;
}

// Writes an empty profile and the executable with the given version, so the version and any extra
// registry value decide how the start judges the machine.
bool OutlookWithProfile(MachineWriter &machine, const QString &version)
{
    samplemachine::AddEmptyProfile(machine, "Outlook", true);
    return samplemachine::WriteOutlookExecutable(machine, ExePath, version);
}

// NotInstalled writes nothing and still returns true. NotSetUp adds a first-run value on top of a
// complete install. VersionNotSupported shows a message yet counts as usable, so a message alone
// does not disable the buttons.
const StartCase StartCases[] = {
    {"NotInstalled", [](MachineWriter &) { return true; }, {10250},
     "The application Outlook was not found in the Wine environment ", false},
    {"NotSetUp",
     [](MachineWriter &m) {
         m.Dword(RootKey::CurrentUser, "Software\\Microsoft\\Office\\14.0\\Common\\General", "FirstRun", 1);
         return OutlookWithProfile(m, "14.0.7015.1000");
     },
     {10251}, "It seems like the application Outlook has not been correctly installed.", false},
    {"NoProfiles", [](MachineWriter &m) { return samplemachine::AddOutlook2010(m); }, {10254},
     "It seems like the application Outlook was not correctly installed, as no user data was found.", false},
    {"VersionNotSupported", [](MachineWriter &m) { return OutlookWithProfile(m, "15.0.4569.1506"); }, {10252},
     "Outlook was found in version 15.0.4569.1506. This version is currently not supported.", true},
    {"SampleMachine",
     [](MachineWriter &m) { return samplemachine::AddOutlook2010(m) && samplemachine::AddSampleProfiles(m); }, {}, {},
     true},
};

class StartChecks : public testing::TestWithParam<StartCase>
{
protected:
    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    TBackupAppMainForm m_form;
};

TEST_P(StartChecks, EachMachineShowsItsOwnMessage)
{
    const StartCase &c = GetParam();
    MachineWriter machine;
    ASSERT_TRUE(c.build(machine));
    ASSERT_TRUE(machine.Commit());
    // The program's own executable sits on drive C: of the prefix; its host path is what
    // StartApplication is given below.
    m_prefix.WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");

    const auto manager =
        StartApplication(m_form, {m_prefix.HostPath("drive_c/Program Files/Serravel/serravel.exe")});
    const fixtures::RecordingInteraction &user = m_recording.recorder();
    EXPECT_EQ(user.shownIds, c.shown);
    // Cases with no expected message skip the text check but still compare shownIds, which must
    // then be empty.
    if (!c.messageStart.isEmpty()) {
        ASSERT_FALSE(user.boxes.isEmpty());
        EXPECT_TRUE(user.boxes.first().text.startsWith(c.messageStart)) << user.boxes.first().text.toStdString();
    }
    EXPECT_EQ(manager->IsTargetUnusable(), !c.usable);
    EXPECT_EQ(m_form.StartBackupBt->isEnabled(), c.usable);
    EXPECT_EQ(m_form.StartRestoreBt->isEnabled(), c.usable);
    EXPECT_EQ(m_form.StartAutoBackupBt->isEnabled(), c.usable);
    EXPECT_TRUE(m_form.startViewerBt->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(OnItsMachine, StartChecks, testing::ValuesIn(StartCases),
                         [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

} // namespace
