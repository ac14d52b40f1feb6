// The built program ended in the middle of an automatic backup as the
// system ends it: killed outright, stopped by a service manager, a logout or
// Ctrl+C, or left without its display.
#include "AutomaticBackupSupport.h"

#include "app/backup/AutomaticRun.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/XDisplays.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

namespace {

// Far beyond what any step takes on a loaded machine.
constexpr std::chrono::minutes Bound(3);

// Bigger than a run gets through in minutes; sparse, so it costs no disk.
constexpr qint64 HugeDataFileSize = qint64(256) << 30;

const QString TemporaryArchives = QStringLiteral(".~*.part");

// The environment of a scheduler's run without a display.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// The environment of a program on the test's own X server, and only there.
QProcessEnvironment OnDisplay(const fixtures::XServer &server)
{
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("DISPLAY"), server.Display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

// The environment of a scheduler's run without a display, whose program
// receives the signal right after it first opens a file whose path contains
// `pathPart`: at that point of its run and no other, however slow the machine.
QProcessEnvironment SignalledAtOpen(const QString &pathPart, int number)
{
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SERRAVEL_SIGNAL_AT_OPEN));
    environment.insert(QStringLiteral("SIGNAL_AT_OPEN_PATH"), pathPart);
    environment.insert(QStringLiteral("SIGNAL_AT_OPEN_NUMBER"), QString::number(number));
    return environment;
}

// The signals that ask the program to end, by name.
const std::pair<int, const char *> EndRequests[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// The one line that says that the signal cancelled the backup.
QString CancelledLine(const char *signalName)
{
    return QStringLiteral("The program was asked to end (%1). The backup was cancelled; no data has been backed up.")
        .arg(QString::fromLatin1(signalName));
}

// The program, started with the arguments and watched from outside.
class Program
{
public:
    Program(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(SERRAVEL_PROGRAM), arguments);
        m_process.waitForStarted(30'000);
    }

    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the condition holds while the program runs; false when
    // the program ended or the bound passed first.
    template <class Condition>
    bool WaitUntil(Condition condition, std::chrono::milliseconds bound = Bound)
    {
        const QDeadlineTimer deadline(bound);
        while (m_process.state() == QProcess::Running && !deadline.hasExpired()) {
            if (condition())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Whether the program handles the signal itself by now.
    bool Catches(int number) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1)) & 1;
        return false;
    }

    void Signal(int number) { ::kill(pid_t(m_process.processId()), number); }

    // Waits for the end; false when the program did not end within the bound.
    bool WaitForEnd() { return m_process.waitForFinished(int(std::chrono::milliseconds(Bound).count())); }

    // The exit status; -1 when a signal ended the program.
    int ExitStatus() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }

    QStringList ErrorLines()
    {
        return QString::fromLocal8Bit(m_process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
};

class KilledAutomaticBackup : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dataFiles = autobackup::DataFilesOf(QStringLiteral("Outlook"));
        ASSERT_FALSE(m_dataFiles.isEmpty());
        m_backups = HostPath(QStringLiteral("drive_c/Backups"));
        ASSERT_TRUE(QDir().mkpath(m_backups));
    }

    QString HostPath(const QString &relative) { return m_machine.Prefix().HostPath(relative); }

    // A parameter file that backs the profile "Outlook" up into C:\Backups
    // under the name.
    QString ParameterFile(const QString &backupName)
    {
        return autobackup::WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(backupName)),
                                              QStringLiteral("Outlook"), QStringLiteral("C:\\Backups\\"),
                                              backupName, m_dataFiles);
    }

    // Makes the first data file so large that no run gets through it while
    // a test looks on; the data file as it was comes back with `false`.
    void MakeDataHuge(bool huge)
    {
        QFile dataFile(platform::HostPath(m_dataFiles.front()));
        if (m_originalSize < 0)
            m_originalSize = dataFile.size();
        ASSERT_TRUE(dataFile.resize(huge ? HugeDataFileSize : m_originalSize)) << dataFile.errorString().toStdString();
    }

    QStringList Backups(const QString &pattern = QStringLiteral("*")) const
    {
        return QDir(m_backups).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // An automatic backup of the parameter file's backup name from long
    // ago, which its run cleans up (the option keeps backups for 30 days).
    QString OldBackup(const QString &backupName)
    {
        const QString name = backupName + QStringLiteral(" 1999-12-31_23-59-59.kel");
        QFile file(QDir(m_backups).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("an old backup") > 0 &&
                    file.setFileTime(QDateTime::currentDateTime().addYears(-2), QFileDevice::FileModificationTime))
            << file.errorString().toStdString();
        return name;
    }

    // Waits until the program writes its archive.
    bool WaitForArchive(Program &program)
    {
        return program.WaitUntil([this] { return !Backups(TemporaryArchives).isEmpty(); });
    }

    fixtures::SampleMachine m_machine;
    QStringList m_dataFiles;
    QString m_backups;
    qint64 m_originalSize = -1;
};

