#include "app/backup/BackupWizardFlow.h"

#include "app/backup/BackupManager.h"
#include "app/backup/BackupWizardPages.h"
#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/controls/KeyboardButton.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqGlyphLabel.h"
#include "app/controls/FolderButton.h"
#include "app/controls/ZqFolderSelectionComboBox.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqImageButton.h"
#include "app/dialogs/ReportDlg.h"
#include "app/options/OptionsManager.h"
#include "app/restore/RestoreManager.h"
#include "backup/BackupFileCreator.h"
#include "backup/BackupFileProcessor.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "fixtures/ModalScript.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <unistd.h>

namespace {

constexpr int InvalidFileName = 2000;
constexpr int NameTooLong = 23350;
constexpr int NoCategory = 10261;
constexpr int OverwriteQuestion = 10263;
constexpr int BackupDone = 10264;
constexpr int BackupAborted = 10265;
constexpr int CancelRunQuestion = 10257;
constexpr int EmptyPassword = 2765;
constexpr int PasswordsDiffer = 2766;
constexpr int BackupRunning = 22180;
constexpr int Cancel = 2;

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

ToolRun RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// Python's view of the archive: its comment, and whether every entry is encrypted.
QString ArchiveFacts(const QString &archive)
{
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(all(i.flag_bits & 1 for i in z.infolist()), any(i.filename.lower().endswith('.pst') for i in z.infolist()))\n"
        "print(z.comment.decode('utf-8', 'replace'))\n");
    return RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, archive}).output;
}

class BackupWizard : public testflow::BackupWizardFlow
{
};

