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
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "platform/Prefix.h"
#include "platform/RegistryValue.h"
#include "zip/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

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

// Stands for a wineserver of the prefix, as while a Windows program runs in
// it, for as long as it lives: the server folder Wine keeps in
// /tmp/.wine-<uid>, with its socket and its lock held.
class HeldServerFolder
{
public:
    explicit HeldServerFolder(const QString &prefix)
    {
        struct stat info = {};
        if (::stat(QFile::encodeName(prefix).constData(), &info) != 0)
            return;
        m_folder = QStringLiteral("/tmp/.wine-%1/server-%2-%3")
                       .arg(::getuid())
                       .arg(qulonglong(info.st_dev), 0, 16)
                       .arg(qulonglong(info.st_ino), 0, 16);
        QDir().mkpath(m_folder);
        QFile socket(m_folder + QStringLiteral("/socket"));
        socket.open(QIODevice::WriteOnly);
        m_lock = ::open(QFile::encodeName(m_folder + QStringLiteral("/lock")).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        m_held = m_lock >= 0 && ::fcntl(m_lock, F_SETLK, &lock) == 0;
    }
    ~HeldServerFolder()
    {
        if (m_lock >= 0)
            ::close(m_lock);
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
    }
    HeldServerFolder(const HeldServerFolder &) = delete;
    HeldServerFolder &operator=(const HeldServerFolder &) = delete;

    bool Held() const { return m_held; }

private:
    QString m_folder;
    int m_lock = -1;
    bool m_held = false;
};

// The names of a backup's entries.
QStringList EntriesOf(const QString &backup)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), backup});
    EXPECT_TRUE(unzip.waitForFinished(60'000) && unzip.exitCode() == 0) << unzip.readAllStandardError().toStdString();
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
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

    void SetSilentBackups(bool on)
    {
        m_machine.Prefix().WithValue(platform::RootKey::CurrentUser,
                                     QStringLiteral("Software\\Varnholt Software\\Serravel"),
                                     QStringLiteral("DoSilentBackup"), platform::RegistryValue::FromDword(on ? 1 : 0));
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

// Whether silent backups are on or off, nobody could answer the question
// after a success without a display: the run ends and writes nothing.
TEST_F(HeadlessRun, SuccessfulBackupWithoutADisplayWritesNothingWhateverTheSilentOption)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent backups on" : "silent backups off");
        SetSilentBackups(silent);
        const QString backupName = silent ? QStringLiteral("Quiet") : QStringLiteral("Attended");
        const QString parameterFile =
            WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(backupName)), backupName);

        const ProgramRun run = Run({parameterFile}, {});

        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded));
        EXPECT_EQ(run.output.toStdString(), "");
        EXPECT_EQ(run.errors.toStdString(), "");
        EXPECT_EQ(Backups(backupName).size(), 1);
        EXPECT_EQ(autobackup::LoadParameterFile(parameterFile).RunCount(), 1);
    }
}

// Runs of one parameter file at the same time each count their success in it.
TEST_F(HeadlessRun, RunsOfOneParameterFileAtTheSameTimeEachCount)
{
    const QString parameterFile = WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/Twice.kep")), "Twice");
    // Only the data files: the runs share the parameter file and nothing else of their work.
    TParameterFile onlyDataFiles = autobackup::LoadParameterFile(parameterFile);
    TBoolArray categories(onlyDataFiles.CategorySelection().size(), false);
    categories.front() = true;
    onlyDataFiles.SaveToFile(parameterFile, onlyDataFiles.Settings(), onlyDataFiles.FileSelections(), categories);
    constexpr int Runs = 4;
    const QProcessEnvironment environment =
        fixtures::SchedulerEnvironment(m_home.path(), {{QStringLiteral("WINEPREFIX"), m_machine.Prefix().Path()}});
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int index = 0; index < Runs; ++index) {
        auto &program = *programs.emplace_back(std::make_unique<QProcess>());
        program.setStandardInputFile(QProcess::nullDevice());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SERRAVEL_PROGRAM), {parameterFile});
    }

    int succeeded = 0;
    QString said;
    for (const auto &program : programs) {
        ASSERT_TRUE(program->waitForFinished(int(std::chrono::milliseconds(RunBound).count())));
        if (program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0)
            ++succeeded;
        said += QString::fromLocal8Bit(program->readAllStandardError());
    }

    EXPECT_EQ(succeeded, Runs) << said.toStdString();
    EXPECT_EQ(autobackup::LoadParameterFile(parameterFile).RunCount(), succeeded);
    EXPECT_EQ(Backups(QStringLiteral("Twice")).size(), succeeded);
}

