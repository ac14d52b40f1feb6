#include "app/controls/ZqKelWizard.h"
#include "app/options/KelOptionsFormUnit.h"
#include "app/screenshot/FormChecks.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "app/shell/StartApplication.h"
#include "app/shell/ZqMessageForm.h"
#include "app/viewer/ViewerPanel.h"
#include "app/viewer/ViewerFixture.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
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
    MainMenu,      // the viewer's Back
    LeaveUpdate,   // the update panel's Back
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

class ProgramWithABackupInTheViewer : public testing::Test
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
    // the keyboard; a disabled item chooses nothing, and a menu button that
    // a wizard hides opens nothing.
    void Choose(TZqImageButton *menuButton, QMenu *menu, QAction *item)
    {
        QTest::mouseClick(menuButton, Qt::LeftButton);
        if (menuButton->isHidden()) {
            EXPECT_FALSE(menu->isVisible());
            return;
        }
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
        case Step::MainMenu: Click("ViewerCloseBt"); break;
        case Step::LeaveUpdate: Click("updateBackBt"); break;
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

QTemporaryDir *ProgramWithABackupInTheViewer::s_folder = nullptr;

class PanelsOverPanels : public ProgramWithABackupInTheViewer, public testing::WithParamInterface<Overlay>
{
};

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
    {"InfoOverTheRestoreWizard", Step::RestoreWizard, Step::Info, "RestoreWizard", "viewerPanel", nullptr},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, PanelsOverPanels, testing::ValuesIn(Overlays),
                         [](const testing::TestParamInfo<Overlay> &info) { return std::string(info.param.name); });

// What assistive technology can do to a control, called by name as a screen
// reader calls it, whether the control lists the action or not; on every
// element under the one given. Collects the names of the elements reached.
void PressEverything(QAccessibleInterface &element, QStringList &reached)
{
    if (QAccessibleActionInterface *actions = element.actionInterface()) {
        QStringList names = actions->actionNames();
        for (const QString &name :
             {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction(),
              QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::setFocusAction()})
            if (!names.contains(name))
                names << name;
        for (const QString &name : std::as_const(names))
            actions->doAction(name);
        reached << element.text(QAccessible::Name);
    }
    for (int index = 0; index < element.childCount(); ++index)
        if (QAccessibleInterface *child = element.child(index))
            PressEverything(*child, reached);
}

// Every reaction of the controls under the root (its dialogs' included)
// that a press could cause: a button pressed, clicked or toggled, a choice,
// tab, selection or value changed.
class Reactions
{
public:
    explicit Reactions(const QWidget &root)
    {
        for (QWidget *widget : root.findChildren<QWidget *>())
            Watch(*widget);
    }

    QStringList seen;

private:
    void Watch(QWidget &widget)
    {
        const QString name = widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                                           : widget.objectName();
        const auto note = [this, name](const char *what) {
            return [this, name, what] { seen << name + u' ' + QLatin1String(what); };
        };
        if (auto *button = qobject_cast<QAbstractButton *>(&widget)) {
            QObject::connect(button, &QAbstractButton::pressed, &m_context, note("pressed"));
            QObject::connect(button, &QAbstractButton::clicked, &m_context, note("clicked"));
            QObject::connect(button, &QAbstractButton::toggled, &m_context, note("toggled"));
        } else if (auto *box = qobject_cast<QComboBox *>(&widget)) {
            QObject::connect(box, &QComboBox::currentIndexChanged, &m_context, note("chosen"));
            QObject::connect(box, &QComboBox::activated, &m_context, note("activated"));
        } else if (auto *tabs = qobject_cast<QTabBar *>(&widget)) {
            QObject::connect(tabs, &QTabBar::currentChanged, &m_context, note("tab changed"));
        } else if (auto *spin = qobject_cast<QSpinBox *>(&widget)) {
            QObject::connect(spin, &QSpinBox::valueChanged, &m_context, note("value changed"));
        } else if (auto *view = qobject_cast<QAbstractItemView *>(&widget); view && view->selectionModel()) {
            QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &m_context,
                             note("selection changed"));
            QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, &m_context,
                             note("current item changed"));
            QObject::connect(view->model(), &QAbstractItemModel::dataChanged, &m_context, note("item changed"));
        }
    }

    QObject m_context; // the connections end with it
};