TEST_F(BackupWizard, ManualEncryptedBackupOfTheOutlookProfileIsWrittenTestedAndOpensWithItsPassword)
{
    OpenAtTargetPage();
    FillTargetPage(QStringLiteral("Weekly backup before the move"), QStringLiteral("Geheim 7!"),
                   QStringLiteral("Geheim 7!"));
    ClickNext();
    ASSERT_EQ(ActivePageName(), "saveCompletePage");
    EXPECT_EQ(Label("saveFilenameLabel"), TargetName());
    ClickFinish();

    const QString archive = TargetFile();
    ASSERT_TRUE(QFile::exists(archive)) << archive.toStdString();
    EXPECT_TRUE(Shown().contains(BackupDone));
    EXPECT_FALSE(Wizard().isVisible());
    EXPECT_TRUE(Form().mainPanel->isVisible());
    EXPECT_TRUE(Form().ProgramMenuBt->isVisible());
    EXPECT_TRUE(Form().appCloseBt->isEnabled());
    EXPECT_FALSE(Manager().BackupManager()->Busy());

    const ToolRun right = RunTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pGeheim 7!"), archive});
    EXPECT_EQ(right.exitCode, 0) << right.output.toStdString();
    EXPECT_NE(RunTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pGeheim 7"), archive}).exitCode, 0);
    const QStringList facts = ArchiveFacts(archive).split(u'\n');
    EXPECT_EQ(facts.value(0), "True True");
    EXPECT_TRUE(facts.join(u'\n').contains("Weekly backup before the move"));

    TOLBackupFileReader reader;
    ASSERT_TRUE(reader.Open(archive));
    reader.SetPassword(QStringLiteral("Geheim 7!"));
    EXPECT_TRUE(reader.Encrypted());
    EXPECT_EQ(reader.UserComment(), "Weekly backup before the move");
    EXPECT_EQ(reader.Name(), "Outlook");
}

struct BlockedCase
{
    const char *name;
    bool tickNoCategory;
    const char *password;
    const char *verification;
    int shown;
    const char *stays;
};

class BlockedStep : public testflow::BackupWizardFlow, public testing::WithParamInterface<BlockedCase>
{
};

TEST_P(BlockedStep, TellsWhyAndStaysOnThePage)
{
    const BlockedCase &c = GetParam();
    if (c.tickNoCategory) {
        OpenAtCategoryPage();
        Click("SelectNoneBt");
        // The data files, which have their own page, count as a category too.
        Click(Wizard().BackButton());
        UntickAllDataFiles();
        ClickNext();
    } else {
        OpenAtTargetPage();
        FillTargetPage(QString(), QString::fromUtf8(c.password), QString::fromUtf8(c.verification));
    }
    ClickNext();
    EXPECT_TRUE(Shown().contains(c.shown)) << Shown().size();
    EXPECT_EQ(ActivePageName(), c.stays);
    EXPECT_FALSE(QDir(BackupFolder()).entryList(QDir::Files).contains(TargetName()));
}

const BlockedCase BlockedCases[] = {
    {"NoCategoryTicked", true, "", "", NoCategory, "saveDataSelectionPage"},
    {"PasswordsDiffer", false, "secret", "secret ", PasswordsDiffer, "savePFCEPage"},
    {"EmptyPassword", false, "", "", EmptyPassword, "savePFCEPage"},
    {"BlanksOnlyPassword", false, "   ", "   ", EmptyPassword, "savePFCEPage"},
};
INSTANTIATE_TEST_SUITE_P(Checks, BlockedStep, testing::ValuesIn(BlockedCases),
                         [](const testing::TestParamInfo<BlockedCase> &info) { return info.param.name; });

// A way the encryption box changes: by a person or by an assistive technology.
struct EncryptBoxChange
{
    const char *name;
    std::function<void(QCheckBox &)> change;
};

void PrintTo(const EncryptBoxChange &change, std::ostream *os)
{
    *os << change.name;
}

class EncryptBox : public testflow::BackupWizardFlow, public testing::WithParamInterface<EncryptBoxChange>
{
};

TEST_P(EncryptBox, ThePasswordFieldsFollowItsState)
{
    OpenAtTargetPage();
    TBackupWizardPages &pages = *Form().BackupPages;
    QCheckBox &box = *pages.saveEncryptCB;
    for (int round = 0; round < 2; ++round) {
        const bool before = box.isChecked();
        GetParam().change(box);
        ASSERT_NE(box.isChecked(), before);
        for (QWidget *field : std::initializer_list<QWidget *>{pages.saveEncrypLb1, pages.savePasswordEdit,
                                                               pages.saveVerifyPasswordEdit})
            EXPECT_EQ(field->isEnabled(), box.isChecked()) << field->objectName().toStdString();
    }
}

const EncryptBoxChange EncryptBoxChanges[] = {
    {"Click", [](QCheckBox &box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2)); }},
    {"SpaceKey",
     [](QCheckBox &box) {
         box.setFocus();
         QTest::keyClick(&box, Qt::Key_Space);
     }},
    {"AccessibilityToggleAction",
     [](QCheckBox &box) {
         QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&box);
         ASSERT_TRUE(accessible && accessible->actionInterface());
         accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
     }},
    {"SetChecked", [](QCheckBox &box) { box.setChecked(!box.isChecked()); }},
};
INSTANTIATE_TEST_SUITE_P(Changes, EncryptBox, testing::ValuesIn(EncryptBoxChanges),
                         [](const testing::TestParamInfo<EncryptBoxChange> &info) { return info.param.name; });

TEST_F(BackupWizard, AnExistingBackupStaysWhenTheUserDeclinesToOverwriteIt)
{
    WriteFile(TargetFile(), "the old backup");
    OpenAtTargetPage();
    FillTargetPage(QString(), QString(), QString(), false);
    User().answers = {{Cancel, false}};
    ClickNext();
    EXPECT_TRUE(Shown().contains(OverwriteQuestion));
    EXPECT_EQ(ActivePageName(), "savePFCEPage");
    EXPECT_EQ(ReadFile(TargetFile()), "the old backup");
}

TEST_F(BackupWizard, WithoutTheQuestionTheOldBackupGoesToTheTrashOnlyAfterTheNewOneIsTested)
{
    WriteFile(TargetFile(), "the old backup");
    Manager().OptionsManager()->Options().Messages.ShowOverrideBackupMsg = false;
    OpenAtTargetPage();
    FillTargetPage(QString(), QString(), QString(), false);
    ClickNext();
    EXPECT_FALSE(Shown().contains(OverwriteQuestion));
    // While the new backup is written and tested, the old one keeps its place.
    QString duringTheRun;
    Manager().BackupManager()->Processor()->OnProgress = [&](TBackupFileProcessor &, int) {
        if (duringTheRun.isEmpty())
            duringTheRun = QString::fromLatin1(ReadFile(TargetFile()));
    };
    ClickFinish();

    EXPECT_EQ(duringTheRun, "the old backup");
    EXPECT_TRUE(Shown().contains(BackupDone));
    const ToolRun unzip = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), TargetFile()});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output.toStdString();
    EXPECT_EQ(QDir(BackupFolder()).entryList(QDir::Files), QStringList{TargetName()});
    EXPECT_EQ(ReadFile(Prefix().DataHome() + "/Trash/files/" + TargetName()), "the old backup");
}