// A parameter file on a read-only file system cannot count the run. The
// backup is whole, so the run ends with 0; one line says that the run was
// not counted and why, naming the file once.
TEST_F(HeadlessRun, ReadOnlyParameterFileKeepsItsCountAndSaysSoInOneLine)
{
    const QString unshare = QStringLiteral("/usr/bin/unshare");
    if (QProcess::execute(unshare, {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "needs unshare -m (a mount namespace of the test's own)";
    const QString jobs = HostPath(QStringLiteral("drive_c/Jobs"));
    const QString parameterFile = WriteParameterFile(jobs + QStringLiteral("/ReadOnly.kep"), "ReadOnly");
    // In a mount namespace of its own, the program sees the folder mounted read-only.
    const QString readOnlyRun =
        QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$2\" \"$3\"");

    const ProgramRun run = fixtures::RunProgram(
        unshare, {QStringLiteral("-m"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), readOnlyRun,
                  QStringLiteral("sh"), jobs, QStringLiteral(SERRAVEL_PROGRAM), parameterFile},
        fixtures::SchedulerEnvironment(m_home.path(), {{QStringLiteral("WINEPREFIX"), m_machine.Prefix().Path()}}),
        RunBound);

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded)) << run.errors.toStdString();
    const QString line = FormatMessageText(GlobalString(23120), {parameterFile, QStringLiteral("Read-only file system")},
                                           {23120});
    EXPECT_EQ(run.errors.toStdString(), (line + u'\n').toStdString());
    EXPECT_EQ(Backups(QStringLiteral("ReadOnly")).size(), 1);
    EXPECT_EQ(autobackup::LoadParameterFile(parameterFile).RunCount(), 0);
}

// The temporary folder, as the messages name it, replaced by a file until the guard goes.
std::shared_ptr<void> TempFolderReplacedByAFile()
{
    const QString temp = QDir::cleanPath(platform::HostPath(GetTempFolder()));
    EXPECT_TRUE(QDir(temp).removeRecursively());
    QFile file(temp);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return std::shared_ptr<void>(nullptr, [temp](void *) {
        QFile::remove(temp);
        QDir().mkpath(temp);
    });
}

