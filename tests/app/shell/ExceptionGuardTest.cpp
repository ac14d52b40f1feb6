/*
 * Tests that an exception leaving an event handler is shown to the user as a message and that the
 * program keeps handling events. The ProfilesGone suite starts the real application on a sample
 * machine and then deletes the profiles registry key, so clicking a start button meets the missing
 * profiles. The ExceptionGuard suite pairs a way of delivering an event with something a button's
 * handler throws. It delivers that event twice and counts calls and recorded messages. A final
 * test checks that an assertion's message ends with its source file and line.
 */
#include "app/shell/Abort.h"
#include "app/controls/ZqKelWizard.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "platform/Exception.h"
#include "platform/RegistryStore.h"
#include "samplemachine/SampleMachine.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The main menu's start buttons after another program removed every
// profile while this one runs.
class ProfilesGone : public testing::TestWithParam<const char *>
{
protected:
    // The order matters: the program file must exist before the start, and the profiles are
    // deleted only after the start. The start therefore succeeds, and only the later click finds
    // the profiles gone.
    ProfilesGone()
    {
        m_machine.Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
        m_app = StartApplication(m_form, {m_machine.Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe")});
        m_form.show();
        // EXPECT rather than ASSERT, because googletest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(platform::RegistryStore::Instance().DeleteKey(
            platform::RootKey::CurrentUser, QString::fromUtf16(samplemachine::ProfilesKey)));
        // Ids recorded during the start are dropped, so the test sees only what the click shows.
        m_user.shownIds.clear();
    }
    // The manager is released first, before the form and the recording that it was started with.
    ~ProfilesGone() override { m_app.reset(); }

    fixtures::SampleMachine m_machine;
    fixtures::ScopedRecording m_recording;
    // Binds to the recorder inside m_recording, so m_recording must stay declared above it to be
    // initialised first.
    fixtures::RecordingInteraction &m_user = m_recording.recorder();
    TBackupAppMainForm m_form;
    std::unique_ptr<TBackupAppManager> m_app;
};

TEST_P(ProfilesGone, TheStartButtonSaysSoAndTheMainMenuStaysUsable)
{
    QTest::mouseClick(m_form.findChild<QAbstractButton *>(QString::fromLatin1(GetParam())), Qt::LeftButton);

    // Exactly one id is shown, and it is the same number that ends the box's text below.
    EXPECT_EQ(m_user.shownIds, QList<int>{10254});
    ASSERT_EQ(m_user.boxes.size(), 1);
    EXPECT_EQ(m_user.boxes[0].text,
              "It seems like the application Outlook was not correctly installed, as no user data was found. "
              "Therefore, no data can be backed up or loaded. Please make sure that the application has run at least "
              "once. If you should encounter this error again, contact our support team at "
              "support@varnholt-software.example. (Error 10254)");
    // The missing profiles are reported through the box alone; no message comes from the exception
    // guard.
    EXPECT_TRUE(m_user.messages.isEmpty()) << m_user.messages.join(u'\n').toStdString();
    // The click opens no wizard and leaves the title bar and program menu usable.
    EXPECT_FALSE(m_form.BackupWizard->isVisible());
    EXPECT_FALSE(m_form.RestoreWizard->isVisible());
    EXPECT_FALSE(m_app->IsWizardOpen());
    EXPECT_TRUE(m_form.appCloseBt->isEnabled());
    EXPECT_TRUE(m_form.ProgramMenuBt->isVisible());

    // The program goes on.
    QTest::mouseClick(m_form.startViewerBt, Qt::LeftButton);
    EXPECT_TRUE(m_form.findChild<QWidget *>(QStringLiteral("viewerPanel"))->isVisible());
}