// A name typed on the target page, made from the longest one the backup
// folder holds: its file system counts names in bytes of UTF-8, and a
// backup's name leaves room for ".kel" and the names a run writes beside the
// backup (the numbered name of a replacement and the partial archive).
struct TypedName
{
    const char *name;
    std::function<QString(int longest)> make;
    int refusedWith; // the message that refuses it; 0 when it is taken
};

class BackupName : public testflow::BackupWizardFlow, public testing::WithParamInterface<TypedName>
{
};

// A name the folder cannot hold is refused on the page before anything is
// packed, with a message that says how long it may be; a name with a
// character Windows forbids keeps its own message. The longest name the
// folder takes is written, even where it replaces an older backup of that name.
TEST_P(BackupName, TheTargetPageRefusesANameTheFolderCannotHold)
{
    const long nameMax = ::pathconf(QFile::encodeName(BackupFolder()).constData(), _PC_NAME_MAX);
    if (nameMax != 255)
        GTEST_SKIP() << "the folder's file system takes names of " << nameMax << " bytes";
    constexpr int Beside = 18; // " (NN)", ".partial", " (NN)"
    const int longest = int(nameMax) - 4 - Beside;
    const QString name = GetParam().make(longest);
    const QString file = BackupFolder() + u'/' + name + ".kel";
    const bool accepted = GetParam().refusedWith == 0;
    if (accepted)
        WriteFile(file, "the old backup");
    Manager().OptionsManager()->Options().Messages.ShowOverrideBackupMsg = false;
    OpenAtTargetPage();
    FillTargetPage(QString(), QString(), QString(), false);
    TLabeledEdit *typed = Form().BackupPages->saveFilenameEdit;
    // Pasted: the test's key clicks cover ASCII only.
    typed->selectAll();
    typed->insert(name);
    ASSERT_EQ(typed->text(), name);
    User().shownIds.clear();
    User().boxes.clear();
    ClickNext();

    if (!accepted) {
        const QString message =
            GetParam().refusedWith == InvalidFileName
                ? QStringLiteral("The file name is not valid. A file name must not be empty or contain any of these "
                                 "characters: \\ / : * \" < > |\r\n\r\n(Error 2000)")
                : QStringLiteral("The file name is too long for the folder \"%1\". There, the name of a backup may "
                                 "have at most %2 characters, where a letter with an accent such as ä or é counts as "
                                 "two and a Chinese or Japanese character such as 中 as three.\r\n\r\n(Error 23350)")
                      .arg(BackupFolder() + u'/') // outside the prefix's drives: shown as on Linux
                      .arg(longest);
        EXPECT_EQ(Shown(), QList<int>{GetParam().refusedWith});
        EXPECT_EQ(User().boxes.value(0).text.toStdString(), message.toStdString());
        EXPECT_EQ(ActivePageName(), "savePFCEPage");
        EXPECT_TRUE(QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        return;
    }
    ASSERT_EQ(ActivePageName(), "saveCompletePage") << User().messages.join(u'\n').toStdString();
    ClickFinish();
    EXPECT_TRUE(Shown().contains(BackupDone)) << User().messages.join(u'\n').toStdString();
    EXPECT_NE(ReadFile(file), "the old backup");
    const ToolRun unzip = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), file});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output.toStdString();
}

// Characters of two and three bytes, and ASCII filling up to the limit.
QString Umlauts(int count)
{
    return QString(count, QChar(0xe4));
}

QString Chinese(int count)
{
    return QString(count, QChar(0x4e2d));
}

