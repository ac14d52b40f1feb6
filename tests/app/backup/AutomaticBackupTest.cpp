// The automatic backup from a parameter file on the command line, in process
// on the sample Outlook machine.
#include "AutomaticBackupSupport.h"

#include "app/backup/BackupManager.h"
#include "app/controls/ZqKelWizard.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "fixtures/FakeWineProcess.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>

namespace {

using platform::RegistryValue;
using platform::RootKey;

// These are the text IDs of the messages the run may show. Tests compare them with the IDs the
// recording collects in shownIds.
constexpr int AutomaticBackupFailed = 10276;
constexpr int AutomaticBackupDone = 10277;
constexpr int RunningQuestion = 10278;
constexpr int ProfileNotFound = 10281;
constexpr int DataFilesMissing = 22151;
// This is the answer given through User().answers. In the attended run it keeps the program open.
// When Outlook is running, it ends the run without a backup.
constexpr int Cancel = 2;
// Both keys lie under the current user. The attended-run test writes values into them before the
// start and reads the add-in's values afterwards.
const QString AppKey = QStringLiteral("Software\\Varnholt Software\\Serravel");
const QString AddInKey = QStringLiteral("Software\\Varnholt Software\\Serravel\\Outlook AddIn");

// The pages the wizard showed itself on.
class ShowRecorder : public QObject
{
public:
    // Installed as the wizard's event filter, the recorder sees each Show event before the wizard
    // handles it.
    explicit ShowRecorder(TZqKelWizard &wizard) : m_wizard(wizard) { wizard.installEventFilter(this); }
    QStringList pages;

protected:
    // Records the active page's name each time the wizard is shown, skipping shows with no active
    // page. Returning false passes the event on, so recording does not change the wizard's
    // behaviour.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_wizard && event->type() == QEvent::Show && m_wizard.ActivePage())
            pages << m_wizard.ActivePage()->objectName();
        return false;
    }

private:
    TZqKelWizard &m_wizard;
};

// The fixture prepares a sample machine with a program file and a Jobs folder for parameter files.
// Each test writes a parameter file and starts the application with it as the second argument. It
// then checks the messages, the backups and the manager.
class AutomaticBackup : public testing::Test
{
protected:
    // The machine kind is a parameter so that the one-profile fixture below can reuse everything
    // on the empty machine.
    explicit AutomaticBackup(samplemachine::MachineKind kind = samplemachine::MachineKind::Sample) : m_machine(kind)
    {
        Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
        QDir().mkpath(Prefix().HostPath("drive_c/Jobs"));
    }
    // Releases the manager while the form, the recording and the machine it was started with are
    // still alive.
    ~AutomaticBackup() override { m_manager.reset(); }

    fixtures::TemporaryPrefix &Prefix() { return m_machine.Prefix(); }
    fixtures::RecordingInteraction &User() { return m_recording.recorder(); }
    TBackupAppManager &Manager() { return *m_manager; }

    // The defaults give the ordinary job: profile Outlook, all its data files (an empty list), and
    // the target C:\Backups\. The backup name Nightly is the one Backups() looks for.
    QString Nightly(const QString &profileID = QStringLiteral("Outlook"), const QStringList &dataFiles = {},
                    const QString &targetFolder = QStringLiteral("C:\\Backups\\"))
    {
        return autobackup::WriteParameterFile(Prefix().HostPath("drive_c/Jobs/Nightly.kep"), profileID, targetFolder,
                                              QStringLiteral("Nightly"), dataFiles);
    }

    void SetValue(const QString &key, const QString &name, const RegistryValue &value)
    {
        Prefix().WithValue(RootKey::CurrentUser, key, name, value);
    }

    void Start(const QString &parameterFile)
    {
        // Starts the program in process, as if launched with the parameter file on its command
        // line. Tests read the outcome right after this call.
        m_manager = StartApplication(m_form, {Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe"),
                                              parameterFile});
    }

    QStringList Backups()
    {
        // Reads the host folder behind C:\Backups\. Only files named "Nightly" followed by a space
        // and ending in ".kel" count as backups.
        return QDir(Prefix().HostPath("drive_c/Backups")).entryList({QStringLiteral("Nightly *.kel")}, QDir::Files);
    }

    // Rereads the file from disk, so the result is what the run wrote back: 1 after the success, 0
    // after each failure.
    int RunCount(const QString &parameterFile) { return autobackup::LoadParameterFile(parameterFile).RunCount(); }