// A backup that lacks a category its parameter file selects is not a
// success: each category left out is named in its message and again in the
// report, and the run ends with 8 instead of 0. Two everyday causes: a
// Windows program left running in the prefix (the registry categories wait
// for it, then go without), and a temporary folder that cannot be written.
TEST_F(HeadlessRun, ABackupWithoutASelectedCategoryEndsWithWarnings)
{
    struct Case
    {
        const char *name;
        std::function<std::shared_ptr<void>()> arrange;
        QStringList leftOut;        // all of them, when given
        QStringList missingEntries; // entries ending so are not in the backup
        QList<int> messages;        // in this order, before the report
        QString reason = {};        // why each was left out, when known
    };
    const Case cases[] = {
        {"WindowsProgramRunning",
         [this] {
             auto server = std::make_shared<HeldServerFolder>(m_machine.Prefix().Path());
             EXPECT_TRUE(server->Held());
             return std::shared_ptr<void>(server);
         },
         {"Categories", "Settings"},
         {"Registry/Categories.reg", "Registry/Settings.reg"},
         {10320, 10282, 10282},
         GlobalStringFmt(10321, {QDir::cleanPath(m_machine.Prefix().Path())})},
        {"TempFolderCannotBeWritten",
         TempFolderReplacedByAFile,
         {},
         {".reg"},
         {}},
    };
    // The first sentence of the message, around the caption.
    const QString leftOutText = GlobalString(10282).section(u'\r', 0, 0);
    const QRegularExpression leftOutLine(QRegularExpression::escape(leftOutText.section(QStringLiteral("%s"), 0, 0)) +
                                         QStringLiteral("(.*?)") +
                                         QRegularExpression::escape(leftOutText.section(QStringLiteral("%s"), 1)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<void> cause = c.arrange();
        const QString parameterFile = WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(c.name)), c.name);

        const ProgramRun run = Run({parameterFile}, {});

        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::FinishedWithWarnings)) << run.errors.toStdString();
        QStringList named;
        QList<int> numbers;
        for (const QString &line : run.ErrorLines()) {
            if (const QRegularExpressionMatch match = leftOutLine.match(line); match.hasMatch())
                named << match.captured(1);
            if (const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("\\((?:Error|Hint) (\\d+)\\)$")).match(line);
                number.hasMatch())
                numbers << number.captured(1).toInt();
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\d+ - \\d+$")).match(line).hasMatch()) << "a bare stage line";
            EXPECT_FALSE(line.contains(QStringLiteral("&&"))) << line.toStdString();
        }
        const QList<int> messages = c.messages.isEmpty() ? QList<int>(named.size(), 10282) : c.messages;
        EXPECT_EQ(numbers, messages) << run.errors.toStdString();
        if (!c.leftOut.isEmpty()) {
            EXPECT_EQ(named, c.leftOut) << run.errors.toStdString();
        }
        ASSERT_FALSE(named.isEmpty()) << run.errors.toStdString();
        // After the messages, the report names each category once, in a line of its own that says why.
        QStringList reported;
        for (const QString &line : run.ErrorLines())
            if (line.startsWith(QStringLiteral("Category \"")))
                reported << line;
        ASSERT_EQ(reported.size(), named.size()) << run.errors.toStdString();
        for (qsizetype index = 0; index < named.size(); ++index) {
            const QString start = "Category \"" + named[index] + "\" was left out of the backup: ";
            if (c.reason.isEmpty())
                EXPECT_TRUE(reported[index].startsWith(start) && reported[index].size() > start.size())
                    << reported[index].toStdString();
            else
                EXPECT_EQ(reported[index], start + c.reason.simplified());
        }
        EXPECT_EQ(run.ErrorLines().filter(QRegularExpression(QStringLiteral("^[=-]+$"))), QStringList{})
            << "no rules";

        const QStringList backups = Backups(QString::fromLatin1(c.name));
        ASSERT_EQ(backups.size(), 1);
        const QStringList entries = EntriesOf(HostPath(QStringLiteral("drive_c/Backups/") + backups.front()));
        EXPECT_FALSE(entries.filter(QStringLiteral("Datafiles"), Qt::CaseInsensitive).isEmpty())
            << "the other categories are in the backup";
        for (const QString &missing : c.missingEntries)
            EXPECT_TRUE(entries.filter(QRegularExpression(QRegularExpression::escape(missing) + u'$')).isEmpty())
                << missing.toStdString();
    }
}

// How a run that goes wrong is set up, and the line it must leave.
struct TArrangedRun
{
    QString parameterFile;
    QMap<QString, QString> variables; // over the scheduler's environment and the sample prefix
    QString fullFolder;               // a host folder the run finds full (a tmpfs of its own)
    std::shared_ptr<void> cause;      // undone once the run is over
    TAutomaticRunStatus status;
    // The whole line of the message that ends in this number, or the whole
    // of standard error when empty.
    QString number;
    QString line; // "<hex>" stands for the twelve digits of the run's own folder
};

class UnattendedLine;

struct LineCase
{
    const char *name;
    std::function<TArrangedRun(UnattendedLine &)> arrange;
};

// Each line of an unattended run is read alone, in a journal or a cron
// mail: it says what happened to what, in sentences that stay apart, with
// advice that a run nobody watches can follow.
class UnattendedLine : public HeadlessRun, public testing::WithParamInterface<LineCase>
{
public:
    fixtures::TemporaryPrefix &Machine() { return m_machine.Prefix(); }
    QString HostPathOf(const QString &relative) { return HostPath(relative); }