const TypedName TypedNames[] = {
    {"TheLongestThatFits", [](int longest) { return QString(longest, u'a'); }, 0},
    {"TheLongestThatFitsInChineseCharacters",
     [](int longest) { return Chinese(longest / 3) + QString(longest % 3, u'a'); }, 0},
    {"OneByteLonger", [](int longest) { return QString(longest + 1, u'a'); }, NameTooLong},
    {"ThreeHundredCharacters", [](int) { return QString(300, u'n'); }, NameTooLong},
    {"FewerUmlautsThanTheLimitButMoreBytes", [](int longest) { return Umlauts(longest / 2 + 1); }, NameTooLong},
    {"ChineseOneByteOver",
     [](int longest) { return Chinese(longest / 3) + QString(longest % 3 + 1, u'a'); }, NameTooLong},
    {"ForbiddenCharacter", [](int) { return QStringLiteral("Outlook: Monday"); }, InvalidFileName},
    {"ForbiddenCharacterInATooLongName", [](int longest) { return QString(longest, u'a') + u'|'; },
     InvalidFileName},
    {"OnlyBlanks", [](int) { return QStringLiteral("   "); }, InvalidFileName},
};
INSTANTIATE_TEST_SUITE_P(TargetPage, BackupName, testing::ValuesIn(TypedNames),
                         [](const testing::TestParamInfo<TypedName> &info) { return info.param.name; });

TEST_F(BackupWizard, CancelDuringTheRunLeavesNoBackupAndOffersToRepeat)
{
    OpenAtTargetPage();
    FillTargetPage(QString(), QString(), QString(), false);
    ClickNext();
    User().answers = {{1, false}}; // OK: cancel the backup
    QTimer::singleShot(0, &Wizard(), [this] { Click(Wizard().CancelButton()); });
    ClickFinish();

    EXPECT_TRUE(Shown().contains(CancelRunQuestion));
    EXPECT_TRUE(Shown().contains(BackupAborted));
    EXPECT_FALSE(Shown().contains(BackupDone));
    EXPECT_TRUE(QDir(BackupFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Wizard().isVisible());
    EXPECT_EQ(ActivePageName(), "saveCompletePage");
    EXPECT_EQ(Wizard().FinishButton()->text(), "Repeat");
    EXPECT_TRUE(Wizard().FinishButton()->isEnabled());
    EXPECT_TRUE(Wizard().HelpButton()->isEnabled()) << "the page's help is back with Finish";
    EXPECT_EQ(Label("saveZipStatusLb"), "Backup aborted");
}

TEST_F(BackupWizard, TheKeyboardStaysInTheOpenWizardAndNoSecondWizardStarts)
{
    OpenAtTargetPage();
    FillTargetPage(QStringLiteral("half filled"), QString(), QString(), false);
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));

    // Tab all the way round; a start button of the main menu that gets the
    // focus gets a Space, as the user pressed it.
    const QList<QWidget *> startButtons{Form().StartBackupBt, Form().StartRestoreBt, Form().startViewerBt,
                                        Form().StartAutoBackupBt};
    QWidget *const first = Form().focusWidget();
    ASSERT_NE(first, nullptr);
    QList<QWidget *> reached{first};
    for (int step = 0; step < 100; ++step) {
        QTest::keyClick(Form().focusWidget(), Qt::Key_Tab);
        QWidget *focused = Form().focusWidget();
        if (focused == first)
            break;
        reached << focused;
        if (startButtons.contains(focused))
            QTest::keyClick(focused, Qt::Key_Space);
    }
    ASSERT_FALSE(Form().RestoreWizard->isVisible()) << "a second wizard opened";
    for (const QWidget *widget : reached)
        EXPECT_TRUE(Wizard().isAncestorOf(widget) && widget->isVisible()) << widget->objectName().toStdString();
    for (QWidget *button : std::initializer_list<QWidget *>{Wizard().HelpButton(), Wizard().CancelButton(),
                                                             Wizard().BackButton(), Wizard().NextButton()})
        EXPECT_TRUE(reached.contains(button)) << button->objectName().toStdString();

    // Nor does any other way in: the title bar stays as the wizard left it.
    EXPECT_FALSE(Manager().RestoreManager()->StartWizard());
    EXPECT_FALSE(Form().RestoreWizard->isVisible());
    EXPECT_FALSE(Form().appCloseBt->isEnabled());
    EXPECT_FALSE(Form().ProgramMenuBt->isVisible());

    ClickNext();
    ASSERT_EQ(ActivePageName(), "saveCompletePage");
    const TStatusLabelFrame &labels = *Form().BackupPages->saveStatusLabelFrame;
    int enabledLabels = 0;
    for (int index = 0; index < labels.LabelCount(); ++index)
        enabledLabels += labels.GetLabel(index) && labels.GetLabel(index)->isEnabled();
    EXPECT_GT(enabledLabels, 0);
    ClickFinish();
    EXPECT_TRUE(Shown().contains(BackupDone));
    EXPECT_TRUE(QFile::exists(TargetFile()));
    // Closed, the main menu is the user's again.
    EXPECT_TRUE(Form().StartRestoreBt->isEnabled());
    EXPECT_TRUE(Form().ProgramMenuBt->isVisible());
}