// Each automatic backup has a name of its own, so the archive a killed run
// left never meets its name again: the next run into the folder removes it.
TEST_F(KilledAutomaticBackup, TheNextRunIntoTheFolderRemovesWhatAKilledRunLeft)
{
    MakeDataHuge(true);
    {
        Program killed({ParameterFile(QStringLiteral("Big"))}, WithoutDisplay());
        ASSERT_TRUE(WaitForArchive(killed)) << killed.ErrorLines().join(u'\n').toStdString();
        killed.Signal(SIGKILL);
        ASSERT_TRUE(killed.WaitForEnd());
    }
    ASSERT_EQ(Backups(TemporaryArchives).size(), 1) << "a killed run cannot remove its archive";
    MakeDataHuge(false);

    Program next({ParameterFile(QStringLiteral("Small"))}, WithoutDisplay());
    ASSERT_TRUE(next.WaitForEnd());

    EXPECT_EQ(next.ExitStatus(), int(TAutomaticRunStatus::Succeeded)) << next.ErrorLines().join(u'\n').toStdString();
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1) << backups.join(u',').toStdString();
    EXPECT_TRUE(backups.front().startsWith(QStringLiteral("Small "))) << backups.front().toStdString();
}

// A service manager stopping the program, a logout and Ctrl+C cancel the
// backup as its Cancel button does: nothing of it is left, earlier backups
// stay, and the scheduler learns why from the status and one line.
TEST_F(KilledAutomaticBackup, SignalsThatAskToEndCancelTheBackupWithStatusSix)
{
    const QString earlierName = QStringLiteral("Big 2026-12-14_18-45-40.kel");
    const QByteArray earlier("an earlier backup");
    QFile earlierFile(QDir(m_backups).filePath(earlierName));
    ASSERT_TRUE(earlierFile.open(QIODevice::WriteOnly));
    earlierFile.write(earlier);
    earlierFile.close();
    const QString parameterFile = ParameterFile(QStringLiteral("Big"));
    MakeDataHuge(true);

    for (const auto &[number, name] : EndRequests) {
        SCOPED_TRACE(name);
        Program program({parameterFile}, WithoutDisplay());
        ASSERT_TRUE(WaitForArchive(program)) << program.ErrorLines().join(u'\n').toStdString();
        program.Signal(number);
        ASSERT_TRUE(program.WaitForEnd()) << "the program did not end";

        const QStringList lines = program.ErrorLines();
        EXPECT_EQ(program.ExitStatus(), int(TAutomaticRunStatus::Cancelled)) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("asked to end")), QStringList{CancelledLine(name)})
            << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("has been aborted")).isEmpty()) << "one line says it all";
        EXPECT_EQ(Backups(), QStringList{earlierName});
        QFile kept(QDir(m_backups).filePath(earlierName));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), earlier);
    }
}

// Wherever a signal meets an automatic backup before its archive is
// complete, from the reading of its parameter file to the first file of the
// archive, it ends the run with status 6 and its one line: nothing starts
// after it, no backup is written or left half-written, and no older backup
// is cleaned up.
TEST_F(KilledAutomaticBackup, ASignalAnywhereBeforeTheBackupIsCompleteEndsTheRunWithStatusSix)
{
    const QString parameterFile = ParameterFile(QStringLiteral("Small"));
    struct Point
    {
        const char *name;
        QString opened; // a part of the path of the file the program opens there
    };
    const Point points[] = {
        {"before the profile is read", QStringLiteral("/Small.kep")},
        {"as the run claims its backup's name", QStringLiteral(".kel.claim")},
        {"while the categories are prepared", QStringLiteral("EMailAccounts.reg")},
        {"at the first file", QStringLiteral(".pst")},
    };
    for (const Point &point : points) {
        for (const auto &[number, name] : EndRequests) {
            SCOPED_TRACE(std::string(point.name) + ", " + name);
            ASSERT_TRUE(QDir(m_backups).removeRecursively() && QDir().mkpath(m_backups));
            const QString oldBackup = OldBackup(QStringLiteral("Small"));
            Program program({parameterFile}, SignalledAtOpen(point.opened, number));
            ASSERT_TRUE(program.WaitForEnd()) << "the program did not end";

            const QStringList lines = program.ErrorLines();
            EXPECT_EQ(program.ExitStatus(), int(TAutomaticRunStatus::Cancelled)) << lines.join(u'\n').toStdString();
            EXPECT_EQ(lines, QStringList{CancelledLine(name)});
            EXPECT_EQ(Backups(), QStringList{oldBackup});
        }
    }
}

