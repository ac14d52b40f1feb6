/*
 * Checks, for each dialog in a table, that pressing Escape closes it the way Cancel does. Each
 * DialogCase opens its dialog through its normal operation and reports whether the run ended as a
 * cancel. PressEscape supplies a single scripted step that types Escape into the focused widget.
 * The parameterized test then checks that cancel result, that the one step ran, and that no
 * unscripted dialog followed.
 */
#include "app/options/KelOptionsFormUnit.h"
#include "app/backup/ChooseProfileDlgUnit.h"
#include "app/backup/SaveParamFileDlgUnit.h"
#include "app/dialogs/ReportDlg.h"
#include "app/dialogs/ZipPasswordDlgUnit.h"
#include "app/restore/ChooseFirefoxProfilesDlgUnit.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "app/shell/TargetAppSelectionDlg.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Escape typed into whatever has the focus of the dialog.
fixtures::ModalScript PressEscape()
{
    return fixtures::ModalScript({[](QDialog &dialog) {
        QWidget *focus = QApplication::focusWidget();
        // Sending the key to the focused child follows the route a real key press takes, so a
        // child that swallows Escape makes the case fail; the dialog itself is the target when
        // nothing inside it has focus.
        QTest::keyClick(focus && dialog.isAncestorOf(focus) ? focus : &dialog, Qt::Key_Escape);
    }});
}

struct DialogCase
{
    const char *name;
    // Opens the dialog through its operation; true when it ended as Cancel.
    std::function<bool()> run;
};

class EscapeClosesTheDialog : public testing::TestWithParam<DialogCase>
{
protected:
    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
};

TEST_P(EscapeClosesTheDialog, AsCancel)
{
    const auto user = PressEscape();
    EXPECT_TRUE(GetParam().run());
    EXPECT_EQ(user.stepsRun, 1);
    EXPECT_EQ(user.unplanned, 0) << "the dialog stayed open";
}

const DialogCase Dialogs[] = {
    {"Password",
     [] {
         TZipPasswordDlg dialog;
         // A cancel means the check fails and no password is kept.
         return !dialog.CheckPassword(QStringLiteral("secret")) && dialog.Password().isEmpty();
     }},
    {"SaveSettings",
     [] { return !TSaveParamFileDlg().Execute(false, QStringLiteral("\\Software\\Varnholt Software\\Serravel\\")); }},
    {"ProfileChoice", [] { return !TChooseProfileDlg().Execute({QStringLiteral("Outlook")}); }},
    {"FirefoxProfiles",
     [] {
         TSmallIntArray assignment;
         return !TChooseFirefoxProfilesDlg().Execute({QStringLiteral("default")}, {QStringLiteral("default")},
                                                     assignment);
     }},
    {"Report",
     [] {
         TReportDlg report;
         report.AddLine(QStringLiteral("Skipped files:"));
         report.Execute(QStringLiteral("Backup report"));
         // The report has no cancel result to return, so this case relies on the step count and
         // the unplanned count alone.
         return true;
     }},
    {"InfoScreen", [] { return TKelInfoScreenForm().exec() == QDialog::Rejected; }},
    {"Options", [] { return TKelOptionsForm().exec() == QDialog::Rejected; }},
    {"ProgramFile",
     [] {
         TTargetAppSelectionDlg dialog;
         // An empty path is what a cancelled selection returns.
         return dialog.Execute(QStringLiteral("Microsoft Outlook"), QStringLiteral("OUTLOOK.EXE"), QString())
             .isEmpty();
     }},
};

// Each instance is named after its case, so the names must stay unique and consist of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Dialogs, EscapeClosesTheDialog, testing::ValuesIn(Dialogs),
                         [](const testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.name); });

} // namespace