// A keyboard user's backup: Enter presses the focused button (the manual
// backup's, the folder button beside the folder), elsewhere the page's Next;
// the last page opens with the focus on Finish, and Enter there runs the backup.
TEST_F(BackupWizard, EnterPressesTheFocusedButtonElseNextAndEndsOnFinish)
{
    const KeyboardButton::TEnterPressesButtons enter; // as the program sets it up
    TBackupWizardPages &pages = *Form().BackupPages;
    Form().show();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    const auto pressEnter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };

    Click("StartBackupBt");
    ASSERT_EQ(QApplication::focusWidget(), pages.saveStartManualBackupBt);
    pressEnter();
    ASSERT_EQ(ActivePageName(), "saveProfileSelectionPage");
    pages.saveSourceProfileCB->setCurrentIndex(pages.saveSourceProfileCB->findText(QStringLiteral("Outlook")));
    pressEnter();
    ASSERT_EQ(ActivePageName(), "saveDatafileSelectionPage");
    pressEnter();
    ASSERT_EQ(ActivePageName(), "saveDataSelectionPage");
    pages.saveDataSelectionFrame1->SelectAll();
    pressEnter();
    ASSERT_EQ(ActivePageName(), "savePFCEPage");

    int folderDialogs = 0;
    const TBrowseForFolderFunction stub = SetBrowseForFolderFunction([&](const QString &, const QString &) {
        ++folderDialogs;
        return platform::WindowsPath(BackupFolder());
    });
    pages.savePathEdit->FolderButton()->setFocus(Qt::TabFocusReason);
    pressEnter();
    SetBrowseForFolderFunction(stub);
    EXPECT_EQ(folderDialogs, 1);
    EXPECT_EQ(ActivePageName(), "savePFCEPage");
    EXPECT_EQ(pages.savePathEdit->Directory(), FolderWithDelimiter(platform::WindowsPath(BackupFolder())));
    if (pages.saveEncryptCB->isChecked())
        Click(pages.saveEncryptCB);
    pages.saveCommentEdit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(pages.saveCommentEdit, QStringLiteral("by keyboard"));
    pressEnter();
    ASSERT_EQ(ActivePageName(), "saveCompletePage");

    EXPECT_EQ(QApplication::focusWidget(), Wizard().FinishButton());
    pressEnter();
    EXPECT_TRUE(Shown().contains(BackupDone)) << User().messages.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(TargetFile()));
}

// The category page is read as the method page is: down the first column of
// groups, then down the second and the third.
TEST_F(BackupWizard, TabReadsTheCategoryPageColumnByColumn)
{
    OpenAtCategoryPage();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    const TOLDataSelection1Frame &frame = *Form().BackupPages->saveDataSelectionFrame1;
    // The category indexes of the boxes, as the three columns show them.
    const int columns[] = {1,  2,  3,  4,  5,  6,  7,  8,  18, 9,  10, 11, 12, 13, 14,
                           15, 16, 17, 27, 19, 20, 21, 22, 28, 29, 23, 24, 25, 26};
    QStringList expected;
    for (const int index : columns)
        if (frame.GetCheckBox(index)->isEnabled())
            expected << frame.GetCheckBox(index)->objectName();
    ASSERT_GT(expected.size(), 3);

    frame.findChild<QWidget *>(expected.first())->setFocus(Qt::TabFocusReason);
    QStringList reached{expected.first()};
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(Form().focusWidget(), Qt::Key_Tab);
        QWidget *focused = Form().focusWidget();
        if (!frame.isAncestorOf(focused) || !qobject_cast<QCheckBox *>(focused))
            break;
        reached << focused->objectName();
    }
    EXPECT_EQ(reached, expected);
}

