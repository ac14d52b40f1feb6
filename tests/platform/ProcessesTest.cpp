#include "fixtures/TemporaryPrefix.h"
#include "platform/Processes.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Stands for a Wine process: an executable named like Wine's loader whose
// first argument is the Windows program, in the given prefix.
class FakeWineProcess
{
public:
    FakeWineProcess(const QString &folder, const QString &windowsImage, const QString &prefix)
    {
        const QString loader = folder + "/wine64-preloader";
        if (!QFile::exists(loader)) {
            QFile::copy("/bin/sleep", loader);
            QFile::setPermissions(loader, QFile::ReadOwner | QFile::ExeOwner);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEPREFIX", prefix);
        m_process.setProcessEnvironment(environment);
        m_process.start("/bin/bash", {"-c", "exec -a \"$0\" \"$1\" 60", windowsImage, loader});
        m_process.waitForStarted();
        QThread::msleep(200); // until bash has replaced itself
    }
    ~FakeWineProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

TEST(Processes, FindsWindowsProgramsOfThisPrefixOnly)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/Program Files/Microsoft Office/OUTLOOK.EXE");
    const QString outlook = "C:\\Program Files\\Microsoft Office\\OUTLOOK.EXE";
    EXPECT_FALSE(platform::IsWindowsProgramRunning(outlook));
    {
        FakeWineProcess elsewhere(prefix.HostPath(""), outlook, "/nonexistent/other-prefix");
        EXPECT_FALSE(platform::IsWindowsProgramRunning(outlook)) << "another prefix's program does not count";

        FakeWineProcess running(prefix.HostPath(""), outlook, prefix.Path());
        const auto programs = platform::RunningWindowsPrograms();
        ASSERT_EQ(programs.size(), 1u);
        EXPECT_EQ(programs.front().pid, running.Pid());
        EXPECT_EQ(programs.front().imagePath, outlook);
        EXPECT_TRUE(platform::IsWindowsProgramRunning("c:\\program files\\microsoft office\\outlook.exe"));
        EXPECT_TRUE(platform::IsWindowsProgramRunning("C:/PROGRA~1/../Program Files/Microsoft Office/Outlook.exe"));
        EXPECT_TRUE(platform::IsWindowsProgramRunning(prefix.HostPath("drive_c/Program Files/Microsoft Office/OUTLOOK.EXE")));
        EXPECT_FALSE(platform::IsWindowsProgramRunning("C:\\Program Files\\Microsoft Office\\WINWORD.EXE"));
    }
    EXPECT_FALSE(platform::IsWindowsProgramRunning(outlook));
}

} // namespace