    fixtures::SampleMachine m_machine;
    fixtures::ScopedRecording m_recording;
    TBackupAppMainForm m_form;
    // Declared after m_form, so the wizard exists when the recorder installs its filter. It
    // records from construction onward, before Start.
    ShowRecorder m_shows{*m_form.BackupWizard};
    std::unique_ptr<TBackupAppManager> m_manager;
};

TEST_F(AutomaticBackup, RunsHiddenUntilTheBackupAndEndsTheProgram)
{
    const QString parameterFile = Nightly();

    Start(parameterFile);

    // Opening the wizard shows its first page for a moment; then it stays
    // hidden until the backup runs on the complete page.
    ASSERT_FALSE(m_shows.pages.isEmpty());
    // Every show before the complete page must be of the first page. For example, [method, method,
    // saveCompletePage] passes, but a profile page in between fails. ASSERT_GT rules out a
    // complete page that is missing (-1) or shown first (0).
    const QString firstPage = m_shows.pages.front();
    const qsizetype completeAt = m_shows.pages.indexOf(QStringLiteral("saveCompletePage"));
    ASSERT_GT(completeAt, 0);
    for (const QString &page : m_shows.pages.mid(0, completeAt))
        EXPECT_EQ(page, firstPage) << "shown on the way: " << page.toStdString();
    EXPECT_TRUE(User().shownIds.isEmpty()) << "nothing asks a person";
    ASSERT_EQ(Backups().size(), 1);
    EXPECT_EQ(RunCount(parameterFile), 1);
    EXPECT_TRUE(Manager().IsProgramEnded());
    EXPECT_EQ(Manager().ExitStatus(0), int(TAutomaticRunStatus::Succeeded));
    EXPECT_FALSE(m_form.isVisible());
    // The run lets go of its parameter file once it ends.
    EXPECT_EQ(Manager().BackupManager()->ParameterFile(), nullptr);
}

TEST_F(AutomaticBackup, AttendedRunAsksBeforeClosingAndTellsTheAddIn)
{
    const QString parameterFile = Nightly();
    // DoSilentBackup 0 makes the run attended, so the done message appears. The add-in values let
    // the test see whether the run reports to the add-in: the counter is set from 5 to 0, and a
    // lastBackup time is written.
    SetValue(AppKey, "DoSilentBackup", RegistryValue::FromDword(0));
    SetValue(AddInKey, "paramFilePath", RegistryValue::FromString(parameterFile));
    SetValue(AddInKey, "startCounter", RegistryValue::FromDword(5));
    User().answers = {{Cancel, false}};

    Start(parameterFile);

    EXPECT_EQ(User().shownIds, QList<int>{AutomaticBackupDone});
    EXPECT_FALSE(Manager().IsProgramEnded()) << "Cancel returns to the main menu";
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_FALSE(m_form.BackupWizard->isVisible());
    EXPECT_EQ(Manager().ExitStatus(0), int(TAutomaticRunStatus::Succeeded));
    // The default -1 tells a missing value apart from a reset one.
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, AddInKey, "startCounter", -1, false), 0);
    // With 0.0 as the default, only a written time gives a positive result.
    EXPECT_GT(RegReadDateTime(HKEY_CURRENT_USER, AddInKey, "lastBackup", 0.0, false), 0.0);
}

// Each failure shows its error once and ends the run with its own status.
TEST_F(AutomaticBackup, FailuresEndTheRunWithTheirStatus)
{
    struct Case
    {
        const char *name;
        QString profileID;
        QStringList dataFiles;
        QString targetFolder;
        int message;
        TAutomaticRunStatus status;
    };
    const QString missing = QStringLiteral("C:\\Moved\\Outlook.pst");
    Prefix().WithFile("drive_c/Blocker", "a file where a folder should be");
    const Case cases[] = {
        {"deleted profile", QStringLiteral("Deleted"), {}, QStringLiteral("C:\\Backups\\"), ProfileNotFound,
         TAutomaticRunStatus::ProfileMissing},
        {"target folder that cannot be made", QStringLiteral("Outlook"), {}, QStringLiteral("C:\\Blocker\\Backups\\"),
         AutomaticBackupFailed, TAutomaticRunStatus::CheckFailed},
        {"missing data file", QStringLiteral("Outlook"), {missing}, QStringLiteral("C:\\Backups\\"), DataFilesMissing,
         TAutomaticRunStatus::DataFilesMissing},
    };
    // Each case starts the program again on the same machine. The old manager is released and the
    // recording cleared, so shownIds holds only this case's message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_manager.reset();
        User().shownIds.clear();
        User().boxes.clear();
        const QString parameterFile = Nightly(c.profileID, c.dataFiles, c.targetFolder);

        Start(parameterFile);

        EXPECT_EQ(User().shownIds, QList<int>{c.message});
        EXPECT_TRUE(Manager().IsProgramEnded());
        EXPECT_EQ(Manager().ExitStatus(0), int(c.status));
        EXPECT_TRUE(Backups().isEmpty());
        EXPECT_EQ(RunCount(parameterFile), 0);
        // Each failure must drop the parameter file and return the manager to interactive mode, so
        // no later backup counts as this run.
        EXPECT_EQ(Manager().BackupManager()->ParameterFile(), nullptr) << "no later backup counts as its run";
        EXPECT_EQ(Manager().BackupManager()->Mode(), TBackupManager::bmInteractive);
    }
    // After the loop, only the last case's message box is left. That is the missing-data-file
    // case, so its text must name the missing path.
    EXPECT_TRUE(User().boxes.last().text.contains(missing));
}

