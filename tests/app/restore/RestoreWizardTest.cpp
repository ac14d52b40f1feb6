/*
 * Runs the restore wizard end to end inside the main window on an empty sample machine. The suite
 * writes two backups of the full sample machine once: one protected by a password, and one marked
 * as coming from another application. Each test starts the application anew, drives the wizard
 * with RestoreWizardDriver and reads its messages through a recording of user interaction. The
 * tests check what was written to disk, to the registry store and to the report window. Other
 * tests build damaged backups, or backups with refused entries, to see the first page turn them
 * down or the restore report them.
 */
#include "app/shell/BackupAppMainForm.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/FolderButton.h"
#include "app/dialogs/ReportDlg.h"
#include "app/options/KelOptionsFormUnit.h"
#include "app/options/OptionsManager.h"
#include "app/restore/ODRMUnit.h"
#include "app/restore/OLRestoreManager.h"
#include "app/restore/RestoreWizardDriver.h"
#include "app/screenshot/FormChecks.h"
#include "app/screenshot/ScreenshotSupport.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "app/viewer/ViewerManager.h"
#include "backup/AppProfile.h"
#include "backup/BackupArchive.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileCreator.h"
#include "backup/BackupFileReader.h"
#include "backup/categories/FirefoxBookmarks.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookApplication.h"
#include "backup/outlook/OutlookBackup.h"
#include "fixtures/FakeOutlook.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/RegistryReadBack.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/WineRunner.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "samplemachine/SampleMachine.h"
#include "zip/ArchiveBuilder.h"
#include "zip/ZipReader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

// The password of the suite's main backup, given to the creator and typed into the password
// dialog.
const QString Password = QStringLiteral("Sommer 2024!");
// The sample machine's default profile is the source of the backups; the empty machine's profile
// is where they are restored.
const QString SourceProfile = QString::fromUtf16(samplemachine::DefaultProfile);
const QString TargetProfile = QString::fromUtf16(samplemachine::EmptyProfile);