// Once the backup is complete, while it is tested, a signal no longer
// cancels it: the run ends as it would, but the older backups it would
// clean up stay, and one line says so.
TEST_F(KilledAutomaticBackup, ASignalOnceTheBackupIsCompleteLeavesTheOlderBackups)
{
    const QString oldBackup = OldBackup(QStringLiteral("Small"));
    Program program({ParameterFile(QStringLiteral("Small"))}, SignalledAtOpen(QStringLiteral("/Small 2"), SIGTERM));
    ASSERT_TRUE(program.WaitForEnd()) << "the program did not end";

    const QStringList lines = program.ErrorLines();
    EXPECT_EQ(program.ExitStatus(), int(TAutomaticRunStatus::Succeeded)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines, QStringList{QStringLiteral("The backup is complete, but the program was asked to end before it "
                                                "cleaned up the older backups of its parameter file: they all "
                                                "stay. (Hint 23310)")});
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 2) << backups.join(u',').toStdString();
    EXPECT_EQ(backups.front(), oldBackup);
    EXPECT_TRUE(backups.back().startsWith(QStringLiteral("Small 2"))) << backups.back().toStdString();
}

// A service manager that stops the program during a long start delay does
// not wait for the delay: the backup never starts.
TEST_F(KilledAutomaticBackup, ASignalDuringTheStartDelayEndsTheRunAtOnce)
{
    Program program({ParameterFile(QStringLiteral("Small")), QStringLiteral("600")}, WithoutDisplay());
    ASSERT_TRUE(program.WaitUntil([&program] { return program.Catches(SIGTERM); }))
        << program.ErrorLines().join(u'\n').toStdString();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForEnd()) << "the program waited out its delay";

    const QStringList lines = program.ErrorLines();
    EXPECT_EQ(program.ExitStatus(), int(TAutomaticRunStatus::Cancelled)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("asked to end (SIGTERM)")).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(Backups().isEmpty()) << Backups().join(u',').toStdString();
}

// A signal while the program still starts (its display opens, the prefix is
// made ready) ends an automatic backup as during the run, with status 6 and
// its line; any other start ends as closing the program does. An X server
// that does not answer holds the program in the opening of its display.
TEST_F(KilledAutomaticBackup, ASignalWhileTheProgramStartsEndsItAsDuringTheRun)
{
    fixtures::XServer server(fixtures::XServer::TAccess::Open);
    if (!server.IsRunning())
        GTEST_SKIP() << "needs Xvfb";
    const QProcessEnvironment environment = OnDisplay(server);
    struct Case
    {
        const char *name;
        QStringList arguments;
        int status;
        QStringList lines;
    };
    const Case cases[] = {
        {"automatic backup", {ParameterFile(QStringLiteral("Small"))}, int(TAutomaticRunStatus::Cancelled),
         {GlobalStringFmt(22820, FormatArgs{QStringLiteral("SIGTERM")})}},
        {"main window", {}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.Pause(true);
        Program program(c.arguments, environment);
        const bool caught = program.WaitUntil([&program] { return program.Catches(SIGTERM); }, std::chrono::seconds(30));
        if (caught)
            program.Signal(SIGTERM);
        server.Pause(false);
        ASSERT_TRUE(caught) << "a signal while the display opens would end the program without a word";
        ASSERT_TRUE(program.WaitForEnd()) << "the program did not end";

        const QStringList lines = program.ErrorLines();
        EXPECT_EQ(program.ExitStatus(), c.status) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("asked to end")), c.lines) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(Backups().isEmpty()) << Backups().join(u',').toStdString();
    }
}

// Qt ends the program with exit(1) from inside its event processing when
// the connection to the X server breaks.
TEST_F(KilledAutomaticBackup, ALostDisplayCancelsTheBackupWithStatusSix)
{
    fixtures::XServer server(fixtures::XServer::TAccess::Open);
    if (!server.IsRunning())
        GTEST_SKIP() << "needs Xvfb";
    const QProcessEnvironment environment = OnDisplay(server);
    MakeDataHuge(true);

    Program program({ParameterFile(QStringLiteral("Big"))}, environment);
    ASSERT_TRUE(WaitForArchive(program)) << program.ErrorLines().join(u'\n').toStdString();
    server.Kill();
    ASSERT_TRUE(program.WaitForEnd()) << "the program did not end";

    const QStringList lines = program.ErrorLines();
    EXPECT_EQ(program.ExitStatus(), int(TAutomaticRunStatus::Cancelled)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("The program was ended before the backup was complete")).size(), 1)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(Backups().isEmpty()) << Backups().join(u',').toStdString();
}

// With nothing under way (an attended program at its main menu) a signal
// ends the program as closing it does.
TEST_F(KilledAutomaticBackup, ASignalAtTheMainMenuEndsTheProgram)
{
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Program program({}, environment);
    ASSERT_TRUE(program.WaitUntil([&program] { return program.Catches(SIGTERM); }))
        << program.ErrorLines().join(u'\n').toStdString();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForEnd()) << "the program did not end";
    EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorLines().join(u'\n').toStdString();
}

} // namespace
