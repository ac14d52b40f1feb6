/*
 * Exercises the restore wizard's data-file table on its own, in a plain window on an empty sample
 * machine. SetUp hands the table four backed-up files and two files of the target profile. Each
 * test then finds the row controls by object name through Row and In, and acts on them with real
 * mouse, key, wheel and enter events. It reads the outcome back from the widgets or from the
 * decisions GetRestoreInfos returns. The fixture builds a new table before every test, so no
 * choice made in one test reaches the next.
 */
#include "app/restore/DatafileSelectorGroupUnit.h"
#include "app/restore/DatafileSelectorUnit.h"
#include "app/restore/ODRMHint.h"
#include "app/restore/ODRMLabel.h"
#include "app/restore/ODRMUnit.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Builds one data file whose shown name is the last backslash-separated part of its path, so
// "C:\Mail\Archive.pst" shows as "Archive.pst". Every file gets the same comment and a size of 3 *
// 1024 * 1024 = 3145728 bytes, which the hint test expects to read as "3 MB".
TOLDataFile DataFile(quint8 type, const QString &systemPath, bool isDefault = false)
{
    TOLDataFile dataFile;
    dataFile.FileType = type;
    dataFile.SystemPath = systemPath;
    dataFile.DisplayName = systemPath.section(QLatin1Char('\\'), -1);
    dataFile.Comment = QStringLiteral("Mail of 2011");
    dataFile.Size = 3 * 1024 * 1024;
    dataFile.IsDefault = isDefault;
    return dataFile;
}

// The restore wizard's data-file table in a window: three .pst files, two of
// them at places of the target profile, and an .ost file without a
// counterpart in the profile.
class ODRMTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_backup = {DataFile(TOLDataFile::PersonalFolders, QStringLiteral("C:\\Mail\\Outlook.pst"), true),
                    DataFile(TOLDataFile::PersonalFolders, QStringLiteral("C:\\Mail\\Archive.pst")),
                    DataFile(TOLDataFile::PersonalFolders, QStringLiteral("D:\\Old\\A very long name of a data file.pst")),
                    DataFile(TOLDataFile::OfflineFolders, QStringLiteral("D:\\Exchange\\mailbox.ost"))};
        // The first existing file differs from the first backed-up one only in letter case. The
        // tests still expect row 0 to be preset to overwrite it, so the table must match paths
        // regardless of case.
        m_existing = {DataFile(TOLDataFile::PersonalFolders, QStringLiteral("c:\\mail\\OUTLOOK.PST"), true),
                      DataFile(TOLDataFile::PersonalFolders, QStringLiteral("C:\\Mail\\Archive.pst"))};
        // The existing files get names of their own, so a target combo shows "Personal Folders"
        // rather than a file name.
        m_existing[0].DisplayName = QStringLiteral("Personal Folders");
        m_existing[1].DisplayName = QStringLiteral("Archive Folders");
        // Window and table share a 640 x 260 size. The scrolling tests shrink both to 140 pixels
        // in height, so that the rows no longer fit.
        m_window.resize(640, 260);
        m_table = new TODRM(&m_window);
        m_table->setObjectName(QStringLiteral("loadODRM"));
        m_table->setGeometry(0, 0, 640, 260);
        // The third argument is the folder for rows without a counterpart in the profile; row 2
        // shows it in its path edit.
        m_table->SetData(m_backup, m_existing, QStringLiteral("C:\\Restore\\"));
        m_window.show();
        // Waits until the window is really on screen, since visibility and width checks mean
        // nothing before then. A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    // Finds a row by group number and position; for example, Row(1, 2) is the third .pst row. As
    // the tests use them, group 1 holds the .pst rows and group 2 the .ost row. Either lookup may
    // miss, and then the result is nullptr.
    QWidget *Row(int kind, int row) const
    {
        auto *group = m_table->findChild<TDatafileSelectorGroup *>(QStringLiteral("DatafileSelectorGroup%1").arg(kind));
        return group ? group->findChild<QWidget *>(QStringLiteral("DatafileSelector%1").arg(row)) : nullptr;
    }
    // Looks a control up by object name inside one row, so the same name, such as
    // "RestoreActionCB", can exist in every row. Returns nullptr when the row is missing.
    template <typename Control>
    Control *In(int kind, int row, const char *name) const
    {
        QWidget *rowWidget = Row(kind, row);
        return rowWidget ? rowWidget->findChild<Control *>(QLatin1String(name)) : nullptr;
    }

    // What a user does: click into the list, then move through it with the keys.
    static void ChooseWithKeys(QComboBox *box, int index)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        // The click opens the list, and closing its popup hands the keys back to the box. There,
        // Home moves to item 0 and each Down one item further, so index 3 means Home and three
        // Downs.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }

    // Collects what the table would restore right now. While every row has an action, the tests
    // read entry i as backed-up file i. Once all rows are set to no restoration, they find the
    // list empty.
    TOlDataFileRestoreInfos Decisions() const
    {
        TOlDataFileRestoreInfos infos;
        m_table->GetRestoreInfos(infos);
        return infos;
    }

    // Declared first, so the empty machine exists before the table is built. It is torn down only
    // after the window, which owns the table through its parent link.
    fixtures::SampleMachine m_machine{samplemachine::MachineKind::Empty};
    TOLDataFileArray m_backup;
    TOLDataFileArray m_existing;
    QWidget m_window;
    // Owned by m_window as its parent, so no test deletes it.
    TODRM *m_table = nullptr;
};

