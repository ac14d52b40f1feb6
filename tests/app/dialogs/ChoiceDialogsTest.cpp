/*
 * Drives the save-settings, profile-choice, profile-assignment and program-folder dialogs through
 * scripted user steps, then checks what each operation returns and stores. Each ModalScript step
 * runs against the next modal dialog that opens. The script, and any ScriptedFolderBrowser, must
 * therefore exist before the blocking Execute call that shows the dialog. ScriptedFolderBrowser
 * swaps the folder browser for a list of answers, so clicking a folder button picks the next
 * scripted folder. The fixtures' recorder collects the ids of the messages the code shows, and the
 * tests compare them after the dialog closes.
 */
#include "app/shell/WidgetInteraction.h"
#include "app/backup/ChooseProfileDlgUnit.h"
#include "app/backup/SaveParamFileDlgUnit.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "app/restore/ChooseFirefoxProfilesDlgUnit.h"
#include "app/shell/TargetAppSelectionDlg.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqRegistryFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using fixtures::Child;
using fixtures::ModalScript;

// Registry path handed to the dialogs; the save dialog keeps its recent-folder value under it in
// HKEY_CURRENT_USER, where the tests read and preset it.
const QString AppKey = QStringLiteral("\\Software\\Varnholt Software\\Serravel\\");

void Click(QDialog &form, const char *name)
{
    // An ASSERT here only leaves Click, not the whole test, so a missing or disabled control is
    // reported as a failure while the rest of the step still runs.
    auto *button = Child<QAbstractButton>(form, name);
    ASSERT_NE(button, nullptr) << name;
    // Clicking a disabled button does nothing, so without this check a step that expects to press
    // OK could pass silently.
    ASSERT_TRUE(button->isEnabled()) << name;
    // The point lies near the left edge, halfway down, which is inside the widget whatever its
    // width.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

void TypeInto(QDialog &form, const char *name, const QString &text)
{
    auto *edit = Child<QLineEdit>(form, name);
    ASSERT_NE(edit, nullptr) << name;
    // Typing over a selection replaces it, so the new text takes the place of whatever the field
    // held instead of being appended.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Answers the folder browser with the folders given, in order.
class ScriptedFolderBrowser
{
public:
    // The lambda owns its copy of the answers and is mutable, so each call takes the next folder;
    // after the last one every call returns an empty string. The previous browser function is kept
    // so the destructor can put it back.
    explicit ScriptedFolderBrowser(QStringList answers)
        : m_previous(SetBrowseForFolderFunction([this, answers](const QString &, const QString &) mutable {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        }))
    {
    }
    ~ScriptedFolderBrowser() { SetBrowseForFolderFunction(std::move(m_previous)); }
    // Copying is removed so exactly one object restores the previous browser, exactly once.
    ScriptedFolderBrowser(const ScriptedFolderBrowser &) = delete;
    ScriptedFolderBrowser &operator=(const ScriptedFolderBrowser &) = delete;

private:
    TBrowseForFolderFunction m_previous;
};

class SaveSettings : public testing::Test
{
protected:
    // Absolute path with a trailing slash, the form the dialog reports and joins file names onto,
    // e.g. Folder() + "weekly.kep".
    QString Folder() const { return QDir(m_folder.path()).absolutePath() + u'/'; }

    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    // Bound only after m_recording exists, because members are initialized in declaration order.
    fixtures::RecordingInteraction &m_user = m_recording.recorder();
    QTemporaryDir m_folder;
};

// Each refused OK must show one message and keep the dialog open; the four recorded ids are
// checked in the order of the four refused clicks, and the fifth OK closes the dialog with the
// trimmed, completed choices.
TEST_F(SaveSettings, RefusesIncompleteChoicesUntilTheyAreComplete)
{
    ScriptedFolderBrowser browser({Folder()});
    ModalScript user({[](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), "Store Settings");
        auto *paramFile = Child<QCheckBox>(form, "createParamFileCB");
        auto *ok = Child<QPushButton>(form, "okBt");
        // Normal mode starts with only the parameter file ticked, so the QuickBackup name field is
        // disabled.
        EXPECT_TRUE(paramFile->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(form, "createQuickBackupCB")->isChecked());
        EXPECT_FALSE(Child<QLineEdit>(form, "quickBackupNameEdit")->isEnabled());
        // Both unticked: nothing to store, OK cannot be clicked.
        Click(form, "createParamFileCB");
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_FALSE(Child<QComboBox>(form, "paramFileDirEdit")->isEnabled());
        Click(form, "createParamFileCB");
        Click(form, "createQuickBackupCB");
        Click(form, "okBt"); // no folder yet
        // Consumes the browser's only answer, Folder(), as the parameter-file folder.
        Click(form, "paramFileDirEditFolderButton");
        Click(form, "okBt"); // no file name
        // A '|' is not accepted in a file name, which gives the third refusal.
        TypeInto(form, "paramFileNameEdit", QStringLiteral("week|end"));
        Click(form, "okBt"); // not a file name
        // Surrounding blanks are trimmed, so the stored name becomes Folder() + "weekly.kep".
        TypeInto(form, "paramFileNameEdit", QStringLiteral("  weekly.kep "));
        Click(form, "okBt"); // no QuickBackup name
        // Trimmed to "Friday"; with every choice complete, this OK closes the dialog.
        TypeInto(form, "quickBackupNameEdit", QStringLiteral(" Friday "));
        Click(form, "okBt");
    }});
    TSaveParamFileDlg dialog;
    ASSERT_TRUE(dialog.Execute(false, AppKey));
    EXPECT_EQ(m_user.shownIds, (QList<int>{2006, 10511, 2000, 10510}));
    EXPECT_TRUE(dialog.CreateParamFile());
    EXPECT_TRUE(dialog.CreateQuickBackup());
    EXPECT_EQ(dialog.ParamFileName(), Folder() + "weekly.kep");
    EXPECT_EQ(dialog.QuickBackupName(), "Friday");
    // Accepting stores the chosen folder followed by '|' as the recent folder, the same form the
    // next test writes to preset it.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, AppKey, QStringLiteral("RecentParamFileFolder"), QString()),
              Folder() + u'|');
}