    // A parameter file of the sample profile into C:\Backups; `dataFiles`
    // as the data-file selection when given, and only the categories of
    // `categoryIDs` when given.
    QString ParameterFile(const QString &name, const QStringList &dataFiles = {},
                          const QStringList &categoryIDs = {})
    {
        const QString path = autobackup::WriteParameterFile(
            HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(name)), QStringLiteral("Outlook"),
            QStringLiteral("C:\\Backups\\"), name, dataFiles);
        if (!categoryIDs.isEmpty())
            autobackup::SelectOnlyCategories(path, categoryIDs);
        return path;
    }

protected:
    ProgramRun RunArranged(const TArrangedRun &arranged)
    {
        QMap<QString, QString> variables{{QStringLiteral("WINEPREFIX"), m_machine.Prefix().Path()}};
        variables.insert(arranged.variables);
        const QProcessEnvironment environment = fixtures::SchedulerEnvironment(m_home.path(), variables);
        if (arranged.fullFolder.isEmpty())
            return fixtures::RunProgram(QStringLiteral(SERRAVEL_PROGRAM), {arranged.parameterFile}, environment,
                                        RunBound);
        // In a mount namespace of its own, the program finds the folder on a file system that is full.
        const QString fullRun = QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" && "
                                               "{ head -c 1048576 /dev/zero > \"$1/filler\"; exec \"$2\" \"$3\"; }");
        return fixtures::RunProgram(QStringLiteral("/usr/bin/unshare"),
                                    {QStringLiteral("-m"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), fullRun,
                                     QStringLiteral("sh"), arranged.fullFolder, QStringLiteral(SERRAVEL_PROGRAM),
                                     arranged.parameterFile},
                                    environment, RunBound);
    }
};