TEST_F(ODRMTest, ShowsGroupsRowsAndPresets)
{
    EXPECT_EQ(m_table->findChild<QLabel *>(QStringLiteral("DatafileCapLb"))->text(), "Data files");
    EXPECT_EQ(m_table->findChild<QLabel *>(QStringLiteral("ActionCapLb"))->text(), "Action");
    EXPECT_EQ(m_table->findChild<QLabel *>(QStringLiteral("TargetCapLb"))->text(), "Target file / -path");
    // The backup holds no file of a third kind, so no third group is built.
    EXPECT_EQ(m_table->findChild<QWidget *>(QStringLiteral("DatafileSelectorGroup3")), nullptr);

    auto *pstActions = In<QComboBox>(1, 0, "RestoreActionCB");
    ASSERT_NE(pstActions, nullptr);
    QStringList items;
    for (int i = 0; i < pstActions->count(); ++i)
        items << pstActions->itemText(i);
    EXPECT_EQ(items, QStringList({"No restoration", "Only unpack", "Insert into Outlook", "Insert as standard file",
                                  "Overwrite Outlook files"}));
    EXPECT_EQ(pstActions->currentText(), "Overwrite Outlook files") << "the profile's own file, in other case";
    auto *overwritten = In<QComboBox>(1, 0, "DatafileCB");
    // A row that overwrites shows its target combo and hides its path edit. The tooltip names the
    // existing path with ".bak" added.
    EXPECT_TRUE(overwritten->isVisible());
    EXPECT_EQ(overwritten->currentText(), "Personal Folders");
    EXPECT_EQ(overwritten->toolTip(),
              "The data file that is overwritten is kept: it is renamed to \"c:\\mail\\OUTLOOK.PST.bak\".");
    EXPECT_FALSE(In<QLineEdit>(1, 0, "PathEdit")->isVisible());

    EXPECT_EQ(In<QComboBox>(1, 2, "RestoreActionCB")->currentText(), "Insert into Outlook");
    // A place of the machine is shown in its Windows form.
    EXPECT_EQ(In<QLineEdit>(1, 2, "PathEdit")->text(), QStringLiteral("C:\\Restore\\"));
    // The long name no longer fits, so the label ends in the ellipsis character U+2026.
    EXPECT_EQ(In<TODRMLabel>(1, 2, "NameLabel")->text().right(1), QString(QChar(0x2026))) << "elided name";

    auto *ostActions = In<QComboBox>(2, 0, "RestoreActionCB");
    // The .ost row offers only three actions and starts on "Only unpack". With no .ost file in the
    // profile, its target combo is disabled and shows a placeholder.
    EXPECT_EQ(ostActions->count(), 3);
    EXPECT_EQ(ostActions->currentText(), "Only unpack");
    auto *ostTargets = In<QComboBox>(2, 0, "DatafileCB");
    EXPECT_FALSE(ostTargets->isEnabled());
    EXPECT_EQ(ostTargets->itemText(0), " -- No target file exists -- ");

    // Each action box must be at least as wide as its own size hint, so no action text is cut off.
    for (const QComboBox *actions : m_table->findChildren<QComboBox *>(QStringLiteral("RestoreActionCB"))) {
        EXPECT_GE(actions->width(), actions->sizeHint().width()) << "every action text fits";
    }
    // Every combo box and line edit must carry an accessible name; a failure names the control's
    // object name.
    for (QWidget *control : m_table->findChildren<QWidget *>())
        if (qobject_cast<QComboBox *>(control) || qobject_cast<QLineEdit *>(control)) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
}