TEST_F(SaveSettings, QuickBackupModeAndCancelLeaveTheResultsEmpty)
{
    // Presets the recent folder so the folder combo box opens with it.
    RegWriteString(HKEY_CURRENT_USER, AppKey, QStringLiteral("RecentParamFileFolder"), Folder() + u'|');
    ModalScript user({
        [this](QDialog &form) {
            // Execute(true) starts in QuickBackup mode: only that box is ticked, and the folder
            // still comes from the registry.
            EXPECT_TRUE(Child<QCheckBox>(form, "createQuickBackupCB")->isChecked());
            EXPECT_FALSE(Child<QCheckBox>(form, "createParamFileCB")->isChecked());
            EXPECT_EQ(Child<TZqLabeledFolderSelectionComboBox>(form, "paramFileDirEdit")->Directory(), Folder());
            TypeInto(form, "quickBackupNameEdit", QStringLiteral("Daily"));
            Click(form, "okBt");
        },
        [](QDialog &form) {
            TypeInto(form, "quickBackupNameEdit", QStringLiteral("Daily"));
            // Cancel clears the results even though a name was typed.
            Click(form, "cancelBt");
        },
    });
    TSaveParamFileDlg dialog;
    ASSERT_TRUE(dialog.Execute(true, AppKey));
    EXPECT_FALSE(dialog.CreateParamFile());
    // In QuickBackup mode no parameter file is produced, so its name stays empty.
    EXPECT_EQ(dialog.ParamFileName(), "");
    EXPECT_EQ(dialog.QuickBackupName(), "Daily");
    // The second run reuses the dialog object; a cancelled Execute returns false and resets both
    // QuickBackup results.
    EXPECT_FALSE(dialog.Execute(true, AppKey));
    EXPECT_FALSE(dialog.CreateQuickBackup());
    EXPECT_EQ(dialog.QuickBackupName(), "");
    // Complete input on the first run and Cancel on the second show no message.
    EXPECT_TRUE(m_user.shownIds.isEmpty());
}

