/*
 * Exercises the backup viewer of the running application. Each test starts the program on a
 * temporary prefix and opens backups from a folder that is written once per suite. It then checks
 * the labels, hints, enabled state, focus and files that the viewer leaves. While Open runs a
 * modal loop, PasswordAnswer watches for the password dialog and answers it as a user would, and
 * ModalScript does the same for the report window. Two parameterized suites cover what a user does
 * while a comment is saved, and a press of Save that lands after the file list has moved on.
 */
#include "app/viewer/ViewerFixture.h"

#include "app/controls/FolderButton.h"
#include "app/controls/KeyboardButton.h"
#include "app/controls/ZqFolderSelectionComboBox.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "app/viewer/ViewerManager.h"
#include "app/viewer/WaitScreenDlg.h"
#include "backup/BackupArchive.h"
#include "backup/BackupFileFormat.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/ScopedEnvironment.h"
#include "fixtures/ShownTab.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Paths.h"
#include "zip/ArchiveBuilder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <optional>

namespace {

// Answers the password dialog once with the text, as a user types it and
// clicks OK; cancels it when it asks again (a wrong password) or when there
// is no text (nullopt).
class PasswordAnswer
{
public:
    explicit PasswordAnswer(std::optional<QString> answer) : m_answer(std::move(answer))
    {
        // Polled every 10 ms, because the dialog appears inside Open's own modal loop, where a
        // running timer still fires.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Only the visible password dialog is handled; any other modal window is left alone.
            if (!dialog || !dialog->isVisible() || dialog->objectName() != "ZipPasswordDlgForm")
                return;
            // Counts every time the dialog is shown, including those answered by cancelling.
            ++asked;
            if (!m_answer) {
                QTest::mouseClick(fixtures::Child<QPushButton>(*dialog, "cancelBt"), Qt::LeftButton);
                return;
            }
            fixtures::Child<QLineEdit>(*dialog, "passEdit")->setText(*m_answer);
            // Cleared after the first answer, so a second ask, which follows a wrong password, is
            // cancelled instead of repeating the same text.
            m_answer.reset();
            QTest::mouseClick(fixtures::Child<QPushButton>(*dialog, "okBt"), Qt::LeftButton);
        });
        m_timer.start();
    }
    int asked = 0;

private:
    std::optional<QString> m_answer;
    QTimer m_timer;
};