QByteArray ReadFile(const QString &windowsPath)
{
    // A missing or unreadable file reads as "<missing>", so a byte comparison fails with a
    // readable value instead of matching an empty file.
    QFile file(platform::HostPath(windowsPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A backup of the sample machine's default profile, every category with
// data, as the backup wizard writes it; with its files' bytes.
struct SampleBackup
{
    QString file;
    std::map<QString, QByteArray> bytesBySource;
};

// Writes a backup of the sample profile with the backup engine. Returns its path together with the
// bytes of every file the creator planned, keyed by source path and read right after the run, so
// later checks compare against what was saved.
SampleBackup WriteSampleBackup(const QString &folder, const QString &password,
                               const QString &fileName = QStringLiteral("Outlook.kel"), const QString &appID = {})
{
    const auto outlook = outlooktest::FindOutlook();
    TAppProfile &profile = outlooktest::ProfileNamed(*outlook, SourceProfile);
    auto info = std::make_unique<TBackupCreationInfo>();
    // Target and temporary folder are the same folder in Windows form, ending in a backslash so
    // the file name can be appended directly.
    info->TargetFolder = AddTrailingBackslash(platform::WindowsPath(folder));
    info->TempFolder = info->TargetFolder;
    info->FileName = fileName;
    info->Password = password;
    info->BasicInfo = {outlook->AppName(), outlook->AppID(), outlook->Version(),
                       TVersion::CreateFromText(QStringLiteral("2.1.0.25")), QStringLiteral("Kel"),
                       GetWindowsVersion(), platform::Now(), QString()};
    // A given application ID replaces the one of the found Outlook; that is how the second backup
    // comes to name another application.
    if (!appID.isEmpty())
        info->BasicInfo.SourceAppID = appID;
    info->SourceProfile = {profile.Name(), profile.ID(), profile.StoreRoot(), profile.IsDefault()};
    // One slot per category index, with nullptr for a category without files, so position i in
    // Categories still stands for category i of the profile.
    for (int index = 0; index < profile.CategoryCount(); ++index) {
        TBackupCategory *category = profile.GetCategory(index);
        info->Categories.push_back(category && category->HasFiles() ? category : nullptr);
    }
    SampleBackup backup;
    backup.file = info->TargetFolder + info->FileName;
    auto creator = TBackupFileProcessor::CreateWithInfo<TBackupFileCreator>(std::move(info));
    // Runs the whole creation before returning; the test expects it to end as Finished.
    creator->Execute();
    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::Finished);
    for (const TZipInfo &record : creator->PlannedFiles())
        backup.bytesBySource[record.SourcePath] = ReadFile(record.SourcePath);
    return backup;
}

QString ProfileKey(const QString &profile)
{
    // Joins the sample machine's profiles key and a profile name with a backslash.
    return QString::fromUtf16(samplemachine::ProfilesKey) + u'\\' + profile;
}

QString HomeKey()
{
    return ProfileKey(TargetProfile);
}

// The values of a profile's mail accounts, in the order of their numbers.
std::vector<std::map<QString, QString>> AccountsOf(const fixtures::KeyValues &values, const QString &profileKey)
{
    // Keeps only keys directly below the accounts section. For a prefix P, "P<name>" counts, but
    // "P<name>\<sub>" does not, because the rest after P must hold no backslash.
    const QString accounts = QStringLiteral("HKEY_CURRENT_USER\\") + profileKey + u'\\'
                             + QString::fromUtf16(samplemachine::AccountsSection) + u'\\';
    std::vector<std::map<QString, QString>> found;
    for (const auto &[key, accountValues] : values)
        if (key.startsWith(accounts) && !key.mid(accounts.size()).contains(u'\\'))
            found.push_back(accountValues);
    return found;
}

// The restore wizard on the empty twin of the sample machine, opened from
// the main window; the backups of the sample machine are made once.
class RestoreWizard : public testing::Test
{
public:
    // Static accessors, so the free functions below can reach the suite's backups.
    static QString Backup() { return s_backup.file; }
    static QString OtherApplication() { return s_otherApplication; }

protected:
    // Builds both backups under one temporary folder while the local full sample machine is alive.
    // The source profile's accounts are read in the same window. The tests themselves run on the
    // empty machine that each fixture sets up.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        fixtures::SampleMachine sample;
        QDir(s_folder->path()).mkpath(QStringLiteral("backups"));
        s_backup = WriteSampleBackup(s_folder->filePath(QStringLiteral("backups")), Password);
        s_sourceAccounts = AccountsOf(fixtures::StoreValues(ProfileKey(SourceProfile)), ProfileKey(SourceProfile));
        QDir(s_folder->path()).mkpath(QStringLiteral("other"));
        // The second backup has no password and the application ID "Thunderbird", for the case
        // where the first page refuses another application's backup.
        s_otherApplication = WriteSampleBackup(s_folder->filePath(QStringLiteral("other")), QString(),
                                               QStringLiteral("Thunderbird.kel"), QStringLiteral("Thunderbird"))
                                 .file;
    }
    // Resetting the temporary folder deletes both backups once the suite is done.
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        // Puts a program file into the machine's prefix and starts the application with its path
        // as the argument.
        m_target.Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
        m_app = StartApplication(m_form, {m_target.Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe")});
        // Each test starts with no recorded message ids.
        m_user.shownIds.clear();
    }

    // Shuts the application down before the form and machine members are destroyed.
    void TearDown() override { m_app.reset(); }

    // What the report window at the end of a run held (its lines, whole) and
    // how it showed them.
    struct ShownReport
    {
        QStringList lines;
        // Stays -1 until the report is read; 0 means the text needed no horizontal scrolling.
        int sidewaysRange = -1;
    };

    // Finish on the complete page; the report window that ends the run is
    // read and closed with OK.
    ShownReport FinishReadingTheReport()
    {
        ShownReport shown;
        // The single handler takes the report dialog's lines and scroll range, then presses OK.
        // Finish returns only after that dialog has closed.
        fixtures::ModalScript user({[&](QDialog &dialog) {
            EXPECT_EQ(dialog.objectName(), "ReportForm");
            auto *memo = fixtures::Child<QPlainTextEdit>(dialog, "ReportMemo");
            shown.lines = static_cast<TReportForm &>(dialog).Lines();
            shown.sidewaysRange = memo->horizontalScrollBar()->maximum();
            QTest::mouseClick(fixtures::Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        }});
        m_wizard.Finish();
        EXPECT_TRUE(user.Finished()) << "no report window";
        EXPECT_EQ(user.unplanned, 0);
        return shown;
    }

    // Member order matters: the empty machine exists before the form, and m_user binds to the
    // recording declared just above it.
    fixtures::SampleMachine m_target{samplemachine::MachineKind::Empty};
    fixtures::ScopedRecording m_recording;
    fixtures::RecordingInteraction &m_user = m_recording.recorder();
    TBackupAppMainForm m_form;
    std::unique_ptr<TBackupAppManager> m_app;
    RestoreWizardDriver m_wizard{m_form};

    // Shared by all tests of the suite and filled in SetUpTestSuite.
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline SampleBackup s_backup;
    static inline QString s_otherApplication;
    static inline std::vector<std::map<QString, QString>> s_sourceAccounts;
};

TEST_F(RestoreWizard, RestoresTheSampleProfileIntoTheEmptyMachine)
{
    // Fakes Outlook for the target profile's key so data files can be added as stores; the test
    // later reads which stores it was asked to add.
    fixtures::ScopedFakeOutlook outlook(QString::fromUtf16(samplemachine::ProfilesKey) + u'\\' + TargetProfile);
    m_wizard.Start();
    ASSERT_TRUE(m_wizard.Shown());
    m_wizard.ChooseFolder(ExtractFilePath(s_backup.file));
    EXPECT_EQ(m_wizard.Child<QComboBox>("loadBackupFileCB")->currentText(), QStringLiteral("Outlook.kel"));
    EXPECT_EQ(m_wizard.Child<QComboBox>("loadTargetProfileCB")->currentText(), TargetProfile);

    // A wrong password is refused once; the right one opens the backup.
    m_wizard.NextWithPasswords({QStringLiteral("wrong"), Password});
    // The wrong password leaves exactly one recorded message id before the right password is
    // accepted.
    EXPECT_EQ(m_user.shownIds, QList<int>{2768});
    ASSERT_EQ(m_wizard.PageName(), "loadDatafileSelectionPage");

    // Sets every data-file row at once through the quick-select box.
    m_wizard.QuickSelect(QStringLiteral("Insert into Outlook"));
    m_wizard.Next();
    ASSERT_EQ(m_wizard.PageName(), "loadDataSelectionPage");
    // The backup's two Firefox profiles: the first goes into this machine's
    // only one, the second is not restored.
    const QStringList firefoxProfiles = m_wizard.NextAssigningFirefox({1, 0});
    EXPECT_EQ(firefoxProfiles.size(), 2) << firefoxProfiles.join(u',').toStdString();
    ASSERT_EQ(m_wizard.PageName(), "loadCompletePage");

    // Cleared so that only the messages of the run itself count.
    m_user.shownIds.clear();
    const ShownReport report = FinishReadingTheReport();
    EXPECT_EQ(m_user.shownIds, QList<int>{10305}) << m_user.messages.join(u'\n').toStdString();
    EXPECT_FALSE(m_wizard.Shown());
    // The engine's outcome, which the end follows.
    EXPECT_EQ(m_app->RestoreManager()->Processor()->GetStatus(), ProcessingStatus::Finished);
    ASSERT_FALSE(report.lines.isEmpty());
    EXPECT_EQ(report.lines.first(), QStringLiteral("Restoration has successfully completed"));

    // Every data file in the default restore folder, every other file at its
    // place; the report says where each data file went, also one that took
    // a numbered name beside another of the same name.
    const auto *manager = static_cast<TOLRestoreManager *>(m_app->RestoreManager());
    // The dynamic casts, each checked by the ASSERT that follows, confirm the kind of category
    // found at an index before it is used.
    const auto *dataFiles = dynamic_cast<TOLDataFiles *>(manager->Profile()->GetCategory(0));
    ASSERT_TRUE(dataFiles);
    ASSERT_FALSE(dataFiles->RestoreInfos().empty());
    const QString restoreFolder = AddTrailingBackslash(m_app->OptionsManager()->Options().Backup.DefaultRestoreFolder);
    int numberedNames = 0;
    for (const TOlDataFileRestoreInfo &decision : dataFiles->RestoreInfos()) {
        // A database travels as several files; its row names them together.
        if (decision.DataFile->FileType == TOLDataFile::Database)
            continue;
        const auto backedUp = s_backup.bytesBySource.find(decision.DataFile->SystemPath);
        ASSERT_NE(backedUp, s_backup.bytesBySource.end()) << decision.DataFile->SystemPath.toStdString();
        // Each data file must land in the options' default restore folder with exactly the bytes
        // saved from the source.
        EXPECT_EQ(ExtractFilePath(decision.TargetPath), restoreFolder);
        EXPECT_EQ(ReadFile(decision.TargetPath).toStdString(), backedUp->second.toStdString())
            << decision.TargetPath.toStdString();
        if (decision.DataFile->FileType == TOLDataFile::PersonalFolders)
            EXPECT_TRUE(outlook.state().addedStores.contains(decision.TargetPath)) << decision.TargetPath.toStdString();
        EXPECT_TRUE(report.lines.contains(QStringLiteral("The data file \"%1\" was restored to \"%2\".")
                                              .arg(decision.DataFile->DisplayName, decision.TargetPath)))
            << decision.TargetPath.toStdString() << "\n" << report.lines.join(u'\n').toStdString();
        // Counts targets that end in " (2).pst"; exactly one is expected.
        numberedNames += decision.TargetPath.endsWith(QStringLiteral(" (2).pst")) ? 1 : 0;
    }
    EXPECT_EQ(numberedNames, 1);
    const auto *firefox = dynamic_cast<TBCFirefoxBM *>(manager->Profile()->GetCategory(23));
    ASSERT_TRUE(firefox);
    // Choice 1 for the first backed-up profile becomes this machine's profile 0. Choice 0 for the
    // second becomes -1, not restored.
    EXPECT_EQ(firefox->ProfileMapping(), (TSmallIntArray{0, -1}));

    int unchangedPlaces = 0;
    // The nickname files under an Outlook folder go back to their source path and must hold the
    // same bytes as at backup time; at least one must exist.
    for (const auto &[source, bytes] : s_backup.bytesBySource) {
        if (source.contains(QStringLiteral("Outlook\\"), Qt::CaseInsensitive) &&
            source.endsWith(QStringLiteral(".nk2"), Qt::CaseInsensitive)) {
            EXPECT_EQ(ReadFile(source).toStdString(), bytes.toStdString()) << source.toStdString();
            ++unchangedPlaces;
        }
    }
    EXPECT_GT(unchangedPlaces, 0);

    // The accounts and settings in "Home" as real Wine reads them: what the
    // restore wrote, with the sample profile's accounts in their order.
    const fixtures::WineRunner::Result query =
        fixtures::WineRunner::Wine({QStringLiteral("reg"), QStringLiteral("query"), QStringLiteral("HKCU\\") + HomeKey(),
                                    QStringLiteral("/s")});
    // Without a working Wine, the registry comparison is skipped rather than failed; everything
    // above has already been checked.
    if (!query.started)
        GTEST_SKIP() << "Wine cannot start here";
    ASSERT_EQ(query.exitCode, 0) << query.output.toStdString();
    // The output of "reg query /s" is parsed into key/value maps and compared, in readable form,
    // with what the store holds under the target profile.
    const fixtures::KeyValues wine = fixtures::ParseRegQuery(query.output);
    EXPECT_EQ(fixtures::Described(wine), fixtures::Described(fixtures::StoreValues(HomeKey())));
    ASSERT_FALSE(s_sourceAccounts.empty());
    EXPECT_EQ(AccountsOf(wine, HomeKey()), s_sourceAccounts);
}

// Here, as on every Linux machine, Outlook cannot be asked to add the data
// files: that is what is expected, not a failure. The run succeeds, the
// report says where each file is and how to open it in Outlook, and its
// sentences wrap in the window.
TEST_F(RestoreWizard, WithoutOutlookTheRestoreSucceedsAndSaysHowToOpenTheDataFiles)
{
    m_wizard.Start();
    m_wizard.ChooseFolder(ExtractFilePath(s_backup.file));
    m_wizard.NextWithPasswords({Password});
    m_wizard.QuickSelect(QStringLiteral("Insert into Outlook"));
    m_wizard.Next();
    m_wizard.NextAssigningFirefox({1, 0});
    ASSERT_EQ(m_wizard.PageName(), "loadCompletePage");

    m_user.shownIds.clear();
    const ShownReport report = FinishReadingTheReport();
    // The same single message id as in the run with Outlook.
    EXPECT_EQ(m_user.shownIds, QList<int>{10305}) << m_user.messages.join(u'\n').toStdString();
    EXPECT_FALSE(m_wizard.Shown()) << "a success closes the wizard; nothing to repeat";
    ASSERT_FALSE(report.lines.isEmpty());
    EXPECT_EQ(report.lines.first(), QStringLiteral("Restoration has successfully completed"));
    const QString text = report.lines.join(u'\n');
    EXPECT_FALSE(text.contains(QStringLiteral("Error report")));
    EXPECT_FALSE(text.contains(QStringLiteral("Please repeat")));
    EXPECT_TRUE(text.contains(QStringLiteral("Open it in Outlook: File, Open, Outlook Data File."))) << text.toStdString();
    // A horizontal range of 0 means every line fits the window's width.
    EXPECT_EQ(report.sidewaysRange, 0);
}

TEST_F(RestoreWizard, FolderWithoutBackupsLeavesNextDisabled)
{
    QTemporaryDir empty;
    m_wizard.Start();
    // An empty folder offers no backup. The list is disabled and shows its notice, and Next stays
    // disabled until a folder with a backup is chosen.
    m_wizard.ChooseFolder(platform::WindowsPath(empty.path()));
    const auto *files = m_wizard.Child<QComboBox>("loadBackupFileCB");
    EXPECT_EQ(files->currentText(), QStringLiteral("No backup file found!"));
    EXPECT_FALSE(files->isEnabled());
    EXPECT_FALSE(m_wizard.Wizard().NextButton()->isEnabled());

    m_wizard.ChooseFolder(ExtractFilePath(s_backup.file));
    EXPECT_TRUE(files->isEnabled());
    EXPECT_TRUE(m_wizard.Wizard().NextButton()->isEnabled());
}

TEST_F(RestoreWizard, FirefoxBookmarksAreLeftOutWithoutFirefoxHere)
{
    // Removes the Mozilla folder under the application data folder, so this machine has no
    // Firefox.
    QDir(platform::HostPath(GetAppDataFolder() + QStringLiteral("Mozilla"))).removeRecursively();
    m_wizard.Start();
    m_wizard.ChooseFolder(ExtractFilePath(s_backup.file));
    m_wizard.NextWithPasswords({Password});
    m_wizard.Next();
    ASSERT_EQ(m_wizard.PageName(), "loadDataSelectionPage");
    auto *firefox = m_wizard.Child<QCheckBox>("FirefoxBMCB");
    ASSERT_TRUE(firefox->isChecked());
    m_user.shownIds.clear();
    // Next with the box still checked records one message id, unchecks the box, and still goes on
    // to the last page.
    m_wizard.Next();
    EXPECT_EQ(m_user.shownIds, QList<int>{10306});
    EXPECT_FALSE(firefox->isChecked());
    EXPECT_EQ(m_wizard.PageName(), "loadCompletePage");
}

TEST_F(RestoreWizard, TheWindowCannotBeClosedWhileARestoreRuns)
{
    fixtures::ScopedFakeOutlook outlook(HomeKey());
    m_form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    m_wizard.Start();
    m_wizard.ChooseFolder(ExtractFilePath(s_backup.file));
    m_wizard.NextWithPasswords({Password});
    m_wizard.Next();
    m_wizard.NextAssigningFirefox({1});
    ASSERT_EQ(m_wizard.PageName(), "loadCompletePage");

    // Mid-run, the title bar's close button and the window manager's close.
    bool closeButtonEnabled = true;
    bool closedByWindowManager = true;
    bool running = false;
    // Queued before Finish, this runs on a later event-loop turn, which the test expects to fall
    // inside the run. It first records the state, then tries both ways of closing.
    QTimer::singleShot(0, &m_form, [&] {
        running = m_app->RestoreManager()->Busy();
        closeButtonEnabled = m_form.appCloseBt->isEnabled();
        QTest::mouseClick(m_form.appCloseBt, Qt::LeftButton);
        closedByWindowManager = m_form.windowHandle()->close();
    });
    m_user.shownIds.clear();
    FinishReadingTheReport();

    EXPECT_TRUE(running);
    EXPECT_FALSE(closeButtonEnabled);
    EXPECT_FALSE(closedByWindowManager);
    EXPECT_TRUE(m_form.isVisible());
    // The close-button click adds the second id, whose box text is checked below; the first id
    // belongs to the run's own message.
    EXPECT_EQ(m_user.shownIds, (QList<int>{10305, 22190})) << m_user.messages.join(u'\n').toStdString();
    ASSERT_EQ(m_user.boxes.size(), 2);
    EXPECT_EQ(m_user.boxes[1].text,
              "A restore is running. The program cannot be closed until the restore has finished. (Hint 22190)");
    // Done, the window closes.
    EXPECT_TRUE(m_form.close());
}

// A title-bar menu left open as the wizard starts opens no panel over it,
// and its Close asks what the wizard's Cancel asks, as the window's own
// close does; the wizard gone, the menus open their panels again.
TEST_F(RestoreWizard, TheTitleBarMenusLeaveAnOpenWizardAlone)
{
    // The message id the test expects for the question the wizard's Cancel asks.
    constexpr int LeaveTheWizard = 10260;
    // The recorded answer the test calls cancel, queued once before each question.
    const platform::MessageDialogAnswer cancel{2, false};
    TKelOptionsForm options(&m_form);
    m_app->SetOptionsForm(&options);
    m_form.show();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    // The Extras menu is opened before the wizard starts, so it is still open when the wizard
    // appears.
    QTest::mouseClick(m_form.ExtrasMenuBt, Qt::LeftButton);
    ASSERT_TRUE(m_form.ExtrasMenuPopUp->isVisible());
    ASSERT_TRUE(m_app->RestoreManager()->StartWizard());

    EXPECT_FALSE(m_form.ExtrasMenuUpdateBt->isEnabled());
    EXPECT_FALSE(m_form.ProgramMenuOptionsBt->isEnabled());
    // Return on the disabled Update action must not open its panel.
    m_form.ExtrasMenuPopUp->setActiveAction(m_form.ExtrasMenuUpdateBt);
    QTest::keyClick(m_form.ExtrasMenuPopUp, Qt::Key_Return);
    EXPECT_FALSE(m_form.UpdateAssistantPanel->isVisible());
    EXPECT_TRUE(m_wizard.Shown());
    m_form.ExtrasMenuPopUp->hide();

    m_form.ProgramMenuPopUp->popup(m_form.ProgramMenuBt->mapToGlobal(QPoint(0, m_form.ProgramMenuBt->height())));
    m_user.shownIds.clear();
    // The queued answer makes the leave question come back cancelled, so both the form and the
    // wizard stay.
    m_user.answers = {cancel};
    m_form.ProgramMenuPopUp->setActiveAction(m_form.ProgramMenuCloseBt);
    QTest::keyClick(m_form.ProgramMenuPopUp, Qt::Key_Return);
    EXPECT_EQ(m_user.shownIds, QList<int>{LeaveTheWizard});
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_TRUE(m_wizard.Shown());
    m_user.answers = {cancel};
    // The form's own close asks the same question and, when cancelled, refuses to close.
    EXPECT_FALSE(m_form.close());
    EXPECT_EQ(m_user.shownIds, (QList<int>{LeaveTheWizard, LeaveTheWizard}));

    m_wizard.Cancel();
    ASSERT_FALSE(m_wizard.Shown());
    EXPECT_TRUE(m_form.ExtrasMenuUpdateBt->isEnabled());
    EXPECT_TRUE(m_form.ProgramMenuOptionsBt->isEnabled());
    // After Cancel, the Update action works again and shows its panel.
    m_form.ExtrasMenuUpdateBt->trigger();
    EXPECT_TRUE(m_form.UpdateAssistantPanel->isVisible());
}

// On the first page the folder button beside the folder takes Enter: the
// folder dialog opens and the wizard stays on its page.
TEST_F(RestoreWizard, EnterOnTheFolderButtonOpensTheFolderDialog)
{
    int dialogs = 0;
    // Counts calls and answers with the backup's folder. It is put back before the checks, so
    // later tests get the previous function.
    const TBrowseForFolderFunction previous = SetBrowseForFolderFunction([&](const QString &, const QString &) {
        ++dialogs;
        return ExtractFilePath(s_backup.file);
    });
    m_wizard.Start();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    QAbstractButton *folderButton = m_wizard.Child<TZqLabeledFolderSelectionComboBox>("loadPathEdit")->FolderButton();
    folderButton->setFocus(Qt::TabFocusReason);
    // Return goes to the widget holding the focus, the folder button. The test expects the dialog
    // to open once and the wizard to stay on its page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    SetBrowseForFolderFunction(previous);

    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(m_wizard.PageName(), "loadBackupSelectionPage");
    EXPECT_EQ(m_wizard.Child<QComboBox>("loadBackupFileCB")->currentText(), "Outlook.kel");
}

// Saves a screenshot of the window as an artefact, expecting a non-empty saved path, then runs the
// finished-form checks under the same file name.
void SaveScreenshot(QWidget &window, const QString &fileName)
{
    EXPECT_FALSE(SaveArtefact(Screenshot(window), fileName).isEmpty());
    formcheck::ExpectFinishedForm(window, fileName);
}

TEST_F(RestoreWizard, ScreenshotOfEveryPage)
{
    // A screenshot is taken after each step that reaches a new page.
    m_wizard.Start();
    m_wizard.ChooseFolder(ExtractFilePath(s_backup.file));
    SaveScreenshot(m_form, QStringLiteral("restore-1-backup-selection.png"));
    m_wizard.NextWithPasswords({Password});
    SaveScreenshot(m_form, QStringLiteral("restore-2-data-files.png"));
    m_wizard.Next();
    SaveScreenshot(m_form, QStringLiteral("restore-3-categories.png"));
    m_wizard.NextAssigningFirefox({1});
    SaveScreenshot(m_form, QStringLiteral("restore-4-complete.png"));
    EXPECT_EQ(m_wizard.PageName(), "loadCompletePage");
}

TEST_F(RestoreWizard, TheViewerHandsItsShownBackupToTheWizard)
{
    m_form.show();
    TViewerManager &viewer = *m_app->ViewerManager();
    // With no wait screen, Open runs straight to the password dialog, which the script below
    // answers.
    viewer.ShowWaitScreen = false;
    {
        fixtures::ModalScript user({[](QDialog &dialog) {
            ASSERT_EQ(dialog.objectName(), "ZipPasswordDlgForm");
            fixtures::Child<QLineEdit>(dialog, "passEdit")->setText(Password);
            QTest::mouseClick(fixtures::Child<QPushButton>(dialog, "okBt"), Qt::LeftButton);
        }});
        viewer.Open(s_backup.file);
        EXPECT_TRUE(user.Finished());
    }
    auto *restore = m_form.findChild<QAbstractButton *>(QStringLiteral("ViewerRestoreBt"));
    ASSERT_TRUE(restore && restore->isEnabled());
    // Remembers the viewer's reader, to check that the wizard takes over that same object.
    const TBackupFileReader *shown = viewer.Reader();

    // The wizard takes the opened backup over: no second password question.
    fixtures::ModalScript noDialog({});
    // The script has no handlers, so any dialog that opens counts as unplanned.
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(noDialog.unplanned, 0);
    ASSERT_TRUE(m_wizard.Shown());
    EXPECT_FALSE(m_form.findChild<QWidget *>(QStringLiteral("viewerPanel"))->isVisible());
    // The viewer gives its reader up; the restore manager now holds it, along with the backup's
    // path.
    EXPECT_EQ(viewer.Reader(), nullptr);
    EXPECT_EQ(m_app->RestoreManager()->Reader(), shown);
    EXPECT_TRUE(SameWindowsPath(m_app->RestoreManager()->BackupPath(), s_backup.file))
        << m_app->RestoreManager()->BackupPath().toStdString();
    // The empty machine has one profile: the wizard went on by itself.
    EXPECT_EQ(m_wizard.PageName(), "loadDatafileSelectionPage");
    EXPECT_TRUE(m_user.shownIds.isEmpty()) << m_user.messages.join(u'\n').toStdString();
}

// Entries whose names would lead out of the restore's folders are never
// written. A category that holds nothing else is not shown as one without
// data: its box says that its entries were refused, the restore names each of
// them once in its error report, and the wizard stays for a repeat.
TEST_F(RestoreWizard, CategoriesOfRefusedEntriesOnlyAreShownAndReported)
{
    zip::TZipReader sample;
    sample.SetZipName(s_backup.file);
    // The new backup reuses the sample backup's archive comment as its description.
    const QByteArray description = sample.ArchiveComment();
    ASSERT_FALSE(description.isEmpty());
    // Builds one entry's comment: an ini text naming its category ID and its original file name.
    const auto comment = [](const QString &categoryID, const QString &original) {
        TFileInfoIni ini;
        ini.WriteString(BackupFormat::BasicInfos, BackupFormat::CategoryID, categoryID, true);
        ini.WriteString(BackupFormat::BasicInfos, BackupFormat::OriginalFilename, original, true);
        return ini.SaveToText().toUtf8();
    };
    // The first name climbs out with ".." steps; the second is an absolute drive path.
    const QString addressBookEntry = QStringLiteral("Addresses/Windows Address Book/../../../../../evil-wab.wab");
    const QString nicknamesEntry = QStringLiteral("C:/Windows/evil.NK2");
    QTemporaryDir folder;
    testmodel::WriteBackup(
        folder.filePath(QStringLiteral("Refused.kel")),
        {{addressBookEntry, "wab", comment(QStringLiteral("Common_WindowsAddressBook"), QStringLiteral("C:\\a.wab"))},
         {nicknamesEntry, "nk2", comment(QStringLiteral("OL_Nicknames"), QStringLiteral("C:\\Outlook.NK2"))}},
        description);

    m_wizard.Start();
    m_wizard.ChooseFolder(platform::WindowsPath(folder.path()));
    // The new backup has no password, and an empty list turns down any password question.
    m_wizard.NextWithPasswords({});
    ASSERT_EQ(m_wizard.PageName(), "loadDataSelectionPage") << m_user.messages.join(u'\n').toStdString();
    // The two categories whose only entries are refused. Their boxes must stay enabled and
    // checked, with the marked caption as both text and accessible name.
    const struct
    {
        const char *box;
        QString caption;
    } refused[] = {{"WindowsABookCB", QStringLiteral("Windows Address book")},
                   {"NicknamesCB", QStringLiteral("E-Mail Nicknames")}};
    for (const auto &category : refused) {
        SCOPED_TRACE(category.box);
        const auto *box = m_wizard.Child<QCheckBox>(category.box);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        const QString marked = category.caption + QStringLiteral(" (entries refused, the report names them)");
        EXPECT_EQ(box->text(), marked);
        EXPECT_EQ(box->accessibleName(), marked);
    }
    // A category with no entries in this backup is disabled.
    EXPECT_FALSE(m_wizard.Child<QCheckBox>("SignaturesCB")->isEnabled());

    m_wizard.Next();
    ASSERT_EQ(m_wizard.PageName(), "loadCompletePage");
    m_user.shownIds.clear();
    const ShownReport report = FinishReadingTheReport();
    // A restore the engine ends as failed is nowhere called a success.
    EXPECT_EQ(m_app->RestoreManager()->Processor()->GetStatus(), ProcessingStatus::FinishedWithErrors);
    ASSERT_FALSE(report.lines.isEmpty());
    EXPECT_EQ(report.lines.first(), QStringLiteral("Error report"));
    const QString text = report.lines.join(u'\n');
    const QString success = QStringLiteral("Restoration has successfully completed");
    EXPECT_FALSE(text.contains(success)) << text.toStdString();
    EXPECT_FALSE(m_user.messages.join(u'\n').contains(success)) << m_user.messages.join(u'\n').toStdString();
    EXPECT_NE(m_wizard.Child<QLabel>("loadZipStatusLb")->text(), success);
    const QString refusal = QStringLiteral("These entries of the backup were not restored: their names would lead out "
                                           "of the restore's folders or cannot be used on this computer.");
    // The refusal sentence appears once per category, so twice, and each entry name exactly once,
    // written with backslashes.
    EXPECT_EQ(text.count(refusal), 2) << text.toStdString();
    for (QString entry : {addressBookEntry, nicknamesEntry})
        EXPECT_EQ(text.count(entry.replace(u'/', u'\\')), 1) << text.toStdString();
    EXPECT_TRUE(m_wizard.Shown()) << "a run with errors offers to repeat it";
    EXPECT_FALSE(QFile::exists(platform::HostPath(QStringLiteral("C:\\Windows\\evil.NK2"))));
    // Searches the whole machine prefix for any file named "evil*". The next() call in the message
    // runs only when the check fails.
    QDirIterator written(m_target.Prefix().Path(), {QStringLiteral("evil*")}, QDir::Files,
                         QDirIterator::Subdirectories);
    EXPECT_FALSE(written.hasNext()) << written.next().toStdString();
}

// Windows holds one of two favourites whose names differ only in letter
// case: the first is restored, the report names the other with the one it
// clashes with, and the run ends with errors.
TEST_F(RestoreWizard, FavouritesWhoseNamesDifferOnlyInLetterCaseAreReportedAsAClash)
{
    zip::TZipReader sample;
    sample.SetZipName(s_backup.file);
    const QByteArray description = sample.ArchiveComment();
    ASSERT_FALSE(description.isEmpty());
    QTemporaryDir folder;
    const QString backup = folder.filePath(QStringLiteral("Twins.kel"));
    // Our writer refuses such twins; other tools write them.
    testmodel::WriteBackup(backup,
                           {{QStringLiteral("Browser/IE Favorites/Case.url"), "first"},
                            {QStringLiteral("Browser/IE Favorites/CASX.url"), "second"}},
                           description);
    QFile twins(backup);
    ASSERT_TRUE(twins.open(QIODevice::ReadWrite));
    // "CASX" and "CASE" have the same length, so rewriting the name bytes keeps every size and
    // offset in the archive valid. QByteArray::replace changes every occurrence of the name in the
    // file.
    const QByteArray bytes = twins.readAll().replace("IE Favorites/CASX.url", "IE Favorites/CASE.url");
    twins.seek(0);
    twins.write(bytes);
    twins.close();

    m_wizard.Start();
    m_wizard.ChooseFolder(platform::WindowsPath(folder.path()));
    m_wizard.NextWithPasswords({});
    ASSERT_EQ(m_wizard.PageName(), "loadDataSelectionPage") << m_user.messages.join(u'\n').toStdString();
    m_wizard.Next();
    ASSERT_EQ(m_wizard.PageName(), "loadCompletePage");
    const ShownReport report = FinishReadingTheReport();

    ASSERT_FALSE(report.lines.isEmpty());
    EXPECT_EQ(report.lines.first(), QStringLiteral("Error report"));
    // Backslashes are doubled twice, once for C++ and once for the pattern. \1 requires both names
    // to lie in the same captured folder.
    const QRegularExpression clash(QStringLiteral(
        "^The file \"(.*)\\\\CASE\\.url\" was not restored: its name differs from \"\\1\\\\Case\\.url\" only in letter "
        "case, and Windows cannot hold both names side by side in one folder\\.$"));
    const QStringList named = report.lines.filter(clash);
    ASSERT_EQ(named.size(), 1) << report.lines.join(u'\n').toStdString();
    const QString favorites = clash.match(named.front()).captured(1);
    // The first favourite is written, and it is the only .url file in that folder.
    EXPECT_EQ(ReadFile(favorites + QStringLiteral("\\Case.url")), "first");
    EXPECT_EQ(QDir(platform::HostPath(favorites)).entryList({QStringLiteral("*.url")}, QDir::Files),
              QStringList{QStringLiteral("Case.url")});
    EXPECT_TRUE(m_wizard.Shown()) << "a run with errors offers to repeat it";
}

// A backup the first page refuses, and the error that says why.
struct RefusedBackup
{
    // Case name, also used as the instantiated test's name.
    const char *name;
    // Makes the file in the folder; returns its name.
    std::function<QString(const QString &folder)> make;
    // The single message id the first page must record for this file.
    int error;
};

// Copies the source's first `keep` bytes; a negative `keep` leaves that many off its end.
QString CopyOf(const QString &source, const QString &folder, const QString &name,
               qint64 keep = std::numeric_limits<qint64>::max())
{
    QFile in(platform::HostPath(source));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(QDir(folder).filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // A negative keep counts from the end: with a 5000-byte source and keep -40, 4960 bytes are
    // copied. The default keeps the whole file, because min picks the source size.
    out.write(in.read(std::min(keep < 0 ? in.size() + keep : keep, in.size())));
    return name;
}

// The sample backup cut short: damaged, never taken for an older-format backup.
RefusedBackup Truncated(const char *name, qint64 keep)
{
    // Every cut copy is expected to be refused with the same error id as a file that is not an
    // archive at all.
    return {name,
            [keep](const QString &folder) {
                return CopyOf(RestoreWizard::Backup(), folder, QStringLiteral("Outlook.kel"), keep);
            },
            10304};
}

// The sample backup's description, less the sections named, over an
// archive without entries.
QString DescriptionOnly(const QString &folder, const QString &name, const QStringList &sectionsLeftOut = {})
{
    zip::TZipReader sample;
    sample.SetZipName(RestoreWizard::Backup());
    // Parses the sample backup's archive comment as an ini description. It must hold category
    // infos, so that leaving that section out really changes the file.
    TFileInfoIni description = TFileInfoIni::CreateFromText(QString::fromUtf8(sample.ArchiveComment()));
    EXPECT_TRUE(description.SectionExists(BackupFormat::CategoryInfos));
    for (const QString &section : sectionsLeftOut)
        description.DeleteSection(section);
    // Writes an archive that holds only this comment and no entries.
    EXPECT_TRUE(fixtures::WriteFile(QDir(folder).filePath(name),
                                    fixtures::ArchiveBuilder().Comment(description.SaveToText().toUtf8()).Build()));
    return name;
}

// Combines the wizard fixture with one RefusedBackup as the test parameter.
class RefusedBackups : public RestoreWizard, public testing::WithParamInterface<RefusedBackup>
{
};

TEST_P(RefusedBackups, KeepTheWizardOnTheFirstPage)
{
    QTemporaryDir folder;
    // Makes the refused file in its own empty folder, so it is the only one the first page lists.
    const QString name = GetParam().make(folder.path());
    m_wizard.Start();
    m_wizard.ChooseFolder(platform::WindowsPath(folder.path()));
    ASSERT_EQ(m_wizard.Child<QComboBox>("loadBackupFileCB")->currentText(), name);
    // Any password question is turned down. Then exactly the case's error id must have been
    // recorded, and the first page must still be shown.
    m_wizard.NextWithPasswords({});
    EXPECT_EQ(m_user.shownIds, QList<int>{GetParam().error}) << m_user.boxes.value(0).text.toStdString();
    EXPECT_EQ(m_wizard.PageName(), "loadBackupSelectionPage");
}

const RefusedBackup RefusedBackupCases[] = {
    {"OtherApplication",
     [](const QString &folder) {
         // A copy of the suite's backup that names another application.
         return CopyOf(RestoreWizard::OtherApplication(), folder, QStringLiteral("Thunderbird.kel"));
     },
     10315},
    {"NotAnArchive",
     [](const QString &folder) {
         QFile file(QDir(folder).filePath(QStringLiteral("Notes.kel")));
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("These are notes, not a backup.");
         return QStringLiteral("Notes.kel");
     },
     10304},
    // Files that describe no backup are what is left of damaged ones.
    {"EmptyFile",
     [](const QString &folder) {
         QFile file(QDir(folder).filePath(QStringLiteral("Zero.kel")));
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         // The file is created and left empty.
         return QStringLiteral("Zero.kel");
     },
     10304},
    {"ArchiveWithoutDescription",
     [](const QString &folder) {
         // An archive with one entry and an empty description.
         testmodel::WriteBackup(QDir(folder).filePath(QStringLiteral("Bare.kel")),
                                {{QStringLiteral("Templates\\Letter.oft"), "letter"}}, {});
         return QStringLiteral("Bare.kel");
     },
     10304},
    // A description that names the files the backup saved, without them.
    {"DescriptionWithoutItsFiles",
     [](const QString &folder) { return DescriptionOnly(folder, QStringLiteral("Emptied.kel")); },
     10304},
    // A description that names no file, without files: a backup of nothing,
    // which a restore would only report as a success.
    {"BackupOfNothing",
     [](const QString &folder) {
         // Leaving the category section out makes the description name no file at all.
         return DescriptionOnly(folder, QStringLiteral("Nothing.kel"), {BackupFormat::CategoryInfos});
     },
     23330},
    Truncated("CutAfter100Bytes", 100),
    Truncated("CutAfter4KB", 4096),
    Truncated("Cut40BytesBeforeItsEnd", -40),
};

// Each instance takes its case's name, as in
// FirstPage/RefusedBackups.KeepTheWizardOnTheFirstPage/EmptyFile.
INSTANTIATE_TEST_SUITE_P(FirstPage, RefusedBackups, testing::ValuesIn(RefusedBackupCases),
                         [](const testing::TestParamInfo<RefusedBackup> &info) { return std::string(info.param.name); });

} // namespace
