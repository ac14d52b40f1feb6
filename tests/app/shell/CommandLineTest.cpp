// The built program started from the command line: it answers its usage
// and its version without a display and without touching the Wine prefix,
// names an argument it cannot use, and ends in good order when it has no
// display to show its window on.
#include "app/backup/AutomaticRun.h"
#include "fixtures/ProgramRun.h"
#include "fixtures/XDisplays.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixtures::ProgramRun;

// Message 2019 up to the paragraph that says the program goes on.
const QString InvalidParameters = QStringLiteral(
    "The program was called upon with invalid parameters. Please ensure that the entered parameters are in the right "
    "format. Parameters that contain blank spaces must be enclosed in quotation marks.");

QString Readme()
{
    QFile readme(QStringLiteral(SERRAVEL_SOURCE_DIR "/README.md"));
    return readme.open(QIODevice::ReadOnly) ? QString::fromUtf8(readme.readAll()) : QString();
}

// The text of the README's section, from its heading to the next one.
QString ReadmeSection(const QString &heading)
{
    const QString readme = Readme();
    const qsizetype start = readme.indexOf(QStringLiteral("\n## ") + heading + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    return readme.mid(start, end < 0 ? -1 : end - start);
}

// Each status of a list of exit statuses with its meaning: `line` matches
// one status, the status in its first group, the meaning in its second.
QMap<int, QString> StatusMeanings(const QString &text, const QRegularExpression &line)
{
    QMap<int, QString> meanings;
    for (auto match = line.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch status = match.next();
        meanings.insert(status.captured(1).toInt(), status.captured(2));
    }
    return meanings;
}

// The text without its remarks in parentheses.
QString WithoutRemarks(QString text)
{
    const QRegularExpression remark(QStringLiteral(" ?\\([^()]*\\)"));
    for (qsizetype length = -1; length != text.size();) {
        length = text.size();
        text.remove(remark);
    }
    return text;
}

class CommandLine : public testing::Test
{
protected:
    // Runs the program with no display at all (a window could not open) and
    // a prefix of its own.
    ProgramRun Ask(const QStringList &arguments) const
    {
        return Start(arguments, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
    }

    // Runs the program as a scheduler starts it, with the display variables given.
    ProgramRun Start(const QStringList &arguments, const QMap<QString, QString> &display) const
    {
        QMap<QString, QString> variables = display;
        variables.insert(QStringLiteral("WINEPREFIX"), Prefix());
        return fixtures::RunProgram(QStringLiteral(SERRAVEL_PROGRAM), arguments,
                                    fixtures::SchedulerEnvironment(m_folder.path(), variables),
                                    std::chrono::minutes(2));
    }

    QString Prefix() const { return m_folder.filePath(QStringLiteral("wine")); }

    QTemporaryDir m_folder;
};

TEST_F(CommandLine, HelpPrintsTheUsageAndEnds)
{
    const ProgramRun help = Ask({QStringLiteral("--help")});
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

    const ProgramRun shortHelp = Ask({QStringLiteral("-h")});
    EXPECT_EQ(shortHelp.exitStatus, 0);
    EXPECT_EQ(shortHelp.output, help.output);
}

// The usage is the README's synopsis, and each exit status means there what
// --help says: the README's table may add remarks in parentheses and say
// more after it, never something else.
TEST_F(CommandLine, HelpSaysWhatTheReadmeSays)
{
    const ProgramRun help = Ask({QStringLiteral("--help")});
    ASSERT_TRUE(help.ended);
    ASSERT_EQ(help.exitStatus, 0) << help.errors.toStdString();

    const QString commandLine = ReadmeSection(QStringLiteral("Command line"));
    const QRegularExpression synopsis(QStringLiteral("```\\n(serravel .*)\\n```"));
    const QRegularExpressionMatch readmeUsage = synopsis.match(commandLine);
    ASSERT_TRUE(readmeUsage.hasMatch()) << commandLine.toStdString();
    EXPECT_TRUE(help.output.startsWith(QStringLiteral("Usage: ") + readmeUsage.captured(1) + u'\n'))
        << help.output.toStdString();

    const QMap<int, QString> helpStatuses =
        StatusMeanings(help.output, QRegularExpression(QStringLiteral("^  (\\d)  (.+)$"),
                                                       QRegularExpression::MultilineOption));
    const QMap<int, QString> readmeStatuses =
        StatusMeanings(ReadmeSection(QStringLiteral("Automatic backups and schedulers")),
                       QRegularExpression(QStringLiteral("^\\| (\\d) \\| (.+) \\|$"),
                                          QRegularExpression::MultilineOption));
    ASSERT_EQ(helpStatuses.keys(), readmeStatuses.keys());
    for (const auto &[status, meaning] : helpStatuses.asKeyValueRange()) {
        const QString readmeMeaning = WithoutRemarks(readmeStatuses.value(status));
        EXPECT_TRUE(readmeMeaning.startsWith(meaning))
            << "status " << status << "\n--help: " << meaning.toStdString()
            << "\nREADME: " << readmeMeaning.toStdString();
    }
}

TEST_F(CommandLine, VersionPrintsTheProgramsVersionAndEnds)
{
    const ProgramRun version = Ask({QStringLiteral("--version")});
    ASSERT_TRUE(version.ended);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output, QStringLiteral("Serravel " SERRAVEL_VERSION "\n"));
    EXPECT_EQ(version.errors, QString());
    EXPECT_FALSE(QFileInfo::exists(Prefix())) << "the Wine prefix was made";
}

// Without a display only an automatic backup can run: an argument the
// program cannot use is named as typed, in one line, and the program ends
// with status 2 at once.
TEST_F(CommandLine, ArgumentItCannotUseIsNamedAndEndsAStartWithoutADisplay)
{
    const QString folder = m_folder.filePath(QStringLiteral("Backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        QString argument;
        QString said;
    };
    const Case cases[] = {
        {"--frobnicate", InvalidParameters}, {"-x", InvalidParameters},       {"-v", InvalidParameters},
        {"--help=1", InvalidParameters},     {"", InvalidParameters},         {folder, InvalidParameters},
        {"notes.txt", InvalidParameters},    {"Outlook.KEL", InvalidParameters},
        {"missing.kel", QStringLiteral("The backup file was not found: missing.kel (Error 22251)")},
        // A name's line break is shown escaped: the name stays one, on one line.
        {"Gesch\nftlich.kel", QStringLiteral("The backup file was not found: Gesch\\nftlich.kel (Error 22251)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE('"' + c.argument.toStdString() + '"');
        const ProgramRun run = Start({c.argument}, {});
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.output.toStdString(), "");
        ASSERT_EQ(run.ErrorLines().size(), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.said)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(u'"' + c.argument + u'"') || c.argument.endsWith(u".kel"))
            << run.errors.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Prefix())) << "the Wine prefix was made";
}

// With a display the error box follows and the program goes on; standard
// error has the line all the same, before the box.
TEST_F(CommandLine, ArgumentItCannotUseIsNamedAlsoWhenItsErrorIsShown)
{
    QProcess program;
    const QMap<QString, QString> variables{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                     {QStringLiteral("WINEPREFIX"), Prefix()}};
    program.setProcessEnvironment(fixtures::SchedulerEnvironment(m_folder.path(), variables));
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(SERRAVEL_PROGRAM), {QStringLiteral("--frobnicate")});
    program.setReadChannel(QProcess::StandardError);
    QByteArray errors;
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!errors.contains('\n') && program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        program.waitForReadyRead(500);
        errors += program.readAllStandardError();
    }
    const bool stillRunning = !program.waitForFinished(2000);
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(stillRunning) << "the program ended with status " << program.exitCode();
    EXPECT_EQ(errors.toStdString(),
              (InvalidParameters + QStringLiteral(" The argument given was \"--frobnicate\".\n")).toStdString());
}

