// The built program started as a scheduler starts it: a parameter file as its
// only argument, no input, a display (Xvfb) or none, and nobody at it.
#include "AutomaticBackupSupport.h"

#include "app/backup/AutomaticRun.h"
#include "app/backup/OldBackupCleanup.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/NameClaim.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

// What a run of the program did.
struct ProgramRun
{
    bool ended = false;
    int exitStatus = -1;
    QStringList messagesClosed; // the captions of the message boxes it showed
    QStringList errorLines;     // what it wrote on standard error
};

// How long a message of the program waits for a person in these runs.
constexpr int MessageSeconds = 2;

QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(10'000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Message boxes of the program are captioned "<kind> — Serravel", its main
// window "Serravel"; the names are compared here, as xdotool's own name
// search misses names beyond Latin-1.
QMap<QString, QString> VisibleMessageBoxes()
{
    QMap<QString, QString> boxes;
    const QString found = RunTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "."});
    for (const QString &window : found.split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = RunTool(QStringLiteral("xdotool"), {"getwindowname", window});
        if (name.endsWith(QStringLiteral(" — Serravel")))
            boxes.insert(window, name);
    }
    return boxes;
}

// Who is at the screen while the program runs.
enum class Person {
    PressesReturn, // closes every message box the program shows with Return
    Absent,        // nobody: the program must end by itself
};

// Starts the program with the arguments and waits at most `bound` for its
// end; without a display the program gets no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM.
ProgramRun RunAsScheduler(const QStringList &arguments, std::chrono::seconds bound, Person person,
                          bool withDisplay = true, const QMap<QString, QString> &variables = {})
{
    QProcess program;
    program.setStandardInputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SERRAVEL_UNATTENDED_MESSAGE_SECONDS"), QString::number(MessageSeconds));
    // A scheduler's job has no login session.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!withDisplay)
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SERRAVEL_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForStarted(30'000))
        return run;
    const QDeadlineTimer deadline(bound);
    QStringList closing;
    while (!program.waitForFinished(500)) {
        if (deadline.hasExpired()) {
            program.kill();
            program.waitForFinished();
            return run;
        }
        if (person == Person::Absent)
            continue;
        const QMap<QString, QString> boxes = VisibleMessageBoxes();
        for (auto box = boxes.cbegin(); box != boxes.cend(); ++box) {
            if (!closing.contains(box.key())) {
                closing << box.key();
                run.messagesClosed << box.value();
            }
            RunTool(QStringLiteral("xdotool"), {"windowfocus", box.key()});
            RunTool(QStringLiteral("xdotool"), {"key", "Return"});
        }
    }
    run.ended = program.exitStatus() == QProcess::NormalExit;
    run.exitStatus = program.exitCode();
    run.errorLines = QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Whether the runs can have a display that xdotool reaches (xvfb-run).
bool HasXDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && !RunTool(QStringLiteral("xdotool"), {"version"}).isEmpty();
}

class ScheduledRun : public testing::Test
{
protected:
    QString HostPath(const QString &relative) { return m_machine.Prefix().HostPath(relative); }

    fixtures::SampleMachine m_machine;
};

TEST_F(ScheduledRun, NightlyBackupEndsWithStatusZeroAndATestedBackup)
{
    if (!HasXDisplay())
        GTEST_SKIP() << "needs an X display (xvfb-run) and xdotool";
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Nightly.kep")), QStringLiteral("Outlook"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Nightly"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::minutes(5), Person::PressesReturn);

    ASSERT_TRUE(run.ended) << "the program did not end by itself";
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded));
    EXPECT_TRUE(run.messagesClosed.isEmpty()) << run.messagesClosed.join(u',').toStdString();
    EXPECT_TRUE(run.errorLines.isEmpty()) << "a success that cron would mail: " << run.errorLines.join(u'\n').toStdString();
    const QStringList backups =
        QDir(HostPath(QStringLiteral("drive_c/Backups"))).entryList({QStringLiteral("Nightly *.kel")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {"-tq", HostPath(QStringLiteral("drive_c/Backups/")) + backups.front()});
    ASSERT_TRUE(unzip.waitForFinished(60'000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
    EXPECT_EQ(autobackup::LoadParameterFile(parameterFile).RunCount(), 1);
}

TEST_F(ScheduledRun, MissingProfileEndsWithItsStatusOnceTheErrorIsClosed)
{
    if (!HasXDisplay())
        GTEST_SKIP() << "needs an X display (xvfb-run) and xdotool";
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Deleted.kep")), QStringLiteral("Deleted"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Deleted"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::minutes(2), Person::PressesReturn);

    ASSERT_TRUE(run.ended) << "the program waited for more than its error to be closed";
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::ProfileMissing));
    EXPECT_EQ(run.messagesClosed, QStringList{QStringLiteral("Error — Serravel")});
    EXPECT_EQ(autobackup::LoadParameterFile(parameterFile).RunCount(), 0);
}

