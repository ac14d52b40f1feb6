/*
 * Checks the accessible tree that the main form exposes through QAccessible. The fixture installs
 * the program's accessibility factories, builds the main form, applies its translations, shows it
 * and waits until it is the active window. ChildFor then looks up an object's interface among the
 * direct children of a parent interface. The tests use it to open each pop-up menu and expect it
 * under the window, with item names that match the action captions. They also follow the backup
 * wizard's data-file cells as the focus and visibility move elsewhere, and check that a clipped
 * wizard subtitle reports itself invisible.
 */
#include "DataFileSamples.h"

#include "app/backup/BackupWizardPages.h"
#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/controls/ItemTableWidget.h"
#include "app/controls/WindowAccessible.h"
#include "app/controls/ZqImageButton.h"
#include "app/controls/ZqKelWizard.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/translation/TranslationManager.h"
#include "app/viewer/ViewerPanel.h"
#include "functions/Mnemonics.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The program's interfaces are in place before the window is built, as at start.
class AccessibleMainForm : public testing::Test
{
protected:
    // The form is created only after both factories are installed, so reordering these lines would
    // build its widgets before the program's interfaces exist.
    AccessibleMainForm()
    {
        InstallWindowAccessibility();
        InstallItemTableAccessibility();
        m_form = std::make_unique<TBackupAppMainForm>();
    }

    // Translations are applied before showing, so the window and menu captions the tests compare
    // are the translated ones. If the window never becomes active, the fatal assertion stops the
    // test before its body runs.
    void SetUp() override
    {
        ApplyTranslationRows(Form(), TTranslationManager::MainFormRows(), {});
        Form().show();
        Form().activateWindow();
        QApplication::setActiveWindow(&Form());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    }

    TBackupAppMainForm &Form() { return *m_form; }

    std::unique_ptr<TBackupAppMainForm> m_form;
};

// Searches only the direct children, not the whole subtree, and skips null children. It returns
// nullptr when the object is not among them, which the menu test relies on to prove that a closed
// menu is absent.
QAccessibleInterface *ChildFor(QAccessibleInterface &parent, const QObject *object)
{
    for (int index = 0; index < parent.childCount(); ++index)
        if (QAccessibleInterface *child = parent.child(index); child && child->object() == object)
            return child;
    return nullptr;
}

// The window is a frame among the application's windows; each pop-up menu is
// in the tree under it, with its items by their captions, while it is open.
TEST_F(AccessibleMainForm, TheWindowIsAFrameThatHoldsItsOpenMenus)
{
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface *window = ChildFor(*application, &Form());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Serravel");

    // Each button is paired with the menu it opens. The menu pops up at the button's lower-left
    // corner, mapped to global coordinates.
    const std::pair<TZqImageButton *, QMenu *> menus[] = {{Form().ProgramMenuBt, Form().ProgramMenuPopUp},
                                                          {Form().HelpMenuBt, Form().HelpMenuPopUp},
                                                          {Form().ExtrasMenuBt, Form().ExtrasMenuPopUp}};
    for (const auto &[button, menu] : menus) {
        SCOPED_TRACE(menu->objectName().toStdString());
        EXPECT_EQ(ChildFor(*window, menu), nullptr) << "listed while closed";
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));

        QAccessibleInterface *open = ChildFor(*window, menu);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->role(), QAccessible::PopupMenu);
        EXPECT_FALSE(open->state().invisible);
        // The index found for the open menu must lead back to the same interface, so a client that
        // walks the window's children by index reaches it.
        EXPECT_EQ(window->child(window->indexOfChild(open)), open);
        // Only MenuItem children are collected and separator actions are dropped, so the two lists
        // line up one to one. Mnemonic markers are stripped from the action texts before they are
        // compared with the accessible names.
        QStringList items;
        for (int index = 0; index < open->childCount(); ++index)
            if (open->child(index)->role() == QAccessible::MenuItem)
                items << open->child(index)->text(QAccessible::Name);
        QStringList captions;
        for (const QAction *item : menu->actions())
            if (!item->isSeparator())
                captions << WithoutMnemonics(item->text());
        EXPECT_EQ(items, captions);
        EXPECT_FALSE(captions.contains(QString()));

        // Once hidden, the menu must drop out of the window's children again, not linger as an
        // invisible child.
        menu->hide();
        EXPECT_EQ(ChildFor(*window, menu), nullptr) << "listed after it closed";
    }
}