// The method page is read as it is laid out: down the manual backup's
// column, down the quick backups' column, then the list of quick backups with
// its buttons, then the wizard's buttons.
TEST_F(BackupWizard, TabReadsTheMethodPageColumnByColumn)
{
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    Click("StartBackupBt");
    ASSERT_EQ(ActivePageName(), "saveBackupMethodePage");
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));

    QWidget *const first = Form().focusWidget();
    ASSERT_NE(first, nullptr);
    QStringList reached{first->objectName()};
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(Form().focusWidget(), Qt::Key_Tab);
        if (Form().focusWidget() == first)
            break;
        reached << Form().focusWidget()->objectName();
    }
    const QStringList expected{"saveStartManualBackupBt",
                               "saveAllwaysDoManualBackupCB",
                               "saveStartCompleteBackupBt",
                               "saveStartTargetAppOnlyBackupBt",
                               "saveStartMailsOnlyBackupBt",
                               "saveQuickBackupManualFoderSelectionCB",
                               "saveQuickBackupsListView",
                               "saveCreateQuickBackupBt",
                               Wizard().HelpButton()->objectName(),
                               Wizard().CancelButton()->objectName()};
    EXPECT_EQ(reached, expected);
}

TEST_F(BackupWizard, AFileThatVanishesDuringTheRunIsNamedInTheWarningReport)
{
    OpenAtTargetPage();
    FillTargetPage(QString(), QString(), QString(), false);
    ClickNext();
    auto &creator = static_cast<TBackupFileCreator &>(*Manager().BackupManager()->Processor());
    QString vanished;
    creator.OnProgress = [&](TBackupFileProcessor &, int) {
        if (!vanished.isEmpty() || creator.PlannedFiles().size() < 2)
            return;
        vanished = creator.PlannedFiles().back().SourcePath;
        QFile::remove(platform::HostPath(vanished));
    };
    QStringList report;
    fixtures::ModalScript user({[&report](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), "ReportForm");
        report = static_cast<TReportForm &>(dialog).Lines();
        QTest::mouseClick(fixtures::Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }});
    ClickFinish();

    ASSERT_FALSE(vanished.isEmpty());
    EXPECT_TRUE(user.Finished()) << "no report window";
    EXPECT_EQ(user.unplanned, 0);
    const QString text = report.join(u'\n');
    EXPECT_TRUE(text.startsWith("Data backup has ended with a warning\n====")) << text.toStdString();
    EXPECT_TRUE(text.contains(vanished)) << text.toStdString();
    EXPECT_TRUE(text.contains("Please repeat the backup process")) << text.toStdString();
    // The texts are wrapped to the window's 75 columns; the lists are not.
    for (const QString &line : report)
        EXPECT_TRUE(line.size() <= 76 || line.contains(vanished)) << line.toStdString();
    EXPECT_EQ(Wizard().FinishButton()->text(), "Repeat");
}

// A keyboard user who types Return ahead: the first one presses the
// focused Finish, and the run disables it. The Returns that follow press
// nothing the user did not see take the focus: not Help, whose message would
// hold the run, nor Cancel, which would ask to cancel it. Help is disabled
// while the run works, as Finish is.
TEST_F(BackupWizard, ReturnsTypedAheadOfTheRunPressNothingElse)
{
    const KeyboardButton::TEnterPressesButtons enter; // as the program sets it up
    OpenAtTargetPage();
    FillTargetPage(QString(), QString(), QString(), false);
    ClickNext();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    ASSERT_EQ(QApplication::focusWidget(), Wizard().FinishButton());
    ASSERT_TRUE(Wizard().HelpButton()->isEnabled());

    std::optional<bool> helpDuringTheRun;
    auto &processor = *Manager().BackupManager()->Processor();
    auto progress = processor.OnProgress;
    processor.OnProgress = [&](TBackupFileProcessor &sender, int percent) {
        if (!helpDuringTheRun)
            helpDuringTheRun = Wizard().HelpButton()->isEnabled();
        progress(sender, percent);
    };
    User().shownIds.clear();
    // Each key goes to the control that has the focus as it arrives.
    for (int key = 0; key < 6; ++key)
        QMetaObject::invokeMethod(
            &Form(),
            [] {
                if (QWidget *focus = QApplication::focusWidget())
                    QTest::keyClick(focus, Qt::Key_Return);
            },
            Qt::QueuedConnection);
    for (int wait = 0; wait < 600 && !Shown().contains(BackupDone); ++wait)
        QTest::qWait(50);

    EXPECT_EQ(Shown(), QList<int>{BackupDone});
    EXPECT_EQ(helpDuringTheRun, std::optional<bool>(false));
    EXPECT_TRUE(QFile::exists(TargetFile()));
    EXPECT_FALSE(Wizard().isVisible()) << "a Return left over opened the wizard again";
}

