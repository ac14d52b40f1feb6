// Parameter files and quick backups made and run through the backup wizard,
// as a user clicks them on the sample Outlook machine.
#include "AutomaticBackupSupport.h"
#include "app/BackupWizardFlow.h"

#include "app/BackupManager.h"
#include "app/OptionsManager.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/dialogs/ChooseProfileDlgUnit.h"
#include "app/dialogs/SaveParamFileDlgUnit.h"
#include "app/forms/BackupWizardPages.h"
#include "fixtures/FakeWineProcess.h"
#include "platform/Paths.h"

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

namespace {

// Identifiers of the program's messages as they appear in Shown(); the tests compare these
// numbers, not message texts.
constexpr int RunningQuestion = 10256;
constexpr int ParameterFileSaved = 10271;
constexpr int QuickBackupInfo = 10287;
constexpr int DeleteQuickBackupQuestion = 10288;
constexpr int BackupDone = 10264;
constexpr int QuickBackupNotDeleted = 22475;

// Answers the next modal dialog of the type, once it is open.
template <class Form>
void WhenDialogOpens(std::function<void(Form &)> answer)
{
    // A zero-delay timer fires only when an event loop runs again, which is inside the modal
    // dialog's loop started by the next click. So the lambda finds that dialog as the active modal
    // widget. An ASSERT failing here leaves only the lambda, not the test.
    QTimer::singleShot(0, [answer] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "the dialog did not open";
        answer(*form);
    });
}

class QuickBackupWizard : public testflow::BackupWizardFlow
{
protected:
    // Next until the target page, which ends the wizard of a parameter file.
    void WalkToTargetPage()
    {
        // At most 8 Next clicks, so a page that never appears ends in the failed ASSERT below
        // instead of an endless loop.
        for (int step = 0; step < 8 && ActivePageName() != "savePFCEPage"; ++step)
            ClickNext();
        ASSERT_EQ(ActivePageName(), "savePFCEPage");
    }

    QString QuickBackupFolder()
    {
        // Quick backups are kept in a QuickBackups subfolder of the configured application data
        // folder. That setting is a Windows path, so it is converted to the host path here.
        return platform::HostPath(Manager().OptionsManager()->Options().General.AppDataFolder + "QuickBackups\\");
    }

    QTreeWidget &QuickBackupList() { return *Form().BackupPages->saveQuickBackupsListView; }
};

TEST_F(QuickBackupWizard, ParameterFileIsSavedWithoutAskingAboutARunningOutlook)
{
    // A fake Outlook stays running for the whole test, so the test can check that saving a
    // parameter file never shows the running-Outlook question.
    const fixtures::FakeWineProcess outlook(Prefix().HostPath(""), QString::fromUtf16(samplemachine::OutlookExePath),
                                            Prefix().Path());
    const QString jobs = Prefix().HostPath("drive_c/Jobs");
    QDir().mkpath(jobs);

    Click("StartAutoBackupBt");
    WalkToTargetPage();
    // Only the comment is filled in; it is read back below as UserComment.
    FillTargetPage("every night", {}, {}, false);
    // Registered before ClickFinish, so the dialog that Finish opens is answered: it saves into
    // jobs under the name Nightly, read back below as Nightly.kep.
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
    // The target is stored as a Windows path; converted back, it must be the backup folder plus a
    // trailing slash.
    EXPECT_EQ(platform::HostPath(saved.Settings().TargetFolder), BackupFolder() + u'/');
    EXPECT_TRUE(saved.Settings().QuickBackupName.isEmpty());
}

TEST_F(QuickBackupWizard, QuickBackupIsCreatedListedRunAndDeleted)
{
    Click("StartBackupBt");
    // Creating a quick backup first shows an information message, then walks the same wizard
    // pages.
    Click("saveCreateQuickBackupBt");
    EXPECT_TRUE(Shown().contains(QuickBackupInfo));
    WalkToTargetPage();
    FillTargetPage({}, {}, {}, false);
    WhenDialogOpens<TSaveParamFileDlgForm>([](TSaveParamFileDlgForm &dialog) {
        QTest::keyClicks(dialog.quickBackupNameEdit, "Monday mail");
        QTest::mouseClick(dialog.okBt, Qt::LeftButton);
    });
    ClickFinish();

    // After saving a quick backup, the wizard stays open and returns to the method page, where the
    // new entry is listed.
    ASSERT_EQ(ActivePageName(), "saveBackupMethodePage") << "the wizard starts over at the method page";
    ASSERT_EQ(QuickBackupList().topLevelItemCount(), 1);
    EXPECT_EQ(QuickBackupList().topLevelItem(0)->text(0), "Monday mail");
    // The typed name becomes the list caption; the file on disk is QuickBackup.kep.
    const QString saved = QuickBackupFolder() + "QuickBackup.kep";
    ASSERT_TRUE(QFileInfo::exists(saved));

    QuickBackupList().setCurrentItem(QuickBackupList().topLevelItem(0));
    Click("saveRunQuickBackupBt");

    EXPECT_EQ(Shown().last(), BackupDone);
    // The run writes exactly one backup named "Outlook" followed by a space and a 2, and it raises
    // the parameter file's run count to 1.
    EXPECT_EQ(QDir(BackupFolder()).entryList({"Outlook 2*.kel"}, QDir::Files).size(), 1);
    EXPECT_EQ(autobackup::LoadParameterFile(saved).RunCount(), 1);

    // Reopening the wizard must list the quick backup again from its file.
    Click("StartBackupBt");
    ASSERT_EQ(QuickBackupList().topLevelItemCount(), 1);
    QuickBackupList().setCurrentItem(QuickBackupList().topLevelItem(0));
    Click("saveDeleteQuickBackupBt");
    // Deleting shows a question first; after it, both the entry and its file are gone.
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
    // mkpath creates the folder with a child inside it, so the folder is not empty.
    ASSERT_TRUE(QDir().mkpath(saved + "/kept"));
    QuickBackupList().setCurrentItem(QuickBackupList().topLevelItem(0));
    Click("saveDeleteQuickBackupBt");

    // The last two messages must be the delete question and then the failure. The failure text
    // names the quick backup, and the entry and the folder both stay.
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
    // A complete backup asks for a profile; the dialog is accepted as soon as it opens.
    WhenDialogOpens<TChooseProfileDlgForm>([](TChooseProfileDlgForm &dialog) {
        QTest::mouseClick(dialog.okBt, Qt::LeftButton);
    });
    Click("saveStartCompleteBackupBt");

    EXPECT_EQ(Shown().last(), BackupDone);
    // Into the default backup folder, named with the date and the time.
    const QString target = Manager().BackupManager()->TargetPath();
    EXPECT_TRUE(QFileInfo::exists(platform::HostPath(target))) << target.toStdString();
    // The target must end with a backslash, the profile name, " - ", the date and time as
    // yyyy-MM-dd_HH-mm-ss, and .kel.
    EXPECT_TRUE(QRegularExpression(R"(\\Outlook - \d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.kel$)").match(target).hasMatch())
        << target.toStdString();
    // A complete backup runs without a parameter file, so no run is counted anywhere.
    EXPECT_EQ(Manager().BackupManager()->ParameterFile(), nullptr);
}

} // namespace
