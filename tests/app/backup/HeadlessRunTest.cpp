// The built program started by a scheduler on a machine where no display can
// be used: none is set, the one that is set does not exist or refuses the
// program, or only Wayland is set. An automatic backup runs all the same,
// and a successful one writes nothing, so cron mails nothing; the README's
// scheduler recipes run as written; one odd file name never sinks the run.
#include "AutomaticBackupSupport.h"

#include "app/backup/AutomaticRun.h"
#include "fixtures/ProgramRun.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/XDisplays.h"
#include "platform/Prefix.h"
#include "zip/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using fixtures::ProgramRun;

constexpr std::chrono::minutes RunBound{5};

// The fenced code blocks of a Markdown text, in order, without their fences.
QStringList FencedBlocks(const QString &markdown)
{
    QStringList blocks;
    QString block;
    bool inside = false;
    for (const QString &line : markdown.split(u'\n')) {
        if (line.startsWith(QStringLiteral("```"))) {
            if (inside)
                blocks << block;
            block.clear();
            inside = !inside;
        } else if (inside) {
            block += line + u'\n';
        }
    }
    return blocks;
}

QString Readme()
{
    QFile readme(QStringLiteral(SERRAVEL_SOURCE_DIR "/README.md"));
    return readme.open(QIODevice::ReadOnly) ? QString::fromUtf8(readme.readAll()) : QString();
}

// A systemd service as its unit file says: the program and its arguments, and its environment.
struct ServiceCommand
{
    QStringList words;
    QMap<QString, QString> environment;
};

// The [Service] part of the README's timer recipe, with %h as `home`.
ServiceCommand TimerRecipe(const QString &home)
{
    ServiceCommand service;
    for (const QString &block : FencedBlocks(Readme())) {
        if (!block.contains(QStringLiteral("[Service]")))
            continue;
        bool inService = false;
        for (QString line : block.split(u'\n')) {
            line.replace(QStringLiteral("%h"), home);
            if (line.startsWith(u'[') || line.startsWith(u'#'))
                inService = line == u"[Service]";
            else if (inService && line.startsWith(QStringLiteral("Environment=")))
                service.environment.insert(line.section(u'=', 1, 1), line.section(u'=', 2));
            else if (inService && line.startsWith(QStringLiteral("ExecStart=")))
                service.words = line.section(u'=', 1).split(u' ', Qt::SkipEmptyParts);
        }
    }
    return service;
}

// The command of the README's crontab line: what cron hands to /bin/sh.
QString CronRecipe()
{
    const QRegularExpression entry(QStringLiteral("^(?:\\S+\\s+){5}(.*serravel.*)$"));
    for (const QString &block : FencedBlocks(Readme()))
        if (const QRegularExpressionMatch match = entry.match(block.trimmed()); match.hasMatch())
            return match.captured(1);
    return {};
}

class HeadlessRun : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString HostPath(const QString &relative) { return m_machine.Prefix().HostPath(relative); }

    // A parameter file that backs the sample profile up into C:\Backups under the backup name.
    QString WriteParameterFile(const QString &path, const QString &backupName)
    {
        return autobackup::WriteParameterFile(path, QStringLiteral("Outlook"), QStringLiteral("C:\\Backups\\"),
                                              backupName);
    }

    QStringList Backups(const QString &backupName)
    {
        return QDir(HostPath(QStringLiteral("drive_c/Backups")))
            .entryList({backupName + QStringLiteral(" *.kel")}, QDir::Files);
    }

    // Runs the program as a scheduler does, on the sample machine.
    ProgramRun Run(const QStringList &arguments, QMap<QString, QString> variables)
    {
        variables.insert(QStringLiteral("WINEPREFIX"), m_machine.Prefix().Path());
        return fixtures::RunProgram(QStringLiteral(SERRAVEL_PROGRAM), arguments,
                                    fixtures::SchedulerEnvironment(m_home.path(), variables), RunBound);
    }

    // The entry names of the one backup of that name.
    QStringList EntryNames(const QString &backupName)
    {
        const QStringList backups = Backups(backupName);
        if (backups.size() != 1)
            return {};
        zip::TZipReader reader;
        reader.SetZipName(HostPath(QStringLiteral("drive_c/Backups/") + backups.front()));
        reader.LoadArchiveDirectory();
        QStringList names;
        for (int index = 0; index < reader.EntryCount(); ++index)
            names << reader.EntryFullPath(index);
        return names;
    }

    fixtures::SampleMachine m_machine;
    QTemporaryDir m_home;
};

TEST_F(HeadlessRun, SuccessfulBackupWithoutADisplayWritesNothing)
{
    const QString parameterFile = WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/Quiet.kep")), "Quiet");

    const ProgramRun run = Run({parameterFile}, {});

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded));
    EXPECT_EQ(run.output.toStdString(), "");
    EXPECT_EQ(run.errors.toStdString(), "");
    EXPECT_EQ(Backups(QStringLiteral("Quiet")).size(), 1);
}