TEST_F(ODRMTest, UserChoicesReachTheDecisions)
{
    // Counts OnChange signals. Each of the two choices below should emit at least one, hence at
    // least 2.
    int changes = 0;
    QObject::connect(m_table, &TODRM::OnChange, [&] { ++changes; });

    // The archive no longer overwrites its counterpart but is unpacked to a typed folder.
    ChooseWithKeys(In<QComboBox>(1, 1, "RestoreActionCB"), 1);
    ASSERT_TRUE(In<QLineEdit>(1, 1, "PathEdit")->isVisible());
    // Replaces the folder dialog with one that answers "C:\Unpacked", and puts the previous
    // function back at once so no other test gets this answer. The edit then shows the folder with
    // a trailing backslash added.
    TBrowseForFolderFunction previous = SetBrowseForFolderFunction(
        [](const QString &, const QString &) { return QStringLiteral("C:\\Unpacked"); });
    QTest::mouseClick(In<QToolButton>(1, 1, "PathEditFolderButton"), Qt::LeftButton);
    SetBrowseForFolderFunction(std::move(previous));
    EXPECT_EQ(In<QLineEdit>(1, 1, "PathEdit")->text(), QStringLiteral("C:\\Unpacked\\"));
    // The third file becomes the default data file.
    ChooseWithKeys(In<QComboBox>(1, 2, "RestoreActionCB"), 3);
    EXPECT_GE(changes, 2);

    const TOlDataFileRestoreInfos infos = Decisions();
    ASSERT_EQ(infos.size(), 4u);
    // The target path joins the chosen folder and the file's shown name: "C:\Unpacked\" +
    // "Archive.pst".
    EXPECT_EQ(infos[1].RestoreAction, raUnzip);
    EXPECT_EQ(infos[1].TargetPath, "C:\\Unpacked\\Archive.pst");
    EXPECT_EQ(infos[2].RestoreAction, raInsertAsDefault);
    // The decision points at the element of m_backup itself, so the array passed to SetData must
    // stay alive while decisions are read.
    EXPECT_EQ(infos[2].DataFile, &m_backup[2]);
    // At this point every row holds a complete choice, so the check passes.
    EXPECT_TRUE(m_table->CheckSelection(false));

    // Overwriting the file another row overwrites takes it from that row.
    ChooseWithKeys(In<QComboBox>(1, 1, "RestoreActionCB"), 4);
    // Row 1 takes the file that row 0 was preset to overwrite. Row 0 falls back to the
    // placeholder, since one existing file can be the target of only one row.
    ChooseWithKeys(In<QComboBox>(1, 1, "DatafileCB"), 1);
    EXPECT_EQ(In<QComboBox>(1, 0, "DatafileCB")->currentText(), " -- Please select target file -- ");
    // From here on, message boxes are recorded instead of shown, so the failing check's box can be
    // counted.
    fixtures::ScopedRecording recording;
    // Row 0 now overwrites without a target, so the check fails. With true, the check tells the
    // user, and exactly one box is expected.
    EXPECT_FALSE(m_table->CheckSelection(true));
    ASSERT_EQ(recording.recorder().boxes.size(), 1);
    EXPECT_EQ(recording.recorder().boxes[0].text,
              "The selection made, was not complete. Please remember that, in every case, for every existing file "
              "that you wish to replace, a corresponding, suitable target file must be selected. (Error 22155)");
}

TEST_F(ODRMTest, WheelOverAnUnfocusedActionBoxScrollsInsteadOfChoosing)
{
    // Shrinks the table to 140 pixels so the rows overflow and the scroll area gets a range. The
    // short wait lets the new layout settle before the scroll bar is read.
    m_window.resize(640, 140);
    m_table->setGeometry(0, 0, 640, 140);
    QTest::qWait(50);
    auto *box = In<QComboBox>(1, 2, "RestoreActionCB");
    ASSERT_FALSE(box->hasFocus());
    const int before = box->currentIndex();
    QScrollBar *scrollBar = m_table->findChild<QScrollArea *>(QStringLiteral("ODRMScrollBox"))->verticalScrollBar();
    ASSERT_GT(scrollBar->maximum(), 0);
    const int scrolled = scrollBar->value();

    const QPointF centre(box->width() / 2.0, box->height() / 2.0);
    // A vertical angle delta of -120 is one wheel notch towards scrolling down, aimed at the
    // middle of the box.
    QWheelEvent wheel(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->currentIndex(), before);
    EXPECT_FALSE(wheel.isAccepted()) << "left to the widgets below";
    // Qt hands an ignored wheel from the window system on to the parents;
    // one sent by a test stops at its receiver, so the test passes it on.
    QWidget *viewport = m_table->findChild<QScrollArea *>(QStringLiteral("ODRMScrollBox"))->viewport();
    // The viewport needs the position in its own coordinates. Going through the global point keeps
    // it on the spot under the box.
    const QPointF atViewport = viewport->mapFromGlobal(box->mapToGlobal(centre));
    QWheelEvent passedOn(atViewport, box->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &passedOn);
    EXPECT_GT(scrollBar->value(), scrolled) << "the table scrolls";
    // Row 2 keeps its preset insert action after the scroll.
    EXPECT_EQ(Decisions()[2].RestoreAction, raInsert);

    // Once the box has focus, the same wheel turn changes its item.
    box->setFocus();
    QWheelEvent focusedWheel(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &focusedWheel);
    EXPECT_NE(box->currentIndex(), before) << "a box the user clicked into takes the wheel";
}

