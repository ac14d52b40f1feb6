/*
 * Walks a translated program through its main menu, its three pop-up menus, both wizards page by
 * page, the viewer tabs, the update panel, the info screen and the options dialog. It saves a
 * screenshot of each and checks that no visible single-line label is narrower than its text needs.
 * Save grabs the widget and prints the path of the artefact. SaveEveryPage and the checks all work
 * on the TranslatedProgram's single main form. The options dialog is modal, so a timer polls until
 * it is the active modal widget, then saves and rejects it.
 */
#include "ScreenshotSupport.h"
#include "app/translation/TranslationTestSupport.h"

#include "app/controls/ZqKelWizard.h"
#include "app/options/OptionsManager.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

void Save(QWidget &window, const QString &fileName)
{
    const QString path = SaveArtefact(Screenshot(window), fileName);
    std::cout << "screenshot: " << path.toStdString() << std::endl;
}

// Every single-line label that the user sees has room for its whole text.
void ExpectLabelsFit(const QWidget &window)
{
    // Only labels that are visible, partly on screen, not wrapped and not empty are checked. Of
    // these, a label narrower than its size hint cuts its text.
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->isVisible() && !label->visibleRegion().isEmpty() && !label->wordWrap() && !label->text().isEmpty())
            EXPECT_GE(label->width(), label->sizeHint().width())
                << label->objectName().toStdString() << " cuts \"" << label->text().toStdString() << '"';
}

// Opens a wizard from its start button and saves each of its pages as the
// translation left it, then goes back to the main menu.
void SaveEveryPage(TranslatedProgram &program, QAbstractButton *startButton, TZqWizard &wizard, const char *name)
{
    QTest::mouseClick(startButton, Qt::LeftButton);
    ASSERT_TRUE(wizard.isVisible()) << name;
    for (int position = 0; position < wizard.PageCount(); ++position) {
        TZqWizardPage *page = wizard.PageAt(position);
        const bool active = page->Active(); // pages of other runs are shown too
        // Forces the page active for its shot and puts back the earlier state afterwards, so the
        // walk leaves each page's activity as it found it.
        page->SetActive(true);
        wizard.ActivatePage(page);
        Save(program.mainForm,
             QStringLiteral("translated-%1-%2-%3.png").arg(QLatin1String(name)).arg(position + 1).arg(page->objectName()));
        ExpectLabelsFit(program.mainForm);
        page->SetActive(active);
    }
    // Going back to the main menu lets the next wizard or view start from the same screen.
    program.manager->ShowMainMenu();
}

TEST(Screenshot, EveryFormAfterTheTranslation)
{
    TranslatedProgram program;
    TBackupAppMainForm &mainForm = program.mainForm;
    mainForm.show();
    Save(mainForm, QStringLiteral("translated-main-menu.png"));
    ExpectLabelsFit(mainForm);

    for (QMenu *menu : {mainForm.ProgramMenuPopUp, mainForm.HelpMenuPopUp, mainForm.ExtrasMenuPopUp}) {
        // Each menu pops up at a fixed point inside the main form so that it is on screen for the
        // grab. It is hidden again before the next menu opens.
        menu->popup(mainForm.mapToGlobal(QPoint(12, 40)));
        Save(*menu, QStringLiteral("translated-%1.png").arg(menu->objectName()));
        menu->hide();
    }

    SaveEveryPage(program, mainForm.StartBackupBt, *mainForm.BackupWizard, "backup-wizard");
    SaveEveryPage(program, mainForm.StartRestoreBt, *mainForm.RestoreWizard, "restore-wizard");

    QTest::mouseClick(mainForm.startViewerBt, Qt::LeftButton);
    auto *viewerTabs = mainForm.findChild<QTabWidget *>(QStringLiteral("ViewerPageControl"));
    ASSERT_NE(viewerTabs, nullptr);
    for (int index = 0; index < viewerTabs->count(); ++index) {
        viewerTabs->setCurrentIndex(index);
        Save(mainForm, QStringLiteral("translated-viewer-%1-%2.png").arg(index + 1).arg(viewerTabs->widget(index)->objectName()));
        ExpectLabelsFit(mainForm);
    }
    program.manager->ShowMainMenu();

    mainForm.UpdateAssistantPanel->show();
    mainForm.UpdateAssistantPanel->raise();
    Save(mainForm, QStringLiteral("translated-update-panel.png"));
    ExpectLabelsFit(mainForm);
    mainForm.UpdateAssistantPanel->hide();

    program.infoScreen.show();
    Save(program.infoScreen, QStringLiteral("translated-info-screen.png"));
    ExpectLabelsFit(program.infoScreen);
    program.infoScreen.hide();

    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    // The check runs from a 20 ms timer because the dialog is modal. The timer keeps firing inside
    // the dialog's event loop, and reject closes the dialog so ShowDialog returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &program.optionsForm || !program.optionsForm.isVisible())
            return;
        poll.stop();
        Save(program.optionsForm, QStringLiteral("translated-options.png"));
        shown = true;
        program.optionsForm.reject();
    });
    poll.start();
    program.manager->OptionsManager()->ShowDialog();
    // Fails if the dialog never became the active modal widget while ShowDialog ran.
    EXPECT_TRUE(shown);
}

} // namespace
