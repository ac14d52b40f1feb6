/*
 * Tests the options dialog the way a user meets it: the program is started on a shared sample
 * machine, the dialog is opened from the main menu, and each test drives it from inside its modal
 * loop. A test stores registry values first, then checks what the pages show, clicks and types,
 * and reads back what OK, Cancel or the program's exit wrote to the application key. Registering
 * file types is checked through the desktop files written below the sample prefix, and writing is
 * made to fail by replacing folders with plain files. Message boxes and message ids go to a
 * recording interaction, and folder browsing and shell opening are replaced by lambdas.
 */
#include "OptionsTestSupport.h"

#include "app/controls/FolderButton.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/TabBarAccessible.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "app/options/KelOptionsFormUnit.h"
#include "app/options/OptionsManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/StartApplication.h"
#include "fixtures/FakeAddOn.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/ScopedEnvironment.h"
#include "fixtures/ShownTab.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/FileTypes.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace optionstest;
using platform::RegistryValue;

// Every value and subkey below a key, for comparing before and after.
QString Describe(const platform::RegistryKey &key)
{
    QString text = key.Name() + u'\n';
    // Lists the key's own values, one line each with name, type and hex data, then appends each
    // subkey's description recursively, so two snapshots compare equal only if nothing below the
    // key changed.
    for (const auto &value : key.Values())
        text += QStringLiteral("  %1 %2 %3\n").arg(value.name).arg(value.value.type).arg(QString::fromLatin1(value.value.data.toHex()));
    for (const auto &subkey : key.Subkeys())
        text += Describe(*subkey);
    return text;
}

// The average of a picture's pixels, transparency weighted as it is drawn.
QColor MeanColour(const QImage &picture)
{
    // Premultiplied pixels carry colour already scaled by alpha, so a half-transparent white pixel
    // adds about half of 255 to each colour sum, as it looks when drawn.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 sums[4] = {};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
            sums[3] += qAlpha(pixel);
        }
    // At least one, so an empty image gives transparent black instead of a division by zero.
    const qint64 count = qMax<qint64>(1, qint64(image.width()) * image.height());
    return QColor::fromRgb(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count), int(sums[3] / count));
}

// A picture of the program's resources, installed below the user's icon
// theme at every size the desktop asks for.
void ExpectInstalledAtEverySize(const QString &dataHome, const QString &file, const char *picture)
{
    // The reference is the skin picture's own mean colour; it must be valid and not fully
    // transparent, or a missing icon could match it.
    const QColor expected = MeanColour(LoadSkinPicture(picture));
    ASSERT_TRUE(expected.isValid() && expected.alpha() > 0) << picture;
    // For each size, the file is read from the theme's folder for that size, for example
    // icons/hicolor/48x48/, and it must be exactly that size.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(testing::Message() << qPrintable(file) << " at " << size << " pixels");
        const QImage icon(dataHome + QStringLiteral("/icons/hicolor/%1x%1/").arg(size) + file);
        EXPECT_EQ(icon.size(), QSize(size, size));
        const QColor colour = MeanColour(icon);
        // Each of the four channels may differ from the reference by at most 6, so a scaled copy
        // of the same picture passes and a different picture does not.
        for (const auto &[channel, wanted] : {std::pair{colour.red(), expected.red()}, {colour.green(), expected.green()},
                                              {colour.blue(), expected.blue()}, {colour.alpha(), expected.alpha()}})
            EXPECT_NEAR(channel, wanted, 6);
    }
}

QString AppKeyContents()
{
    // An empty string when the key does not exist, so a before-and-after comparison also notices
    // the key being created.
    const auto snapshot = platform::RegistryStore::Instance().Snapshot(platform::RootKey::CurrentUser, AppKey);
    return snapshot ? Describe(*snapshot) : QString();
}

// The dialog opened from the main menu of the program started on the sample machine.
class OptionsDialog : public testing::Test
{
protected:
    // The sample machine is built once for the suite and reset before each test.
    static void SetUpTestSuite() { SharedSampleMachine::Create(); }
    static void TearDownTestSuite() { SharedSampleMachine::Destroy(); }
    void SetUp() override { SharedSampleMachine::Reset(); }

    void Start()
    {
        // Starts the program with the sample program as its argument and this test's options form,
        // then clears the recorder so messages from startup are not counted.
        m_app = StartApplication(m_mainForm, {SharedSampleMachine::Program()}, &m_optionsForm);
        m_user.boxes.clear();
        m_user.shownIds.clear();
    }

    // Valid only after Start, because m_app is empty until then.
    TBackupOptionsManager &Manager() { return *m_app->OptionsManager(); }