TEST(ChooseProfile, OffersTheNamesAndGivesTheChosenPosition)
{
    ModalScript user({
        [](QDialog &form) {
            auto *box = Child<TZqLabeledComboBox>(form, "sourceProfileCB");
            EXPECT_EQ(box->currentText(), "Outlook");
            EXPECT_EQ(box->CaptionLabel()->text(), "Profile");
            box->setFocus();
            // Down moves from position 0 to the second name, so ProfileIndex() becomes 1.
            QTest::keyClick(box, Qt::Key_Down);
            Click(form, "okBt");
        },
        [](QDialog &form) {
            // With an empty list nothing can be chosen, so OK is disabled, Cancel is the way out
            // and ProfileIndex() falls to -1.
            EXPECT_FALSE(Child<QPushButton>(form, "okBt")->isEnabled());
            Click(form, "cancelBt");
        },
    });
    TChooseProfileDlg dialog;
    ASSERT_TRUE(dialog.Execute({"Outlook", "Work"}));
    EXPECT_EQ(dialog.ProfileIndex(), 1);
    EXPECT_FALSE(dialog.Execute({}));
    EXPECT_EQ(dialog.ProfileIndex(), -1);
    EXPECT_EQ(user.unplanned, 0);
}

TEST(ChooseFirefoxProfiles, PreselectsByNameAndGivesEachExistingProfileOnce)
{
    ModalScript user({[](QDialog &form) {
        // There is one combo box per source profile, labelled with its name. Item 0 means no
        // restoration and item k+1 is target k, so "default" (source 0) preselects item 2, the
        // target of the same name, while "old" matches nothing and stays at 0.
        auto *first = Child<QComboBox>(form, "ProfileCB0");
        auto *second = Child<QComboBox>(form, "ProfileCB1");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Child<QLabel>(form, "ProfileLb0")->text(), "default");
        EXPECT_EQ(first->currentIndex(), 2) << "the profile of the same name";
        EXPECT_EQ(first->itemText(0), "No restoration");
        EXPECT_EQ(second->currentIndex(), 0);
        second->setFocus();
        // Two steps down put source 1 on item 2, "default"; a target takes one source only, so
        // source 0 drops back to item 0.
        QTest::keyClick(second, Qt::Key_Down);
        QTest::keyClick(second, Qt::Key_Down);
        EXPECT_EQ(second->currentText(), "default");
        EXPECT_EQ(first->currentIndex(), 0) << "\"default\" receives one profile only";
        Click(form, "okBt");
    }});
    TChooseFirefoxProfilesDlg dialog;
    TSmallIntArray assignment;
    ASSERT_TRUE(dialog.Execute({"default", "old"}, {"work", "default"}, assignment));
    // The item minus one gives the target position: source 0 at item 0 yields -1, and source 1 at
    // item 2 yields 1.
    EXPECT_EQ(assignment, (TSmallIntArray{-1, 1}));
    EXPECT_TRUE(dialog.AnyProfileChosen());
    EXPECT_EQ(user.unplanned, 0);
}

TEST(ChooseFirefoxProfiles, TheAssignmentPassedInOverridesTheNamesAndCancelKeepsIt)
{
    ModalScript user({
        [](QDialog &form) {
            // The assignment passed in wins over name matching: -1 shows item 0 and 0 shows item
            // 1, "work", although source 0 is named "default".
            EXPECT_EQ(Child<QComboBox>(form, "ProfileCB0")->currentIndex(), 0);
            EXPECT_EQ(Child<QComboBox>(form, "ProfileCB1")->currentIndex(), 1);
            Click(form, "okBt");
        },
        [](QDialog &form) { Click(form, "cancelBt"); },
    });
    // Has one entry more than there are source profiles; the result is cut to one entry per
    // source, so the 5 is dropped.
    TSmallIntArray assignment{-1, 0, 5};
    {
        // Scoped so the first dialog is destroyed before the second is built.
        TChooseFirefoxProfilesDlg dialog;
        ASSERT_TRUE(dialog.Execute({"default", "old"}, {"work", "default"}, assignment));
        EXPECT_EQ(assignment, (TSmallIntArray{-1, 0}));
    }
    TChooseFirefoxProfilesDlg dialog;
    // A cancelled run returns false, leaves the caller's assignment untouched and counts no
    // profile as chosen.
    EXPECT_FALSE(dialog.Execute({"default"}, {"default"}, assignment));
    EXPECT_EQ(assignment, (TSmallIntArray{-1, 0}));
    EXPECT_FALSE(dialog.AnyProfileChosen());
}

