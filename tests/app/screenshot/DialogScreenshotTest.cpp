/*
 * Photographs the program's modal dialogs for the test artefacts. Each test first arms a
 * fixtures::ModalScript whose single step runs once the dialog comes up: it passes the dialog
 * through every form check, saves its picture and rejects it. The test then calls the operation
 * that opens the dialog, and that call returns once the step has rejected it. Afterwards stepsRun
 * must be 1, so a dialog that never opened, or a second dialog, fails the test. The fixture's
 * prefix and recording live for the whole test.
 */
#include "app/shell/WidgetInteraction.h"
#include "FormChecks.h"
#include "app/backup/ChooseProfileDlgUnit.h"
#include "app/backup/SaveParamFileDlgUnit.h"
#include "app/dialogs/ReportDlg.h"
#include "app/dialogs/ZipPasswordDlgUnit.h"
#include "app/restore/ChooseFirefoxProfilesDlgUnit.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/DateTime.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Runs the form checks first, with the file name as the form's label. It then waits 200 ms so the
// window can repaint after the checks moved the focus and pressed buttons. On the xcb platform the
// picture is taken from the window's pixels on the screen; on any other platform the widget paints
// itself into the image.
void Shoot(QDialog &form, const QString &fileName)
{
    formcheck::ExpectFinishedForm(form, fileName);
    QTest::qWait(200);
    const QImage shot = QGuiApplication::platformName() == QLatin1String("xcb")
                            ? form.screen()->grabWindow(form.winId()).toImage()
                            : form.grab().toImage();
    const QDir folder(QStringLiteral(SERRAVEL_TEST_ARTEFACTS));
    // Creates the artefact folder, and any missing parents, when it does not exist yet; without it
    // the save fails.
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(shot.save(folder.filePath(fileName)));
    // The printed path lets the image be found from the test log.
    std::cout << "screenshot: " << folder.filePath(fileName).toStdString() << std::endl;
}

// Shows a dialog through its operation, photographs it and closes it.
fixtures::ModalScript Photograph(const QString &fileName)
{
    return fixtures::ModalScript({[fileName](QDialog &form) {
        Shoot(form, fileName);
        // Rejecting ends the dialog's modal loop, so the operation that opened it returns and the
        // test goes on.
        form.reject();
    }});
}

class DialogScreenshots : public testing::Test
{
protected:
    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
};

TEST_F(DialogScreenshots, ProgramFileSelection)
{
    const auto user = Photograph(QStringLiteral("dialog-program-file.png"));
    WidgetInteraction().SelectTargetApplication(
        QStringLiteral("Microsoft Outlook"), QStringLiteral("OUTLOOK.EXE"),
        QStringLiteral("Outlook keeps its program file in the folder of its Office version, for example "
                       "<b>C:\\Program Files\\Microsoft Office\\Office14</b> for Outlook 2010."));
    EXPECT_EQ(user.stepsRun, 1);
}

TEST_F(DialogScreenshots, Report)
{
    TReportDlg report;
    report.AddLine(QStringLiteral("Skipped files:"));
    report.AddWrappedText(QStringLiteral(
        "The file C:\\Users\\anna\\AppData\\Local\\Microsoft\\Outlook\\archive.pst is in use by another program "
        "and was not backed up. Close Outlook and every other program that may use it, then create the backup "
        "again."));
    // A rule of 75 dashes closes the report text.
    report.AddLine(QString(75, u'-'));
    // The managers show their reports without a caption; the window is still named.
    QString title;
    // The caption is read inside the step, while the dialog still exists.
    const auto user = fixtures::ModalScript({[&title](QDialog &form) {
        title = form.windowTitle();
        Shoot(form, QStringLiteral("dialog-report.png"));
        form.reject();
    }});
    report.Execute(QString());
    EXPECT_EQ(user.stepsRun, 1);
    EXPECT_EQ(title, QStringLiteral("Report"));
}

TEST_F(DialogScreenshots, Password)
{
    const auto user = Photograph(QStringLiteral("dialog-password.png"));
    TZipPasswordDlg().CheckPassword(QStringLiteral("secret"));
    EXPECT_EQ(user.stepsRun, 1);
}

TEST_F(DialogScreenshots, SaveSettings)
{
    const auto user = Photograph(QStringLiteral("dialog-save-settings.png"));
    TSaveParamFileDlg().Execute(false, QStringLiteral("\\Software\\Varnholt Software\\Serravel\\"));
    EXPECT_EQ(user.stepsRun, 1);
}

TEST_F(DialogScreenshots, ProfileChoice)
{
    const auto user = Photograph(QStringLiteral("dialog-profile-choice.png"));
    TChooseProfileDlg().Execute({QStringLiteral("Outlook"), QStringLiteral("Work")});
    EXPECT_EQ(user.stepsRun, 1);
}

TEST_F(DialogScreenshots, FirefoxProfiles)
{
    const auto user = Photograph(QStringLiteral("dialog-firefox-profiles.png"));
    TSmallIntArray assignment;
    TChooseFirefoxProfilesDlg().Execute({QStringLiteral("default"), QStringLiteral("dev-edition")},
                                        {QStringLiteral("default"), QStringLiteral("work")}, assignment);
    EXPECT_EQ(user.stepsRun, 1);
}

TEST_F(DialogScreenshots, InfoScreen)
{
    // The info screen is itself a dialog, so it is filled in here and opened directly with exec
    // instead of through an operation.
    TKelInfoScreenForm info;
    info.SetTitle(QStringLiteral("Serravel"));
    info.SetSubTitle(QStringLiteral("Data backup for Outlook"));
    info.SetVersion(TVersion::CreateFromText(QStringLiteral("1.0.0.0")));
    // The build date is the current time, so this picture differs from run to run.
    info.SetBuildDate(platform::Now());
    info.SetRightsText(
        QStringLiteral("Microsoft Outlook is a product and a registered trademark of Microsoft Corporation."));
    const auto user = Photograph(QStringLiteral("dialog-info-screen.png"));
    info.exec();
    EXPECT_EQ(user.stepsRun, 1);
}

} // namespace