// A display that is named but cannot be opened, or none at all: one line
// says which, and the program ends with status 1 instead of aborting.
TEST_F(CommandLine, StartWhoseDisplayCannotBeOpenedSaysSoAndEndsWithStatusOne)
{
    const fixtures::XServer refusingServer(fixtures::XServer::TAccess::CookieRequired);
    const QString unused = fixtures::UnusedDisplay();
    struct Case
    {
        const char *name;
        QMap<QString, QString> display;
        QString said;
    };
    QList<Case> cases{
        {"no X server", {{"DISPLAY", unused}}, QStringLiteral("The display \"%1\" cannot be opened").arg(unused)},
        {"only Wayland, which this build lacks",
         {{"WAYLAND_DISPLAY", "wayland-97"}},
         QStringLiteral("The display \"wayland-97\" cannot be opened")},
        {"none set", {}, QStringLiteral("No display is set")},
    };
    if (refusingServer.IsRunning()) // needs Xvfb and xauth
        cases.append({"a server that wants a cookie",
                      {{"DISPLAY", refusingServer.Display()}},
                      QStringLiteral("The display \"%1\" cannot be opened").arg(refusingServer.Display())});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Start({}, c.display);
        ASSERT_TRUE(run.ended) << "the program aborted or did not end";
        EXPECT_EQ(run.exitStatus, 1);
        ASSERT_EQ(run.ErrorLines().size(), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith(c.said)) << run.errors.toStdString();
    }
}

} // namespace