    // Opens the dialog through the program menu and hands it to `whileOpen`
    // from inside its modal loop; the dialog is cancelled afterwards if the
    // steps left it open.
    void WithDialog(const std::function<void(TBackupAppOptionsForm &)> &whileOpen)
    {
        bool ran = false;
        // trigger() below does not return until the dialog closes, so the steps run from this
        // timer, which fires every 5 ms inside the dialog's modal loop.
        QTimer poll;
        poll.setInterval(5);
        // Loading may process events before the dialog shows: wait for it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = qobject_cast<TBackupAppOptionsForm *>(QApplication::activeModalWidget());
            // Keeps waiting until the active modal widget is the options form and is visible.
            if (!form || !form->isVisible())
                return;
            poll.stop();
            whileOpen(*form);
            ran = true;
            // Rejects a dialog the steps left open so that trigger() can return; without this the
            // test would hang.
            if (form->isVisible())
                form->reject();
        });
        poll.start();
        m_mainForm.ProgramMenuOptionsBt->trigger();
        poll.stop();
        // ran stays false when the menu action returned without the form ever showing.
        EXPECT_TRUE(ran) << "the options dialog did not open";
    }

    template <typename Widget>
    static Widget *Child(TBackupAppOptionsForm &form, const char *name)
    {
        auto *widget = form.findChild<Widget *>(QString::fromLatin1(name));
        // A missing child counts as a failure, but the null pointer is still returned, so callers
        // must check it before use.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void Click(QWidget *widget)
    {
        // Makes the control's page current first, so the click reaches a shown widget.
        fixtures::ShowTabOf(*widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
    }

    static void Retype(QWidget *edit, const QString &text)
    {
        // Ctrl+A and Delete empty the field, so the typed text replaces the old value; this works
        // for line edits and spin boxes alike.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    fixtures::ScopedRecording m_recording;
    // Declared after m_recording, so the reference binds to a recording that already exists.
    fixtures::RecordingInteraction &m_user = m_recording.recorder();
    TBackupAppMainForm m_mainForm;
    // Takes the main form as its parent, so m_mainForm must be declared before it.
    TKelOptionsForm m_optionsForm{&m_mainForm};
    // Declared last, so it is destroyed first while both forms still exist; resetting it early
    // runs the program's exit inside a test.
    std::unique_ptr<TBackupAppManager> m_app;
};

TEST_F(OptionsDialog, EveryPageHoldsItsNamedControls)
{
    // Each page in tab order, with its object name and the controls that must be found below it.
    const std::vector<std::pair<const char *, std::vector<const char *>>> pages = {
        {"FilesTab",
         {"filesLabel1", "RegBackupFileExtBt", "RegParamFileExtBt", "filesLabel2", "OpenFileInViewerRB",
          "OpenFileInRestoreRb"}},
        {"FoldersTab",
         {"foldersLabel1", "TempDirEdit", "TempDirEditFolderButton", "foldersLabel2", "DefaultBackupDirEdit",
          "DefaultBackupDirEditFolderButton", "DefaultRestoreDirEdit", "DefaultRestoreDirEditFolderButton"}},
        {"SecurityTab", {"securityLabel1", "DoCRCCheckCB", "securityLabel2", "DoEncryptionCB"}},
        {"AutoBackupTab",
         {"autoBackupLabel1", "DoSilenteBackupCB", "autoBackupLabel2", "DoDeleteAgeCB", "DeleteAgeSE",
          "DoDeleteCountCB", "DeleteCountSE"}},
        {"UpdatesTab",
         {"updatesLabel1", "DoUpdateSearchCB", "SearchIntervalSE", "updatesLabel2", "UseProxySettingsCB",
          "ProxyNameEdit", "proxyPortEdit", "ProxyUsernameEdit", "ProxyPasswordEdit"}},
        {"CompressionTab", {"compressionLevelLb", "CompressionLevelTB", "compressionLevelCapLb", "compressionHintLb"}},
        {"MessagesTab",
         {"messagesInfoLb", "ShowAppActiveMsgCB", "ShowOverrideBackupMsgCB", "ShowOverrideExistingMsgCB",
          "ShowConfirmCancelMsgCB", "showParamfileInfoPageCB", "RestoreMessagesBt"}},
        {"AddOnTab",
         {"addOnLabel1", "addOnInstalledCapLb", "addOnVersionCapLb", "addOnRunningCapLb", "AddOnIsInstalledLb",
          "AddOnVersionLb", "AddOnIsActiveLb", "AddOnDoAutoRunCB", "AddOnStartBt"}},
        {"quickBackupTab", {"HTMLabel1", "AktivateQuickBackupOptionsCB"}},
    };
    // Tab captions in the same order as the pages.
    const QStringList captions = {"Files",   "Folders",  "Security", "Automatic Backup", "Updates",
                                  "Compression", "Messages/Notifications", "Brisamel", "Quick backup"};
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        EXPECT_EQ(form.windowTitle(), "Options");
        auto *pageControl = Child<QTabWidget>(form, "PageControl");
        // At least 480 wide, and as wide as its nine tabs need.
        EXPECT_EQ(form.height(), 369);
        // The height is fixed and the width only has a lower bound, because the tab bar's wanted
        // width must fit inside the page control.
        EXPECT_GE(form.width(), 480);
        EXPECT_LE(pageControl->tabBar()->sizeHint().width(), pageControl->width());
        // The dialog opens on the first page.
        EXPECT_EQ(pageControl->currentWidget()->objectName(), "FilesTab");
        ASSERT_EQ(pageControl->count(), int(pages.size()));
        for (int index = 0; index < pageControl->count(); ++index) {
            QWidget *page = pageControl->widget(index);
            EXPECT_EQ(page->objectName(), pages[std::size_t(index)].first);
            EXPECT_EQ(pageControl->tabText(index), captions[index]);
            for (const char *name : pages[std::size_t(index)].second) {
                QWidget *control = Child<QWidget>(form, name);
                // control && keeps a missing name, which Child has already reported, from being
                // dereferenced.
                EXPECT_TRUE(control && page->isAncestorOf(control)) << name << " on " << pages[std::size_t(index)].first;
            }
        }
        // Child reports any of these buttons that is missing; the pointer it returns is not needed
        // here.
        for (const char *name : {"HelpImg", "btOK", "cancelBt"})
            Child<QWidget>(form, name);

        // Every named button, line edit, spin box or slider needs an accessible name that is not
        // blank and has no leading, trailing or doubled blanks; Qt's internal children, named
        // qt_..., are skipped.
        for (QWidget *control : form.findChildren<QWidget *>()) {
            const bool operable = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                                  || qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QSlider *>(control);
            if (!operable || control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr);
            // Named as the user reads the control: the blanks that make room
            // for a spin box in a caption, or pad its end, are not read.
            const QString name = accessible->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty()) << control->objectName().toStdString();
            EXPECT_EQ(name, name.simplified()) << control->objectName().toStdString();
        }
        // The caption holds a run of blanks that leaves room for a spin box, checked below, and
        // the accessible name collapses the run to one blank.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(form.DoDeleteAgeCB)->text(QAccessible::Name),
                  "Delete backups older than days.");
        // The button's caption ends in a blank, as checked in the file type test, and the
        // accessible name drops it.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(form.RegParamFileExtBt)->text(QAccessible::Name),
                  "Register parameter file (*.kep)");

        EXPECT_EQ(form.filesLabel1->text(),
                  "For backup files (*.kel) to open and parameter files (*.kep) to run their automatic backup with a "
                  "double click, these file extensions have to be registered with the system.");
        EXPECT_EQ(form.ShowAppActiveMsgCB->text(), "Display warning when Outlook is active");
        EXPECT_EQ(form.ShowOverrideExistingMsgCB->text(),
                  "Display warning when existing Outlook-data is going to be overwritten");
        EXPECT_EQ(form.DoDeleteAgeCB->text(), "Delete backups older than                   days.");
        EXPECT_EQ(form.addOnVersionCapLb->text(), "Version:");
        EXPECT_EQ(form.addOnRunningCapLb->text(), "Started:");
        EXPECT_EQ(form.ProxyPasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(form.TempDirEdit->Caption(), "Temporary target folder:");
        EXPECT_EQ(form.DefaultBackupDirEdit->Caption(), "Target folder");
        EXPECT_EQ(form.DefaultRestoreDirEdit->Caption(), "Restoration");
    });
}