// Left alone, a failed run closes its error after the time a message waits,
// ends with its status and says why on standard error in one line; without
// a display it does the same without showing anything.
TEST_F(ScheduledRun, FailedRunLeftAloneEndsWithItsStatusAndSaysWhy)
{
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Deleted.kep")), QStringLiteral("Deleted"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Deleted"));

    const QList<bool> displays = HasXDisplay() ? QList<bool>{true, false} : QList<bool>{false};
    for (const bool withDisplay : displays) {
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        // Far beyond the time a message waits; the program waits for nothing else.
        const ProgramRun run =
            RunAsScheduler({parameterFile}, std::chrono::seconds(90), Person::Absent, withDisplay);

        ASSERT_TRUE(run.ended) << "the program still waited for a person";
        EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::ProfileMissing));
        const QStringList why =
            run.errorLines.filter(QStringLiteral("The source profile \"Deleted\" that has been identified"));
        ASSERT_EQ(why.size(), 1) << run.errorLines.join(u'\n').toStdString();
        EXPECT_TRUE(why.front().contains(QStringLiteral("(Error 10281)"))) << why.front().toStdString();
    }
    EXPECT_TRUE(QDir(HostPath(QStringLiteral("drive_c/Backups"))).isEmpty());
}

TEST_F(ScheduledRun, UnusablePrefixLeftAloneEndsWithStatusOne)
{
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Nightly.kep")), QStringLiteral("Outlook"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Nightly"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::seconds(90), Person::Absent, HasXDisplay(),
                                          {{QStringLiteral("WINEPREFIX"), QStringLiteral("relative/prefix")}});

    ASSERT_TRUE(run.ended) << "the program still waited for a person";
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::CouldNotStart));
    EXPECT_EQ(run.errorLines.filter(QStringLiteral("\"relative/prefix\" in WINEPREFIX is not an absolute path")).size(),
              1)
        << run.errorLines.join(u'\n').toStdString();
}

TEST_F(ScheduledRun, WithoutADisplayTheNightlyBackupStillRuns)
{
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Nightly.kep")), QStringLiteral("Outlook"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Nightly"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::minutes(5), Person::Absent, false);

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded)) << run.errorLines.join(u'\n').toStdString();
    EXPECT_EQ(QDir(HostPath(QStringLiteral("drive_c/Backups"))).entryList({QStringLiteral("Nightly *.kel")}, QDir::Files).size(),
              1);
    EXPECT_EQ(autobackup::LoadParameterFile(parameterFile).RunCount(), 1);
}

// Without a display nobody can see the wizard a failed run leaves open for
// mending, so with silent backups off the run ends with its status all the same.
TEST_F(ScheduledRun, WithSilentBackupsOffAFailedRunWithoutADisplayStillEnds)
{
    m_machine.Prefix().WithValue(platform::RootKey::CurrentUser, QStringLiteral("Software\\Varnholt Software\\Serravel"),
                                 QStringLiteral("DoSilentBackup"), platform::RegistryValue::FromDword(0));
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Gone.kep")), QStringLiteral("Gone"), QStringLiteral("C:\\Backups\\"),
        QStringLiteral("Gone"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::seconds(90), Person::Absent, false);

    ASSERT_TRUE(run.ended) << "the invisible wizard still waited";
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::ProfileMissing));
    EXPECT_EQ(run.errorLines.filter(QStringLiteral("(Error 10281)")).size(), 1) << run.errorLines.join(u'\n').toStdString();
}

// A prefix without Outlook cannot be used: the run says so and ends with
// status 1; it neither asks where Outlook is (the question goes to standard
// error) nor calls the parameter file damaged.
TEST_F(ScheduledRun, PrefixWithoutOutlookEndsWithStatusOneAndAsksNothing)
{
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Nightly.kep")), QStringLiteral("Outlook"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Nightly"));
    const QTemporaryDir withoutOutlook;

    const QList<bool> displays = HasXDisplay() ? QList<bool>{true, false} : QList<bool>{false};
    for (const bool withDisplay : displays) {
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::seconds(90), Person::Absent, withDisplay,
                                              {{QStringLiteral("WINEPREFIX"), withoutOutlook.path()}});

        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::CouldNotStart));
        const QString said = run.errorLines.join(u'\n');
        EXPECT_EQ(run.errorLines.filter(QStringLiteral("(Error 10250)")).size(), 1) << said.toStdString();
        EXPECT_EQ(run.errorLines.filter(QStringLiteral("was not able to locate the installation folder of Outlook"))
                      .size(),
                  1)
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("damaged"))) << said.toStdString();
    }
}

