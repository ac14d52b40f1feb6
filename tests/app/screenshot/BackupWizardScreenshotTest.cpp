/*
 * Drives the backup wizard through a manual backup in a live window and saves a PNG of each stage
 * to the test artefacts folder. Shoot grabs the window, stores the picture, records the name and
 * optionally runs the finished-form checks. The tests call it between clicks, so each picture
 * shows the page the preceding click opened.
 */
#include "app/backup/BackupWizardFlow.h"
#include "FormChecks.h"

#include "app/backup/BackupWizardPages.h"
#include "app/backup/OLDatafilesListViewFrameUnit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <iostream>

namespace {

// Flow A in a real X server: a picture of every page the user passes,
// the complete page while the backup runs, and the main menu afterwards.
class BackupWizardScreens : public testflow::BackupWizardFlow
{
protected:
    void Shoot(const QString &name, bool checkForm = true)
    {
        // Lets pending paint events run, so the grab shows the fully drawn page.
        QTest::qWait(150);
        // Under xcb the picture comes from the screen as the window server shows it; on other
        // platforms the widget renders itself.
        const QImage shot = QGuiApplication::platformName() == QLatin1String("xcb")
                                ? Form().screen()->grabWindow(Form().winId()).toImage()
                                : Form().grab().toImage();
        const QDir folder(QStringLiteral(SERRAVEL_TEST_ARTEFACTS));
        folder.mkpath(QStringLiteral("."));
        const QString path = folder.filePath(QStringLiteral("backup-wizard-%1.png").arg(name));
        // A failed save returns from Shoot here, so that name is never added to m_shots.
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
        std::cout << "screenshot: " << path.toStdString() << std::endl;
        m_shots << name;
        // The running shot passes false because the page is mid-backup rather than finished.
        if (checkForm)
            formcheck::ExpectFinishedForm(Form(), name);
    }

    QStringList m_shots;
};

TEST_F(BackupWizardScreens, EveryPageOfAManualBackup)
{
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    Shoot("0-main-menu");
    Click("StartBackupBt");
    Shoot("1-method");
    Click("saveStartManualBackupBt");
    Shoot("2-profile");
    ClickNext();
    {
        // A row chosen with the mouse: its texts show on the highlight.
        QTreeWidget *list = Form().BackupPages->saveOLDatafilesListViewFrame->DataFilesLV;
        // Row 1 is clicked, so at least two rows must exist.
        ASSERT_GE(list->topLevelItemCount(), 2);
        const QRect name = list->visualItemRect(list->topLevelItem(1));
        // Clicks 60 pixels in from the row's left edge, at its vertical centre.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(name.left() + 60, name.center().y()));
        ASSERT_TRUE(list->topLevelItem(1)->isSelected());
    }
    Shoot("3-data-files");
    ClickNext();
    Shoot("4-categories");
    Click("SelectAllBt");
    ClickNext();
    FillTargetPage(QStringLiteral("Before the move to the new laptop"), QStringLiteral("Geheim 7!"),
                   QStringLiteral("Geheim 7!"));
    Shoot("5-target");
    ClickNext();
    Shoot("6-complete");
    bool shotDuringRun = false;
    // The zero-delay timer fires only once an event loop runs inside ClickFinish; shotDuringRun
    // shows whether it did.
    QTimer::singleShot(0, &Wizard(), [&] {
        Shoot("7-running", false);
        shotDuringRun = true;
    });
    ClickFinish();
    Shoot("8-back-at-main-menu");

    EXPECT_TRUE(shotDuringRun);
    EXPECT_TRUE(QFile::exists(TargetFile()));
    // Nine names, 0 through 8, all of which must have saved.
    EXPECT_EQ(m_shots.size(), 9);
}

// The update panel laid over the main menu, as the program's menu shows it.
TEST_F(BackupWizardScreens, TheUpdatePanel)
{
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    Form().UpdateAssistantPanel->show();
    Form().UpdateAssistantPanel->raise();
    Shoot("update-panel");
    Form().UpdateAssistantPanel->hide();
}

} // namespace