// A tab says it has the focus only while its tab bar has it and is shown:
// not once another control took the focus, nor after the dialog closed. The
// tabs keep their captions as names, their role and their press action.
TEST_F(OptionsDialog, ATabReportsTheFocusOnlyWhileItsShownTabBarHasIt)
{
    // Installed before the program starts and the dialog is opened.
    InstallTabBarAccessibility();
    Start();
    // Indexes of the tabs whose accessible state reports focus; an empty list means no tab does.
    const auto focusedTabs = [](QTabBar &tabs) {
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(&tabs);
        QList<int> focused;
        for (int index = 0; index < tabs.count(); ++index) {
            if (bar->child(index)->state().focused)
                focused << index;
        }
        return focused;
    };
    // A QPointer becomes null if the tab bar is deleted, so the checks after closing can tell a
    // hidden bar from a destroyed one.
    QPointer<QTabBar> tabBar;
    WithDialog([&](TBackupAppOptionsForm &form) {
        tabBar = form.PageControl->tabBar();
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabBar.data());
        ASSERT_EQ(bar->role(), QAccessible::PageTabList);
        EXPECT_EQ(bar->text(QAccessible::Name), "Options");
        // Indexes 0 to count-1 must address the tabs themselves.
        ASSERT_GE(bar->childCount(), tabBar->count()) << "the tabs first, then the bar's own buttons";
        for (int index = 0; index < tabBar->count(); ++index) {
            QAccessibleInterface *tab = bar->child(index);
            EXPECT_EQ(tab->role(), QAccessible::PageTab);
            EXPECT_EQ(tab->text(QAccessible::Name), tabBar->tabText(index));
            EXPECT_EQ(bar->indexOfChild(tab), index);
            EXPECT_EQ(tab->parent(), bar);
            // Only the first tab is selected when the dialog opens.
            EXPECT_EQ(tab->state().selected, index == 0);
        }

        // The form must be the active window before its tab bar can hold keyboard focus.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(tabBar.data(), Qt::LeftButton, {}, tabBar->tabRect(1).center());
        ASSERT_TRUE(tabBar->hasFocus());
        EXPECT_EQ(focusedTabs(*tabBar), QList<int>{1});
        EXPECT_EQ(bar->focusChild(), bar->child(1));

        // Pressing tab 4 through its accessible action switches to the Updates page and moves the
        // focus report to that tab.
        bar->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(form.PageControl->currentWidget(), form.UpdatesTab);
        EXPECT_EQ(focusedTabs(*tabBar), QList<int>{4});
        EXPECT_TRUE(bar->child(4)->state().selected);

        // Tab passes keyboard focus to the next control; after that, no tab may report focus, and
        // the bar's focus child, if any, must not be a tab.
        QTest::keyClick(tabBar.data(), Qt::Key_Tab);
        ASSERT_FALSE(tabBar->hasFocus());
        EXPECT_EQ(focusedTabs(*tabBar), QList<int>{});
        const QAccessibleInterface *focus = bar->focusChild();
        EXPECT_TRUE(!focus || focus->role() != QAccessible::PageTab);

        // The bar takes the focus back before the dialog is rejected, so the checks below show
        // that a hidden bar reports no focused tab even though it had the focus when it closed.
        tabBar->setFocus();
        form.reject();
    });
    ASSERT_TRUE(tabBar);
    ASSERT_FALSE(tabBar->isVisible());
    EXPECT_EQ(focusedTabs(*tabBar), QList<int>{});
    // The closed dialog's tabs report themselves invisible.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(tabBar.data())->child(4)->state().invisible);
}