bool CanMountOwnFileSystems()
{
    return QProcess::execute(QStringLiteral("/usr/bin/unshare"),
                             {QStringLiteral("-m"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                              QStringLiteral("mount -t tmpfs tmpfs /mnt")}) == 0;
}

const QStringList DataFilesAndSettings{QStringLiteral("OL_Datafiles"), QStringLiteral("OL_Settings")};

// The file number that the message about the settings names: the count left
// by the data files, the category before them.
QString DataFileCount()
{
    return QString::number(autobackup::DataFilesOf(QStringLiteral("Outlook")).size());
}

const LineCase LineCases[] = {
    {"TargetFolderUnderAFile",
     [](UnattendedLine &test) {
         test.Machine().WithFile(QStringLiteral("drive_c/Blocker/sub"), "a file, not a folder");
         const QString parameterFile = autobackup::WriteParameterFile(
             test.HostPathOf(QStringLiteral("drive_c/Jobs/Blocked.kep")), QStringLiteral("Outlook"),
             QStringLiteral("C:\\Blocker\\sub\\"), QStringLiteral("Blocked"));
         return TArrangedRun{
             parameterFile, {}, {}, {}, TAutomaticRunStatus::CheckFailed, {},
             "Error: The program called upon a parameter file to execute an automatic backup. During the execution "
             "of the automatic backup, an error was encountered. The error message is as follows: The specified "
             "directory does not exist: C:\\Blocker\\sub\\ — Please choose another directory."};
     }},
    {"RunTempFolderCannotBeMade",
     [](UnattendedLine &test) {
         const QString parameterFile = test.ParameterFile(QStringLiteral("NoTemp"), {}, DataFilesAndSettings);
         return TArrangedRun{
             parameterFile, {}, {}, TempFolderReplacedByAFile(), TAutomaticRunStatus::FinishedWithWarnings,
             "(Error 10282)",
             "Error: The data category \"Settings\" cannot be backed up and was left out of the backup. Error "
             "type: Exception — Error in class TOLSettings. Following files could not be created: Settings.reg — "
             "The folder for this backup's temporary files cannot be created in \"" + GetTempFolder() +
                 "\": Not a directory. This happened while the category was being prepared (step 5, file " +
                 DataFileCount() + "). Please give these numbers when you report the problem. (Error 10282)"};
     }},
    {"ExportInAFullTempFolder",
     [](UnattendedLine &test) {
         const QString parameterFile = test.ParameterFile(QStringLiteral("FullTemp"), {}, DataFilesAndSettings);
         return TArrangedRun{
             parameterFile, {}, QDir::cleanPath(platform::HostPath(GetTempFolder())), {},
             TAutomaticRunStatus::FinishedWithWarnings, "(Error 10282)",
             "Error: The data category \"Settings\" cannot be backed up and was left out of the backup. Error "
             "type: Exception — Error in class TOLSettings. Following files could not be created: " +
                 GetTempFolder() +
                 ".~serravel-run.<hex>\\Settings.reg — No space left on device — This happened while the category was "
                 "being prepared (step 5, file " +
                 DataFileCount() + "). Please give these numbers when you report the problem. (Error 10282)"};
     }},
    {"SelectedDataFilesMissing",
     [](UnattendedLine &test) {
         const QString parameterFile = test.ParameterFile(
             QStringLiteral("Moved"), {QStringLiteral("C:\\Mail\\Gone.pst"), QStringLiteral("C:\\Mail\\Moved.pst")});
         return TArrangedRun{
             parameterFile, {}, {}, {}, TAutomaticRunStatus::DataFilesMissing, "(Error 22151)",
             "Error: An automatic backup can be executed by invoking a parameter file. Among the files that were "
             "selected, the following could not be found: C:\\Mail\\Gone.pst — C:\\Mail\\Moved.pst — Please "
             "verify whether these files have been moved, deleted or renamed. In such a case, a new parameter file "
             "must be created to incorporate the changes made. (Error 22151)"};
     }},
    {"WindowsProgramRunning",
     [](UnattendedLine &test) {
         const QString prefix = test.Machine().Path();
         auto server = std::make_shared<HeldServerFolder>(prefix);
         EXPECT_TRUE(server->Held());
         return TArrangedRun{
             test.ParameterFile(QStringLiteral("Running"), {}, DataFilesAndSettings), {}, {}, server,
             TAutomaticRunStatus::FinishedWithWarnings, "(Hint 10320)",
             "Hint: Windows programs are running in the Wine environment " + prefix +
                 ". While they run, Wine may hold registry changes that it has not yet written, so this backup "
                 "waits up to 60 seconds for them to end and otherwise leaves the registry data out. Nobody can "
                 "close them during this run: close every Windows program of this environment, or end them with "
                 "\"wineserver -k\" (with WINEPREFIX set to this environment), and run the backup again. (Hint "
                 "10320)"};
     }},
    {"PrefixWithoutOutlook",
     [](UnattendedLine &test) {
         auto withoutOutlook = std::make_shared<QTemporaryDir>();
         const QString prefix = withoutOutlook->path();
         return TArrangedRun{
             test.ParameterFile(QStringLiteral("Elsewhere")), {{QStringLiteral("WINEPREFIX"), prefix}}, {},
             withoutOutlook, TAutomaticRunStatus::CouldNotStart, "(Error 10250)",
             "Error: The application Outlook was not found in the Wine environment " + prefix +
                 ". Therefore, no data can be backed up or loaded. Please make sure that the application has been "
                 "correctly installed in this environment and has been run at least once. A known cause of this "
                 "problem is that the program was started with another Wine environment than the one that holds "
                 "the application: the environment is the folder that WINEPREFIX names, or ~/.wine when WINEPREFIX "
                 "is not set. Start the program with WINEPREFIX set to the folder of the application's "
                 "environment. If you should encounter this error again, contact our support team at "
                 "support@varnholt-software.example. (Error 10250)"};
     }},
};

TEST_P(UnattendedLine, SaysWhatHappenedToWhatAndEndsWithItsStatus)
{
    const TArrangedRun arranged = GetParam().arrange(*this);
    if (!arranged.fullFolder.isEmpty() && !CanMountOwnFileSystems())
        GTEST_SKIP() << "needs unshare -m and mount (a mount namespace of the test's own)";

    const ProgramRun run = RunArranged(arranged);

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, int(arranged.status)) << run.errors.toStdString();
    QStringList lines = run.ErrorLines();
    if (!arranged.number.isEmpty())
        lines = lines.filter(QRegularExpression(QRegularExpression::escape(arranged.number) + u'$'));
    ASSERT_EQ(lines.size(), 1) << run.errors.toStdString();
    if (!arranged.line.contains(QStringLiteral("<hex>"))) {
        EXPECT_EQ(lines.front().toStdString(), arranged.line.toStdString());
        return;
    }
    const QRegularExpression line(QStringLiteral("^") +
                                  QRegularExpression::escape(arranged.line)
                                      .replace(QStringLiteral("\\<hex\\>"), QStringLiteral("[0-9a-f]{12}")) +
                                  u'$');
    EXPECT_TRUE(line.match(lines.front()).hasMatch()) << lines.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, UnattendedLine, testing::ValuesIn(LineCases),
                         [](const testing::TestParamInfo<LineCase> &info) { return info.param.name; });

