/*
 * Tests for the cleanup that moves old automatic backups to the trash, and for the helpers that
 * name and recognise those backups. The fixture writes small files into the C:\Backups folder of a
 * temporary prefix and dates each one a whole number of days before a single instant. It then runs
 * the cleanup with the Windows form of that folder, the parameter file name "Outlook" and the same
 * instant. Each test checks which files remain, and the Trashed and Failed lists of the result.
 */
#include "app/backup/OldBackupCleanup.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace {

// The sample folder "C:\Backups\" and its host counterpart.
class OldBackupCleanupTest : public ::testing::Test
{
protected:
    // A backup file dated `daysAgo` days before now, by the calendar.
    void AddBackup(const QString &name, int daysAgo)
    {
        // The name is looked up on the host side of the prefix, under drive_c/Backups.
        const QString path = HostFile(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file only needs to exist with some content; the tests look only at names and
        // modification times.
        file.write("PK");
        ASSERT_TRUE(file.flush()); // a later flush would date the file anew
        // For example, with daysAgo 31 the file is dated 31 calendar days before m_now, which an
        // age limit of 30 counts as too old.
        ASSERT_TRUE(file.setFileTime(m_now.addDays(-daysAgo), QFileDevice::FileModificationTime));
    }

    QString HostFile(const QString &name) const { return m_prefix.HostPath(QStringLiteral("drive_c/Backups/") + name); }
    bool Exists(const QString &name) const { return QFileInfo::exists(HostFile(name)); }

    // The cleanup is given m_now, converted with FromQDateTime, so ages are measured from the same
    // instant the files were dated from; keep defaults to an empty name.
    TOldBackupCleanupResult Clean(const TOldBackupRules &rules, const QString &keep = QString()) const
    {
        return DeleteOldAutomaticBackups(QStringLiteral("C:\\Backups\\"), QStringLiteral("Outlook"), keep, rules,
                                         platform::FromQDateTime(m_now));
    }

    // Members are initialised in declaration order, so m_prefix exists before m_folderMade calls
    // its HostPath.
    fixtures::TemporaryPrefix m_prefix;
    // A whole second, as file systems may keep no finer time.
    const QDateTime m_now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    // The folder is made once per test when the fixture is built; the result is stored but not
    // checked.
    const bool m_folderMade = QDir().mkpath(m_prefix.HostPath(QStringLiteral("drive_c/Backups")));
};

TEST(AutomaticBackupNameTest, CarriesTheDateAndTimeOfTheRun)
{
    // The run at 2024-01-02 03:04:05 gives the name, a space, then the date and time as
    // yyyy-MM-dd_hh-mm-ss.
    const QDateTime run(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(AutomaticBackupName(QStringLiteral("Outlook"), run), QStringLiteral("Outlook 2024-01-02_03-04-05"));
}

TEST(AutomaticBackupNameTest, RecognisesOnlyTheRunsOfOneParameterFile)
{
    struct Case
    {
        const char *fileName;
        bool automatic;
    };
    // Letter case is ignored in both the name and the extension, while an impossible month, a copy
    // suffix or a trailing extension each rule a file out.
    const std::vector<Case> cases{
        {"Outlook 2024-01-02_03-04-05.kel", true},
        {"Outlook 2024-01-02_03-04-05.KEL", true},
        {"Outlook - 2024-01-02.kel", false},                 // a manual backup
        {"Outlook Work 2024-01-02_03-04-05.kel", false},     // another parameter file's
        {"outlook 2024-01-02_03-04-05.kel", true},           // the same name to Windows
        {"OUTLOOK 2024-01-02_03-04-05.Kel", true},
        {"Outlook 2024-13-02_03-04-05.kel", false},          // no real date
        {"Outlook 2024-01-02_03-04-05 (2).kel", false},
        {"Outlook 2024-01-02_03-04-05.kel.part", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsAutomaticBackupOf(QString::fromUtf8(c.fileName), QStringLiteral("Outlook")), c.automatic)
            << c.fileName;
    EXPECT_TRUE(IsAutomaticBackupOf(QStringLiteral("Mail (a+b) 2024-01-02_03-04-05.kel"), QStringLiteral("Mail (a+b)")))
        << "a name with pattern characters is taken literally";
}

// The rules' edge cases: which of the listed backups go to the trash.
TEST_F(OldBackupCleanupTest, AgeAndCountDecideWhichAutomaticBackupsGo)
{
    struct Case
    {
        const char *name;
        // The braced values read as age rule on, days, count rule on, count kept, as the case
        // names bear out.
        TOldBackupRules rules;
        std::vector<std::pair<QString, int>> backups; // name, days ago
        QStringList gone;
    };
    // n runs only from 1 to 9 here, so the day stays two digits; in every case a higher n is also
    // dated more recently.
    const auto automatic = [](int n) { return QStringLiteral("Outlook 2024-01-0%1_03-04-05.kel").arg(n); };
    // For example, in the first case a count of 3 keeps the files 0, 1 and 2 days old (5, 4, 3)
    // and trashes those 3 and 4 days old (2, 1).
    const std::vector<Case> cases{
        {"count 3 of five: the two oldest go",
         {false, 30, true, 3},
         {{automatic(5), 0}, {automatic(4), 1}, {automatic(3), 2}, {automatic(2), 3}, {automatic(1), 4}},
         {automatic(2), automatic(1)}},
        {"age 30: 30 days stays, 31 days goes",
         {true, 30, false, 10},
         {{automatic(1), 31}, {automatic(2), 30}, {automatic(3), 0}},
         {automatic(1)}},
        {"files gone by their age still count",
         {true, 30, true, 2},
         {{automatic(1), 40}, {automatic(2), 2}, {automatic(3), 1}, {automatic(4), 0}},
         {automatic(1), automatic(2)}},
        {"both rules off: nothing goes",
         {false, 30, false, 1},
         {{automatic(1), 400}, {automatic(2), 300}},
         {}},
        {"manual and other backups neither go nor count",
         {true, 30, true, 1},
         {{QStringLiteral("Outlook - 2023-01-01.kel"), 400},
          {QStringLiteral("Work 2023-01-01_03-04-05.kel"), 400},
          {automatic(1), 1},
          {automatic(2), 0}},
         {automatic(1)}},
        {"names that differ only in letter case are one parameter file's",
         {false, 30, true, 2},
         {{automatic(3), 0},
          {QStringLiteral("Outlook 2024-01-02_03-04-05.KEL"), 1},
          {QStringLiteral("outlook 2024-01-01_03-04-05.kel"), 2}},
         {QStringLiteral("outlook 2024-01-01_03-04-05.kel")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied and made again for each case, so one case's files cannot stay
        // behind and change the next.
        QDir(m_prefix.HostPath(QStringLiteral("drive_c/Backups"))).removeRecursively();
        QDir().mkpath(m_prefix.HostPath(QStringLiteral("drive_c/Backups")));
        for (const auto &[name, daysAgo] : c.backups)
            AddBackup(name, daysAgo);

        const TOldBackupCleanupResult result = Clean(c.rules);

        EXPECT_TRUE(result.Failed.isEmpty());
        // Only the number of trashed entries is checked; which files went is checked on disk
        // below.
        EXPECT_EQ(result.Trashed.size(), c.gone.size());
        // Every listed file is checked, so a file meant to stay that went is caught as well.
        for (const auto &[name, daysAgo] : c.backups)
            EXPECT_EQ(Exists(name), !c.gone.contains(name)) << name.toStdString();
    }
}

TEST_F(OldBackupCleanupTest, KeepsTheBackupJustWritten)
{
    const QString written = QStringLiteral("Outlook 2024-01-09_03-04-05.kel");
    // At 45 days the written backup is past the 30-day limit, and with a count of 1 it is the
    // newer of two; only the keep name spares it, so just the 50-day file goes.
    AddBackup(written, 45); // a clock set back must not cost the new backup
    AddBackup(QStringLiteral("Outlook 2024-01-01_03-04-05.kel"), 50);

    const TOldBackupCleanupResult result = Clean({true, 30, true, 1}, written);

    EXPECT_TRUE(Exists(written));
    EXPECT_FALSE(Exists(QStringLiteral("Outlook 2024-01-01_03-04-05.kel")));
    EXPECT_EQ(result.Trashed.size(), 1);
}

TEST_F(OldBackupCleanupTest, GoesToTheTrashAndStaysWhenThereIsNone)
{
    AddBackup(QStringLiteral("Outlook 2024-01-01_03-04-05.kel"), 60);
    const TOldBackupCleanupResult trashed = Clean({true, 30, false, 10});
    ASSERT_EQ(trashed.Trashed.size(), 1);
    // The trashed file appears under the prefix's data home in Trash/files, with its name
    // unchanged.
    EXPECT_TRUE(QFileInfo::exists(m_prefix.DataHome() + QStringLiteral("/Trash/files/Outlook 2024-01-01_03-04-05.kel")));

    AddBackup(QStringLiteral("Outlook 2024-01-02_03-04-05.kel"), 60);
    QFile blocker(m_prefix.HostPath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // XDG_DATA_HOME now points beneath a plain file, so no trash folder can be made there and the
    // cleanup must report the file as failed.
    fixtures::ScopedEnvironment noTrash("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/data")));
    const TOldBackupCleanupResult refused = Clean({true, 30, false, 10});
    EXPECT_TRUE(refused.Trashed.isEmpty());
    ASSERT_EQ(refused.Failed.size(), 1);
    // A failure carries a non-empty reason, and the file stays in place.
    EXPECT_FALSE(refused.Failed.front().Reason.isEmpty());
    EXPECT_TRUE(Exists(QStringLiteral("Outlook 2024-01-02_03-04-05.kel"))) << "never deleted for good";
}

} // namespace