TEST_F(OptionsDialog, ShowsTheStoredValuesAndOkWritesTheCheckedOnes)
{
    // Stored before the program starts so the dialog loads them; 10256 under the messages key is
    // the remembered answer that shows ShowAppActiveMsgCB unchecked.
    Store("CompressionLevel", RegistryValue::FromDword(7));
    Store("DeleteCount", RegistryValue::FromDword(300));
    Store("ProxyPort", RegistryValue::FromDword(8080));
    Store("10256", RegistryValue::FromDword(0), MessagesKey);
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        EXPECT_EQ(form.CompressionLevelTB->value(), 0);
        EXPECT_EQ(form.compressionLevelCapLb->text(), "0");
        EXPECT_EQ(form.compressionHintLb->text(), "No Compression / Very high speed");
        EXPECT_EQ(form.DeleteCountSE->value(), 300);
        // Values that were never stored show defaults, such as 30 here and 90 for the search
        // interval.
        EXPECT_EQ(form.DeleteAgeSE->value(), 30);
        EXPECT_EQ(form.SearchIntervalSE->value(), 90);
        EXPECT_EQ(form.proxyPortEdit->text(), "8080");
        EXPECT_FALSE(form.ProxyNameEdit->isEnabled()) << "proxy settings are off";
        EXPECT_FALSE(form.ShowAppActiveMsgCB->isChecked()) << "its answer is remembered";
        EXPECT_TRUE(form.ShowOverrideBackupMsgCB->isChecked());
        EXPECT_TRUE(form.OpenFileInViewerRB->isChecked());
        EXPECT_TRUE(form.AktivateQuickBackupOptionsCB->isChecked());
        EXPECT_EQ(form.TempDirEdit->Directory(), GetTempFolder());
        EXPECT_EQ(form.DefaultBackupDirEdit->Directory(), GetMyDocumentsFolder() + "Backups\\");
        EXPECT_EQ(form.DefaultRestoreDirEdit->Directory(), GetMyDocumentsFolder() + "Backups\\");

        form.PageControl->setCurrentWidget(form.FoldersTab);
        // Replaces the folder browser with one that returns a fixed path, and restores the
        // previous browser right after the click.
        const TBrowseForFolderFunction previous =
            SetBrowseForFolderFunction([](const QString &, const QString &) { return QStringLiteral("D:\\Neu"); });
        Click(form.DefaultBackupDirEdit->FolderButton());
        SetBrowseForFolderFunction(previous);
        // The picked path gains a trailing backslash: D:\Neu becomes D:\Neu\.
        EXPECT_EQ(form.DefaultBackupDirEdit->Directory(), "D:\\Neu\\");

        form.PageControl->setCurrentWidget(form.MessagesTab);
        // Checks the box that was unchecked; after OK its remembered answer 10256 must be gone.
        Click(form.ShowAppActiveMsgCB);
        form.PageControl->setCurrentWidget(form.CompressionTab);
        form.CompressionLevelTB->setFocus();
        // End moves the slider to its maximum, which the hint calls level 2 and OK stores as 2.
        QTest::keyClick(form.CompressionLevelTB, Qt::Key_End);
        EXPECT_EQ(form.compressionHintLb->text(), "Low Compression - Level 2");
        form.PageControl->setCurrentWidget(form.SecurityTab);
        Click(form.DoEncryptionCB);
        form.PageControl->setCurrentWidget(form.FilesTab);
        Click(form.OpenFileInRestoreRb);
        form.PageControl->setCurrentWidget(form.quickBackupTab);
        Click(form.AktivateQuickBackupOptionsCB);
        form.PageControl->setCurrentWidget(form.AutoBackupTab);
        // Unchecking the age box disables its spin box.
        Click(form.DoDeleteAgeCB);
        EXPECT_FALSE(form.DeleteAgeSE->isEnabled());
        Retype(form.DeleteCountSE, "250");
        form.PageControl->setCurrentWidget(form.UpdatesTab);
        Click(form.UseProxySettingsCB);
        ASSERT_TRUE(form.ProxyNameEdit->isEnabled());
        Retype(form.ProxyNameEdit, "proxy.example.com");
        // A port that is not a number, which OK stores as 0.
        Retype(form.proxyPortEdit, "abc");
        Retype(form.ProxyUsernameEdit, "me");
        Retype(form.ProxyPasswordEdit, "s3cret");
        Click(form.btOK);
    });
    // OK closed the dialog and wrote the options below.
    EXPECT_FALSE(m_optionsForm.isVisible());
    EXPECT_FALSE(Stored("10256", MessagesKey)) << "switched on: its dialog shows again";
    const std::pair<const char *, RegistryValue> expected[] = {
        {"DefaultBackupFolder", RegistryValue::FromString("D:\\Neu\\")},
        {"ShowAppActiveMsg", RegistryValue::FromDword(1)},
        {"CompressionLevel", RegistryValue::FromDword(2)},
        {"DoEnctyption", RegistryValue::FromDword(1)},
        {"OpenInViewer", RegistryValue::FromDword(0)},
        {"AllwaysDoManualBackup", RegistryValue::FromDword(1)},
        {"DoDeleteAge", RegistryValue::FromDword(0)},
        {"DeleteCount", RegistryValue::FromDword(250)},
        {"UseProxySettings", RegistryValue::FromDword(1)},
        {"ProxyName", RegistryValue::FromString("proxy.example.com")},
        {"ProxyPort", RegistryValue::FromDword(0)},
        {"ProxyUsername", RegistryValue::FromString("me")},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(Stored(name), value) << name;
    // The password is stored as binary data, while the manager's options keep it as it was typed.
    EXPECT_EQ(Stored("ProxyPassword")->type, platform::RegBinary);
    EXPECT_EQ(Manager().Options().UpdateSearch.ProxyPassword, "s3cret");
}