// A display that cannot be opened is passed over as if none were set; one
// line says so, and that line is all the successful run writes.
TEST_F(HeadlessRun, AutomaticBackupWhoseDisplayCannotBeOpenedRunsWithoutOne)
{
    const fixtures::XServer refusingServer(fixtures::XServer::TAccess::CookieRequired);
    const QString unused = fixtures::UnusedDisplay();
    // What the one line says: the display that cannot be opened, or the
    // platform that asked for one when no display is set.
    const auto cannotBeOpened = [](const QString &display) {
        return FormatMessageText(GlobalString(22800), {display}, {22800});
    };
    const auto noDisplayFor = [](const QString &platform) {
        return FormatMessageText(GlobalString(23122), {platform}, {23122});
    };
    struct Case
    {
        QString backupName;
        QMap<QString, QString> display;
        QString line;
        bool silent = true;
    };
    QList<Case> cases{
        {"NoServer", {{"DISPLAY", unused}}, cannotBeOpened(unused)},
        {"NoServerAttended", {{"DISPLAY", unused}}, cannotBeOpened(unused), false},
        {"OnlyWayland", {{"WAYLAND_DISPLAY", "wayland-97"}}, cannotBeOpened("wayland-97")},
        {"OnlyXcbPlatform", {{"QT_QPA_PLATFORM", "xcb"}}, noDisplayFor("xcb")},
        {"OnlyWaylandPlatform", {{"QT_QPA_PLATFORM", "wayland"}}, noDisplayFor("wayland")},
    };
    if (refusingServer.IsRunning()) // needs Xvfb and xauth
        cases.append({"Refused", {{"DISPLAY", refusingServer.Display()}}, cannotBeOpened(refusingServer.Display())});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.backupName.toStdString());
        SetSilentBackups(c.silent);
        const QString parameterFile =
            WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(c.backupName)), c.backupName);

        const ProgramRun run = Run({parameterFile}, c.display);

        ASSERT_TRUE(run.ended) << "the program aborted or did not end";
        EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded)) << run.errors.toStdString();
        EXPECT_EQ(run.output.toStdString(), "");
        EXPECT_EQ(run.errors.toStdString(), (c.line + u'\n').toStdString());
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