// A display that cannot be opened is passed over as if none were set; one
// line says so, and that line is all the successful run writes.
TEST_F(HeadlessRun, AutomaticBackupWhoseDisplayCannotBeOpenedRunsWithoutOne)
{
    const fixtures::XServer refusingServer(fixtures::XServer::TAccess::CookieRequired);
    const QString unused = fixtures::UnusedDisplay();
    struct Case
    {
        QString backupName;
        QMap<QString, QString> display;
        QString named;
    };
    QList<Case> cases{
        {"NoServer", {{"DISPLAY", unused}}, unused},
        {"OnlyWayland", {{"WAYLAND_DISPLAY", "wayland-97"}}, "wayland-97"},
    };
    if (refusingServer.IsRunning()) // needs Xvfb and xauth
        cases.append({"Refused", {{"DISPLAY", refusingServer.Display()}}, refusingServer.Display()});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.backupName.toStdString());
        const QString parameterFile =
            WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(c.backupName)), c.backupName);

        const ProgramRun run = Run({parameterFile}, c.display);

        ASSERT_TRUE(run.ended) << "the program aborted or did not end";
        EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded)) << run.errors.toStdString();
        EXPECT_EQ(run.output.toStdString(), "");
        EXPECT_EQ(run.errors.toStdString(), QStringLiteral("The display \"%1\" cannot be opened, so the automatic backup runs without "
                                             "one, as when no display is set: its messages go to standard error only. "
                                             "(Hint 22800)\n")
                                  .arg(c.named).toStdString());
        EXPECT_EQ(Backups(c.backupName).size(), 1);
    }
}

// Each recipe runs as its text says, from a home where the README's paths
// lead to the built program, the sample machine and a parameter file; the
// environment is the scheduler's, with a display that does not exist.
TEST_F(HeadlessRun, ReadmeSchedulerRecipesRunAsWritten)
{
    const QString home = m_home.path();
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/serravel/build/src/app")));
    ASSERT_TRUE(QFile::link(QStringLiteral(SERRAVEL_PROGRAM), home + QStringLiteral("/serravel/build/src/app/serravel")));
    ASSERT_TRUE(QFile::link(m_machine.Prefix().Path(), home + QStringLiteral("/.wine")));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Backups")));
    const QMap<QString, QString> deadDisplay{{QStringLiteral("DISPLAY"), fixtures::UnusedDisplay()},
                                             {QStringLiteral("WINEPREFIX"), m_machine.Prefix().Path()}};

    const ServiceCommand timer = TimerRecipe(home);
    ASSERT_FALSE(timer.words.isEmpty()) << "no ExecStart in the README's timer recipe";
    const QString cron = CronRecipe();
    ASSERT_FALSE(cron.isEmpty()) << "no crontab line in the README";

    struct Recipe
    {
        QString name;
        QString program;
        QStringList arguments;
        QMap<QString, QString> environment;
    };
    const Recipe recipes[] = {
        {"Timer", timer.words.front(), timer.words.mid(1), timer.environment},
        {"Cron", QStringLiteral("/bin/sh"), {QStringLiteral("-c"), cron}, {}},
    };
    for (const Recipe &recipe : recipes) {
        SCOPED_TRACE(recipe.name.toStdString());
        WriteParameterFile(home + QStringLiteral("/Backups/Nightly.kep"), recipe.name);
        QMap<QString, QString> environment = deadDisplay;
        environment.insert(recipe.environment);

        const ProgramRun run = fixtures::RunProgram(recipe.program, recipe.arguments,
                                                    fixtures::SchedulerEnvironment(home, environment), RunBound);

        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0) << run.errors.toStdString();
        EXPECT_EQ(run.output.toStdString(), "");
        EXPECT_EQ(run.errors.toStdString(), "");
        EXPECT_EQ(Backups(recipe.name).size(), 1);
    }
}

// Linux lets a file of the prefix hold "?", "*" or "<...>", which Windows
// refuses: such a file is backed up under its own name. A backslash in a name
// cannot be told from a folder, so that file is named on standard error as
// not found, and the rest is backed up all the same.
TEST_F(HeadlessRun, OddFileNamesAreBackedUpOrNamedAndNeverSinkTheRun)
{
    const QString user = QStringLiteral("drive_c/users/") + platform::LoginName();
    const QString templates = user + QStringLiteral("/AppData/Roaming/Microsoft/Templates/");
    m_machine.Prefix()
        .WithFile(templates + QStringLiteral("Notiz?.oft"), "question mark")
        .WithFile(templates + QStringLiteral("Notiz*.oft"), "star")
        .WithFile(user + QStringLiteral("/Favorites/Prüf<en>.url"), "set");
    const QString parameterFile = WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/Odd.kep")), "Odd");

    const ProgramRun odd = Run({parameterFile}, {});

    ASSERT_TRUE(odd.ended);
    EXPECT_EQ(odd.exitStatus, int(TAutomaticRunStatus::Succeeded)) << odd.errors.toStdString();
    EXPECT_EQ(odd.errors.toStdString(), "");
    const QStringList names = EntryNames(QStringLiteral("Odd"));
    for (const QString &name : {QStringLiteral("Templates\\Notiz?.oft"), QStringLiteral("Templates\\Notiz*.oft"),
                                QStringLiteral("Browser\\IE Favorites\\Prüf<en>.url")})
        EXPECT_TRUE(names.contains(name)) << name.toStdString();

    m_machine.Prefix().WithFile(templates + QStringLiteral("Alt\\Neu.oft"), "backslash");
    WriteParameterFile(parameterFile, "Unstorable");

    const ProgramRun unstorable = Run({parameterFile}, {});

    ASSERT_TRUE(unstorable.ended);
    EXPECT_EQ(unstorable.exitStatus, int(TAutomaticRunStatus::FinishedWithWarnings)) << unstorable.errors.toStdString();
    EXPECT_TRUE(unstorable.errors.contains(QStringLiteral("\\Microsoft\\Templates\\Alt\\Neu.oft")))
        << unstorable.errors.toStdString();
    EXPECT_TRUE(EntryNames(QStringLiteral("Unstorable")).contains(QStringLiteral("Templates\\Notiz?.oft")));
}

} // namespace