// The backup wizard's data-file list on its page: the focused list's current
// row reports the focus, its cells are named and show their ticks.
QTreeWidget &ShowBackupDataFilesPage(TBackupAppMainForm &form)
{
    // The list holds a single sample data file, so the table has exactly one row of cells below
    // its row of captions.
    TOLDatafilesListViewFrame &list = *form.BackupPages->saveOLDatafilesListViewFrame;
    list.ShowDataFiles({fixtures::SampleDataFile(QStringLiteral("Personal Folders"), QStringLiteral("Mail since 2009"),
                                                 QStringLiteral("Personal.pst"), true)},
                       true);
    form.BackupWizard->show();
    form.BackupWizard->raise();
    // The page is marked active and then activated. Setting the first row as current and giving
    // the tree tab focus makes it the row whose cells report the focus.
    form.BackupPages->saveDatafileSelectionPage->SetActive(true);
    form.BackupWizard->ActivatePage(form.BackupPages->saveDatafileSelectionPage);
    list.DataFilesLV->setCurrentItem(list.DataFilesLV->topLevelItem(0));
    list.DataFilesLV->setFocus(Qt::TabFocusReason);
    return *list.DataFilesLV;
}

// Where the cells stood once the user went on: none of them reports itself
// showing or focused there.
TEST_F(AccessibleMainForm, DataFileCellsShowAndHoldTheFocusOnlyWithTheirList)
{
    // Four ways of leaving the list. Each name is used as the trace label, and one of them is also
    // compared in the loop below.
    const std::pair<const char *, std::function<void(TBackupAppMainForm &)>> elsewhere[] = {
        {"the next page",
         [](TBackupAppMainForm &form) {
             form.BackupPages->saveDataSelectionPage->SetActive(true);
             form.BackupWizard->ActivatePage(form.BackupPages->saveDataSelectionPage);
         }},
        {"another control of the page", [](TBackupAppMainForm &form) {
             form.BackupPages->saveAddDatafileBt->setFocus(Qt::TabFocusReason);
         }},
        {"the main menu", [](TBackupAppMainForm &form) { form.BackupWizard->hide(); }},
        {"the viewer",
         [](TBackupAppMainForm &form) {
             form.BackupWizard->hide();
             form.ViewerPage->viewerPanel->show();
             form.ViewerPage->ViewerPageControl->setCurrentWidget(form.ViewerPage->ViewerOLDatafilesTS);
         }},
    };
    for (const auto &[where, goThere] : elsewhere) {
        SCOPED_TRACE(where);
        // The page is rebuilt on every pass, because the previous destination hid the wizard or
        // moved the focus away.
        QTreeWidget &tree = ShowBackupDataFilesPage(Form());
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&tree);
        ASSERT_TRUE(tree.hasFocus());
        // Captions take indexes 0 to columnCount - 1 and the cells follow. For example, with 3
        // columns the cell of column 1 is child 3 + 1 = 4.
        ASSERT_EQ(table->childCount(), 2 * tree.columnCount()) << "a row of captions and one of cells";
        for (int column = 0; column < tree.columnCount(); ++column) {
            QAccessibleInterface *caption = table->child(column);
            QAccessibleInterface *cell = table->child(tree.columnCount() + column);
            EXPECT_EQ(caption->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(caption->text(QAccessible::Name), tree.headerItem()->text(column));
            EXPECT_EQ(cell->text(QAccessible::Name), tree.topLevelItem(0)->text(column));
            EXPECT_EQ(table->indexOfChild(cell), tree.columnCount() + column);
            EXPECT_FALSE(cell->state().invisible) << column;
            EXPECT_TRUE(cell->state().focused) << column;
        }
        // The first cell is expected to show its tick and to be the table's focus child.
        EXPECT_TRUE(table->child(tree.columnCount())->state().checked);
        EXPECT_EQ(table->focusChild(), table->child(tree.columnCount()));

        goThere(Form());
        for (int index = 0; index < table->childCount(); ++index) {
            const QAccessible::State state = table->child(index)->state();
            // Focusing another control keeps the page on screen, so only then are the cells not
            // required to report invisible. In every case they must stop reporting focus.
            if (QString(where) != "another control of the page")
                EXPECT_TRUE(state.invisible) << index;
            EXPECT_FALSE(state.focused) << index;
        }
        // Hides the viewer panel that the last destination shows, so every pass starts without it.
        Form().ViewerPage->viewerPanel->hide();
    }
}

// The main window's wizards place the page subtitle above their header,
// where the header clips it away: it reports itself hidden, not showing in
// the window's title bar.
TEST_F(AccessibleMainForm, ASubtitleTheHeaderClipsAwayIsHidden)
{
    TZqKelWizard &wizard = *Form().BackupWizard;
    wizard.show();
    wizard.raise();
    Form().BackupPages->saveProfileSelectionPage->SetActive(true);
    wizard.ActivatePage(Form().BackupPages->saveProfileSelectionPage);
    QLabel &subtitle = *wizard.SubTitleLabel();
    // The subtitle's geometry lies wholly outside its parent's rectangle; that clipping is what
    // its accessible state must reflect, while the title label stays visible.
    EXPECT_FALSE(subtitle.parentWidget()->rect().intersects(subtitle.geometry()));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&subtitle)->state().invisible);
    EXPECT_TRUE(wizard.TitleLabel()->isVisible());
}

} // namespace