// However the focus comes into a row, from the wizard's buttons below the
// table or by a click, the row scrolls into view.
TEST_F(ODRMTest, TheFocusedRowIsScrolledIntoView)
{
    m_window.resize(640, 140);
    m_table->setGeometry(0, 0, 640, 140);
    // setFocus moves the focus only inside an active window, so the window is activated and
    // awaited first.
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    auto *scrollBox = m_table->findChild<QScrollArea *>(QStringLiteral("ODRMScrollBox"));
    QScrollBar *scrollBar = scrollBox->verticalScrollBar();
    ASSERT_GT(scrollBar->maximum(), 0);
    // True only when the control's whole rectangle lies inside the viewport; a partly clipped row
    // counts as hidden.
    const auto shown = [scrollBox](const QWidget *control) {
        return scrollBox->viewport()->rect().contains(
            QRect(control->mapTo(scrollBox->viewport(), QPoint(0, 0)), control->size()));
    };

    // A button outside the scroll area holds the focus first, so each later setFocus is a real
    // move into the table.
    auto *next = new QPushButton(QStringLiteral("Next"), &m_window);
    next->show();
    next->setFocus(Qt::OtherFocusReason);
    // Scrolled to the bottom, the first row is out of view. The Tab and Backtab reasons model
    // arriving from before and from after the table.
    scrollBar->setValue(scrollBar->maximum());
    auto *first = In<QComboBox>(1, 0, "RestoreActionCB");
    ASSERT_FALSE(shown(first));
    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(shown(first));

    auto *last = In<QComboBox>(2, 0, "RestoreActionCB");
    ASSERT_FALSE(shown(last));
    last->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(shown(last));
}

TEST_F(ODRMTest, ResetsAndQuickActionsShowInTheRows)
{
    // With no restoration on every row, the .ost row included, nothing is left to restore and the
    // decisions are empty.
    m_table->SetAllActions(raNoRestore);
    EXPECT_FALSE(m_table->AnyRestoreAction());
    EXPECT_TRUE(Decisions().empty());
    EXPECT_EQ(In<QComboBox>(2, 0, "RestoreActionCB")->currentText(), "No restoration");
    // The short wait lets the rows lay themselves out again before their columns are measured.
    QTest::qWait(10);
    for (const QComboBox *actions : m_table->findChildren<QComboBox *>(QStringLiteral("RestoreActionCB"))) {
        EXPECT_EQ(actions->x(), TDatafileSelector::ActionLeft) << "a row without a target keeps its columns";
    }

    // Rows whose file has a counterpart in the profile are set to overwrite it; for example,
    // Archive.pst overwrites "Archive Folders".
    m_table->ProposeOriginal();
    EXPECT_TRUE(m_table->HasInsertAction());
    EXPECT_EQ(In<QComboBox>(1, 1, "RestoreActionCB")->currentText(), "Overwrite Outlook files");
    EXPECT_EQ(In<QComboBox>(1, 1, "DatafileCB")->currentText(), "Archive Folders");
    EXPECT_EQ(In<QComboBox>(2, 0, "RestoreActionCB")->currentText(), "No restoration") << ".ost rows are left";
}

TEST_F(ODRMTest, HintShowsPathSizeAndCommentAfterTheRest)
{
    auto *name = In<TODRMLabel>(1, 1, "NameLabel");
    const QPointF inside(5, 5);
    // The enter event carries the point in the label, in the window and on screen, as a real
    // pointer entry does.
    QEnterEvent enter(inside, name->mapTo(&m_window, inside), name->mapToGlobal(inside));
    QApplication::sendEvent(name, &enter);
    // The label underlines at once but opens its hint only after a delay. QTRY polls for the hint
    // for up to 3000 ms.
    EXPECT_EQ(name->Hint(), nullptr);
    EXPECT_TRUE(name->font().underline());
    QTRY_VERIFY_WITH_TIMEOUT(name->Hint() != nullptr, 3000);

    const TODRMHintForm &form = name->Hint()->Form();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("PathCapLb"))->text(), "Original path");
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("PathLb"))->text(), "C:\\Mail\\Archive.pst");
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("SizeCapLb"))->text(), "File size");
    // 3145728 bytes are shown as "3 MB".
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("SizeLb"))->text(), "3 MB");
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("CommentCapLb"))->text(), "Comment");
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("CommentLb"))->text(), "Mail of 2011");

    QEvent leave(QEvent::Leave);
    // Leaving closes the hint and drops the underline at once.
    QApplication::sendEvent(name, &leave);
    EXPECT_EQ(name->Hint(), nullptr);
    EXPECT_FALSE(name->font().underline());
}

} // namespace
