/*
 * Checks that text drawn on the program's highlight colour stays readable, with the main window
 * shown and active under the program style. Each check grabs a widget as painted, often twice,
 * once with its text and once with the text blanked or hidden. It passes the pictures and the
 * text's rectangle to the contrast helpers and compares the result with LeastRatio. The data-file
 * list is brought up in two places, the backup wizard's page and the viewer's tab, through helpers
 * that return the list, so one test body serves both. Menus, a drop-down list and a progress bar
 * follow.
 */
#include "ContrastSupport.h"
#include "DataFileSamples.h"

#include "app/backup/BackupWizardPages.h"
#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/controls/ProgramStyle.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/viewer/ViewerPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Least contrast, as a ratio to one, that each checked text must reach; the skin test asks the
// same 4.5 of text that is not large.
constexpr double LeastRatio = 4.5;

// Two rows, so row 1, the row both tests make current, exists in every list filled from this.
TOLDataFileArray TwoDataFiles()
{
    return {fixtures::SampleDataFile(QStringLiteral("Personal Folders"), QStringLiteral("Mail since 2009"),
                                     QStringLiteral("Personal.pst"), true),
            fixtures::SampleDataFile(QStringLiteral("Archive"), QStringLiteral("Old mail"),
                                     QStringLiteral("Archive.pst"), false)};
}

