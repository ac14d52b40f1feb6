// Parameter files and quick backups made and run through the backup wizard,
// and the target folder it offers each time, as a user clicks them on the
// sample Outlook machine.
#include "AutomaticBackupSupport.h"
#include "app/backup/BackupWizardFlow.h"

#include "app/backup/BackupManager.h"
#include "app/backup/BackupPasswordDlgUnit.h"
#include "app/backup/BackupWizardPages.h"
#include "app/backup/ChooseProfileDlgUnit.h"
#include "app/backup/SaveParamFileDlgUnit.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqWizard.h"
#include "app/options/OptionsManager.h"
#include "fixtures/FakeWineProcess.h"
#include "platform/Paths.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int RunningQuestion = 10256;
constexpr int ParameterFileSaved = 10271;
constexpr int QuickBackupInfo = 10287;
constexpr int DeleteQuickBackupQuestion = 10288;
constexpr int BackupDone = 10264;
constexpr int ProfileNotFound = 10281;
constexpr int DirectoryMissing = 2005;
constexpr int EmptyPassword = 2765;
constexpr int PasswordsDiffer = 2766;
constexpr int QuickBackupNotDeleted = 22475;
constexpr int NameTooLong = 23350;

// Answers the next modal dialog of the type, once it is open.
template <class Form>
void WhenDialogOpens(std::function<void(Form &)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "the dialog did not open";
        answer(*form);
    });
}

class QuickBackupWizard : public testflow::BackupWizardFlow
{
protected:
    explicit QuickBackupWizard(samplemachine::MachineKind kind = samplemachine::MachineKind::Sample)
        : BackupWizardFlow(kind)
    {
    }

    // Next until the target page, which ends the wizard of a parameter file.
    void WalkToTargetPage()
    {
        for (int step = 0; step < 8 && ActivePageName() != "savePFCEPage"; ++step)
            ClickNext();
        ASSERT_EQ(ActivePageName(), "savePFCEPage");
    }

    QString QuickBackupFolder()
    {
        return platform::HostPath(Manager().OptionsManager()->Options().General.AppDataFolder + "QuickBackups\\");
    }

    QTreeWidget &QuickBackupList() { return *Form().BackupPages->saveQuickBackupsListView; }

