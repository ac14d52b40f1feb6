/*
 * Screenshots every page of the options dialog inside the running application. The application is
 * started with the options form attached, and the options manager opens it modally. A 20 ms poll
 * timer waits until the form is the active modal widget. It then checks that every tab caption
 * fits the tab bar. Next it makes each page current, saves its picture and runs the page layout
 * check and all form checks, and finally rejects the dialog. The test ends by checking that nine
 * pages were photographed.
 */
#include "FormChecks.h"
#include "ScreenshotSupport.h"

#include "app/options/KelOptionsFormUnit.h"
#include "app/options/OptionsManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The widgets the user sees on a page, directly on it.
QList<QWidget *> VisibleControls(QWidget &page)
{
    // Only direct children are taken, so parts inside a check box or a group are not compared with
    // the page's other controls.
    QList<QWidget *> shown;
    for (QWidget *child : page.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            shown << child;
    return shown;
}

// Every control lies on its page, none covers another, every label shows
// all of its text, and each spin edit sits inside its check box's run of blanks.
void ExpectLaidOutCleanly(QWidget &page)
{
    const std::string name = page.objectName().toStdString();
    const QList<QWidget *> controls = VisibleControls(page);
    for (QWidget *control : controls) {
        const std::string what = name + ": " + control->objectName().toStdString();
        // Geometry is in the page's coordinates, so the control must lie wholly within the page's
        // rect.
        EXPECT_TRUE(page.rect().contains(control->geometry())) << what;
        if (const auto *label = qobject_cast<QLabel *>(control)) {
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what << " cuts its text";
            else
                EXPECT_GE(label->width(), label->sizeHint().width()) << what << " cuts its text";
        }
        if (const auto *button = qobject_cast<QAbstractButton *>(control)) {
            if (button->hasHeightForWidth())
                EXPECT_GE(button->height(), button->heightForWidth(button->width())) << what << " cuts its text";
            else
                EXPECT_GE(button->width(), button->sizeHint().width()) << what << " cuts its text";
        }
        // Every pair of visible controls is compared, so an overlapping pair is reported twice,
        // once from each side.
        for (QWidget *other : controls)
            if (other != control && control->geometry().intersects(other->geometry()))
                ADD_FAILURE() << what << " overlaps " << other->objectName().toStdString();
    }
    for (QSpinBox *spin : page.findChildren<QSpinBox *>()) {
        // Every spin box on the page, at any depth, must be a child of a check box; when one is
        // not, the check stops here.
        const auto *box = qobject_cast<QCheckBox *>(spin->parentWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->rect().contains(spin->geometry())) << spin->objectName().toStdString();
        const QFontMetrics metrics(box->font());
        const QString text = box->text();
        // The spin box must start after the box's text up to its first run of three blanks. With
        // "Keep   days" it must start at or after the width of "Keep". With no such run, indexOf
        // gives -1, left returns the whole text, and the spin box must start past all of it.
        const qsizetype run = text.indexOf(QStringLiteral("   "));
        EXPECT_GE(spin->x(), metrics.horizontalAdvance(text.left(run))) << spin->objectName().toStdString();
    }
}

TEST(Screenshot, EveryPageOfTheOptionsDialog)
{
    fixtures::SampleMachine machine;
    machine.Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
    fixtures::ScopedRecording recording;
    TBackupAppMainForm mainForm;
    TKelOptionsForm optionsForm(&mainForm);
    const auto app = StartApplication(
        mainForm, {machine.Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe")}, &optionsForm);

    // Counts the pages photographed and checked, for the count expected after the dialog closes.
    int shots = 0;
    QTimer poll;
    poll.setInterval(20);
    // The dialog is modal, so ShowDialog returns only after it closes. The timer, started
    // beforehand, does all the work while the dialog is open.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &optionsForm || !optionsForm.isVisible())
            return;
        // The checks below spin the event loop, so the timer is stopped first to make the walk run
        // just once.
        poll.stop();
        QTabWidget &pages = *optionsForm.PageControl;
        // All nine tabs stand in the row with their whole captions, none behind a scroll arrow.
        const QTabBar &tabs = *pages.tabBar();
        for (int index = 0; index < pages.count(); ++index) {
            const QRect tab = tabs.tabRect(index);
            EXPECT_TRUE(tabs.rect().contains(tab)) << pages.tabText(index).toStdString();
            EXPECT_GE(tab.width(), tabs.fontMetrics().horizontalAdvance(pages.tabText(index)))
                << pages.tabText(index).toStdString();
        }
        for (int index = 0; index < pages.count(); ++index) {
            // Each page is made current before it is shot and checked, so its controls are the
            // visible ones.
            pages.setCurrentIndex(index);
            QWidget &page = *pages.widget(index);
            const QImage shot = Screenshot(optionsForm);
            const QString path = SaveArtefact(
                shot, QStringLiteral("options-%1-%2.png").arg(index + 1).arg(page.objectName()));
            std::cout << "screenshot: " << path.toStdString() << std::endl;
            EXPECT_EQ(shot.size(), optionsForm.size());
            ExpectLaidOutCleanly(page);
            formcheck::ExpectFinishedForm(optionsForm, page.objectName());
            ++shots;
        }
        // Rejecting closes the dialog, so ShowDialog returns and the shot count can be checked.
        optionsForm.reject();
    });
    poll.start();
    app->OptionsManager()->ShowDialog();
    EXPECT_EQ(shots, 9);
}

} // namespace
