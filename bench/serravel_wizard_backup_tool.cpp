// Backs up an Outlook profile of the current Wine prefix (WINEPREFIX) through
// the backup wizard, as a user does: the program's main window on the
// offscreen platform, every step a click or a key on the widget a user would
// use, the options at their defaults (level 1, CRC and completeness tests),
// no encryption. Prints the seconds from the click on Finish until the run
// has ended, on the clock and of processor time (every thread's), for the
// wizard line of the benchmark.
//
//   serravel_wizard_backup_tool PROFILE TARGETFOLDER

#include "app/backup/BackupWizardPages.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "fixtures/RecordingInteraction.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

// The run counts as finished only when the message with this id was shown after the click on
// Finish.
constexpr int BackupDone = 10264;
// This path is relative to the prefix. An empty file is created there when it is missing, and its
// path is the one passed to StartApplication.
const QString ProgramFile = QStringLiteral("drive_c/Program Files/Serravel/serravel.exe");

// Gives the object name of the wizard's current page, or an empty string when there is none, so
// that ClickNext can compare it and Fail can print it.
QString ActivePage(TBackupAppMainForm &form)
{
    const TZqWizardPage *page = form.BackupWizard->ActivePage();
    return page ? page->objectName() : QString();
}

// Looks for the button in the wizard first and then in the whole form. A missing or hidden button
// returns false, and the caller reports that step as the one that failed.
bool Click(TBackupAppMainForm &form, const char *objectName)
{
    const QString name = QString::fromLatin1(objectName);
    auto *button = form.BackupWizard->findChild<QAbstractButton *>(name);
    if (!button)
        button = form.findChild<QAbstractButton *>(name);
    if (!button || !button->isVisible())
        return false;
    // A check box is clicked near its left edge at half its height, where its box sits. Any other
    // button is clicked at its centre.
    const QPoint where = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
    return true;
}

// Succeeds only when the wizard is on the expected page afterwards. A page that refuses to go on
// leaves the wizard where it was, and this returns false.
bool ClickNext(TBackupAppMainForm &form, const char *expectedPage)
{
    QTest::mouseClick(form.BackupWizard->NextButton(), Qt::LeftButton);
    return ActivePage(form) == QLatin1String(expectedPage);
}

int Fail(const char *step, TBackupAppMainForm &form)
{
    std::fprintf(stderr, "the wizard stopped at %s (page %s)\n", step, qPrintable(ActivePage(form)));
    return 1;
}

int Backup(const QString &profile, const QString &folder)
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    const QString program = QDir(prefix).filePath(ProgramFile);
    if (!QFile::exists(program)) {
        QDir().mkpath(QFileInfo(program).path());
        QFile file(program);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    QDir().mkpath(folder);
    fixtures::ScopedRecording recording;
    // Clicking savePathEditFolderButton on the target page asks this function, so the target
    // becomes the given folder in Windows form, with no dialog.
    SetBrowseForFolderFunction([&folder](const QString &, const QString &) { return platform::WindowsPath(folder); });

    TBackupAppMainForm form;
    // The manager is held for the whole run, so the application stays started while the wizard
    // works.
    const std::unique_ptr<TBackupAppManager> manager = StartApplication(form, {program});
    form.show();
    // Clicks go to an exposed window, so each step waits for the window to be shown first.
    if (!QTest::qWaitForWindowExposed(&form))
        return Fail("the main window", form);
    if (!Click(form, "StartBackupBt") || !Click(form, "saveStartManualBackupBt"))
        return Fail("the method page", form);
    TZqLabeledComboBox *profiles = form.BackupPages->saveSourceProfileCB;
    // A name that is not in the list leaves the current text different from it, and the check on
    // the next line stops there.
    profiles->setCurrentIndex(profiles->findText(profile));
    if (profiles->currentText() != profile || !ClickNext(form, "saveDatafileSelectionPage"))
        return Fail("the profile page", form);
    if (!ClickNext(form, "saveDataSelectionPage") || !Click(form, "SelectAllBt"))
        return Fail("the data-file page", form);
    if (!ClickNext(form, "savePFCEPage") || !Click(form, "savePathEditFolderButton"))
        return Fail("the category page", form);
    // A backup that is encrypted by default is switched off with a click, as a user would do it.
    if (form.BackupPages->saveEncryptCB->isChecked())
        Click(form, "saveEncryptCB");
    if (!ClickNext(form, "saveCompletePage"))
        return Fail("the target page", form);

    // Messages from the earlier steps are dropped, so only those shown after Finish decide the
    // outcome.
    recording.recorder().shownIds.clear();
    QElapsedTimer run;
    run.start();
    const std::clock_t cpuStart = std::clock();
    QTest::mouseClick(form.BackupWizard->FinishButton(), Qt::LeftButton);
    // The times are read as soon as the click returns, so they cover what handling the click ran
    // before returning.
    const double seconds = double(run.nsecsElapsed()) / 1e9;
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (!recording.recorder().shownIds.contains(BackupDone)) {
        for (const int id : std::as_const(recording.recorder().shownIds))
            std::fprintf(stderr, "message %d\n", id);
        return Fail("the run", form);
    }
    std::printf("run seconds %.3f\nrun cpu seconds %.3f\n", seconds, cpuSeconds);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform must be chosen before QApplication is built. A platform the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: serravel_wizard_backup_tool PROFILE TARGETFOLDER\n");
        return 2;
    }
    return Backup(arguments[0], arguments[1]);
}
