// The built program started as a scheduler starts it: a parameter file as its
// only argument, no input, a display (Xvfb) and nobody at it.
#include "AutomaticBackupSupport.h"

#include "app/AutomaticRun.h"
#include "fixtures/SampleMachine.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QMap>
#include <QProcess>

namespace {

// What a run of the program did.
struct ProgramRun
{
    bool ended = false;
    int exitStatus = -1;
    QStringList messagesClosed; // the captions of the message boxes it showed
};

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

// Starts the program with the arguments and waits at most `bound` for its
// end. A person who comes by later closes every message box it shows with
// Return; the program must still end by itself.
ProgramRun RunAsScheduler(const QStringList &arguments, std::chrono::seconds bound)
{
    QProcess program;
    program.setStandardInputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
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
    return run;
}

class ScheduledRun : public testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || RunTool(QStringLiteral("xdotool"), {"version"}).isEmpty())
            GTEST_SKIP() << "needs an X display (xvfb-run) and xdotool";
    }

    QString HostPath(const QString &relative) { return m_machine.Prefix().HostPath(relative); }

    fixtures::SampleMachine m_machine;
};

TEST_F(ScheduledRun, NightlyBackupEndsWithStatusZeroAndATestedBackup)
{
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Nightly.kep")), QStringLiteral("Outlook"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Nightly"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::minutes(5));

    ASSERT_TRUE(run.ended) << "the program did not end by itself";
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded));
    EXPECT_TRUE(run.messagesClosed.isEmpty()) << run.messagesClosed.join(u',').toStdString();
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
    const QString parameterFile = autobackup::WriteParameterFile(
        HostPath(QStringLiteral("drive_c/Jobs/Deleted.kep")), QStringLiteral("Deleted"),
        QStringLiteral("C:\\Backups\\"), QStringLiteral("Deleted"));

    const ProgramRun run = RunAsScheduler({parameterFile}, std::chrono::minutes(2));

    ASSERT_TRUE(run.ended) << "the program waited for more than its error to be closed";
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::ProfileMissing));
    EXPECT_EQ(run.messagesClosed, QStringList{QStringLiteral("Error — Serravel")});
    EXPECT_EQ(autobackup::LoadParameterFile(parameterFile).RunCount(), 0);
}

} // namespace