TEST_F(AutomaticBackup, DataFileOutsideTheProfileIsAddedAndBackedUp)
{
    // This .pst lies outside the profile's own data files. Listing it in the parameter file is
    // enough for it to be taken in without a question.
    Prefix().WithFile("drive_c/Archive/Old mail.pst", QByteArray(4096, 'm'));
    const QString parameterFile =
        Nightly(QStringLiteral("Outlook"), {QStringLiteral("C:\\Archive\\Old mail.pst")});

    Start(parameterFile);

    EXPECT_TRUE(User().shownIds.isEmpty());
    EXPECT_EQ(Manager().ExitStatus(0), int(TAutomaticRunStatus::Succeeded));
    EXPECT_EQ(Backups().size(), 1);
}

// Windows compares paths without regard to case, so a data file written in
// other letters than the profile lists it is that very file.
TEST_F(AutomaticBackup, DataFilesNamedInOtherLettersAreTheProfilesOwn)
{
    QStringList dataFiles = autobackup::DataFilesOf(QStringLiteral("Outlook"));
    ASSERT_FALSE(dataFiles.isEmpty());
    // Upper-casing every path still has to match the profile's own files.
    for (QString &file : dataFiles)
        file = file.toUpper();

    Start(Nightly(QStringLiteral("Outlook"), dataFiles));

    EXPECT_TRUE(User().shownIds.isEmpty());
    EXPECT_EQ(Manager().ExitStatus(0), int(TAutomaticRunStatus::Succeeded));
    EXPECT_EQ(Backups().size(), 1);
}

TEST_F(AutomaticBackup, RunningOutlookIsAskedAboutAndCancelEndsTheRun)
{
    // A fake process running Outlook's executable from the prefix lasts for this test's scope, so
    // the program finds Outlook running.
    const fixtures::FakeWineProcess outlook(Prefix().HostPath(""), QString::fromUtf16(samplemachine::OutlookExePath),
                                            Prefix().Path());
    const QString parameterFile = Nightly();
    User().answers = {{Cancel, false}};

    Start(parameterFile);

    EXPECT_EQ(User().shownIds, QList<int>{RunningQuestion});
    // Cancelling the question ends the run as CouldNotStart, and no backup is written.
    EXPECT_EQ(Manager().ExitStatus(0), int(TAutomaticRunStatus::CouldNotStart));
    EXPECT_TRUE(Manager().IsProgramEnded());
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_EQ(Manager().BackupManager()->ParameterFile(), nullptr);
}

// The empty twin: its one profile "Home" is all there is, so the wizard
// would skip the profile page.
class AutomaticBackupOnOneProfile : public AutomaticBackup
{
protected:
    // On the empty machine there is no profile "Outlook", so a job written for it meets a profile
    // that is gone.
    AutomaticBackupOnOneProfile() : AutomaticBackup(samplemachine::MachineKind::Empty) {}
};

TEST_F(AutomaticBackupOnOneProfile, ProfileThatIsGoneStopsTheRun)
{
    // The job still names a data file, so only the missing profile can stop it.
    const QString parameterFile = Nightly(QStringLiteral("Outlook"), {QStringLiteral("C:\\Mail\\Outlook.pst")});

    Start(parameterFile);

    EXPECT_EQ(User().shownIds, QList<int>{ProfileNotFound});
    EXPECT_EQ(Manager().ExitStatus(0), int(TAutomaticRunStatus::ProfileMissing));
    EXPECT_TRUE(Manager().IsProgramEnded());
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_EQ(RunCount(parameterFile), 0);
}

} // namespace
