// The built program asked for its usage or its version: it answers on
// standard output and ends, without a display and without touching the Wine
// prefix.
#include "app/backup/AutomaticRun.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramAnswer
{
    bool ended = false;
    int exitStatus = -1;
    QString output;
    QString errors;
};

class CommandLine : public testing::Test
{
protected:
    // Runs the program with no display at all: a window could not open.
    ProgramAnswer Ask(const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("WINEPREFIX"), Prefix());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setStandardInputFile(QProcess::nullDevice());
        program.start(QStringLiteral(SERRAVEL_PROGRAM), arguments);
        ProgramAnswer answer;
        if (!program.waitForFinished(120'000)) {
            program.kill();
            program.waitForFinished();
            return answer;
        }
        answer.ended = program.exitStatus() == QProcess::NormalExit;
        answer.exitStatus = program.exitCode();
        answer.output = QString::fromUtf8(program.readAllStandardOutput());
        answer.errors = QString::fromUtf8(program.readAllStandardError());
        return answer;
    }

    QString Prefix() const { return m_folder.filePath(QStringLiteral("wine")); }

    QTemporaryDir m_folder;
};

TEST_F(CommandLine, HelpPrintsTheUsageAndEnds)
{
    const ProgramAnswer help = Ask({QStringLiteral("--help")});
    ASSERT_TRUE(help.ended);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.errors, QString());
    for (const char *part : {"Usage: serravel", ".kel", ".kep", "DELAY", "WINEPREFIX", "--version"})
        EXPECT_TRUE(help.output.contains(QLatin1StringView(part))) << part << "\n" << help.output.toStdString();
    // Every status an automatic backup ends with is explained on a line of its own.
    for (int status = int(TAutomaticRunStatus::Succeeded); status <= int(TAutomaticRunStatus::FinishedWithWarnings);
         ++status) {
        const QRegularExpression line(QStringLiteral("(^|\\n) +%1 +\\S").arg(status));
        EXPECT_TRUE(line.match(help.output).hasMatch()) << "status " << status;
    }
    EXPECT_FALSE(QFileInfo::exists(Prefix())) << "the Wine prefix was made";

    const ProgramAnswer shortHelp = Ask({QStringLiteral("-h")});
    EXPECT_EQ(shortHelp.exitStatus, 0);
    EXPECT_EQ(shortHelp.output, help.output);
}

TEST_F(CommandLine, VersionPrintsTheProgramsVersionAndEnds)
{
    const ProgramAnswer version = Ask({QStringLiteral("--version")});
    ASSERT_TRUE(version.ended);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output, QStringLiteral("Serravel " SERRAVEL_VERSION "\n"));
    EXPECT_EQ(version.errors, QString());
    EXPECT_FALSE(QFileInfo::exists(Prefix())) << "the Wine prefix was made";
}

} // namespace