class ProgramFileSelection : public testing::Test
{
protected:
    // One folder holds the program file, created empty, and one folder holds nothing.
    ProgramFileSelection()
    {
        QDir(m_folder.path()).mkpath("Office14");
        QDir(m_folder.path()).mkpath("Empty");
        QFile program(m_folder.filePath("Office14/OUTLOOK.EXE"));
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
    }

    // Absolute folder path with a trailing slash, onto which the dialog appends the program file
    // name on success.
    QString FolderOf(const char *name) const { return QDir(m_folder.filePath(name)).absolutePath() + u'/'; }

    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    QTemporaryDir m_folder;
    WidgetInteraction m_desktop;
};

TEST_F(ProgramFileSelection, TakesOnlyAFolderWithTheProgramFileAndCanBeCancelled)
{
    ScriptedFolderBrowser browser({FolderOf("Empty"), FolderOf("Office14")});
    ModalScript user({
        [](QDialog &form) {
            // Additional text made only of blanks counts as none: the separator panel and its
            // label are hidden, and the form shrinks to end 5 pixels above the panel.
            EXPECT_FALSE(Child<QWidget>(form, "seperatorPanel")->isVisible()) << "no additional text";
            EXPECT_FALSE(Child<QLabel>(form, "AdditionalInfoLb")->isVisible());
            EXPECT_EQ(form.height(), Child<QWidget>(form, "seperatorPanel")->y() - 5);
            EXPECT_TRUE(Child<QLabel>(form, "InfoHeadlineLb")->text().contains("<B>\"OUTLOOK.EXE\"</B>"));
            EXPECT_EQ(Child<TZqLabeledFolderSelectionEdit>(form, "InstallDirEdit")->Caption(),
                      "Installation directory");
            // Cancel makes SelectTargetApplication return an empty string.
            Click(form, "cancelBt");
        },
        [](QDialog &form) {
            EXPECT_TRUE(Child<QLabel>(form, "AdditionalInfoLb")->isVisible());
            auto *notFound = Child<QLabel>(form, "EXENotFoundInfoLb");
            EXPECT_FALSE(notFound->isVisible());
            // The browser's first answer is the empty folder, so the not-found label appears and
            // OK is disabled.
            Click(form, "InstallDirEditFolderButton");
            EXPECT_TRUE(notFound->isVisible());
            EXPECT_EQ(notFound->text(), "Program file \"OUTLOOK.EXE\" not found");
            EXPECT_FALSE(Child<QPushButton>(form, "okBt")->isEnabled());
            // The second answer holds the program file, which hides the label and enables OK.
            Click(form, "InstallDirEditFolderButton");
            EXPECT_FALSE(notFound->isVisible());
            Click(form, "okBt");
        },
    });
    EXPECT_EQ(m_desktop.SelectTargetApplication("Microsoft Outlook", "OUTLOOK.EXE", "  "), "");
    // The result is the chosen folder joined with the program file name.
    EXPECT_EQ(m_desktop.SelectTargetApplication("Microsoft Outlook", "OUTLOOK.EXE", "Outlook 2010: <b>Office14</b>"),
              FolderOf("Office14") + "OUTLOOK.EXE");
    EXPECT_EQ(user.unplanned, 0);
}

} // namespace