    // Clicks Finish; whether the dialog that saves the parameter file opened
    // (it is closed again without saving).
    bool FinishOpensTheSaveDialog()
    {
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (auto *dialog = qobject_cast<TSaveParamFileDlgForm *>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
        ClickFinish();
        QCoreApplication::processEvents();
        return opened;
    }

    // Picks the folder with the target page's folder button.
    void PickTargetFolder(const QString &windowsFolder)
    {
        SetBrowseForFolderFunction([windowsFolder](const QString &, const QString &) { return windowsFolder; });
        Click("savePathEditFolderButton");
    }
};

// What a user answers each time the password dialog of a quick backup opens:
// a password and its repetition with OK; when the answers run out, Cancel.
struct PasswordAnswers
{
    const char *name;
    std::vector<std::pair<QString, QString>> entries;
    QList<int> messages; // the messages shown about the entries
    bool runs;           // the last entry is taken and the backup runs
};

// With encryption on by default, a quick backup asks for the password it is
// encrypted with before it runs, again after an entry the target page would
// refuse; Cancel leaves the wizard on the target page, where the password
// can still be typed.
class QuickBackupWithEncryptionByDefault : public QuickBackupWizard,
                                           public testing::WithParamInterface<PasswordAnswers>
{
protected:
    // Whether the backup's encrypted entries open with the password.
    static bool EncryptedWith(const QString &backupFile, const QString &password)
    {
        zip::TZipWriter zip;
        zip.SetZipName(backupFile);
        zip.LoadArchiveDirectory();
        zip.Password = zip::ZipPassword(password);
        int encrypted = 0;
        for (int index = 0; index < zip.EntryCount(); ++index) {
            if (!zip.EntryEncrypted(index))
                continue;
            ++encrypted;
            if (!zip.EntryPasswordPasses(index))
                return false;
        }
        return encrypted > 0;
    }
};

TEST_P(QuickBackupWithEncryptionByDefault, AsksForThePasswordUntilItIsGivenOrCancelled)
{
    const PasswordAnswers &answers = GetParam();
    Manager().OptionsManager()->Options().Backup.DoEnctyption = true;
    Click("StartBackupBt");
    // The password dialog follows the profile's once that has closed.
    QTimer watcher;
    std::size_t asked = 0;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *open = QApplication::activeModalWidget();
        if (auto *profiles = qobject_cast<TChooseProfileDlgForm *>(open)) {
            QTest::mouseClick(profiles->okBt, Qt::LeftButton);
        } else if (auto *password = qobject_cast<TBackupPasswordDlgForm *>(open)) {
            if (asked < answers.entries.size()) {
                const auto &[typed, repeated] = answers.entries.at(asked);
                QTest::keyClicks(password->passEdit, typed);
                QTest::keyClicks(password->verifyEdit, repeated);
                QTest::mouseClick(password->okBt, Qt::LeftButton);
            } else {
                QTest::mouseClick(password->cancelBt, Qt::LeftButton);
            }
            ++asked;
        }
    });
    watcher.start(10);
    Click("saveStartCompleteBackupBt");
    watcher.stop();

    EXPECT_EQ(asked, answers.runs ? answers.entries.size() : answers.entries.size() + 1);
    for (const int message : {EmptyPassword, PasswordsDiffer})
        EXPECT_EQ(Shown().count(message), answers.messages.count(message)) << message;
    const QString target = Manager().BackupManager()->TargetPath();
    if (answers.runs) {
        EXPECT_EQ(Shown().last(), BackupDone);
        ASSERT_TRUE(QFileInfo::exists(platform::HostPath(target))) << target.toStdString();
        EXPECT_TRUE(EncryptedWith(target, answers.entries.back().first));
    } else {
        EXPECT_EQ(ActivePageName(), "savePFCEPage");
        EXPECT_FALSE(QFileInfo::exists(platform::HostPath(target))) << target.toStdString();
        EXPECT_TRUE(Form().BackupPages->savePasswordEdit->text().isEmpty());
    }
}

