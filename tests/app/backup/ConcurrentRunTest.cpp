// Two automatic backups of one prefix at the same time, as two cron lines at
// the same minute start them: each backup holds the registry exports of its
// own profile, byte for byte as a run alone writes them, each run ends with
// its own status, and no export or temporary folder stays behind.
#include "AutomaticBackupSupport.h"

#include "app/backup/AutomaticRun.h"
#include "fixtures/ProgramRun.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

constexpr int RunBoundMs = 5 * 60 * 1000;

// The registry exports of a backup: entry name to content.
using Exports = QMap<QString, QByteArray>;

QByteArray Unzip(const QStringList &arguments)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), arguments);
    if (!unzip.waitForFinished(60'000) || unzip.exitCode() != 0)
        ADD_FAILURE() << "unzip " << arguments.join(u' ').toStdString() << ": "
                      << unzip.readAllStandardError().toStdString();
    return unzip.readAllStandardOutput();
}

Exports ExportsOf(const QString &backup)
{
    Exports exports;
    const QString listing = QString::fromUtf8(Unzip({QStringLiteral("-Z1"), backup}));
    for (const QString &entry : listing.split(u'\n', Qt::SkipEmptyParts))
        if (entry.endsWith(QStringLiteral(".reg"), Qt::CaseInsensitive))
            exports.insert(entry, Unzip({QStringLiteral("-p"), backup, entry}));
    return exports;
}

class ConcurrentRuns : public testing::Test
{
protected:
    struct Job
    {
        QString profile;
        QString parameterFile;
    };

    // One parameter file per profile, each backing up into C:\Backups under the profile's name.
    static void SetUpTestSuite()
    {
        s_machine = std::make_unique<fixtures::SampleMachine>();
        s_home = std::make_unique<QTemporaryDir>();
        for (const QString &profile : {QStringLiteral("Outlook"), QStringLiteral("Work")}) {
            const QString path = HostPath(QStringLiteral("drive_c/Jobs/%1.kep").arg(profile));
            s_jobs.insert(profile, {profile, autobackup::WriteParameterFile(path, profile, QStringLiteral("C:\\Backups\\"),
                                                                             profile, autobackup::DataFilesOf(profile))});
        }
    }

    static void TearDownTestSuite()
    {
        s_jobs.clear();
        s_home.reset();
        s_machine.reset();
    }

    static QString HostPath(const QString &relative) { return s_machine->Prefix().HostPath(relative); }

    static QStringList Backups(const QString &profile)
    {
        return QDir(HostPath(QStringLiteral("drive_c/Backups")))
            .entryList({profile + QStringLiteral(" *.kel")}, QDir::Files, QDir::Name);
    }

    // Starts the jobs, each `stagger` after the one before, and waits for all of them.
    static QList<fixtures::ProgramRun> RunTogether(const QList<Job> &jobs, int staggerMs)
    {
        std::vector<std::unique_ptr<QProcess>> children;
        for (const Job &job : jobs) {
            if (!children.empty() && staggerMs > 0)
                QThread::msleep(staggerMs);
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(fixtures::SchedulerEnvironment(
                s_home->path(), {{QStringLiteral("WINEPREFIX"), s_machine->Prefix().Path()}}));
            child->setStandardInputFile(QProcess::nullDevice());
            child->start(QStringLiteral(SERRAVEL_PROGRAM), {job.parameterFile});
            children.push_back(std::move(child));
        }
        QList<fixtures::ProgramRun> runs;
        for (const auto &child : children) {
            fixtures::ProgramRun run;
            if (child->waitForFinished(RunBoundMs)) {
                run.ended = child->exitStatus() == QProcess::NormalExit;
                run.exitStatus = child->exitCode();
            } else {
                child->kill();
                child->waitForFinished();
            }
            run.errors = QString::fromUtf8(child->readAllStandardError());
            runs << run;
        }
        return runs;
    }

    // The backups of the profile that the last runs added, newest last.
    QStringList NewBackups(const QString &profile)
    {
        const QStringList all = Backups(profile);
        QStringList added;
        for (const QString &name : all)
            if (!m_seen.contains(name))
                added << HostPath(QStringLiteral("drive_c/Backups/") + name);
        m_seen.unite(QSet<QString>(all.cbegin(), all.cend()));
        return added;
    }

    // What a run of the profile alone puts in its backup.
    const Exports &Reference(const QString &profile)
    {
        if (!m_references.contains(profile)) {
            const QList<fixtures::ProgramRun> runs = RunTogether({s_jobs.value(profile)}, 0);
            EXPECT_EQ(runs.value(0).exitStatus, 0) << runs.value(0).errors.toStdString();
            const QStringList backups = NewBackups(profile);
            EXPECT_EQ(backups.size(), 1);
            m_references.insert(profile, ExportsOf(backups.value(0)));
        }
        return m_references[profile];
    }

    static QStringList RunLeftovers()
    {
        const QString temp = platform::HostPath(GetTempFolder());
        return QDir(temp).entryList({QStringLiteral(".~serravel-run.*"), QStringLiteral("*.reg")},
                                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static inline std::unique_ptr<fixtures::SampleMachine> s_machine;
    static inline std::unique_ptr<QTemporaryDir> s_home;
    static inline QMap<QString, Job> s_jobs;
    QSet<QString> m_seen;
    QMap<QString, Exports> m_references;
};

// Pairs of runs, of two profiles and of one parameter file twice, started in
// the same instant and a little apart: every run ends with 0, and every new
// backup holds exactly its own profile's exports.
TEST_F(ConcurrentRuns, EachBackupHoldsTheExportsOfItsOwnProfile)
{
    const QString accounts = QStringLiteral("Accounts/EMailAccounts.reg");
    for (const QString &profile : {QStringLiteral("Outlook"), QStringLiteral("Work")}) {
        ASSERT_TRUE(Reference(profile).contains(accounts)) << profile.toStdString();
        ASSERT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t *>(Reference(profile)[accounts].constData()),
                                       Reference(profile)[accounts].size() / 2)
                        .contains(QStringLiteral("\\Profiles\\%1\\").arg(profile)));
    }
    ASSERT_NE(Reference("Outlook")[accounts], Reference("Work")[accounts]);

    struct Pair
    {
        const char *name;
        QStringList profiles;
        int staggerMs;
    };
    const Pair pairs[] = {
        {"TwoProfilesTogether", {"Outlook", "Work"}, 0},
        {"TwoProfilesTogetherAgain", {"Work", "Outlook"}, 0},
        {"TwoProfilesApart", {"Outlook", "Work"}, 150},
        {"TwoProfilesFurtherApart", {"Work", "Outlook"}, 400},
        {"OneParameterFileTwice", {"Work", "Work"}, 0},
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.name);
        QList<Job> jobs;
        for (const QString &profile : pair.profiles)
            jobs << s_jobs.value(profile);

        const QList<fixtures::ProgramRun> runs = RunTogether(jobs, pair.staggerMs);

        for (const fixtures::ProgramRun &run : runs) {
            ASSERT_TRUE(run.ended);
            EXPECT_EQ(run.exitStatus, int(TAutomaticRunStatus::Succeeded)) << run.errors.toStdString();
            // The other run reading a file both profiles share is no user of it.
            EXPECT_EQ(run.errors.toStdString(), "");
        }
        for (const QString &profile : QSet<QString>(pair.profiles.cbegin(), pair.profiles.cend())) {
            const QStringList backups = NewBackups(profile);
            EXPECT_EQ(backups.size(), pair.profiles.count(profile)) << profile.toStdString();
            for (const QString &backup : backups)
                EXPECT_TRUE(ExportsOf(backup) == Reference(profile))
                    << backup.toStdString() << " does not hold the exports of " << profile.toStdString();
        }
        EXPECT_EQ(RunLeftovers(), QStringList());
    }
}

// A folder that a killed run left in the temporary folder goes with the next run.
TEST_F(ConcurrentRuns, ARunSweepsTheTemporaryFolderOfAKilledRun)
{
    const QString stale = platform::HostPath(GetTempFolder()) + QStringLiteral("/.~serravel-run.0123456789ab");
    ASSERT_TRUE(QDir().mkpath(stale));
    QFile leftover(stale + QStringLiteral("/EMailAccounts.reg"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("old export");
    leftover.close();

    const QList<fixtures::ProgramRun> runs = RunTogether({s_jobs.value("Outlook")}, 0);

    EXPECT_EQ(runs.value(0).exitStatus, 0) << runs.value(0).errors.toStdString();
    EXPECT_EQ(RunLeftovers(), QStringList());
}

} // namespace