class Viewer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Written once for the whole suite and deleted in TearDownTestSuite; tests that write or
        // delete copy a fixture into their own folder first.
        s_folder = new QTemporaryDir;
        viewertest::WriteBackupFolder(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
    }

    void SetUp() override
    {
        m_prefix.WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
        m_manager = StartApplication(m_form, {m_prefix.HostPath("drive_c/Program Files/Serravel/serravel.exe")});
        m_viewer = m_manager->ViewerManager();
        // Off for most tests; the focus test turns it on to include it.
        m_viewer->ShowWaitScreen = false;
    }

    template <class T = QWidget>
    T *Control(const char *name) const
    {
        T *control = m_form.findChild<T *>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; the
        // message names the control that was not found.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QString Text(const char *name) const
    {
        return Control<QLabel>(name)->text();
    }
    // Clicks the button on its tab, which the click chooses first as a user does.
    void Click(const char *name) const
    {
        auto *button = Control<QAbstractButton>(name);
        fixtures::ShowTabOf(*button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A host folder as the program names it.
    static QString Folder(const QString &host)
    {
        // Converts the host path to the Windows form the program uses, with the trailing backslash
        // that a file name is appended to.
        return platform::WindowsPath(host) + u'\\';
    }
    static QString Fixture(const QString &name)
    {
        return Folder(s_folder->path()) + name;
    }
    void OpenAnswering(const QString &file, std::optional<QString> password = std::nullopt)
    {
        // The answerer lives only for the Open call, so its timer stops once Open returns.
        PasswordAnswer answer(std::move(password));
        m_viewer->Open(file);
    }
    QStringList Files() const
    {
        QStringList names;
        auto *list = Control<QComboBox>("ViewerFileCB");
        for (int index = 0; index < list->count(); ++index)
            names << list->itemText(index);
        return names;
    }
    bool HintShown() const
    {
        // isHidden rather than isVisible, so the answer does not depend on whether the window is
        // shown.
        return !Control<QLabel>("ViewerHintLb")->isHidden();
    }
    // Lets the window lay out what the viewer shows, as its event loop does.
    static void LetTheWindowLayOut()
    {
        QTest::qWait(50);
    }

    static QTemporaryDir *s_folder;
    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    TBackupAppMainForm m_form;
    std::unique_ptr<TBackupAppManager> m_manager;
    TViewerManager *m_viewer = nullptr;
};

QTemporaryDir *Viewer::s_folder = nullptr;

TEST_F(Viewer, ListsTheFoldersBackupsIgnoringCaseAndDescribesEach)
{
    OpenAnswering(Fixture("plain.kel"));
    // Sorted without regard to case and limited to .kel in any case: older.KEL is listed, while
    // readme.txt is left out.
    EXPECT_EQ(Files(), (QStringList{"aes.kel", "damaged.kel", "notzip.kel", "older.KEL", "plain.kel", "recorded.kel",
                                    "zip20.kel"}));
    EXPECT_EQ(Control<QComboBox>("ViewerFileCB")->currentText(), "plain.kel");
    EXPECT_TRUE(Control("viewerPanel")->isVisible());

    struct Case
    {
        const char *file;
        QString hint;  // empty: the details are shown
        QString version;
        QString source;
        QString profile;
    };
    const Case cases[] = {
        {"plain.kel", {}, "1.2.0.0", "Outlook 14.0.7015.1000", "Outlook"},
        {"older.KEL", {}, "1.x", "Outlook 11.0.0.0", {}},
        {"notzip.kel", GlobalString(10096), {}, {}, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.file);
        OpenAnswering(Fixture(each.file));
        // The hint and the details exclude each other: a hint means disabled pages and no delete.
        EXPECT_EQ(HintShown(), !each.hint.isEmpty());
        if (!each.hint.isEmpty()) {
            EXPECT_EQ(Text("ViewerHintLb"), each.hint);
            EXPECT_FALSE(Control("ViewerPageControl")->isEnabled());
            EXPECT_FALSE(Control("ViewerDeleteBt")->isEnabled());
            continue;
        }
        EXPECT_TRUE(Control("ViewerPageControl")->isEnabled());
        EXPECT_EQ(Text("ViewerBackupAppVersionLb"), each.version);
        EXPECT_EQ(Text("viewerSourceAppLb"), each.source);
        EXPECT_EQ(Text("ViewerEncryptionLb"), GlobalString(1051));
        EXPECT_EQ(Text("viewerSourceProfileLb"), each.profile);
        EXPECT_FALSE(Text("ViewerDateLb").isEmpty());
        EXPECT_EQ(Text("ViewerCheckStatusLb"), GlobalString(1083));
        EXPECT_EQ(Text("ViewerCheckResultLb"), GlobalString(1173));
        EXPECT_TRUE(Control("ViewerDeleteBt")->isEnabled());
    }
    // The older format keeps no comment of its own.
    OpenAnswering(Fixture("older.KEL"));
    EXPECT_TRUE(Control<QLineEdit>("ViewerCommentEdit")->isReadOnly());
}

TEST_F(Viewer, AFolderWithoutBackupsAndAMissingFolderAreSaidInTheViewer)
{
    QTemporaryDir empty;
    // Opening a file that does not exist in an empty folder still puts its name in the list and
    // shows a hint.
    OpenAnswering(Folder(empty.path()) + "x.txt");
    EXPECT_EQ(Control<QComboBox>("ViewerFileCB")->currentText(), "x.txt");
    EXPECT_EQ(Text("ViewerHintLb"), GlobalString(2001));

    auto *folder = Control<TZqFolderSelectionComboBox>("ViewerPathEdit");
    // Choosing the empty folder itself fills the list with a placeholder text and disables it.
    folder->SetDirectory(Folder(empty.path()));
    EXPECT_EQ(Control<QComboBox>("ViewerFileCB")->currentText(), GlobalString(10086));
    EXPECT_FALSE(Control("ViewerFileCB")->isEnabled());

    // A folder that does not exist gives a hint of its own.
    folder->SetDirectory(Folder(empty.path()) + "missing");
    EXPECT_EQ(Text("ViewerHintLb"), GlobalString(2003));
    EXPECT_FALSE(Control("ViewerFileCB")->isEnabled());
}

TEST_F(Viewer, AFileThatIsNoBackupByNameStaysChosen)
{
    OpenAnswering(Fixture("readme.txt"));
    EXPECT_EQ(Control<QComboBox>("ViewerFileCB")->currentText(), "readme.txt");
    EXPECT_TRUE(Files().contains("readme.txt"));
    EXPECT_EQ(Text("ViewerHintLb"), GlobalString(10096));
}

// A file that describes no backup (empty, an archive without the backup's
// description, or one whose description names files it does not hold) is
// shown as a damaged backup, not described.
TEST_F(Viewer, FilesThatDescribeNoBackupAreSaidToBeDamaged)
{
    QTemporaryDir folder;
    QFile empty(folder.filePath("Zero.kel"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An archive whose comment is empty, so it carries no description at all.
    testmodel::WriteBackup(folder.filePath("Bare.kel"), {{"Templates\\Letter.oft", "letter"}}, {});
    TFileInfoIni description = TFileInfoIni::CreateFromText(QString::fromUtf8(viewertest::Description()));
    // The description names a category file, but the archive built below holds no entries, so that
    // file is missing.
    description.WriteString(BackupFormat::CategoryInfos, "OL_Nicknames_FileName", "Outlook.NK2", true);
    ASSERT_TRUE(fixtures::WriteFile(folder.filePath("Emptied.kel"),
                                    fixtures::ArchiveBuilder().Comment(description.SaveToText().toUtf8()).Build()));
    for (const char *file : {"Zero.kel", "Bare.kel", "Emptied.kel"}) {
        SCOPED_TRACE(file);
        OpenAnswering(Folder(folder.path()) + file);
        EXPECT_EQ(Control<QComboBox>("ViewerFileCB")->currentText(), file);
        EXPECT_TRUE(HintShown());
        EXPECT_EQ(Text("ViewerHintLb"), GlobalString(10096));
        EXPECT_FALSE(Control("ViewerPageControl")->isEnabled());
        EXPECT_FALSE(Control("ViewerDeleteBt")->isEnabled());
    }
}

TEST_F(Viewer, EncryptedBackupsAskForThePasswordAndHideTheirDetailsWithoutIt)
{
    for (const char *file : {"aes.kel", "zip20.kel", "recorded.kel"}) {
        SCOPED_TRACE(file);
        const QString right = QString::fromLatin1(file) == "recorded.kel" ? viewertest::RecordedPassword
                                                                           : viewertest::Password;
        // A wrong password, which is cancelled when the dialog asks again, and a cancelled dialog
        // must look the same: hint shown, details and restore off, delete still allowed.
        for (const std::optional<QString> &wrong : {std::optional<QString>("falsch"), std::optional<QString>()}) {
            OpenAnswering(Fixture(file), wrong);
            EXPECT_EQ(Text("ViewerHintLb"), GlobalString(10087));
            EXPECT_FALSE(Control("ViewerPageControl")->isEnabled());
            EXPECT_TRUE(Control("ViewerDeleteBt")->isEnabled());
            EXPECT_FALSE(Control("ViewerRestoreBt")->isEnabled());
            EXPECT_TRUE(Text("ViewerEncryptionLb").isEmpty());
        }
        OpenAnswering(Fixture(file), right);
        EXPECT_FALSE(HintShown());
        EXPECT_TRUE(Control("ViewerPageControl")->isEnabled());
        EXPECT_EQ(Text("ViewerEncryptionLb"), GlobalString(1050));
        EXPECT_EQ(Control<QLineEdit>("ViewerCommentEdit")->text(), viewertest::Comment);
        // A password recorded in clear is never shown.
        for (const QLabel *label : m_form.findChildren<QLabel *>())
            EXPECT_FALSE(label->text().contains(viewertest::RecordedPassword)) << label->objectName().toStdString();
        for (const QLineEdit *edit : m_form.findChildren<QLineEdit *>())
            EXPECT_FALSE(edit->text().contains(viewertest::RecordedPassword)) << edit->objectName().toStdString();
    }
    // Nor does any message the program showed during the whole test.
    EXPECT_FALSE(m_recording.messages().join("\n").contains(viewertest::RecordedPassword));
}

TEST_F(Viewer, TheTestPassesIntactBackupsAndReportsDamagedEntries)
{
    OpenAnswering(Fixture("aes.kel"), QString::fromLatin1(viewertest::Password));
    Click("ViewerRunCheckBt");
    EXPECT_EQ(Text("ViewerCheckResultLb"), GlobalString(10102));
    // A passed check colours its result green.
    EXPECT_EQ(Control<QLabel>("ViewerCheckResultLb")->palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
    EXPECT_EQ(Text("ViewerCheckStatusLb"), GlobalString(1083));
    EXPECT_EQ(Control<QAbstractButton>("ViewerRunCheckBt")->text(), GlobalString(10101));
    EXPECT_TRUE(m_recording.messages().isEmpty());

    OpenAnswering(Fixture("damaged.kel"));
    QString report;
    // Handles the report window that the damaged check opens: it keeps the report's text and
    // closes it with OK; unplanned counts modal windows that had no step.
    fixtures::ModalScript reportWindow({[&report](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), "ReportForm");
        report = fixtures::Child<QPlainTextEdit>(dialog, "ReportMemo")->toPlainText();
        QTest::mouseClick(fixtures::Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }});
    Click("ViewerRunCheckBt");
    EXPECT_EQ(Text("ViewerCheckResultLb"), GlobalString(10082));
    EXPECT_EQ(Control<QLabel>("ViewerCheckResultLb")->palette().color(QPalette::WindowText), QColor(0xff, 0, 0));
    // Only the entry whose CRC the fixture altered.
    EXPECT_EQ(m_viewer->DamagedEntries(), QStringList{"Templates\\Letter.oft"});
    EXPECT_TRUE(reportWindow.Finished());
    EXPECT_EQ(reportWindow.unplanned, 0);
    EXPECT_TRUE(report.startsWith("CRC-Error\n----------\nWith the aid of the CRC-test procedure")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nTemplates\\Letter.oft\n"));
    // An intact entry of the same archive is not listed.
    EXPECT_FALSE(report.contains("Privat.htm"));
    EXPECT_TRUE(m_recording.messages().isEmpty());
    EXPECT_TRUE(Control("ViewerCloseBt")->isEnabled());
    EXPECT_TRUE(Control("ViewerDeleteBt")->isEnabled());
}

// Entries whose names a restore refuses are data all the same: their
// category is marked as the restore wizard marks it instead of being greyed
// as one without data, and the test, which finds the archive sound, says
// that they will not come back. The next backup shows its categories plain.
TEST_F(Viewer, ACategoryOfRefusedEntriesIsMarkedAsInTheRestoreWizard)
{
    const auto comment = [](const char *categoryID, const char *original) {
        TFileInfoIni ini;
        ini.WriteString(BackupFormat::BasicInfos, BackupFormat::CategoryID, QString::fromLatin1(categoryID), true);
        ini.WriteString(BackupFormat::BasicInfos, BackupFormat::OriginalFilename, QString::fromLatin1(original), true);
        return ini.SaveToText().toUtf8();
    };
    QTemporaryDir folder;
    // The entry name climbs out of its folder with '..', which a restore refuses; its comment
    // files it under the address book category.
    testmodel::WriteBackup(folder.filePath("refused.kel"),
                           {{"Addresses/Windows Address Book/../../../../../evil.wab", "wab",
                             comment("Common_WindowsAddressBook", "C:\\a.wab")}},
                           viewertest::Description());
    // The plain fixture, whose address book category holds nothing, for contrast.
    ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", folder.filePath("unrefused.kel")));
    // Shown and exposed so that layout gives real sizes to the labels whose geometry is checked.
    m_form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    OpenAnswering(Folder(folder.path()) + "refused.kel");
    LetTheWindowLayOut();

    // The backup wizard's progress page has labels of the same names.
    QWidget *overview = Control("ViewerOverviewTS");
    auto *addressBook = overview->findChild<QLabel *>("WindowsABookLb");
    auto *nicknames = overview->findChild<QLabel *>("NicknamesLb");
    ASSERT_TRUE(addressBook && nicknames);
    const QString plain = GlobalString(10025);
    EXPECT_TRUE(addressBook->isEnabled());
    EXPECT_EQ(addressBook->text(), plain + " (entries refused, the report names them)");
    // The mark is read whole, and every caption of the overview stays on it.
    EXPECT_GE(addressBook->height(), addressBook->heightForWidth(addressBook->width()));
    for (const QLabel *label : overview->findChildren<QLabel *>())
        EXPECT_TRUE(overview->rect().contains(QRect(label->mapTo(overview, QPoint()), label->size())))
            << label->objectName().toStdString();
    // The nicknames category has no entries and stays greyed with its own text.
    EXPECT_FALSE(nicknames->isEnabled());
    EXPECT_EQ(nicknames->text(), GlobalString(22016));
    Click("ViewerRunCheckBt");
    // The check result adds a second line to the text of a sound archive.
    EXPECT_EQ(Text("ViewerCheckResultLb"), GlobalString(10102) + "\n" + GlobalString(23200));

    OpenAnswering(Folder(folder.path()) + "unrefused.kel");
    // After the next backup is opened the mark is gone and the category greyed again, so no mark
    // carries over.
    EXPECT_EQ(addressBook->text(), plain);
    EXPECT_FALSE(addressBook->isEnabled());
    Click("ViewerRunCheckBt");
    EXPECT_EQ(Text("ViewerCheckResultLb"), GlobalString(10102));
}

// Marks in many categories, four of them in one column, are read whole as
// in the restore wizard: each caption wraps and is as tall as its text
// needs, no caption covers another, and each comes into view on the
// overview.
TEST_F(Viewer, EveryMarkOfABackupWithRefusedEntriesInManyCategoriesIsShownWhole)
{
    QTemporaryDir folder;
    viewertest::WriteRefusedEntriesBackup(folder.filePath("refused.kel"));
    m_form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    OpenAnswering(Folder(folder.path()) + "refused.kel");
    ASSERT_FALSE(HintShown()) << Text("ViewerHintLb").toStdString();

    LetTheWindowLayOut();
    auto *overview = Control<QScrollArea>("ViewerOverviewScrollBox");
    // The wizards' progress pages have labels of the same names.
    const QWidget *frame = overview->widget();
    const QList<QLabel *> captions = frame->findChildren<QLabel *>();
    // The frame holds 30 labels, so the count changes if a caption is added or lost.
    ASSERT_EQ(captions.size(), 30);
    for (const viewertest::RefusedCategory &category : viewertest::RefusedCategories) {
        SCOPED_TRACE(category.label);
        auto *label = frame->findChild<QLabel *>(category.label);
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isEnabled());
        EXPECT_EQ(label->text(), QString::fromLatin1(category.caption) + " (entries refused, the report names them)");
        EXPECT_TRUE(label->wordWrap());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // Scrolls the label into view with no margin before its position in the viewport is taken.
        overview->ensureWidgetVisible(label, 0, 0);
        const QRect shown(label->mapTo(overview->viewport(), QPoint()), label->size());
        EXPECT_TRUE(overview->viewport()->rect().contains(shown));
    }
    // Checks each caption against every other, skipping itself, for overlapping geometry.
    for (const QLabel *caption : captions)
        for (const QLabel *other : captions)
            EXPECT_TRUE(caption == other || !caption->geometry().intersects(other->geometry()))
                << caption->objectName().toStdString() << " covers " << other->objectName().toStdString();
}

// Where the marks need more than the tab, Tab reaches the overview after the
// tab bar and the keys scroll it to its last mark, as the mouse can; a
// backup whose overview fits gives it no keyboard stop.
TEST_F(Viewer, TheOverviewScrollsByKeyboardWhereItsMarksNeedMoreThanTheTab)
{
    QTemporaryDir folder;
    viewertest::WriteRefusedEntriesBackup(folder.filePath("refused.kel"));
    m_form.show();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    auto *overview = Control<QScrollArea>("ViewerOverviewScrollBox");
    auto *tabs = Control<QTabWidget>("ViewerPageControl")->tabBar();
    // Focuses the tab bar and presses Tab, returning the control that takes the focus next.
    const auto tabFromTheTabBar = [&] {
        tabs->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabs, Qt::Key_Tab);
        return QApplication::focusWidget();
    };

    OpenAnswering(Folder(folder.path()) + "refused.kel");
    LetTheWindowLayOut();
    // This backup's marks overflow the tab, so the scroll area has a range.
    ASSERT_GT(overview->verticalScrollBar()->maximum(), 0);
    ASSERT_EQ(tabFromTheTabBar(), overview);
    EXPECT_EQ(overview->accessibleName(), "Included data");
    // End must scroll far enough that the lowest caption lies wholly inside the viewport.
    QTest::keyClick(overview, Qt::Key_End);
    QWidget *marks = overview->widget();
    const QList<QLabel *> captions = marks->findChildren<QLabel *>();
    // The bottom edge in the frame's coordinates, so that labels in different columns compare.
    const auto bottom = [marks](const QLabel *label) { return label->mapTo(marks, QPoint(0, label->height())).y(); };
    const QLabel *last = *std::max_element(captions.begin(), captions.end(),
                                           [&](const QLabel *a, const QLabel *b) { return bottom(a) < bottom(b); });
    EXPECT_TRUE(overview->viewport()->rect().contains(QRect(last->mapTo(overview->viewport(), QPoint()), last->size())));
    QTest::keyClick(overview, Qt::Key_Home);
    EXPECT_EQ(overview->verticalScrollBar()->value(), 0);

    OpenAnswering(Fixture("plain.kel"));
    LetTheWindowLayOut();
    // The plain backup's overview fits: no scroll range, and Tab passes the scroll area by.
    EXPECT_EQ(overview->verticalScrollBar()->maximum(), 0);
    EXPECT_NE(tabFromTheTabBar(), overview);
}

// Choosing another backup by keyboard keeps the focus where it was, so a
// keyboard or screen-reader user steps on through the backups; the wait
// screen the program shows while it reads and the password dialog come and
// go in between.
TEST_F(Viewer, ChoosingAnotherBackupByKeyboardKeepsTheFocus)
{
    // Turned on here so that the wait screen comes and goes between the key presses and must not
    // take the focus.
    m_viewer->ShowWaitScreen = true;
    QTemporaryDir elsewhere;
    // A folder holding only this backup, so typing the fixture folder is a real change of folder.
    ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", elsewhere.filePath("only.kel")));
    m_form.show();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    auto *files = Control<QComboBox>("ViewerFileCB");
    auto *folder = Control<TZqFolderSelectionComboBox>("ViewerPathEdit");
    const auto typeFolder = [folder](const QString &typed) {
        folder->setFocus(Qt::TabFocusReason);
        folder->lineEdit()->selectAll();
        QTest::keyClicks(folder->lineEdit(), typed);
    };

    struct Case
    {
        const char *name;
        QString start;                   // the backup shown first
        std::optional<QString> password; // the answer to a password dialog on the way
        std::function<void()> keys;
        QWidget *focused;
        const char *shown; // the backup shown afterwards
    };
    const Case cases[] = {
        {"DownInTheFileList", Fixture("damaged.kel"), std::nullopt,
         [files] {
             files->setFocus(Qt::TabFocusReason);
             QTest::keyClick(files, Qt::Key_Down);
         },
         files, "notzip.kel"},
        {"ADownMoreGoesOn", Fixture("notzip.kel"), std::nullopt,
         [files] {
             files->setFocus(Qt::TabFocusReason);
             QTest::keyClick(files, Qt::Key_Down);
             ASSERT_NE(QApplication::focusWidget(), nullptr);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
         },
         files, "plain.kel"},
        {"DownOntoAnEncryptedBackup", Fixture("recorded.kel"), QString::fromLatin1(viewertest::Password),
         [files] {
             files->setFocus(Qt::TabFocusReason);
             QTest::keyClick(files, Qt::Key_Down);
         },
         files, "zip20.kel"},
        {"FolderTypedAndReturn", Folder(elsewhere.path()) + "only.kel", QString::fromLatin1(viewertest::Password),
         [&typeFolder, folder] {
             typeFolder(Folder(s_folder->path()));
             QTest::keyClick(folder->lineEdit(), Qt::Key_Return);
         },
         folder, "aes.kel"},
        {"FolderTypedAndTab", Folder(elsewhere.path()) + "only.kel", QString::fromLatin1(viewertest::Password),
         [&typeFolder, folder] {
             typeFolder(Folder(s_folder->path()));
             QTest::keyClick(folder->lineEdit(), Qt::Key_Tab);
         },
         folder->FolderButton(), "aes.kel"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Every start is opened with the recorded password; only recorded.kel asks for one.
        OpenAnswering(each.start, QString::fromLatin1(viewertest::RecordedPassword));
        {
            PasswordAnswer answer(each.password);
            each.keys();
            QTest::qWait(50);
        }
        EXPECT_EQ(files->currentText(), each.shown);
        // Either the details or a hint, so the newly chosen backup was really read.
        EXPECT_TRUE(Control("ViewerPageControl")->isEnabled() || HintShown());
        QWidget *focus = QApplication::focusWidget();
        // The focus may sit on a child of the expected control, such as a combo box's line edit.
        EXPECT_TRUE(focus && (focus == each.focused || each.focused->isAncestorOf(focus)))
            << (focus ? focus->objectName().toStdString() : std::string("no control"));
        // The wait screen and the dialog must hand activation back to the main window.
        EXPECT_TRUE(QApplication::activeWindow() == &m_form);
    }
}

TEST_F(Viewer, ATestThatCannotRunSaysWhy)
{
    QTemporaryDir folder;
    QFile::copy(s_folder->path() + "/plain.kel", folder.path() + "/cut.kel");
    OpenAnswering(Folder(folder.path()) + "cut.kel");
    // The file is removed after it was opened, so the check finds nothing to read.
    QFile::remove(folder.path() + "/cut.kel");
    Click("ViewerRunCheckBt");
    const QString result = Text("ViewerCheckResultLb");
    EXPECT_TRUE(result.startsWith(GlobalString(10082) + "\nThe test could not be completed: ")) << result.toStdString();
}

TEST_F(Viewer, ACommentChangeIsWrittenIntoTheArchiveAndReadBack)
{
    QTemporaryDir folder;
    const QString host = folder.path() + "/weekly.kel";
    ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", host));
    OpenAnswering(Folder(folder.path()) + "weekly.kel");

    auto *edit = Control<QLineEdit>("ViewerCommentEdit");
    auto *save = Control<QAbstractButton>("ViewerChangeCommentBt");
    fixtures::ShowTabOf(*edit);
    EXPECT_FALSE(save->isEnabled());
    // Only blanks are typed around the stored comment; once trimmed the text is unchanged, so Save
    // stays off.
    QTest::keyClicks(edit, "  ");
    EXPECT_FALSE(save->isEnabled()) << "blanks around the stored comment change nothing";
    edit->setText("After the move to the new PC");
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // Saving turns the button off again, since the stored comment now equals the edit.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(HintShown());

    QProcess unzip;
    // unzip -z prints the archive comment, where the description holds the new comment.
    unzip.start("unzip", {"-z", host});
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_TRUE(unzip.readAllStandardOutput().contains("\"UserComment:string\"=\"After the move to the new PC\""));
    // A fresh reader shows that the change is in the file and not only in the viewer.
    TOLBackupFileReader reader;
    ASSERT_TRUE(reader.Open(Folder(folder.path()) + "weekly.kel"));
    EXPECT_EQ(reader.UserComment(), "After the move to the new PC");
}

// What a user may try on the viewer while a comment is being written.
struct ActionDuringSave
{
    const char *name;
    std::function<void(QWidget &form, fixtures::RecordingInteraction &user)> act;
};

// Adds a parameter to the Viewer fixture, so each action runs on the same setup.
class ViewerWhileSaving : public Viewer, public testing::WithParamInterface<ActionDuringSave>
{
};

TEST_P(ViewerWhileSaving, LeavesTheShownBackupAlone)
{
    QTemporaryDir folder;
    for (const char *name : {"a-first.kel", "b-shown.kel", "c-last.kel"})
        ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", folder.path() + u'/' + name));
    OpenAnswering(Folder(folder.path()) + "b-shown.kel");
    // Kept to show later that the viewer neither reopened nor switched backups.
    const TBackupFileReader *shown = m_viewer->Reader();
    m_recording.recorder().shownIds.clear();
    // Any question is answered with the first button, which in the delete test is the answer that
    // deletes; the action must be blocked, not merely declined.
    m_recording.recorder().answers = {platform::MessageDialogAnswer{1, false}};

    fixtures::ShowTabOf(*Control("ViewerCommentEdit"));
    Control<QLineEdit>("ViewerCommentEdit")->setText("Saved while the user went on");
    // Queued with a zero timer, so the action runs from the event loop while the save started by
    // the next click is still under way.
    QTimer::singleShot(0, &m_form, [this] { GetParam().act(m_form, m_recording.recorder()); });
    Click("ViewerChangeCommentBt");

    EXPECT_EQ(Control<QComboBox>("ViewerFileCB")->currentText(), "b-shown.kel");
    EXPECT_EQ(m_viewer->Reader(), shown);
    EXPECT_TRUE(Control("viewerPanel")->isVisible());
    // No message at all: a blocked action neither asks nor complains.
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty()) << m_recording.messages().join(u'\n').toStdString();
    EXPECT_FALSE(HintShown()) << Text("ViewerHintLb").toStdString();
    TOLBackupFileReader reader;
    ASSERT_TRUE(reader.Open(Folder(folder.path()) + "b-shown.kel"));
    EXPECT_EQ(reader.UserComment(), "Saved while the user went on");
    // Afterwards the viewer is usable again.
    for (const char *control : {"ViewerFileCB", "ViewerPathEdit", "ViewerDeleteBt", "ViewerRunCheckBt", "ViewerCloseBt"}) {
        fixtures::ShowTabOf(*Control(control));
        EXPECT_TRUE(Control(control)->isEnabled()) << control;
    }
}

// findChild without the fixture's expectation, for the free action lambdas, which have no fixture.
template <class T>
T *Named(QWidget &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

// Each action a user might take during a save; every one must leave the shown backup and its saved
// comment as they were.
const ActionDuringSave ActionsDuringSave[] = {
    {"PickAnotherFile",
     [](QWidget &form, fixtures::RecordingInteraction &) {
         QTest::keyClick(Named<QComboBox>(form, "ViewerFileCB"), Qt::Key_Down);
     }},
    {"TypeAnotherFolder",
     [](QWidget &form, fixtures::RecordingInteraction &) {
         QLineEdit *typed = Named<QComboBox>(form, "ViewerPathEdit")->lineEdit();
         typed->selectAll();
         // Another folder than the shown backup's, confirmed with Return.
         QTest::keyClicks(typed, "C:\\");
         QTest::keyClick(typed, Qt::Key_Return);
     }},
    {"PressDelete",
     [](QWidget &form, fixtures::RecordingInteraction &) {
         QTest::mouseClick(Named<QAbstractButton>(form, "ViewerDeleteBt"), Qt::LeftButton);
     }},
    {"StartTheTest",
     [](QWidget &form, fixtures::RecordingInteraction &) {
         auto *run = Named<QAbstractButton>(form, "ViewerRunCheckBt");
         fixtures::ShowTabOf(*run);
         QTest::mouseClick(run, Qt::LeftButton);
     }},
    {"SaveAgain",
     [](QWidget &form, fixtures::RecordingInteraction &) {
         // Typing during the save and pressing Save again must not start a second write over the
         // first.
         QTest::keyClicks(Named<QLineEdit>(form, "ViewerCommentEdit"), " and typed on");
         QTest::mouseClick(Named<QAbstractButton>(form, "ViewerChangeCommentBt"), Qt::LeftButton);
     }},
    {"GoBackToTheMainMenu",
     [](QWidget &form, fixtures::RecordingInteraction &) {
         QTest::mouseClick(Named<QAbstractButton>(form, "ViewerCloseBt"), Qt::LeftButton);
     }},
};

INSTANTIATE_TEST_SUITE_P(CommentSave, ViewerWhileSaving, testing::ValuesIn(ActionsDuringSave),
                         [](const testing::TestParamInfo<ActionDuringSave> &info) {
                             return std::string(info.param.name);
                         });

// The file list moves on to another backup while a press of Save is still
// on its way (a screen reader's press clicks about 100 ms later).
struct LateSave
{
    const char *name;
    const char *next;                // the fixture the list moves on to
    std::optional<QString> password; // the answer to its password dialog; none cancels it
    bool typeOnNext;                 // the user types a comment for it before the click lands
};

class ViewerLateSave : public Viewer, public testing::WithParamInterface<LateSave>
{
protected:
    // Reads the whole file so that its bytes can be compared before and after.
    static QByteArray Bytes(const QString &host)
    {
        QFile file(host);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << host.toStdString();
        return file.readAll();
    }
};

TEST_P(ViewerLateSave, WritesNothingIntoEitherBackup)
{
    const LateSave &late = GetParam();
    QTemporaryDir folder;
    const QString big = folder.path() + "/Big.kel";
    const QString small = folder.path() + "/Small.kel";
    ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", big));
    // Small.kel takes the content of the case's fixture and sorts after Big.kel, so one Down
    // reaches it.
    ASSERT_TRUE(QFile::copy(s_folder->path() + u'/' + late.next, small));
    const QByteArray bigBefore = Bytes(big);
    const QByteArray smallBefore = Bytes(small);
    OpenAnswering(Folder(folder.path()) + "Big.kel");

    auto *edit = Control<QLineEdit>("ViewerCommentEdit");
    auto *save = Control<QAbstractButton>("ViewerChangeCommentBt");
    auto *files = Control<QComboBox>("ViewerFileCB");
    fixtures::ShowTabOf(*edit);
    // The typed text turns Save on for Big.kel.
    edit->selectAll();
    QTest::keyClicks(edit, "Typed for Big");
    ASSERT_TRUE(save->isEnabled());
    // The focus moves to the list before the press, so the Down below goes to the list.
    files->setFocus();

    // The password dialog stays open until the click has landed.
    int asked = 0;
    QByteArray smallWhileAsked;
    QTimer dialogWatch;
    dialogWatch.setInterval(10);
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "ZipPasswordDlgForm")
            return;
        dialogWatch.stop();
        ++asked;
        // Holds the dialog open for 300 ms, so the delayed press lands while the password is
        // asked; Small.kel is read at that moment.
        QTest::qWait(300);
        smallWhileAsked = Bytes(small);
        if (!late.password) {
            QTest::mouseClick(fixtures::Child<QPushButton>(*dialog, "cancelBt"), Qt::LeftButton);
            return;
        }
        fixtures::Child<QLineEdit>(*dialog, "passEdit")->setText(*late.password);
        QTest::mouseClick(fixtures::Child<QPushButton>(*dialog, "okBt"), Qt::LeftButton);
    });
    dialogWatch.start();

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(save);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    // The press goes through the accessibility action, whose click arrives later, so the Down that
    // follows moves the list first.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::keyClick(files, Qt::Key_Down);
    ASSERT_EQ(files->currentText(), "Small.kel");
    if (late.typeOnNext) {
        fixtures::ShowTabOf(*edit);
        edit->selectAll();
        QTest::keyClicks(edit, "Typed for Small");
    }
    // Long enough for the delayed click and any dialog to finish.
    QTest::qWait(300);

    // Every fixture that these cases use other than plain.kel is encrypted.
    const bool encrypted = QString::fromLatin1(late.next) != "plain.kel";
    EXPECT_EQ(asked, encrypted ? 1 : 0);
    if (encrypted) {
        EXPECT_TRUE(smallWhileAsked == smallBefore) << "Small.kel was written while its password was asked";
    }
    EXPECT_TRUE(Bytes(small) == smallBefore) << "Small.kel was written";
    EXPECT_TRUE(Bytes(big) == bigBefore) << "Big.kel was written";
    EXPECT_EQ(files->currentText(), "Small.kel");
    fixtures::ShowTabOf(*save);
    // Save stays on only when the user typed for Small.kel, so that text is still pending rather
    // than lost or written.
    EXPECT_EQ(save->isEnabled(), late.typeOnNext) << "what was typed for Small.kel is still to be saved";
}

const LateSave LateSaves[] = {
    {"OntoAnEncryptedBackupWhileItsPasswordIsAsked", "aes.kel", QString::fromLatin1(viewertest::Password), false},
    {"OntoAnEncryptedBackupWhosePasswordIsRefused", "zip20.kel", std::nullopt, false},
    {"OntoAPlainBackupWhoseCommentIsTypedFirst", "plain.kel", std::nullopt, true},
};

INSTANTIATE_TEST_SUITE_P(CommentSave, ViewerLateSave, testing::ValuesIn(LateSaves),
                         [](const testing::TestParamInfo<LateSave> &info) { return std::string(info.param.name); });

TEST_F(Viewer, ACommentThatCannotBeWrittenLeavesTheBackupAsItWas)
{
    QTemporaryDir folder;
    const QString host = folder.path() + "/weekly.kel";
    ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", host));
    QFile original(host);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    OpenAnswering(Folder(folder.path()) + "weekly.kel");

    // The folder loses the owner's write permission, while the file keeps its own.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(folder.path() + "/probe");
    // Where a file can still be created there, as when running as root, the failure cannot be
    // produced; the folder is restored and the test skipped.
    if (probe.open(QIODevice::WriteOnly)) {
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "the folder stays writable (running as root)";
    }
    fixtures::ShowTabOf(*Control("ViewerCommentEdit"));
    Control<QLineEdit>("ViewerCommentEdit")->setText("never written");
    Click("ViewerChangeCommentBt");
    // Restored before the checks, so that QTemporaryDir can remove the folder even if an assertion
    // ends the test.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(Text("ViewerHintLb"), GlobalString(22600));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    // The viewer's reader keeps the old comment as well.
    EXPECT_EQ(m_viewer->Reader()->UserComment(), viewertest::Comment);
}

TEST_F(Viewer, DeletingMovesTheBackupToTheTrashAfterAsking)
{
    QTemporaryDir data;
    // XDG_DATA_HOME puts the trash inside the temporary folder, where Trash/files is checked
    // below.
    fixtures::ScopedEnvironment trash("XDG_DATA_HOME", data.path().toUtf8());
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", folder.path() + "/old.kel"));
    ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", folder.path() + "/new.kel"));
    OpenAnswering(Folder(folder.path()) + "old.kel");

    m_recording.recorder().shownIds.clear();
    // The second button declines, so the file stays.
    m_recording.recorder().answers = {platform::MessageDialogAnswer{2, false}};
    Click("ViewerDeleteBt");
    EXPECT_TRUE(QFile::exists(folder.path() + "/old.kel"));

    m_recording.recorder().answers = {platform::MessageDialogAnswer{1, false}};
    Click("ViewerDeleteBt");
    EXPECT_FALSE(QFile::exists(folder.path() + "/old.kel"));
    EXPECT_TRUE(QFile::exists(data.path() + "/Trash/files/old.kel"));
    EXPECT_EQ(Files(), QStringList{"new.kel"});
    // Both attempts asked with the same message.
    EXPECT_EQ(m_recording.recorder().shownIds, (QList<int>{2008, 2008}));
}

TEST_F(Viewer, TheMainMenuOpensTheViewerAndItsBackButtonReturns)
{
    Click("startViewerBt");
    EXPECT_TRUE(Control("viewerPanel")->isVisible());
    Click("ViewerCloseBt");
    EXPECT_FALSE(Control("viewerPanel")->isVisible());
    EXPECT_TRUE(Control("mainPanel")->isVisible());
}

// The viewer opens with the focus on its first control; Return and keypad
// Enter press its buttons as Space does.
TEST_F(Viewer, OpensWithTheFocusOnItsFirstControlAndEnterPressesItsButtons)
{
    // Created here as the program creates it at start; while it lives, Return and keypad Enter
    // press the focused button.
    const KeyboardButton::TEnterPressesButtons enter; // as the program sets it up
    m_form.show();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    OpenAnswering(Fixture("plain.kel"));
    EXPECT_EQ(QApplication::focusWidget(), Control("ViewerPathEdit"));

    m_recording.recorder().shownIds.clear();
    // Declining keeps the shared plain.kel in place for the other tests.
    m_recording.recorder().answers = {platform::MessageDialogAnswer{2, false}};
    auto *remove = Control<QAbstractButton>("ViewerDeleteBt");
    remove->setFocus(Qt::TabFocusReason);
    // Keypad Enter carries the keypad modifier and must still press the button.
    QTest::keyClick(remove, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(m_recording.recorder().shownIds, QList<int>{2008});
    EXPECT_TRUE(QFile::exists(s_folder->path() + "/plain.kel"));

    auto *back = Control<QAbstractButton>("ViewerCloseBt");
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Return);
    EXPECT_FALSE(Control("viewerPanel")->isVisible());
    EXPECT_TRUE(Control("mainPanel")->isVisible());
}

TEST_F(Viewer, ABackupFileOnTheCommandLineOpensInTheViewer)
{
    TBackupAppMainForm form;
    // A second argument names a backup, which the program opens in the viewer at start.
    const auto manager = StartApplication(
        form, {m_prefix.HostPath("drive_c/Program Files/Serravel/serravel.exe"), s_folder->path() + "/plain.kel"});
    EXPECT_TRUE(form.findChild<QWidget *>("viewerPanel")->isVisible());
    EXPECT_EQ(form.findChild<QComboBox *>("ViewerFileCB")->currentText(), "plain.kel");
    EXPECT_EQ(form.findChild<QLabel *>("ViewerBackupAppVersionLb")->text(), "1.2.0.0");
}

TEST(WaitScreen, DisablesTheOtherWindowsAndEnablesThemAgainWhenTheWorkThrows)
{
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    second.setEnabled(false); // stays as it was
    try {
        // The scope disables the first window and shows the wait screen; leaving the scope through
        // the exception must undo both.
        TWaitScreenScope wait(&first, true);
        EXPECT_FALSE(first.isEnabled());
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *screen = qobject_cast<TWaitScreenForm *>(window); screen && screen->isVisible()) {
                EXPECT_TRUE(screen->isEnabled());
                EXPECT_TRUE(screen->Animation->Active());
                EXPECT_EQ(screen->HeadlineLb->text(), GlobalString(2015));
                EXPECT_EQ(screen->InfoLb->text(), GlobalString(2016));
                EXPECT_GE(screen->width(), 242);
            }
        throw std::runtime_error("reading failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(first.isEnabled());
    // A window that was disabled before the scope stays disabled, so the scope restores each
    // window's earlier state.
    EXPECT_FALSE(second.isEnabled());
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TWaitScreenForm *>(window) && window->isVisible());
}

} // namespace