// The folder fields show the folders the program fills in itself and a
// folder picked in the folder dialog (a host path) in their Windows form; the
// picked one is stored as the options store every folder, a Windows path of
// the prefix.
TEST_F(OptionsDialog, FolderFieldsShowAndStoreWindowsPaths)
{
    // A folder on the prefix's C drive, given as a host path; the browser lambda returns this host
    // path.
    const QString picked = SharedSampleMachine::Prefix().HostPath("drive_c/users/Public/Picked");
    ASSERT_TRUE(QDir().mkpath(picked));
    QStringList starts;
    // Records each start folder the dialog passes to the browser and answers with the picked
    // folder.
    const TBrowseForFolderFunction previous = SetBrowseForFolderFunction([&](const QString &, const QString &start) {
        starts << start;
        return picked;
    });
    // One folder field: its edit's object name, its registry value name and the Windows path the
    // program fills in by default.
    struct Field
    {
        const char *edit;
        const char *value;
        QString storedDefault;
    };
    const Field fields[] = {
        {"TempDirEdit", "TempFolder", GetTempFolder()},
        {"DefaultBackupDirEdit", "DefaultBackupFolder", GetMyDocumentsFolder() + "Backups\\"},
        {"DefaultRestoreDirEdit", "DefaultRestoreFolder", GetMyDocumentsFolder() + "Backups\\"},
    };
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        form.PageControl->setCurrentWidget(form.FoldersTab);
        for (const Field &field : fields) {
            SCOPED_TRACE(field.edit);
            auto *edit = Child<TZqLabeledFolderSelectionEdit>(form, field.edit);
            // Each default is shown as a Windows path on drive C.
            ASSERT_TRUE(field.storedDefault.startsWith(u'C'));
            EXPECT_EQ(edit->text(), field.storedDefault);
            starts.clear();
            Click(edit->FolderButton());
            ASSERT_EQ(starts.size(), 1);
            // Compared as host paths: the start folder must be the shown folder or one of its
            // parents.
            EXPECT_TRUE(platform::HostPath(field.storedDefault).startsWith(platform::HostPath(starts.first())))
                << "the dialog opens at the shown folder or the nearest one above it";
            // The field shows the picked host path in its Windows form, with a trailing backslash.
            EXPECT_EQ(edit->text(), QStringLiteral("C:\\users\\Public\\Picked\\"));
        }
        Click(form.btOK);
    });
    // Restored only after the dialog closed and the options were written.
    SetBrowseForFolderFunction(previous);
    // Each of the three values is stored as the Windows path of the picked folder plus a
    // backslash.
    for (const Field &field : fields)
        EXPECT_EQ(Stored(field.value), RegistryValue::FromString(platform::WindowsPath(picked) + u'\\')) << field.value;
    EXPECT_EQ(platform::WindowsPath(picked), "C:\\users\\Public\\Picked");
}