// The backup name of a parameter file gets the date and time of each run;
// with them, the name must fit the target folder, whose file system counts
// names in bytes of UTF-8. A name at the limit is written; a longer one ends
// the run with 5 and one line that says how long the stored name may be.
TEST_F(HeadlessRun, ABackupNameTooLongForTheFolderEndsTheRunWithALineSayingHowLongItMayBe)
{
    const QString backups = HostPath(QStringLiteral("drive_c/Backups"));
    ASSERT_TRUE(QDir().mkpath(backups));
    const long nameMax = ::pathconf(QFile::encodeName(backups).constData(), _PC_NAME_MAX);
    if (nameMax != 255)
        GTEST_SKIP() << "the folder's file system takes names of " << nameMax << " bytes";
    // ".kel", the names written beside the backup (" (NN)", ".partial", " (NN)"), " yyyy-mm-dd_hh-nn-ss".
    const int longest = int(nameMax) - 4 - 18 - 20;
    struct Case
    {
        const char *name;
        QString backupName;
        bool written;
    };
    const Case cases[] = {
        {"AtTheLimit", QString(longest, u'a'), true},
        {"OneByteOver", QString(longest + 1, u'a'), false},
        {"UmlautsOverInBytes", QString(longest / 2 + 1, QChar(0xe4)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString parameterFile =
            WriteParameterFile(HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(c.name)), c.backupName);

        const ProgramRun run = Run({parameterFile}, {});

        ASSERT_TRUE(run.ended);
        EXPECT_EQ(Backups(c.backupName).size(), c.written ? 1 : 0);
        if (c.written) {
            EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded)) << run.errors.toStdString();
            EXPECT_EQ(run.errors.toStdString(), "");
            continue;
        }
        EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::CheckFailed));
        const QString line = QStringLiteral(
            "Error: The program called upon a parameter file to execute an automatic backup. During the execution of "
            "the automatic backup, an error was encountered. The error message is as follows: The file name is too "
            "long for the folder \"C:\\Backups\\\". There, the name of a backup may have at most %1 characters, "
            "where a letter with an accent such as ä or é counts as two and a Chinese or Japanese character such as "
            "中 as three. (Error 23350)").arg(longest);
        EXPECT_EQ(run.errors.toStdString(), (line + u'\n').toStdString());
    }
}

// Linux lets a file of the prefix hold "?", "*" or "<...>", which Windows
// refuses: such a file is backed up under its own name. A name that holds a
// backslash (which every path reads as a folder) or that is no UTF-8 cannot
// be stored, and dangling links are not found: standard error names each in
// a line of its own, its odd characters escaped, and the rest is backed up.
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

    const QByteArray signatures =
        QFile::encodeName(HostPath(user + QStringLiteral("/AppData/Roaming/Microsoft/Signatures/")));
    for (const QByteArray name : {QByteArray("back\\slash.txt"), QByteArray("Gr\xfc\xdf.htm")}) {
        const int file = ::open((signatures + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0) << name.constData();
        ::close(file);
    }
    for (const QByteArray name : {QByteArray("line\nbreak.txt"), QByteArray("Ang\x01" "ebot.txt")})
        ASSERT_EQ(::symlink("gone.txt", (signatures + name).constData()), 0) << name.constData();
    WriteParameterFile(parameterFile, "Unstorable");

    const ProgramRun unstorable = Run({parameterFile}, {});

    ASSERT_TRUE(unstorable.ended);
    EXPECT_EQ(unstorable.exitStatus, int(TAutomaticRunStatus::FinishedWithWarnings)) << unstorable.errors.toStdString();
    const QString folder =
        QStringLiteral("C:\\users\\%1\\AppData\\Roaming\\Microsoft\\Signatures\\").arg(platform::LoginName());
    const QString notFound = "File \"" + folder + "%1\" of the data category \"Signatures\" was not found.";
    const QString notStored = "File \"" + folder + "%1\" of the data category \"Signatures\" was not backed up: "
                                                    "its name cannot be stored in a backup.";
    EXPECT_EQ(unstorable.errors.toStdString(),
              (QStringList{notFound.arg("Ang\\x01ebot.txt"), notFound.arg("line\\nbreak.txt"),
                           notStored.arg("Gr\\xfc\\xdf.htm"), notStored.arg("back\\\\slash.txt")}
                   .join(u'\n') + u'\n')
                  .toStdString());
    const QStringList stored = EntryNames(QStringLiteral("Unstorable"));
    EXPECT_TRUE(stored.contains(QStringLiteral("Templates\\Notiz?.oft")));
    EXPECT_TRUE(stored.filter(QStringLiteral("Signatures\\")).size() > 0);
    EXPECT_TRUE(stored.filter(QStringLiteral("slash")).isEmpty());
}

} // namespace