// Rejects every modal dialog that the test did not open itself, and counts them.
class UnplannedDialogs
{
public:
    explicit UnplannedDialogs(QList<const QWidget *> planned) : m_planned(std::move(planned))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || m_planned.contains(dialog))
                return;
            ++count;
            dialog->reject();
        });
        m_timer.start();
    }

    void Plan(const QWidget *dialog) { m_planned << dialog; }

    int count = 0;

private:
    QList<const QWidget *> m_planned;
    QTimer m_timer;
};

// What lies over what, when everything beneath is pressed.
enum class Cover
{
    Panel,              // the shown panel: every panel of the window not shown is pressed
    Options,            // the options dialog: the whole window
    Info,               // the info screen: the whole window
    Message,            // a message box of the program: the whole window
    MessageOverOptions, // a message box over the options dialog: the window and the dialog
    MessageOverInfo,    // a message box over the info screen: the window and the screen
};

struct Unseen
{
    const char *name;
    Step first;
    Step second;
    Cover cover;
    const char *shown; // the one panel of the window shown throughout
};

class NothingActsUnseen : public ProgramWithABackupInTheViewer, public testing::WithParamInterface<Unseen>
{
protected:
    // The panels of the main window, of which exactly one is shown.
    QList<QWidget *> Panels() const
    {
        return {m_form.mainPanel, m_form.ViewerPage->viewerPanel, m_form.UpdateAssistantPanel, m_form.BackupWizard,
                m_form.RestoreWizard};
    }

    QStringList ShownPanels() const
    {
        QStringList shown;
        for (const QWidget *panel : Panels())
            if (panel->isVisible())
                shown << panel->objectName();
        return shown;
    }

    // Every panel of the window not shown, the pages a wizard or a tab
    // widget does not show included.
    QList<QWidget *> PanelsNotShown() const
    {
        QList<QWidget *> hidden;
        for (QWidget *panel : Panels())
            if (!panel->isVisible())
                hidden << panel;
        for (const TZqWizard *wizard : {m_form.BackupWizard, m_form.RestoreWizard})
            for (int position = 0; position < wizard->PageCount(); ++position)
                if (!wizard->PageAt(position)->isVisible())
                    hidden << wizard->PageAt(position);
        return hidden + TabPagesNotShown(m_form);
    }

    // The pages of the tab widgets under the root that are not chosen.
    static QList<QWidget *> TabPagesNotShown(const QWidget &root)
    {
        QList<QWidget *> hidden;
        for (const QTabWidget *tabs : root.findChildren<QTabWidget *>())
            for (int index = 0; index < tabs->count(); ++index)
                if (index != tabs->currentIndex())
                    hidden << tabs->widget(index);
        return hidden;
    }

    // Presses everything under the roots and lets the presses land (a
    // button's press clicks a moment later); notes how the window and its
    // dialogs react meanwhile.
    void Press(const QList<QWidget *> &roots)
    {
        const Reactions reactions(m_form);
        for (QWidget *root : roots)
            PressEverything(*QAccessible::queryAccessibleInterface(root), m_reached);
        QTest::qWait(300);
        m_reactions << reactions.seen;
    }

    // Shows a message box of the program and presses the roots while it is open.
    void PressUnderAMessage(const QList<QWidget *> &roots, UnplannedDialogs &unplanned)
    {
        const auto message = CreateMessageDialogDefault(QStringLiteral("Working"), TMsgDlgType::mtInformation,
                                                        {TZqMsgDlgBtn::OK}, 500, false, 0, false, {}, {});
        unplanned.Plan(message.get());
        const OnModalDialog press([&](QDialog &) { Press(roots); });
        message->exec();
    }

    QStringList m_reached;
    QStringList m_reactions;
};