const PasswordAnswers PasswordAnswerCases[] = {
    {"PasswordGiven", {{"secret", "secret"}}, {}, true},
    {"Cancelled", {}, {}, false},
    {"RepeatMistypedThenGiven", {{"Geheim-1", "Geheim-2"}, {"Geheim-1", "Geheim-1"}}, {PasswordsDiffer}, true},
    {"EmptyThenGiven", {{"", ""}, {"secret", "secret"}}, {EmptyPassword}, true},
    {"RepeatMistypedThenCancelled", {{"Geheim-1", "Geheim-2"}}, {PasswordsDiffer}, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, QuickBackupWithEncryptionByDefault, testing::ValuesIn(PasswordAnswerCases),
                         [](const testing::TestParamInfo<PasswordAnswers> &info) {
                             return std::string(info.param.name);
                         });

// What a person saves with the wizard: a parameter file from the main menu,
// or a quick backup from the method page.
struct SavedSettings
{
    const char *name;
    std::vector<const char *> clicks; // the buttons that open the wizard for it
};

void PrintTo(const SavedSettings &settings, std::ostream *out)
{
    *out << settings.name;
}

class TargetFolderOfSavedSettings : public QuickBackupWizard, public testing::WithParamInterface<SavedSettings>
{
};

// No run follows the saving, so a folder that cannot exist must be refused
// before the settings are saved; a missing one is made.
TEST_P(TargetFolderOfSavedSettings, IsMadeOrRefusedOnTheTargetPage)
{
    Prefix().WithFile("drive_c/Blocker", "a file where a folder should be");
    for (const char *button : GetParam().clicks)
        Click(button);
    WalkToTargetPage();
    FillTargetPage({}, {}, {}, false);

    PickTargetFolder(QStringLiteral("C:\\Blocker\\Backups\\"));
    const bool saveDialogOpened = FinishOpensTheSaveDialog();

    EXPECT_EQ(Shown().last(), DirectoryMissing);
    EXPECT_FALSE(saveDialogOpened);
    EXPECT_EQ(ActivePageName(), "savePFCEPage");

    PickTargetFolder(QStringLiteral("C:\\New\\Backups\\"));
    WhenDialogOpens<TSaveParamFileDlgForm>(
        [](TSaveParamFileDlgForm &dialog) { QTest::mouseClick(dialog.cancelBt, Qt::LeftButton); });
    ClickFinish();

    EXPECT_TRUE(QFileInfo(Prefix().HostPath("drive_c/New/Backups")).isDir());
    EXPECT_EQ(Shown().count(DirectoryMissing), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, TargetFolderOfSavedSettings,
                         testing::Values(SavedSettings{"ParameterFile", {"StartAutoBackupBt"}},
                                         SavedSettings{"QuickBackup", {"StartBackupBt", "saveCreateQuickBackupBt"}}),
                         [](const testing::TestParamInfo<SavedSettings> &info) { return std::string(info.param.name); });

TEST_F(QuickBackupWizard, ParameterFileIsSavedWithoutAskingAboutARunningOutlook)
{
    const fixtures::FakeWineProcess outlook(Prefix().HostPath(""), QString::fromUtf16(samplemachine::OutlookExePath),
                                            Prefix().Path());
    const QString jobs = Prefix().HostPath("drive_c/Jobs");
    QDir().mkpath(jobs);

    Click("StartAutoBackupBt");
    WalkToTargetPage();
    FillTargetPage("every night", {}, {}, false);
    WhenDialogOpens<TSaveParamFileDlgForm>([&](TSaveParamFileDlgForm &dialog) {
        dialog.paramFileDirEdit->SetDirectory(platform::WindowsPath(jobs));
        QTest::keyClicks(dialog.paramFileNameEdit, "Nightly");
        QTest::mouseClick(dialog.okBt, Qt::LeftButton);
    });
    ClickFinish();

    EXPECT_FALSE(Shown().contains(RunningQuestion));
    EXPECT_EQ(Shown().last(), ParameterFileSaved);
    EXPECT_FALSE(Wizard().isVisible()) << "back at the main menu";
    const TParameterFile saved = autobackup::LoadParameterFile(jobs + "/Nightly.kep");
    ASSERT_EQ(saved.LoadResult(), plrLoaded);
    EXPECT_EQ(saved.Settings().ProfileID, "Outlook");
    EXPECT_EQ(saved.Settings().BackupFileName, "Outlook");
    EXPECT_EQ(saved.Settings().UserComment, "every night");
    EXPECT_EQ(platform::HostPath(saved.Settings().TargetFolder), BackupFolder() + u'/');
    EXPECT_TRUE(saved.Settings().QuickBackupName.isEmpty());
}

// Each run adds its date and time to a parameter file's backup name, so the
// name typed leaves room for them in the target folder: one byte more than
// that is refused with the length it may have; a name at the limit is saved.
TEST_F(QuickBackupWizard, AParameterFileNameLeavesRoomForTheDateAndTimeOfEachRun)
{
    const long nameMax = ::pathconf(QFile::encodeName(BackupFolder()).constData(), _PC_NAME_MAX);
    if (nameMax != 255)
        GTEST_SKIP() << "the folder's file system takes names of " << nameMax << " bytes";
    // ".kel", the names written beside the backup (" (NN)", ".partial", " (NN)"), " yyyy-mm-dd_hh-nn-ss".
    const int longest = int(nameMax) - 4 - 18 - 20;
    const QString jobs = Prefix().HostPath("drive_c/Jobs");
    QDir().mkpath(jobs);
    Click("StartAutoBackupBt");
    WalkToTargetPage();
    FillTargetPage({}, {}, {}, false);
    TLabeledEdit *typed = Form().BackupPages->saveFilenameEdit;
    typed->selectAll();
    typed->insert(QString(longest + 1, u'a'));
    User().shownIds.clear();
    const bool saveDialogOpened = FinishOpensTheSaveDialog();

    EXPECT_FALSE(saveDialogOpened);
    ASSERT_EQ(Shown(), QList<int>{NameTooLong});
    EXPECT_EQ(User().boxes.last().text.toStdString(),
              QStringLiteral("The file name is too long for the folder \"%1\". There, the name of a backup may have "
                             "at most %2 characters, where a letter with an accent such as ä or é counts as two and a "
                             "Chinese or Japanese character such as 中 as three.\r\n\r\n(Error 23350)")
                  .arg(BackupFolder() + u'/')
                  .arg(longest)
                  .toStdString());
    EXPECT_EQ(ActivePageName(), "savePFCEPage");

    typed->backspace();
    WhenDialogOpens<TSaveParamFileDlgForm>([&](TSaveParamFileDlgForm &dialog) {
        dialog.paramFileDirEdit->SetDirectory(platform::WindowsPath(jobs));
        QTest::keyClicks(dialog.paramFileNameEdit, "Longest");
        QTest::mouseClick(dialog.okBt, Qt::LeftButton);
    });
    ClickFinish();

    EXPECT_EQ(Shown().last(), ParameterFileSaved);
    EXPECT_EQ(autobackup::LoadParameterFile(jobs + "/Longest.kep").Settings().BackupFileName,
              QString(longest, u'a'));
}

TEST_F(QuickBackupWizard, QuickBackupIsCreatedListedRunAndDeleted)
{
    Click("StartBackupBt");
    Click("saveCreateQuickBackupBt");
    EXPECT_TRUE(Shown().contains(QuickBackupInfo));
    WalkToTargetPage();
    FillTargetPage({}, {}, {}, false);
    WhenDialogOpens<TSaveParamFileDlgForm>([](TSaveParamFileDlgForm &dialog) {
        QTest::keyClicks(dialog.quickBackupNameEdit, "Monday mail");
        QTest::mouseClick(dialog.okBt, Qt::LeftButton);
    });
    ClickFinish();

    ASSERT_EQ(ActivePageName(), "saveBackupMethodePage") << "the wizard starts over at the method page";
    ASSERT_EQ(QuickBackupList().topLevelItemCount(), 1);
    EXPECT_EQ(QuickBackupList().topLevelItem(0)->text(0), "Monday mail");
    const QString saved = QuickBackupFolder() + "QuickBackup.kep";
    ASSERT_TRUE(QFileInfo::exists(saved));

    QuickBackupList().setCurrentItem(QuickBackupList().topLevelItem(0));
    Click("saveRunQuickBackupBt");

    EXPECT_EQ(Shown().last(), BackupDone);
    EXPECT_EQ(QDir(BackupFolder()).entryList({"Outlook 2*.kel"}, QDir::Files).size(), 1);
    EXPECT_EQ(autobackup::LoadParameterFile(saved).RunCount(), 1);

    Click("StartBackupBt");
    ASSERT_EQ(QuickBackupList().topLevelItemCount(), 1);
    QuickBackupList().setCurrentItem(QuickBackupList().topLevelItem(0));
    Click("saveDeleteQuickBackupBt");
    EXPECT_EQ(Shown().last(), DeleteQuickBackupQuestion);
    EXPECT_EQ(QuickBackupList().topLevelItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(saved));
}

TEST_F(QuickBackupWizard, AQuickBackupThatCannotBeDeletedIsShownAndStaysListed)
{
    Click("StartBackupBt");
    Click("saveCreateQuickBackupBt");
    WalkToTargetPage();
    FillTargetPage({}, {}, {}, false);
    WhenDialogOpens<TSaveParamFileDlgForm>([](TSaveParamFileDlgForm &dialog) {
        QTest::keyClicks(dialog.quickBackupNameEdit, "Monday mail");
        QTest::mouseClick(dialog.okBt, Qt::LeftButton);
    });
    ClickFinish();
    ASSERT_EQ(QuickBackupList().topLevelItemCount(), 1);

    // A folder in the file's place cannot be deleted as a file.
    const QString saved = QuickBackupFolder() + "QuickBackup.kep";
    ASSERT_TRUE(QFile::remove(saved));
    ASSERT_TRUE(QDir().mkpath(saved + "/kept"));
    QuickBackupList().setCurrentItem(QuickBackupList().topLevelItem(0));
    Click("saveDeleteQuickBackupBt");

    ASSERT_EQ(Shown().mid(Shown().size() - 2), (QList<int>{DeleteQuickBackupQuestion, QuickBackupNotDeleted}));
    EXPECT_TRUE(User().boxes.last().text.startsWith("The quick backup \"Monday mail\" could not be deleted:"))
        << User().boxes.last().text.toStdString();
    ASSERT_EQ(QuickBackupList().topLevelItemCount(), 1);
    EXPECT_EQ(QuickBackupList().topLevelItem(0)->text(0), "Monday mail");
    EXPECT_TRUE(QFileInfo(saved).isDir());
}

TEST_F(QuickBackupWizard, CompleteBackupAsksForTheProfileAndCountsNoParameterFile)
{
    Click("StartBackupBt");
    WhenDialogOpens<TChooseProfileDlgForm>([](TChooseProfileDlgForm &dialog) {
        QTest::mouseClick(dialog.okBt, Qt::LeftButton);
    });
    Click("saveStartCompleteBackupBt");

    EXPECT_EQ(Shown().last(), BackupDone);
    // Into the default backup folder, named with the date and the time.
    const QString target = Manager().BackupManager()->TargetPath();
    EXPECT_TRUE(QFileInfo::exists(platform::HostPath(target))) << target.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(\\Outlook - \d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.kel$)").match(target).hasMatch())
        << target.toStdString();
    EXPECT_EQ(Manager().BackupManager()->ParameterFile(), nullptr);
}

// How a user leaves the target page and comes back to it, in one run of the program.
enum class TWayBack { CancelAndReturn, FinishAndStartAnother, FinishInAPickedFolderAndStartAnother, NewQuickBackup };

struct TargetPageReturn
{
    const char *name;
    TWayBack way;
    bool optionsFolder; // a default backup folder of the user's own set in the options
};

void PrintTo(const TargetPageReturn &c, std::ostream *out)
{
    *out << c.name;
}

class TargetPageOnReturn : public QuickBackupWizard, public testing::WithParamInterface<TargetPageReturn>
{
protected:
    const QString PickedFolder = QStringLiteral("C:\\Picked\\");

    // From the main menu (the first time) or the method page to the target page.
    void Visit(int visit)
    {
        if (GetParam().way != TWayBack::NewQuickBackup) {
            OpenAtTargetPage();
            return;
        }
        if (visit == 0)
            Click("StartBackupBt");
        ASSERT_EQ(ActivePageName(), "saveBackupMethodePage");
        Click("saveCreateQuickBackupBt");
        WalkToTargetPage();
    }

    // Leaves the target page as the case says.
    void Leave()
    {
        switch (GetParam().way) {
        case TWayBack::CancelAndReturn:
            Click(Wizard().CancelButton());
            ASSERT_FALSE(Wizard().isVisible());
            return;
        case TWayBack::FinishInAPickedFolderAndStartAnother:
            PickTargetFolder(PickedFolder);
            [[fallthrough]];
        case TWayBack::FinishAndStartAnother:
            ClickNext();
            ClickFinish();
            ASSERT_EQ(Shown().last(), BackupDone);
            return;
        case TWayBack::NewQuickBackup:
            WhenDialogOpens<TSaveParamFileDlgForm>([](TSaveParamFileDlgForm &dialog) {
                QTest::keyClicks(dialog.quickBackupNameEdit, "Mail");
                QTest::mouseClick(dialog.okBt, Qt::LeftButton);
            });
            ClickFinish();
            ASSERT_EQ(Shown().last(), ParameterFileSaved);
            return;
        }
    }
};

// However the user comes back, the target page shows the folder the backup
// is written to: the one used last, else the default backup folder (the
// user's own when the options set one), and a saved quick backup holds the
// folder shown.
TEST_P(TargetPageOnReturn, ShowsTheFolderTheBackupIsWrittenTo)
{
    QString &defaultFolder = Manager().OptionsManager()->Options().Backup.DefaultBackupFolder;
    if (GetParam().optionsFolder)
        defaultFolder = QStringLiteral("C:\\Mail backups\\");
    ASSERT_TRUE(defaultFolder.startsWith(QStringLiteral("C:\\"))) << defaultFolder.toStdString();
    // As on a machine that was backed up before.
    ASSERT_TRUE(QDir().mkpath(platform::HostPath(defaultFolder)));
    const TZqFolderSelectionComboBox &box = *Form().BackupPages->savePathEdit;
    const bool picks = GetParam().way == TWayBack::FinishInAPickedFolderAndStartAnother;
    const QList<QStringList> shownPerVisit{{defaultFolder},
                                           picks ? QStringList{PickedFolder, defaultFolder} : QStringList{defaultFolder}};

    for (int visit = 0; visit < shownPerVisit.size(); ++visit) {
        SCOPED_TRACE(visit + 1);
        Visit(visit);
        const QStringList &folders = shownPerVisit[visit];
        EXPECT_EQ(box.currentText().toStdString(), folders.first().toStdString());
        EXPECT_EQ(box.Directory().toStdString(), folders.first().toStdString());
        QStringList items;
        for (int index = 0; index < box.count(); ++index)
            items << box.itemText(index);
        EXPECT_EQ(items.join(u'|').toStdString(), folders.join(u'|').toStdString());
        Leave();
    }

    if (GetParam().way == TWayBack::NewQuickBackup) {
        for (const char *file : {"QuickBackup.kep", "QuickBackup_2.kep"}) {
            const TParameterFile saved = autobackup::LoadParameterFile(QuickBackupFolder() + file);
            ASSERT_EQ(saved.LoadResult(), plrLoaded) << file;
            EXPECT_EQ(saved.Settings().TargetFolder.toStdString(), defaultFolder.toStdString()) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TargetPageOnReturn,
    testing::Values(TargetPageReturn{"CancelAndReturn", TWayBack::CancelAndReturn, false},
                    TargetPageReturn{"FinishAndStartAnother", TWayBack::FinishAndStartAnother, false},
                    TargetPageReturn{"FinishInAPickedFolderAndStartAnother",
                                     TWayBack::FinishInAPickedFolderAndStartAnother, false},
                    TargetPageReturn{"SecondNewQuickBackup", TWayBack::NewQuickBackup, false},
                    TargetPageReturn{"SecondNewQuickBackupWithTheOptionsFolder", TWayBack::NewQuickBackup, true}),
    [](const testing::TestParamInfo<TargetPageReturn> &info) { return std::string(info.param.name); });

// The empty twin: one profile, "Home", so the wizard skips the profile page.
class QuickBackupOnOneProfile : public QuickBackupWizard
{
protected:
    QuickBackupOnOneProfile() : QuickBackupWizard(samplemachine::MachineKind::Empty) {}
};

TEST_F(QuickBackupOnOneProfile, SavedQuickBackupOfAnotherProfileIsRefused)
{
    QDir().mkpath(QuickBackupFolder());
    autobackup::WriteParameterFile(QuickBackupFolder() + "QuickBackup.kep", QStringLiteral("Outlook"),
                                   platform::WindowsPath(BackupFolder()), QStringLiteral("Outlook"),
                                   {QStringLiteral("C:\\Mail\\Outlook.pst")}, QStringLiteral("Every mail"));

    Click("StartBackupBt");
    ASSERT_EQ(ActivePageName(), "saveBackupMethodePage");
    ASSERT_EQ(QuickBackupList().topLevelItemCount(), 1);
    QuickBackupList().setCurrentItem(QuickBackupList().topLevelItem(0));
    Click("saveRunQuickBackupBt");

    EXPECT_EQ(Shown(), QList<int>{ProfileNotFound});
    EXPECT_TRUE(User().boxes.last().text.contains(QStringLiteral("\"Outlook\"")));
    EXPECT_TRUE(QDir(BackupFolder()).entryList({"*.kel"}, QDir::Files).isEmpty()) << "nothing is backed up";
    EXPECT_EQ(autobackup::LoadParameterFile(QuickBackupFolder() + "QuickBackup.kep").RunCount(), 0);
}

} // namespace