TEST_F(OptionsDialog, CancelWritesNothingAlsoAfterAllMessagesWereEnabled)
{
    // Remembered answers and a switched-off message that Cancel must leave in place.
    Store("ShowOverrideBackupMsg", RegistryValue::FromDword(0));
    Store("10256", RegistryValue::FromDword(0), MessagesKey);
    Store("10301", RegistryValue::FromDword(0), MessagesKey);
    Start();
    // Snapshot of the whole application key and of the loaded options, both compared after Cancel.
    const QString before = AppKeyContents();
    const TBackupAppOptions loaded = Manager().Options();
    WithDialog([&](TBackupAppOptionsForm &form) {
        Click(form.DoCRCCheckCB);
        form.PageControl->setCurrentWidget(form.MessagesTab);
        // RestoreMessagesBt checks every message box on this page and leaves the other pages as
        // they are.
        Click(form.RestoreMessagesBt);
        for (QCheckBox *box : {form.ShowAppActiveMsgCB, form.ShowOverrideBackupMsgCB, form.ShowOverrideExistingMsgCB,
                               form.ShowConfirmCancelMsgCB, form.showParamfileInfoPageCB})
            EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(form.DoCRCCheckCB->isChecked()) << "changes on other pages stay";
        Click(form.cancelBt);
    });
    EXPECT_EQ(AppKeyContents(), before);
    EXPECT_EQ(Manager().Options(), loaded);

    // Destroying the app runs its save at exit; the remembered answer and the switched-off message
    // must survive it.
    m_app.reset();
    EXPECT_EQ(Stored("10301", MessagesKey), RegistryValue::FromDword(0)) << "nor does the save at exit forget it";
    EXPECT_EQ(Stored("ShowOverrideBackupMsg"), RegistryValue::FromDword(0));
}

TEST_F(OptionsDialog, EnablingAllMessagesForgetsEveryRememberedAnswerOnOk)
{
    Store("ShowParamfileInfoPage", RegistryValue::FromDword(0));
    Store("10256", RegistryValue::FromDword(0), MessagesKey);
    Store("10301", RegistryValue::FromDword(0), MessagesKey);
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        form.PageControl->setCurrentWidget(form.MessagesTab);
        Click(form.RestoreMessagesBt);
        Click(form.btOK);
    });
    // OK after RestoreMessagesBt deletes the whole messages key, not only its values, and stores
    // every message option as 1.
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, MessagesKey));
    for (const char *name : {"ShowAppActiveMsg", "ShowOverrideBackupMsg", "ShowOverrideExistingMsg",
                             "ShowConfirmCancelMsg", "ShowParamfileInfoPage"})
        EXPECT_EQ(Stored(name), RegistryValue::FromDword(1)) << name;
}

