#include "app/options/KelOptionsFormUnit.h"
#include "app/screenshot/FormChecks.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "app/shell/StartApplication.h"
#include "app/viewer/ViewerFixture.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The Tab cycle of the window runs over the shown panel's controls (and the
// title bar's, in the main window) and over nothing that is not shown.
void ExpectTabStaysOn(QWidget &window, const QWidget *panel, const QWidget *titleBar)
{
    const QList<QWidget *> cycle = formcheck::TabCycle(window);
    bool panelReached = false;
    for (const QWidget *control : cycle) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(control->isVisible());
        const bool onPanel = panel->isAncestorOf(control);
        EXPECT_TRUE(onPanel || (titleBar && titleBar->isAncestorOf(control)));
        panelReached = panelReached || onPanel;
    }
    EXPECT_TRUE(panelReached) << "Tab never reaches " << panel->objectName().toStdString();
}

// A covered panel is hidden, and assistive technology is told so.
void ExpectHidden(const QWidget &panel)
{
    EXPECT_FALSE(panel.isVisible()) << panel.objectName().toStdString();
    for (QAbstractButton *button : panel.findChildren<QAbstractButton *>()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_TRUE(accessible->state().invisible) << button->objectName().toStdString();
    }
}

// Runs the check on the first modal dialog that opens, then closes it.
class OnModalDialog
{
public:
    explicit OnModalDialog(std::function<void(QDialog &)> check) : m_check(std::move(check))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            m_check(*dialog);
            dialog->reject();
        });
        m_timer.start();
    }
private:
    std::function<void(QDialog &)> m_check;
    QTimer m_timer;
};

// A step a user takes in the window.
enum class Step
{
    Nothing,
    Update,        // "Extras", "Update Assistant"
    Options,       // "Program", "Options"
    Info,          // "Help", "Info"
    BackupWizard,  // the viewer's Back, then the main menu's backup button
    RestoreWizard, // the viewer's Back, then the main menu's restore button
    Restoration,   // the viewer's restore button
};

// One panel opened over another as a user opens it: the program starts
// with a backup in the viewer, as a file manager starts it; then two steps.
struct Overlay
{
    const char *name;
    Step first;
    Step second;
    const char *shown;  // the panel of the main window that Tab runs over afterwards
    const char *hidden; // a panel that must not be shown then, if any
    const char *dialog; // the modal dialog the second step opens, if any
};

class PanelsOverPanels : public testing::TestWithParam<Overlay>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        viewertest::WriteBackupFolder(s_folder->path());
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        m_machine.Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
        ASSERT_TRUE(QFile::copy(s_folder->path() + "/plain.kel", m_backups.filePath("Big.kel")));
        m_app = StartApplication(m_form,
                                 {m_machine.Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe"),
                                  m_backups.filePath("Big.kel")},
                                 &m_options, &m_info);
        m_form.show();
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
        ASSERT_TRUE(Panel("viewerPanel")->isVisible());
        m_recording.recorder().shownIds.clear();
    }
    void TearDown() override { m_app.reset(); }

    QWidget *Panel(const char *name) const { return m_form.findChild<QWidget *>(QString::fromLatin1(name)); }

    void Click(const char *name)
    {
        auto *button = m_form.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the title-bar menu with its button and chooses the item with
    // the keyboard; a disabled item chooses nothing.
    void Choose(TZqImageButton *menuButton, QMenu *menu, QAction *item)
    {
        QTest::mouseClick(menuButton, Qt::LeftButton);
        ASSERT_TRUE(menu->isVisible());
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
        menu->hide();
    }

    void Take(Step step)
    {
        switch (step) {
        case Step::Nothing: break;
        case Step::Update: Choose(m_form.ExtrasMenuBt, m_form.ExtrasMenuPopUp, m_form.ExtrasMenuUpdateBt); break;
        case Step::Options: Choose(m_form.ProgramMenuBt, m_form.ProgramMenuPopUp, m_form.ProgramMenuOptionsBt); break;
        case Step::Info: Choose(m_form.HelpMenuBt, m_form.HelpMenuPopUp, m_form.HelpMenuInfoBt); break;
        case Step::BackupWizard:
            Click("ViewerCloseBt");
            Click("StartBackupBt");
            break;
        case Step::RestoreWizard:
            Click("ViewerCloseBt");
            Click("StartRestoreBt");
            break;
        case Step::Restoration: Click("ViewerRestoreBt"); break;
        }
    }

    fixtures::SampleMachine m_machine;
    fixtures::ScopedRecording m_recording;
    QTemporaryDir m_backups;
    TBackupAppMainForm m_form;
    TKelOptionsForm m_options{&m_form};
    TKelInfoScreenForm m_info{&m_form};
    std::unique_ptr<TBackupAppManager> m_app;

    static QTemporaryDir *s_folder;
};

QTemporaryDir *PanelsOverPanels::s_folder = nullptr;

TEST_P(PanelsOverPanels, TabReachesOnlyTheShownPanel)
{
    const Overlay &overlay = GetParam();
    Take(overlay.first);
    int dialogsChecked = 0;
    {
        OnModalDialog dialog([&](QDialog &shown) {
            ++dialogsChecked;
            EXPECT_EQ(shown.objectName().toStdString(), overlay.dialog ? overlay.dialog : "");
            ExpectTabStaysOn(shown, &shown, nullptr);
        });
        Take(overlay.second);
        QTest::qWait(50);
    }
    EXPECT_EQ(dialogsChecked, overlay.dialog ? 1 : 0);

    QWidget *shown = Panel(overlay.shown);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    // Return goes to the focused control: never one that is not shown.
    const QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(!focus || focus->isVisible()) << (focus ? focus->objectName().toStdString() : std::string());
    ExpectTabStaysOn(m_form, shown, m_form.BgImgPanel4);
    if (overlay.hidden)
        ExpectHidden(*Panel(overlay.hidden));

}

const Overlay Overlays[] = {
    {"UpdateOverTheViewer", Step::Nothing, Step::Update, "UpdateAssistantPanel", "viewerPanel", nullptr},
    {"OptionsOverTheViewer", Step::Nothing, Step::Options, "viewerPanel", nullptr, "BackupAppOptionsForm"},
    {"InfoOverTheViewer", Step::Nothing, Step::Info, "viewerPanel", nullptr, "InfoScreenForm"},
    {"OptionsOverTheUpdatePanel", Step::Update, Step::Options, "UpdateAssistantPanel", "viewerPanel",
     "BackupAppOptionsForm"},
    {"InfoOverTheUpdatePanel", Step::Update, Step::Info, "UpdateAssistantPanel", "viewerPanel", "InfoScreenForm"},
    {"RestoreWizardFromTheViewer", Step::Nothing, Step::Restoration, "RestoreWizard", "viewerPanel", nullptr},
    {"UpdateOverTheBackupWizard", Step::BackupWizard, Step::Update, "BackupWizard", "UpdateAssistantPanel", nullptr},
    {"OptionsOverTheRestoreWizard", Step::RestoreWizard, Step::Options, "RestoreWizard", "viewerPanel", nullptr},
    {"InfoOverTheRestoreWizard", Step::RestoreWizard, Step::Info, "RestoreWizard", "viewerPanel", "InfoScreenForm"},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, PanelsOverPanels, testing::ValuesIn(Overlays),
                         [](const testing::TestParamInfo<Overlay> &info) { return std::string(info.param.name); });

} // namespace