// The main window as the program shows it, activated, with nothing under the mouse.
class ShownMainForm : public testing::Test
{
protected:
    void SetUp() override
    {
        // The style is installed before show, so the first paint and every grab already use it.
        InstallProgramStyle();
        m_form.show();
        // Activation matters because Qt palettes keep separate colour groups for active and
        // inactive windows; the wait makes SetUp fail rather than measure an inactive window.
        m_form.activateWindow();
        QApplication::setActiveWindow(&m_form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    // Built with the fixture and destroyed after each test, so every test starts from a fresh main
    // window.
    TBackupAppMainForm m_form;
};

// The data-file list of the backup wizard's page, shown as the wizard shows it.
TOLDatafilesListViewFrame &ShowBackupDataFilesPage(TBackupAppMainForm &form)
{
    // The list already lives inside the wizard's pages; the helper only fills and reveals it.
    TOLDatafilesListViewFrame &list = *form.BackupPages->saveOLDatafilesListViewFrame;
    list.ShowDataFiles(TwoDataFiles(), true);
    form.BackupWizard->show();
    form.BackupWizard->raise();
    // The page is switched on before ActivatePage, which raises for an inactive page, as the
    // wizard test shows.
    form.BackupPages->saveDatafileSelectionPage->SetActive(true);
    form.BackupWizard->ActivatePage(form.BackupPages->saveDatafileSelectionPage);
    return list;
}

// The viewer's "Data files" tab, filled as the viewer fills it.
TOLDatafilesListViewFrame &ShowViewerDataFilesTab(TBackupAppMainForm &form)
{
    TViewerPanel &viewer = *form.ViewerPage;
    TOLDatafilesListViewFrame &list = *viewer.viewerOLDatafilesListViewFrame;
    // Checkboxes and the folder column are turned off before filling, so the list is measured with
    // neither.
    list.SetCheckboxes(false);
    list.SetShowDirectoryColumn(false);
    list.ShowDataFiles(TwoDataFiles(), false);
    viewer.viewerPanel->show();
    viewer.viewerPanel->raise();
    viewer.ViewerPageControl->setCurrentWidget(viewer.ViewerOLDatafilesTS);
    return list;
}

// Name, comment and folder of the selected row read against the row's
// highlight, whether or not the list has the keyboard focus.
TEST_F(ShownMainForm, TheSelectedDataFileRowIsLegibleFocusedOrNot)
{
    // Each entry pairs a trace name with the helper that brings that list up; std::function lets
    // the two plain functions share one element type.
    const std::pair<const char *, std::function<TOLDatafilesListViewFrame &(TBackupAppMainForm &)>> panels[] = {
        {"backup wizard's data files", ShowBackupDataFilesPage},
        {"viewer's data files", ShowViewerDataFilesTab},
    };
    for (const auto &[panel, show] : panels) {
        // The helper runs once per panel, so both focus states measure the same filled list.
        QTreeWidget &tree = *show(m_form).DataFilesLV;
        for (const bool focused : {true, false}) {
            SCOPED_TRACE(std::string(panel) + (focused ? ", focused" : ", not focused"));
            // Row 1, the second data file, is made current; the assertion below checks that
            // selection followed it.
            tree.setCurrentItem(tree.topLevelItem(1));
            // For the unfocused case focus goes to the menu button, so the list stays in an active
            // window but without focus.
            if (focused)
                tree.setFocus(Qt::TabFocusReason);
            else
                m_form.ProgramMenuBt->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(tree.hasFocus(), focused);
            QTreeWidgetItem &row = *tree.topLevelItem(1);
            ASSERT_TRUE(row.isSelected());
            // First grab: the row as painted, text and highlight together.
            const QImage withText = tree.viewport()->grab().toImage();
            // Texts are saved before blanking so each column can be restored exactly.
            const QStringList texts = [&] {
                QStringList all;
                for (int column = 0; column < tree.columnCount(); ++column)
                    all << row.text(column);
                return all;
            }();
            for (int column = 0; column < tree.columnCount(); ++column)
                row.setText(column, QString());
            // Second grab: the same highlight with no text, so the two pictures differ only where
            // glyphs were drawn.
            const QImage withoutText = tree.viewport()->grab().toImage();
            for (int column = 0; column < tree.columnCount(); ++column) {
                // Text goes back before the check, so a failing column still leaves the row whole
                // for the next focus state.
                row.setText(column, texts[column]);
                // visualRect gives the cell in viewport coordinates, the same ones the viewport
                // grabs use.
                const QRect cell = tree.visualRect(tree.model()->index(1, column));
                EXPECT_GE(contrast::OfDrawnText(withText, withoutText, cell), LeastRatio)
                    << "column " << column << ": " << texts[column].toStdString();
            }
        }
        // Both hosts are hidden after each panel so the next panel's list is not painted under the
        // other one.
        m_form.BackupWizard->hide();
        m_form.ViewerPage->viewerPanel->hide();
    }
}

// The texts the program draws on its highlight colour: the current item of
// each pop-up menu and of a drop-down list, and the percentage of a progress
// bar over its filled and its empty part.
TEST_F(ShownMainForm, TextsOnTheHighlightReadAtFourAndAHalfToOne)
{
    // Each of the three pop-up menus is checked on its first item.
    for (QMenu *menu : {m_form.ProgramMenuPopUp, m_form.HelpMenuPopUp, m_form.ExtrasMenuPopUp}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        // Each action's text becomes its object name, so every item has visible text to measure
        // whatever caption it starts with.
        for (QAction *item : menu->actions())
            item->setText(item->objectName());
        // The wait makes sure the menu is painted before it is grabbed.
        menu->popup(m_form.mapToGlobal(QPoint(20, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *first = menu->actions().constFirst();
        // Making the first action active paints it with the highlight; actionGeometry then bounds
        // that item in the menu's coordinates.
        menu->setActiveAction(first);
        const QImage picture = menu->grab().toImage();
        EXPECT_GE(contrast::OnPlainBackground(picture, menu->actionGeometry(first)), LeastRatio);
        menu->hide();
    }

    {
        SCOPED_TRACE("drop-down list");
        QComboBox &box = *m_form.ViewerPage->ViewerFileCB;
        // The viewer's data-files tab is brought up first, which shows the viewer panel before the
        // popup opens.
        ShowViewerDataFilesTab(m_form);
        box.addItems({QStringLiteral("Before the move.kel"), QStringLiteral("Monday.kel")});
        box.showPopup();
        QAbstractItemView &list = *box.view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
        // Row 1 is made current so it is drawn highlighted when the viewport is grabbed.
        const QModelIndex current = list.model()->index(1, 0);
        list.setCurrentIndex(current);
        const QImage picture = list.viewport()->grab().toImage();
        EXPECT_GE(contrast::OnPlainBackground(picture, list.visualRect(current)), LeastRatio);
        box.hidePopup();
    }

    {
        SCOPED_TRACE("progress bar");
        QProgressBar &bar = *m_form.ViewerPage->ViewerCheckProgressBar;
        // The check-file tab is made current so the bar is on the page being shown.
        m_form.ViewerPage->ViewerPageControl->setCurrentWidget(m_form.ViewerPage->ViewerCheckFileTS);
        // At 50 the test takes the filled part to be the left half of the bar's width.
        bar.setValue(50);
        bar.setTextVisible(true);
        // The two grabs differ only in the percentage text; visibility is restored afterwards.
        const QImage withText = bar.grab().toImage();
        bar.setTextVisible(false);
        const QImage withoutText = bar.grab().toImage();
        bar.setTextVisible(true);
        // For a 200-pixel bar filled is 100: the first rectangle covers columns 0 to 98 and the
        // second starts at 101, so the two columns at the fill edge, where both colours meet, are
        // measured by neither.
        const int filled = bar.width() / 2;
        EXPECT_GE(contrast::OfDrawnText(withText, withoutText, QRect(0, 0, filled - 1, bar.height())), LeastRatio)
            << "over the filled part";
        EXPECT_GE(contrast::OfDrawnText(withText, withoutText, QRect(filled + 1, 0, bar.width(), bar.height())),
                  LeastRatio)
            << "over the empty part";
    }
}

} // namespace
