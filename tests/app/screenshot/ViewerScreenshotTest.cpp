/*
 * Writes viewer backups into a temporary folder and starts the application on a temporary prefix.
 * It then opens each listed backup and switches to the listed viewer tab. For each shot it saves a
 * screenshot, runs the shared finished-form check and checks that no label on the current tab cuts
 * its text. One shot first focuses a control and pages down by keyboard, so its picture shows the
 * overview scrolled.
 */
#include "FormChecks.h"
#include "ScreenshotSupport.h"

#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "app/viewer/ViewerFixture.h"
#include "app/viewer/ViewerManager.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/Paths.h"

#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

TEST(Screenshot, TheViewerWithASelectedBackup)
{
    QTemporaryDir folder;
    viewertest::WriteBackupFolder(folder.path());
    viewertest::WriteRefusedEntriesBackup(folder.filePath("refused.kel"));
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
    fixtures::ScopedRecording recording;
    TBackupAppMainForm form;
    const auto app = StartApplication(form, {prefix.HostPath("drive_c/Program Files/Serravel/serravel.exe")});
    // Set before the loop, so none of the Open calls below shows its wait screen.
    app->ViewerManager()->ShowWaitScreen = false;

    auto *pages = form.findChild<QTabWidget *>("ViewerPageControl");
    // Each entry gives the backup file in the temporary folder, the object name of the tab, the
    // artefact file name and, optionally, a control to focus and page down before the shot.
    // Entries that omit that control leave focused null.
    const struct
    {
        const char *backup;
        const char *page;
        const char *file;
        const char *focused = nullptr; // the control that has the keyboard's focus
    } shots[] = {{"plain.kel", "ViewerDetailsTS", "viewer-details.png"},
                 {"plain.kel", "ViewerCheckFileTS", "viewer-check.png"},
                 {"refused.kel", "ViewerOverviewTS", "viewer-overview-refused-entries.png"},
                 {"refused.kel", "ViewerOverviewTS", "viewer-overview-scrolled-by-keyboard.png", "ViewerOverviewScrollBox"}};
    for (const auto &shot : shots) {
        // The viewer takes a Windows path, so the host folder is converted and the file name is
        // joined with a backslash.
        app->ViewerManager()->Open(platform::WindowsPath(folder.path()) + "\\" + shot.backup);
        pages->setCurrentWidget(form.findChild<QWidget *>(shot.page));
        if (shot.focused) {
            auto *focused = form.findChild<QWidget *>(shot.focused);
            // The overview takes the focus once its marks are laid out and need more than the tab.
            EXPECT_TRUE(QTest::qWaitFor([focused] { return focused->focusPolicy() != Qt::NoFocus; }));
            focused->setFocus(Qt::TabFocusReason);
            QTest::keyClick(focused, Qt::Key_PageDown);
        }
        const QString path = SaveArtefact(Screenshot(form), QString::fromLatin1(shot.file));
        std::cout << "screenshot: " << path.toStdString() << std::endl;
        formcheck::ExpectFinishedForm(form, QString::fromLatin1(shot.page));
        for (const QLabel *label : pages->currentWidget()->findChildren<QLabel *>()) {
            const std::string what = label->objectName().toStdString();
            // A wrapped label must be as tall as its text needs at its current width. A
            // single-line label must be as wide as its size hint.
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what << " cuts its text";
            else
                EXPECT_GE(label->width(), label->sizeHint().width()) << what << " cuts its text";
        }
    }
}

} // namespace
