/*
 * Tests for finding the Windows programs that run in this prefix. FakeWineProcess starts a process
 * that looks like a Wine program with a given image path and prefix. RunningWindowsPrograms lists
 * them, and IsWindowsProgramRunning matches a path against that list.
 */
#include "fixtures/FakeWineProcess.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/Processes.h"

#include <gtest/gtest.h>

namespace {

using fixtures::FakeWineProcess;

TEST(Processes, FindsWindowsProgramsOfThisPrefixOnly)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/Program Files/Microsoft Office/OUTLOOK.EXE");
    const QString outlook = "C:\\Program Files\\Microsoft Office\\OUTLOOK.EXE";
    EXPECT_FALSE(platform::IsWindowsProgramRunning(outlook));
    {
        // Runs with a different prefix, so it must not be counted for this one.
        FakeWineProcess elsewhere(prefix.HostPath(""), outlook, "/nonexistent/other-prefix");
        EXPECT_FALSE(platform::IsWindowsProgramRunning(outlook)) << "another prefix's program does not count";

        FakeWineProcess running(prefix.HostPath(""), outlook, prefix.Path());
        const auto programs = platform::RunningWindowsPrograms();
        // Only the process in this prefix is listed, so the earlier one was filtered out by its
        // prefix.
        ASSERT_EQ(programs.size(), 1u);
        EXPECT_EQ(programs.front().pid, running.Pid());
        EXPECT_EQ(programs.front().imagePath, outlook);
        // The match ignores letter case and slash direction and resolves "..". It also takes the
        // host path of the executable.
        EXPECT_TRUE(platform::IsWindowsProgramRunning("c:\\program files\\microsoft office\\outlook.exe"));
        EXPECT_TRUE(platform::IsWindowsProgramRunning("C:/PROGRA~1/../Program Files/Microsoft Office/Outlook.exe"));
        EXPECT_TRUE(platform::IsWindowsProgramRunning(prefix.HostPath("drive_c/Program Files/Microsoft Office/OUTLOOK.EXE")));
        EXPECT_FALSE(platform::IsWindowsProgramRunning("C:\\Program Files\\Microsoft Office\\WINWORD.EXE"));
    }
    // Once the fake processes go out of scope, the program no longer counts as running.
    EXPECT_FALSE(platform::IsWindowsProgramRunning(outlook));
}

} // namespace
