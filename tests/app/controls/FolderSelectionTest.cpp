/*
 * Tests the folder combo box and the folder edit on a temporary prefix: recent folders written to
 * one registry value and read back by other boxes, damaged stored lists, typed folders, the folder
 * button and the desktop folder dialog. ScriptedFolderBrowser swaps the global browse function for
 * a lambda that records each call and pops the next scripted answer, then puts the previous
 * function back when it dies. FolderBoxes owns the prefix, the message recording, the browser and
 * the window. Members die in reverse order, so the window and its boxes go before the browser, the
 * recording and the prefix are undone.
 */
#include "app/dialogs/FolderBrowserDialog.h"
#include "app/controls/FolderButton.h"
#include "app/controls/ZqFolderSelectionComboBox.h"
#include "app/controls/ZqFolderSelectionEdit.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/RegistryValue.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every box made by Box shares this key and value, so one box's list is what the next box reads.
const QString Key = QStringLiteral("Software\\Serravel\\Serravel");
const QString Value = QStringLiteral("RecentBackupFolderList");

// Answers the folder browser from a script and records what it was asked.
class ScriptedFolderBrowser
{
public:
    // m_previous is initialised from the installer's return value, so the function in place before
    // the fixture is kept. The lambda captures this, hence the deleted copy and assignment.
    ScriptedFolderBrowser()
        : m_previous(SetBrowseForFolderFunction([this](const QString &title, const QString &start) {
            titles << title;
            starts << start;
            // An empty queue answers with an empty string, as a cancel would.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        }))
    {
    }
    // Restores the earlier function even when a test installs another one, as the dialog test
    // does.
    ~ScriptedFolderBrowser() { SetBrowseForFolderFunction(std::move(m_previous)); }
    ScriptedFolderBrowser(const ScriptedFolderBrowser &) = delete;
    ScriptedFolderBrowser &operator=(const ScriptedFolderBrowser &) = delete;

    QStringList answers; // empty answer: cancelled
    QStringList titles;
    QStringList starts;

private:
    TBrowseForFolderFunction m_previous;
};

// A window with folder boxes on it, on a throw-away prefix.
class FolderBoxes : public testing::Test
{
protected:
    TZqFolderSelectionComboBox *Box(const QString &name, int saveRecentCount = 5)
    {
        auto *box = new TZqFolderSelectionComboBox(&window);
        box->setObjectName(name);
        // The y offset grows with every child the window already has, so each new box lands below
        // the earlier ones.
        box->setGeometry(10, 10 + 40 * window.children().size(), 300, 24);
        // The count is cut to 8 bits; 0 makes a box that keeps no recent folders.
        box->SetSaveRecentCount(quint8(saveRecentCount));
        box->SetSaveRecentRegKey(Key);
        box->SetSaveRecentRegValue(Value);
        return box;
    }

    QToolButton *ButtonOf(const QString &name) const
    {
        // The button is found by the box's object name plus a fixed suffix, so boxes on one window
        // need distinct names.
        return window.findChild<QToolButton *>(name + QStringLiteral("FolderButton"));
    }

    static QStringList Items(const QComboBox &box)
    {
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    }

    // The folders the items carry, as the box keeps them.
    static QStringList KeptItems(const QComboBox &box)
    {
        QStringList folders;
        for (int i = 0; i < box.count(); ++i)
            folders << box.itemData(i).toString();
        return folders;
    }

    // Returns "<missing>" when the value is absent, so a missing value never equals an empty list.
    static QString Stored() { return RegReadString(HKEY_CURRENT_USER, Key, Value, QStringLiteral("<missing>")); }

    fixtures::TemporaryPrefix prefix;
    fixtures::ScopedRecording recording;
    ScriptedFolderBrowser browser;
    QWidget window;
};

TEST_F(FolderBoxes, RecentFoldersRoundTripThroughTheRegistryIncludingAHostPathWithABar)
{
    TZqFolderSelectionComboBox *save = Box(QStringLiteral("savePathEdit"));
    window.show();
    const QStringList chosen = {QStringLiteral("C:\\One"), QStringLiteral("C:\\Two\\"), QStringLiteral("/tmp/a|b"),
                                QStringLiteral("D:\\Four"), QStringLiteral("D:\\Five"), QStringLiteral("E:\\Six")};
    // Each click takes the next answer, so six clicks choose the six folders in order.
    browser.answers = chosen;
    for (int i = 0; i < chosen.size(); ++i)
        QTest::mouseClick(ButtonOf(QStringLiteral("savePathEdit")), Qt::LeftButton);

    // The box keeps five, so C:\One drops out. A folder already ending in its delimiter keeps just
    // one, and /tmp/a|b gains a slash.
    const QStringList newestFive = {QStringLiteral("E:\\Six\\"), QStringLiteral("D:\\Five\\"),
                                    QStringLiteral("D:\\Four\\"), QStringLiteral("/tmp/a|b/"),
                                    QStringLiteral("C:\\Two\\")};
    EXPECT_EQ(save->RecentFolders(), newestFive) << "the oldest folder dropped, every folder ends with its delimiter";
    // Shown as every place is shown: a folder of the prefix's drive in its
    // Windows form, one elsewhere as its host path, one on a drive the prefix
    // lacks as it is kept.
    const QString two = QStringLiteral("C:\\Two\\");
    const QStringList shownFive = {QStringLiteral("E:\\Six\\"), QStringLiteral("D:\\Five\\"),
                                   QStringLiteral("D:\\Four\\"), QStringLiteral("/tmp/a|b/"), two};
    EXPECT_EQ(Items(*save), shownFive);
    EXPECT_EQ(save->currentText(), QStringLiteral("E:\\Six\\"));
    // Entries are joined by bars, with one more at the end. The bar inside /tmp/a|b is stored as
    // QChar(0xF07C), so it cannot split the entry.
    EXPECT_EQ(Stored(), QStringLiteral("E:\\Six\\|D:\\Five\\|D:\\Four\\|/tmp/a") + QChar(0xF07C)
                            + QStringLiteral("b/|C:\\Two\\|"));

    // Another box on the same value shows the same folders, the one with "|" intact.
    TZqFolderSelectionComboBox *load = Box(QStringLiteral("loadPathEdit"));
    // The box reads the stored list as it is made, with no explicit load.
    EXPECT_EQ(load->RecentFolders(), newestFive);
    EXPECT_EQ(Items(*load), shownFive);
    EXPECT_EQ(load->Directory(), QStringLiteral("E:\\Six\\"));

    // Choosing a listed folder moves it to the top without repeating it.
    int changes = 0;
    QObject::connect(load, &TZqFolderSelectionComboBox::Change, [&] { ++changes; });
    load->showPopup();
    QAbstractItemView *list = load->view();
    // Three steps down from the top entry reach index 3, /tmp/a|b/, and Return selects it.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    const QStringList reordered = {QStringLiteral("/tmp/a|b/"), QStringLiteral("E:\\Six\\"),
                                   QStringLiteral("D:\\Five\\"), QStringLiteral("D:\\Four\\"),
                                   QStringLiteral("C:\\Two\\")};
    EXPECT_EQ(load->Directory(), QStringLiteral("/tmp/a|b/"));
    EXPECT_EQ(load->RecentFolders(), reordered);
    EXPECT_EQ(changes, 1);
    // The first box does not follow the value by itself; it shows the new order only after an
    // explicit reload.
    save->LoadRecentFolders();
    EXPECT_EQ(save->RecentFolders(), reordered);
    EXPECT_EQ(Items(*save), (QStringList{QStringLiteral("/tmp/a|b/"), QStringLiteral("E:\\Six\\"),
                                         QStringLiteral("D:\\Five\\"), QStringLiteral("D:\\Four\\"), two}));

    // Choosing the folder of the prefix's drive hands it on as it is kept.
    load->showPopup();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(load->view(), Qt::Key_Down);
    QTest::keyClick(load->view(), Qt::Key_Return);
    EXPECT_EQ(load->Directory(), QStringLiteral("C:\\Two\\"));
    EXPECT_EQ(load->currentText(), two);
    EXPECT_TRUE(Stored().startsWith(QStringLiteral("C:\\Two\\|/tmp/a")));
}

struct StoredListCase
{
    const char *name;
    platform::RegistryValue stored;
    QStringList expected;
};

TEST_F(FolderBoxes, DamagedOrOverlongStoredListsLoadWhatTheyCan)
{
    const QString overlong = QStringLiteral("C:\\A|C:\\B|C:\\C|C:\\D|C:\\E|");
    const QString damaged = QStringLiteral("C:\\A||C:\\A\\|C:\\Bad\x01|")
                            + QString(40000, u'x') + QStringLiteral("|C:\\B");
    // Each box keeps three, so Overlong keeps only the first three, each given a delimiter.
    // Damaged keeps C:\A and C:\B: it drops the empty entry, the repeat C:\A\, the entry with a
    // control character and the 40000-character entry, and counts the last entry without a closing
    // bar. A DWORD yields nothing.
    const StoredListCase cases[] = {
        {"MoreThanTheBoxKeeps", platform::RegistryValue::FromString(overlong),
         {QStringLiteral("C:\\A\\"), QStringLiteral("C:\\B\\"), QStringLiteral("C:\\C\\")}},
        {"EmptyRepeatedControlCharactersTooLongNoFinalBar", platform::RegistryValue::FromString(damaged),
         {QStringLiteral("C:\\A\\"), QStringLiteral("C:\\B\\")}},
        {"NotAString", platform::RegistryValue::FromDword(7), {}},
    };
    for (const StoredListCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The value is set before the box is made because the box loads it on construction. Boxes
        // from earlier cases stay on the window.
        prefix.WithValue(platform::RootKey::CurrentUser, Key, Value, c.stored);
        TZqFolderSelectionComboBox *box = Box(QString::fromLatin1(c.name), 3);
        EXPECT_EQ(box->RecentFolders(), c.expected);
        EXPECT_EQ(KeptItems(*box), c.expected);
        // The DWORD case has no list to compare, so only the string cases check the rewritten
        // value.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(Stored(), c.expected.join(u'|') + u'|') << "the list is written back clean";
        }
    }
}

TEST_F(FolderBoxes, ABoxThatKeepsNoRecentFoldersNeitherReadsNorWritesThem)
{
    prefix.WithValue(platform::RootKey::CurrentUser, Key, Value,
                     platform::RegistryValue::FromString(QStringLiteral("C:\\Kept|")));
    // A count of 0 loads nothing, even though C:\Kept| is stored.
    TZqFolderSelectionComboBox *box = Box(QStringLiteral("ViewerPathEdit"), 0);
    EXPECT_EQ(box->count(), 0);
    EXPECT_TRUE(box->Directory().isEmpty());

    box->SetDirectory(QStringLiteral("C:\\Chosen"));
    EXPECT_EQ(Stored(), QStringLiteral("C:\\Kept|"));
    EXPECT_EQ(box->Directory(), QStringLiteral("C:\\Chosen\\"));
    EXPECT_EQ(box->currentText(), QStringLiteral("C:\\Chosen\\")) << "the chosen folder is still shown";

    // Asked to read its recent folders again, it still shows the folder it hands on.
    box->LoadRecentFolders();
    EXPECT_EQ(box->Directory(), QStringLiteral("C:\\Chosen\\"));
    EXPECT_EQ(box->currentText(), QStringLiteral("C:\\Chosen\\"));
    // After the reload, the only item is the chosen folder.
    EXPECT_EQ(Items(*box), QStringList{QStringLiteral("C:\\Chosen\\")});
}

// A box the user may type into takes a typed folder as typed, in either form,
// and shows it as every place is shown.
TEST_F(FolderBoxes, AFolderTypedIntoAnEditableBoxIsTakenAsTyped)
{
    prefix.WithValue(platform::RootKey::CurrentUser, Key, Value,
                     platform::RegistryValue::FromString(QStringLiteral("C:\\Kept\\|")));
    TZqFolderSelectionComboBox *box = Box(QStringLiteral("ViewerPathEdit"));
    box->setEditable(true);
    window.show();
    EXPECT_EQ(box->currentText(), QStringLiteral("C:\\Kept\\"));
    // The host path under drive_c is kept as typed but shown in its C: form. The lowercase drive
    // letter is kept and shown unchanged. Every kept folder gains its delimiter.
    const struct
    {
        QString typed;
        QString kept;
        QString shown;
    } cases[] = {{QStringLiteral("D:\\Typed"), QStringLiteral("D:\\Typed\\"), QStringLiteral("D:\\Typed\\")},
                 {QStringLiteral("/srv/backups"), QStringLiteral("/srv/backups/"), QStringLiteral("/srv/backups/")},
                 {prefix.HostPath("drive_c/Typed"), prefix.HostPath("drive_c/Typed/"), QStringLiteral("C:\\Typed\\")},
                 {QStringLiteral("c:\\typed here"), QStringLiteral("c:\\typed here\\"),
                  QStringLiteral("c:\\typed here\\")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Selecting all first makes the typed text replace the previous folder rather than extend
        // it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), c.typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(box->Directory(), c.kept);
        EXPECT_EQ(box->RecentFolders().first(), c.kept);
        EXPECT_EQ(box->currentText(), c.shown);
    }
    // Four typed folders plus the stored one fill the default five, so the stored folder is still
    // last.
    EXPECT_EQ(box->RecentFolders().last(), QStringLiteral("C:\\Kept\\"));
}

TEST_F(FolderBoxes, FolderButtonCancelAndTheNoEmptyFolderOption)
{
    QTemporaryDir folders;
    ASSERT_TRUE(QDir(folders.path()).mkdir(QStringLiteral("empty")));
    ASSERT_TRUE(QDir(folders.path()).mkdir(QStringLiteral("full")));
    QFile file(folders.filePath(QStringLiteral("full/report.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString empty = folders.filePath(QStringLiteral("empty"));
    const QString full = folders.filePath(QStringLiteral("full"));

    auto *edit = new TZqFolderSelectionEdit(&window);
    edit->setObjectName(QStringLiteral("TargetEdit"));
    edit->setGeometry(10, 10, 300, 22);
    edit->SetDlgCaption(QStringLiteral("Choose the target folder"));
    // With this option set, a folder that holds files or folders is refused.
    edit->SetOptions(TFolderSelectionOption::fsoNoEmptyFolderSelection);
    window.show();
    QToolButton *button = ButtonOf(QStringLiteral("TargetEdit"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Select folder"));
    EXPECT_EQ(button->geometry(), QRect(310, 10, 24, 22)) << "right of the edit, as high, two pixels wider";

    browser.answers = {QString()};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(edit->Directory().isEmpty()) << "cancelled";
    EXPECT_EQ(browser.titles, QStringList{QStringLiteral("Choose the target folder")});
    EXPECT_EQ(browser.starts, QStringList{GetDesktopFolder()}) << "no folder yet: the default one";

    browser.answers = {empty};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->Directory(), empty + u'/');
    EXPECT_EQ(edit->text(), empty + u'/');

    browser.answers = {full};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->Directory(), empty + u'/') << "a folder that is not empty is refused";
    EXPECT_EQ(browser.starts.last(), empty + u'/') << "the browser starts in the current folder";
    // The refusal shows exactly one message box, its text naming the folder with its delimiter and
    // using CR LF line breaks.
    ASSERT_EQ(recording.recorder().boxes.size(), 1);
    EXPECT_EQ(recording.recorder().boxes[0].messageId, 4500);
    EXPECT_EQ(recording.recorder().boxes[0].text,
              QStringLiteral("The selected directory\r\n\r\n") + full
                  + QStringLiteral("/\r\n\r\nis not empty. Please select a directory which contains no other files "
                                   "or folders or create a new directory."));
}

// The desktop's folder dialog opens at the folder the edit shows, or at the
// nearest folder above it while that is not made yet; the edit keeps the
// chosen folder as the dialog returned it and shows it in its Windows form.
TEST_F(FolderBoxes, TheFolderDialogOpensWhereTheEditPointsAndTheEditShowsTheChosenPlace)
{
    // Replaces the scripted browser with the real dialog; the fixture's destructor still restores
    // the function that was in place before it.
    SetBrowseForFolderFunction(BrowseForFolderWithDialog);
    const QString chosen = prefix.HostPath("drive_c/users/Public/Backups/Chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    auto *edit = new TZqFolderSelectionEdit(&window);
    edit->setObjectName(QStringLiteral("TargetEdit"));
    edit->setGeometry(10, 10, 300, 22);
    // The last folder in this path is never made, so the dialog should open at its parent,
    // Backups.
    edit->SetDirectory(QStringLiteral("C:\\users\\Public\\Backups\\Outlook\\"));
    window.show();

    QString opened;
    // The script's one step records where the dialog opened, points it at the chosen folder and
    // accepts it.
    const fixtures::ModalScript user({[&](QDialog &dialog) {
        auto &files = dynamic_cast<QFileDialog &>(dialog);
        opened = files.directory().absolutePath();
        files.setDirectory(chosen);
        static_cast<QDialog &>(files).accept();
    }});
    QTest::mouseClick(ButtonOf(QStringLiteral("TargetEdit")), Qt::LeftButton);
    EXPECT_EQ(user.stepsRun, 1);
    EXPECT_EQ(opened, prefix.HostPath("drive_c/users/Public/Backups"));
    EXPECT_EQ(edit->text(), QStringLiteral("C:\\users\\Public\\Backups\\Chosen\\"));
    // Directory keeps the host path the dialog returned, with a slash added.
    EXPECT_EQ(edit->Directory(), chosen + u'/');
}

} // namespace