// No press reaches a panel that is not shown, nor a window beneath a dialog
// of the program: no control reacts, no message appears, no file changes,
// and exactly the panel shown before is shown afterwards.
TEST_P(NothingActsUnseen, NoPressReachesAPanelNotShownNorAWindowBeneathADialog)
{
    const Unseen &unseen = GetParam();
    Take(unseen.first);
    Take(unseen.second);
    ASSERT_EQ(ShownPanels().join(u'|').toStdString(), unseen.shown);
    m_recording.recorder().shownIds.clear();
    ASSERT_EQ(QDir(m_backups.path()).entryList(QDir::Files).join(u'|').toStdString(), "Big.kel");

    UnplannedDialogs unplanned({&m_options, &m_info});
    QWidget &window = m_form;
    int dialogsOpened = 0;
    const auto underDialog = [&](Step open, bool withMessage) {
        const OnModalDialog pressBeneath([&](QDialog &dialog) {
            ++dialogsOpened;
            if (withMessage)
                PressUnderAMessage({&window, &dialog}, unplanned);
            else
                Press(QList<QWidget *>{&window} + TabPagesNotShown(dialog));
        });
        Take(open);
    };
    switch (unseen.cover) {
    case Cover::Panel: Press(PanelsNotShown()); break;
    case Cover::Options: underDialog(Step::Options, false); break;
    case Cover::Info: underDialog(Step::Info, false); break;
    case Cover::Message: PressUnderAMessage({&window}, unplanned); break;
    case Cover::MessageOverOptions: underDialog(Step::Options, true); break;
    case Cover::MessageOverInfo: underDialog(Step::Info, true); break;
    }
    QTest::qWait(50);

    const bool overDialog = unseen.cover == Cover::Options || unseen.cover == Cover::Info ||
                            unseen.cover == Cover::MessageOverOptions || unseen.cover == Cover::MessageOverInfo;
    EXPECT_EQ(dialogsOpened, overDialog ? 1 : 0);
    const bool viewerPressed = unseen.cover != Cover::Panel || QString(unseen.shown) != "viewerPanel";
    EXPECT_TRUE(!viewerPressed || m_reached.contains("Delete")) << m_reached.join(u'|').toStdString();
    EXPECT_TRUE(m_reached.contains("No restoration")) << "the restore wizard's quick selection was never pressed";
    EXPECT_EQ(m_reactions.join(u'\n').toStdString(), "");
    EXPECT_EQ(m_recording.recorder().shownIds, QList<int>());
    EXPECT_EQ(unplanned.count, 0);
    EXPECT_EQ(QDir(m_backups.path()).entryList(QDir::Files).join(u'|').toStdString(), "Big.kel");
    EXPECT_EQ(ShownPanels().join(u'|').toStdString(), unseen.shown);
}

const Unseen UnseenPanels[] = {
    {"TheMenuAndTheOtherPanelsUnderTheViewer", Step::Nothing, Step::Nothing, Cover::Panel, "viewerPanel"},
    {"TheViewerUnderTheUpdatePanel", Step::Nothing, Step::Update, Cover::Panel, "UpdateAssistantPanel"},
    {"TheViewerUnderTheRestoreWizardItOpened", Step::Nothing, Step::Restoration, Cover::Panel, "RestoreWizard"},
    {"TheViewerUnderTheBackupWizard", Step::Nothing, Step::BackupWizard, Cover::Panel, "BackupWizard"},
    {"TheViewerAndTheWizardsAtTheMainMenu", Step::Nothing, Step::MainMenu, Cover::Panel, "mainPanel"},
    {"TheUpdatePanelAtTheMainMenu", Step::Update, Step::LeaveUpdate, Cover::Panel, "mainPanel"},
    {"TheViewerUnderOptions", Step::Nothing, Step::Nothing, Cover::Options, "viewerPanel"},
    {"TheViewerUnderInfo", Step::Nothing, Step::Nothing, Cover::Info, "viewerPanel"},
    {"TheUpdatePanelUnderOptions", Step::Nothing, Step::Update, Cover::Options, "UpdateAssistantPanel"},
    {"TheUpdatePanelUnderInfo", Step::Nothing, Step::Update, Cover::Info, "UpdateAssistantPanel"},
    {"TheRestoreWizardUnderAMessage", Step::Nothing, Step::Restoration, Cover::Message, "RestoreWizard"},
    {"TheBackupWizardUnderAMessage", Step::Nothing, Step::BackupWizard, Cover::Message, "BackupWizard"},
    {"OptionsUnderAMessage", Step::Nothing, Step::Nothing, Cover::MessageOverOptions, "viewerPanel"},
    {"InfoUnderAMessage", Step::Nothing, Step::Nothing, Cover::MessageOverInfo, "viewerPanel"},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, NothingActsUnseen, testing::ValuesIn(UnseenPanels),
                         [](const testing::TestParamInfo<Unseen> &info) { return std::string(info.param.name); });

} // namespace