TEST_F(OptionsDialog, FileTypeButtonsSayWhatTheyDidOrWhyNot)
{
    Start();
    const QString dataHome = SharedSampleMachine::Prefix().DataHome();
    // A file manager names each type for what it is.
    const auto package = [&](const QString &type) {
        // Reads the type's package file from the prefix's mime packages, or returns an empty
        // string if the file cannot be opened.
        QFile file(dataHome + "/mime/packages/serravel-serravel." + type + ".xml");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    WithDialog([&](TBackupAppOptionsForm &form) {
        EXPECT_EQ(form.RegBackupFileExtBt->text(), "Register backup file (*.kel)");
        EXPECT_EQ(form.RegParamFileExtBt->text(), "Register parameter file (*.kep) ");
        Click(form.RegBackupFileExtBt);
        // After a successful registration the button is disabled and says so, and no message box
        // appears.
        EXPECT_FALSE(form.RegBackupFileExtBt->isEnabled());
        EXPECT_EQ(form.RegBackupFileExtBt->text(), "File extension (*.kel) already registered");
        EXPECT_TRUE(m_user.boxes.isEmpty());
        // The desktop entry's icon is the program's logo, the files' icon the
        // backup type's own picture, each at every size menus and file
        // managers ask for.
        ExpectInstalledAtEverySize(dataHome, "apps/serravel.png", "KelLogoLarge");
        ExpectInstalledAtEverySize(dataHome, "mimetypes/application-x-serravel.kel.png", "KelBackupFileIcon");
        EXPECT_TRUE(package("kel").contains("<comment>Serravel backup</comment>")) << package("kel").toStdString();

        // A data folder the desktop's type database cannot be written to.
        ASSERT_TRUE(QDir(dataHome + "/mime").removeRecursively());
        // The mime folder is gone and a plain file now takes its name, so writing the type's
        // package must fail.
        ASSERT_TRUE(QFile(dataHome + "/mime").open(QIODevice::WriteOnly));
        Click(form.RegParamFileExtBt);
        // A failed registration leaves the button enabled with its old caption, and shows one box,
        // id 10395, that names the data folder in quotes.
        EXPECT_TRUE(form.RegParamFileExtBt->isEnabled());
        EXPECT_EQ(form.RegParamFileExtBt->text(), "Register parameter file (*.kep) ");
        ASSERT_EQ(m_user.boxes.size(), 1);
        EXPECT_EQ(m_user.boxes[0].messageId, 10395);
        EXPECT_TRUE(m_user.boxes[0].text.contains("\"" + dataHome + "\"")) << m_user.boxes[0].text.toStdString();
    });
    const QString program = SharedSampleMachine::Program();
    // Checks the registration from outside the dialog: the first type is registered and the second
    // is not.
    EXPECT_TRUE(platform::IsFileTypeRegistered("Serravel.kel", program));
    EXPECT_FALSE(platform::IsFileTypeRegistered("Serravel.kep", program));
    // Removes the blocking file so the second attempt can succeed.
    QFile::remove(dataHome + "/mime");
    WithDialog([&](TBackupAppOptionsForm &form) {
        // A new dialog reads the earlier registration and starts with that button disabled.
        EXPECT_FALSE(form.RegBackupFileExtBt->isEnabled()) << "registered before";
        EXPECT_TRUE(form.RegParamFileExtBt->isEnabled());
        Click(form.RegParamFileExtBt);
        EXPECT_EQ(form.RegParamFileExtBt->text(), "File extension (*.kep) already registered");
    });
    ExpectInstalledAtEverySize(dataHome, "mimetypes/application-x-serravel.kep.png", "KelParameterFileIcon");
    EXPECT_TRUE(package("kep").contains("<comment>Serravel parameter file</comment>")) << package("kep").toStdString();
    // The three pictures must differ, or the size checks could not tell the icons apart.
    const QColor backupIcon = MeanColour(LoadSkinPicture("KelBackupFileIcon"));
    const QColor parameterIcon = MeanColour(LoadSkinPicture("KelParameterFileIcon"));
    EXPECT_NE(backupIcon, parameterIcon);
    EXPECT_NE(backupIcon, MeanColour(LoadSkinPicture("KelLogoLarge")));
}

// Types whose entries the desktop does not open files with (written where
// no tool made the desktop's cache of the entries) are offered again, and
// registering them makes the program their default application.
TEST_F(OptionsDialog, FileTypesTheDesktopDoesNotOpenAreOfferedAgain)
{
    const QString program = SharedSampleMachine::Program();
    // Registers the type, then deletes the user's default-application list and the desktop's entry
    // cache, so the desktop no longer opens files with it.
    ASSERT_TRUE(RegisterFileType(".kel", "Serravel.kel", "Serravel backup", program, "%1", 1));
    const QString configHome = SharedSampleMachine::Prefix().ConfigHome();
    QFile::remove(configHome + "/mimeapps.list");
    QFile::remove(SharedSampleMachine::Prefix().DataHome() + "/applications/mimeinfo.cache");
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        EXPECT_TRUE(form.RegBackupFileExtBt->isEnabled());
        EXPECT_EQ(form.RegBackupFileExtBt->text(), "Register backup file (*.kel)");
        Click(form.RegBackupFileExtBt);
        EXPECT_FALSE(form.RegBackupFileExtBt->isEnabled());
        EXPECT_EQ(form.RegBackupFileExtBt->text(), "File extension (*.kel) already registered");
        QFile list(configHome + "/mimeapps.list");
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        // Registering again writes the list with this type's entry as its default application.
        EXPECT_EQ(list.readAll(), "[Default Applications]\napplication/x-serravel.kel=serravel-serravel.kel.desktop;\n");

        // A configuration folder that the user's default applications cannot be written to.
        ASSERT_TRUE(QDir(configHome).removeRecursively());
        // The config folder was removed and a plain file now takes its name, so the list cannot be
        // written.
        ASSERT_TRUE(QFile(configHome).open(QIODevice::WriteOnly));
        Click(form.RegParamFileExtBt);
        EXPECT_TRUE(form.RegParamFileExtBt->isEnabled());
        ASSERT_EQ(m_user.boxes.size(), 1);
        // The full text of the single message box, naming the folder in quotes and ending with its
        // hint number.
        EXPECT_EQ(m_user.boxes[0].text,
                  "The file extension could not be registered with the desktop: the file type could not be written "
                  "to your data folder \"" + configHome + "\". Ensure that you may write to it and try again. If you "
                  "should encounter this error again, contact our support team at support@varnholt-software.example. "
                  "(Hint 10395)");
    });
    // Removes the blocking file.
    QFile::remove(configHome);
}

// A double-clicked backup opens on the machine the user registered from, so
// types registered from another prefix are offered again and moved here.
TEST_F(OptionsDialog, FileTypesRegisteredFromAnotherPrefixAreMovedHere)
{
    const QString program = SharedSampleMachine::Program();
    {
        // Inside this scope WINEPREFIX names another prefix, so the registration below is written
        // for that prefix.
        const fixtures::ScopedEnvironment elsewhere("WINEPREFIX", "/home/user/.wine-other machine");
        ASSERT_TRUE(RegisterFileType(".kel", "Serravel.kel", "Serravel backup", program, "%1", 1));
    }
    const QString entryPath = SharedSampleMachine::Prefix().DataHome() + "/applications/serravel-serravel.kel.desktop";
    // After registering again, the entry's launch line must set WINEPREFIX to the sample prefix.
    const QString prefixSetting = "\"WINEPREFIX=" + SharedSampleMachine::Prefix().Path() + "\"";
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        EXPECT_TRUE(form.RegBackupFileExtBt->isEnabled());
        EXPECT_EQ(form.RegBackupFileExtBt->text(), "Register backup file (*.kel)");
        Click(form.RegBackupFileExtBt);
        EXPECT_EQ(form.RegBackupFileExtBt->text(), "File extension (*.kel) already registered");
    });
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(prefixSetting)) << text.toStdString();
    // The entry must no longer name the other prefix.
    EXPECT_FALSE(text.contains("other machine")) << text.toStdString();
}