// Each instance is named after the button's object name, which is made of letters only and so is a
// valid test name.
INSTANTIATE_TEST_SUITE_P(MainMenu, ProfilesGone,
                         testing::Values("StartBackupBt", "StartRestoreBt", "StartAutoBackupBt"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// How an event reaches a handler, and what the handler throws.
struct HandlerFault
{
    const char *name;
    std::function<void(QPushButton &button)> deliver;
    std::function<void()> raise;
    // An empty value means the guard must show nothing, as for EAbort below.
    QString shown; // the start of the message; empty: none
};

class ExceptionGuard : public testing::TestWithParam<HandlerFault>
{
protected:
    fixtures::ScopedRecording m_recording;
};

// Delivering the event twice shows that the handler still runs after the first exception. Two
// calls and two messages are expected.
TEST_P(ExceptionGuard, ShowsWhatAHandlerThrewAndTheProgramGoesOn)
{
    const HandlerFault &fault = GetParam();
    QWidget window;
    QPushButton button(QStringLiteral("Go"), &window);
    button.setObjectName(QStringLiteral("throwingBt"));
    int calls = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++calls;
        fault.raise();
    });
    window.show();
    // The window must be exposed before mouse and key events sent to the button reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    fault.deliver(button);
    fault.deliver(button);

    EXPECT_EQ(calls, 2);
    const QStringList &messages = m_recording.messages();
    if (fault.shown.isEmpty()) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        return;
    }
    // One message per delivery, and each begins with the expected start.
    ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
    for (const QString &message : messages)
        EXPECT_TRUE(message.startsWith(fault.shown)) << message.toStdString();
}

void Click(QPushButton &button)
{
    QTest::mouseClick(&button, Qt::LeftButton);
}

void PressSpace(QPushButton &button)
{
    QTest::keyClick(&button, Qt::Key_Space);
}

// The click runs from the timer's event rather than from the test. qWaitFor spins the event loop
// until the single-shot timer has fired and gone inactive.
void FromATimer(QPushButton &button)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &button, &QPushButton::click);
    timer.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&timer] { return !timer.isActive(); }));
}

void FromAQueuedCall(QPushButton &button)
{
    // Queued, so the click runs only when processEvents dispatches it, from inside the event loop.
    QMetaObject::invokeMethod(&button, &QPushButton::click, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

// A handler called inside a modal dialog's own event loop, which goes on
// and ends as the dialog is closed.
void InsideADialog(QPushButton &button)
{
    // exec() starts the dialog's own loop. The queued lambda closes the dialog first and then
    // clicks, so the throw happens inside that loop, and exec() returns after it.
    QDialog dialog(button.window());
    QTimer::singleShot(0, &dialog, [&] {
        dialog.accept();
        button.click();
    });
    dialog.exec();
}

void AssertionFails()
{
    ZqAssert(false, QStringLiteral("Index Error"));
}

// Each message is the exception's kind, a carriage return and its text. For assertions an opening
// parenthesis follows, where the source location goes.
const HandlerFault HandlerFaults[] = {
    {"AssertionOnAClick", Click, AssertionFails, QStringLiteral("EAssertionFailed\rIndex Error (")},
    {"AssertionOnTheSpaceKey", PressSpace, AssertionFails, QStringLiteral("EAssertionFailed\rIndex Error (")},
    {"AssertionFromATimer", FromATimer, AssertionFails, QStringLiteral("EAssertionFailed\rIndex Error (")},
    {"AssertionInsideAModalDialog", InsideADialog, AssertionFails, QStringLiteral("EAssertionFailed\rIndex Error (")},
    {"StandardExceptionFromAQueuedCall", FromAQueuedCall, [] { throw std::runtime_error("disk gone"); },
     QStringLiteral("runtime_error\rdisk gone")},
    {"ProgramExceptionOnAClick", Click, [] { throw Exception(QStringLiteral("Die Datei fehlt")); },
     QStringLiteral("Exception\rDie Datei fehlt")},
    {"UnknownKindOnAClick", Click, [] { throw 42; },
     QStringLiteral("An error of an unknown kind occurred. The program goes on.")},
    {"AbortAfterTellingTheUser", Click, [] { throw EAbort(); }, QString()},
};

INSTANTIATE_TEST_SUITE_P(Handlers, ExceptionGuard, testing::ValuesIn(HandlerFaults),
                         [](const testing::TestParamInfo<HandlerFault> &info) { return std::string(info.param.name); });

// An assertion names where it failed.
TEST(ExceptionGuardMessage, AnAssertionEndsWithItsSourceFileAndLine)
{
    fixtures::ScopedRecording recording;
    QPushButton button;
    // Taken as the next line, where ZqAssert is called. The connect must stay on that line, or the
    // expected line number is wrong.
    const int line = __LINE__ + 1;
    QObject::connect(&button, &QPushButton::clicked, [] { ZqAssert(false, QStringLiteral("No Profiles found")); });
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(recording.messages().size(), 1);
    const QString message = recording.messages().first();
    EXPECT_TRUE(message.startsWith("EAssertionFailed\rNo Profiles found (")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("ExceptionGuardTest.cpp, line %1)").arg(line))) << message.toStdString();
}

} // namespace