// Once one message of a run has closed by itself, nobody is there: the
// next ones close at once, their texts still on standard error. Here the
// prefix has no Outlook and the parameter file is gone: two errors.
TEST_F(ScheduledRun, AfterOneUnansweredMessageTheRestCloseAtOnce)
{
    if (!HasXDisplay())
        GTEST_SKIP() << "needs an X display (xvfb-run) and xdotool";
    constexpr int Limit = 12;
    const QTemporaryDir withoutOutlook;
    QElapsedTimer elapsed;
    elapsed.start();

    const ProgramRun run =
        RunAsScheduler({HostPath(QStringLiteral("drive_c/Jobs/Gone.kep"))}, std::chrono::seconds(10 * Limit),
                       Person::Absent, true,
                       {{QStringLiteral("WINEPREFIX"), withoutOutlook.path()},
                        {QStringLiteral("SERRAVEL_UNATTENDED_MESSAGE_SECONDS"), QString::number(Limit)}});

    ASSERT_TRUE(run.ended);
    // Two messages that each waited the limit would take twice as long.
    EXPECT_LT(elapsed.elapsed(), 2 * Limit * 1000);
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::ParameterFileNotLoadable));
    const QString said = run.errorLines.join(u'\n');
    EXPECT_EQ(run.errorLines.filter(QStringLiteral("(Error 10250)")).size(), 1) << said.toStdString();
    EXPECT_EQ(run.errorLines.filter(QStringLiteral("(Error 10274)")).size(), 1) << said.toStdString();
}

// A run started while the backup of its second exists, or while another
// run has claimed that name, waits for a second whose name is free: it
// keeps every earlier backup and asks nothing.
TEST_F(ScheduledRun, RunKeepsABackupOfItsOwnWhenItsNameIsTaken)
{
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Nightly.kep")), QStringLiteral("Outlook"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Nightly"));
    const QString folder = HostPath(QStringLiteral("drive_c/Backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The names of the next seconds: backups written already, then names
    // another run holds.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    QStringList taken;
    std::vector<platform::TNameClaim> otherRun;
    for (int second = 0; second < 7; ++second) {
        const QString name = AutomaticBackupName(QStringLiteral("Nightly"), start.addSecs(second)) +
                             QStringLiteral(".kel");
        taken << name;
        if (second < 5) {
            m_machine.Prefix().WithFile(QStringLiteral("drive_c/Backups/") + name, "written before");
            continue;
        }
        bool held = false;
        QString error;
        std::optional<platform::TNameClaim> claim = platform::TNameClaim::Claim(folder, name, held, error);
        ASSERT_TRUE(claim) << error.toStdString();
        otherRun.push_back(std::move(*claim));
    }

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::minutes(5), Person::Absent, false);

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded)) << run.errorLines.join(u'\n').toStdString();
    EXPECT_TRUE(run.errorLines.filter(QStringLiteral("already exists")).isEmpty()) << run.errorLines.join(u'\n').toStdString();
    const QStringList backups = QDir(folder).entryList({QStringLiteral("Nightly *.kel")}, QDir::Files);
    ASSERT_EQ(backups.size(), 6) << backups.join(u',').toStdString();
    for (const QString &name : taken.mid(0, 5))
        EXPECT_EQ(QFile(folder + u'/' + name).size(), qint64(sizeof("written before") - 1)) << name.toStdString();
    for (const QString &name : backups)
        EXPECT_TRUE(taken.mid(0, 5).contains(name) || !taken.contains(name)) << name.toStdString();
}

// A signature whose Linux name is no text and a dangling link cannot be
// backed up: the run names them and ends with status 8.
TEST_F(ScheduledRun, FilesThatCannotBeReadAreNamedAndGiveStatusEight)
{
    const QString signatures =
        platform::HostPath(GetAppDataFolder() + QStringLiteral("Microsoft\\Signatures\\"));
    // Qt cannot name such a file, so it is made by its bytes.
    const int notText = ::open((QFile::encodeName(signatures) + "/Sig\xff.txt").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(notText, 0);
    ::close(notText);
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/Farewell.htm"), signatures + QStringLiteral("/Farewell.htm")));
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Nightly.kep")), QStringLiteral("Outlook"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Nightly"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::minutes(5), Person::Absent, false);

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::FinishedWithWarnings));
    const QString said = run.errorLines.join(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral("Signatures\\Farewell.htm"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Signatures\\Sig\\xff.txt"))) << said.toStdString();
    EXPECT_EQ(QDir(HostPath(QStringLiteral("drive_c/Backups"))).entryList({QStringLiteral("Nightly *.kel")}, QDir::Files).size(),
              1);
}

} // namespace