TEST_F(OptionsDialog, AddOnButtonsSayItIsMissingAndStayHarmless)
{
    // DoAutoRun is stored as 0 while no add-on is installed.
    Store("DoAutoRun", RegistryValue::FromDword(0));
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        EXPECT_EQ(form.AddOnIsInstalledLb->text(), "No");
        EXPECT_EQ(form.AddOnVersionLb->text(), "-");
        EXPECT_EQ(form.AddOnIsActiveLb->text(), "No");
        EXPECT_FALSE(form.AddOnStartBt->isEnabled());
        EXPECT_EQ(form.AddOnStartBt->text(), "Start");
        EXPECT_FALSE(form.AddOnDoAutoRunCB->isEnabled());
        // The disabled box shows as checked, yet after OK the stored 0 must remain.
        EXPECT_TRUE(form.AddOnDoAutoRunCB->isChecked());
        // Calling the manager's click handler directly on the disabled start button changes
        // nothing.
        Manager().AddOnButtonClick(form.AddOnStartBt);
        EXPECT_EQ(form.AddOnIsActiveLb->text(), "No");
        Click(form.btOK);
    });
    EXPECT_EQ(Stored("DoAutoRun"), RegistryValue::FromDword(0)) << "a disabled box keeps the stored choice";

    // From here on, a fake add-on is installed and registered for the rest of the test.
    fixtures::ScopedFakeAddOn addOn;
    fixtures::RegisterFakeAddOn(true);
    WithDialog([&](TBackupAppOptionsForm &form) {
        form.PageControl->setCurrentWidget(form.AddOnTab);
        EXPECT_EQ(form.AddOnIsInstalledLb->text(), "Yes");
        EXPECT_EQ(form.AddOnVersionLb->text(), "1.21.0.0");
        EXPECT_TRUE(form.AddOnDoAutoRunCB->isEnabled());
        // With the add-on installed, the box is enabled and shows the stored 0 as unchecked.
        EXPECT_FALSE(form.AddOnDoAutoRunCB->isChecked());
        // Start and Stop each reach the fake once, and the button caption and status label follow
        // its state.
        Click(form.AddOnStartBt);
        EXPECT_EQ(addOn.state().starts, 1);
        EXPECT_EQ(form.AddOnStartBt->text(), "Stop");
        EXPECT_EQ(form.AddOnIsActiveLb->text(), "Yes");
        Click(form.AddOnStartBt);
        EXPECT_EQ(addOn.state().stops, 1);
        EXPECT_EQ(form.AddOnStartBt->text(), "Start");
        EXPECT_EQ(form.AddOnIsActiveLb->text(), "No");
    });
}

TEST_F(OptionsDialog, HelpOpensThePagesTopicOrSaysWhatIsMissing)
{
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) {
        form.PageControl->setCurrentWidget(form.UpdatesTab);
        // Without a help file, clicking help shows one box that names the missing file.
        Click(form.HelpImg);
    });
    ASSERT_EQ(m_user.boxes.size(), 1);
    EXPECT_EQ(m_user.boxes[0].text, "The help file \"" + m_app->Identity().HelpFile +
                                        "\" was not found, so the help cannot be shown. (Error 22103)");

    QStringList opened;
    // Shell opening is replaced: each target is recorded and reported as opened.
    const platform::ScopedShellOpener opener([&](const QString &target) {
        opened << target;
        return true;
    });
    // Creates the help file inside the prefix so the next click finds it.
    SharedSampleMachine::Prefix().WithFile("drive_c/Program Files/Serravel/Help.chm", "help");
    WithDialog([&](TBackupAppOptionsForm &form) { Click(form.HelpImg); });
    EXPECT_EQ(opened.size(), 1);
    // Asking the app directly must not open the help a second time.
    m_app->ShowOptionsHelp(&m_mainForm, QStringLiteral("Files"));
    EXPECT_EQ(opened.size(), 1) << "only the options dialog asks for the options' help";
}

TEST_F(OptionsDialog, AnUnreadableProxyPasswordIsToldWhenTheDialogOpens)
{
    // A binary value that cannot be read back as this user's protected password.
    Store("ProxyPassword", RegistryValue::FromBinary("not protected by this user"));
    Start();
    WithDialog([&](TBackupAppOptionsForm &form) { EXPECT_TRUE(form.ProxyPasswordEdit->text().isEmpty()); });
    // The edit stays empty and exactly one message, id 22124, is shown.
    ASSERT_EQ(m_user.shownIds, QList<int>{22124});
}

} // namespace