TEST_F(BackupWizard, WhileARunIsUnderWayTheWindowStaysOpenAndEnterStartsNothing)
{
    OpenAtTargetPage();
    FillTargetPage(QString(), QString(), QString(), false);
    ClickNext();
    bool closed = true;
    int started = 0;
    auto &processor = *Manager().BackupManager()->Processor();
    auto statusChange = processor.OnStatusChange;
    processor.OnStatusChange = [&](TBackupFileProcessor &sender, quint8 oldStatus, quint8 newStatus) {
        started += newStatus == 1;
        statusChange(sender, oldStatus, newStatus);
    };
    QTimer::singleShot(0, &Wizard(), [&] {
        closed = Form().close();
        PressEnter();
        Click(Wizard().FinishButton());
    });
    ClickFinish();

    EXPECT_FALSE(closed);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_TRUE(Shown().contains(BackupRunning));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Shown().count(BackupDone), 1);
    EXPECT_EQ(QDir(BackupFolder()).entryList(QDir::Files), QStringList{TargetName()});
    // Idle again, the window closes.
    EXPECT_TRUE(Form().close());
}

} // namespace

namespace {

// A folder box of the program and how a user comes to it from the main menu.
struct FolderPlace
{
    const char *name;
    const char *box;
    const char *startButton;
};

void PrintTo(const FolderPlace &place, std::ostream *out)
{
    *out << place.name;
}

class FolderForms : public testflow::BackupWizardFlow, public testing::WithParamInterface<FolderPlace>
{
protected:
    TZqFolderSelectionComboBox *Open()
    {
        const FolderPlace &place = GetParam();
        if (QString::fromLatin1(place.box) == QLatin1String("savePathEdit")) {
            OpenAtTargetPage();
        } else {
            Form().show();
            Click(place.startButton);
        }
        return Form().findChild<TZqFolderSelectionComboBox *>(QString::fromLatin1(place.box));
    }
};

// The folder the program fills in itself shows in its Windows form, and the
// dialog opens there; a folder of the machine picked in the dialog (a host
// path) shows in its Windows form too, and is handed on and recorded as
// picked, while the default stays recorded in the form it is stored in. The
// three boxes record their folders in one list.
TEST_P(FolderForms, ShowTheDefaultAndThePickedFolderInTheirWindowsForm)
{
    const QString storedDefault = Manager().OptionsManager()->Options().Backup.DefaultBackupFolder;
    ASSERT_TRUE(storedDefault.startsWith(u'C')) << storedDefault.toStdString();
    const QString picked = Prefix().HostPath("drive_c/users/Public/Picked") + u'/';
    ASSERT_TRUE(QDir().mkpath(picked));
    QStringList starts;
    SetBrowseForFolderFunction([&](const QString &, const QString &start) {
        starts << start;
        return picked;
    });

    TZqFolderSelectionComboBox *box = Open();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->currentText(), storedDefault);
    EXPECT_EQ(box->Directory(), storedDefault);
    const QString recentKey = Manager().Identity().RegistryKey;
    const QString recentValue = QStringLiteral("RecentBackupFolderList");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, recentKey, recentValue, QString()), storedDefault + u'|');

    QTest::mouseClick(Form().findChild<QAbstractButton *>(box->objectName() + "FolderButton"), Qt::LeftButton);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_TRUE(platform::HostPath(storedDefault).startsWith(platform::HostPath(starts.first())))
        << "the dialog opens at the shown folder or the nearest one above it";
    EXPECT_EQ(box->currentText(), QStringLiteral("C:\\users\\Public\\Picked\\"));
    EXPECT_EQ(box->Directory(), picked);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, recentKey, recentValue, QString()),
              picked + u'|' + storedDefault + u'|');
}

INSTANTIATE_TEST_SUITE_P(
    Places, FolderForms,
    testing::Values(FolderPlace{"BackupTargetFolder", "savePathEdit", "StartBackupBt"},
                    FolderPlace{"RestoreBackupFolder", "loadPathEdit", "StartRestoreBt"},
                    FolderPlace{"ViewerBackupFolder", "ViewerPathEdit", "startViewerBt"}),
    [](const testing::TestParamInfo<FolderPlace> &info) { return std::string(info.param.name); });

} // namespace
