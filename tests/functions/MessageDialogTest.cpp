/*
 * Tests the message dialog and message box functions against a recording interaction that stores
 * every request and replays queued answers instead of showing anything. A temporary prefix gives
 * each test its own registry. In that registry, a DWORD per text ID under the application's
 * Messages key decides whether a rememberable dialog appears: 0 makes the function answer without
 * a dialog, and 1 shows it. The fixture helpers seed and read that value. Each test then checks
 * the recorded request (buttons, default and cancel button, captions, tick box, help link) and
 * what was written back.
 */
#include "functions/ZqDialogs.h"
#include "functions/ZqMessageFunctions.h"

#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

namespace {

using platform::RegistryValue;
using platform::RootKey;

// Texts of the string table the tests show: 4025 formats with the text ID
// alone, 22090 needs one string first, 10250 needs two and ends in "(Error %u)".
constexpr int PlainQuestion = 4025;
constexpr int OneStringHint = 22090;
constexpr int ErrorWithName = 10250;

// The functions are given AppKey, while Remembered reads under MessagesKey. The tests therefore
// depend on answers being stored under the application key's Messages subkey.
const QString AppKey = QStringLiteral("\\Software\\Varnholt Software\\Test\\");
const QString MessagesKey = QStringLiteral("Software\\Varnholt Software\\Test\\Messages");

class MessageDialogs : public testing::Test
{
protected:
    // Gives nullopt when nothing was stored for the ID, so callers either seed a value first or
    // assert has_value before dereferencing.
    std::optional<RegistryValue> Remembered(int id)
    {
        return platform::RegistryStore::Instance().ReadValue(RootKey::CurrentUser, MessagesKey, QString::number(id));
    }

    void Remember(int id, quint32 value)
    {
        // Seeds through the prefix, so the value belongs to this test's registry only.
        m_prefix.WithValue(RootKey::CurrentUser, MessagesKey, QString::number(id), RegistryValue::FromDword(value));
    }

    QStringList ButtonNames(const platform::MessageDialogRequest &request)
    {
        QStringList names;
        for (const auto &button : request.buttons)
            names << button.name;
        return names;
    }

    // Declared before m_recording and m_user, so the registry prefix exists for the whole life of
    // the recording.
    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    // Bound to the recorder of m_recording; this works only because m_recording is declared, and
    // so initialised, first.
    fixtures::RecordingInteraction &m_user = m_recording.recorder();
};

// A stored 0 means "don't show", so ConfirmDlg answers as if OK had been pressed, and no request
// is recorded.
TEST_F(MessageDialogs, RememberedConfirmationAnswersOkWithoutADialog)
{
    Remember(PlainQuestion, 0);
    EXPECT_TRUE(ConfirmDlg(PlainQuestion, AppKey, {}, {}));
    EXPECT_TRUE(m_user.dialogs.isEmpty());
}

TEST_F(MessageDialogs, ConfirmationWithoutRememberedAnswerShowsTheFullDialog)
{
    Remember(PlainQuestion, 1); // True means: show it
    // Each queued answer is the button result plus the state of the "don't show again" tick.
    m_user.answers = {{mrOk, false}};
    EXPECT_TRUE(ConfirmDlg(PlainQuestion, AppKey, {}, {}));

    ASSERT_EQ(m_user.dialogs.size(), 1);
    const platform::MessageDialogRequest &shown = m_user.dialogs[0];
    EXPECT_EQ(shown.messageId, PlainQuestion);
    EXPECT_EQ(shown.caption, "Confirm");
    EXPECT_EQ(shown.icon, platform::DialogIcon::Question);
    // PlainQuestion is formatted with its own ID as the only argument, so the ID appears in the
    // text.
    EXPECT_TRUE(shown.text.contains("4025 days ago")) << shown.text.toStdString();
    EXPECT_EQ(ButtonNames(shown), (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(shown.buttons[shown.defaultButton].name, "OK");
    EXPECT_EQ(shown.buttons[shown.cancelButton].name, "Cancel");
    EXPECT_TRUE(shown.withDontShowAgain);
    EXPECT_FALSE(shown.dontShowAgainChecked);
    EXPECT_EQ(shown.dontShowAgainCaption, "Don't show this dialog again");
    // Without the tick, the stored 1 is left as it was.
    EXPECT_EQ(Remembered(PlainQuestion)->ToDword(), 1u); // untouched without the tick
}

// Nothing is seeded, so the first call shows the dialog. Cancel with the tick stores DWORD 0, and
// the next call then returns true without a dialog: the remembered answer is OK, not the Cancel
// that was ticked.
TEST_F(MessageDialogs, TickedCancelAnswersCancelOnceThenOkFromTheRegistry)
{
    m_user.answers = {{mrCancel, true}};
    EXPECT_FALSE(ConfirmDlg(PlainQuestion, AppKey, {}, {}));
    const auto stored = Remembered(PlainQuestion);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, platform::RegDword);
    EXPECT_EQ(stored->ToDword(), 0u);

    EXPECT_TRUE(ConfirmDlg(PlainQuestion, AppKey, {}, {}));
    EXPECT_EQ(m_user.dialogs.size(), 1);
}

// IgnoreAll is returned as pressed even without the tick. Once 0 is stored, the call returns
// mrIgnore without a dialog, so the remembered answer differs from the default Retry button.
TEST_F(MessageDialogs, RetryIgnoreRemembersIgnoreAndDefaultsToRetry)
{
    m_user.answers = {{mrIgnoreAll, false}};
    EXPECT_EQ(RetryIgnoreDlgFmt(OneStringHint, {"Lookeen"}, AppKey, {}, {}), mrIgnoreAll);
    ASSERT_EQ(m_user.dialogs.size(), 1);
    const platform::MessageDialogRequest &shown = m_user.dialogs[0];
    EXPECT_EQ(ButtonNames(shown), (QStringList{"Retry", "Ignore", "IgnoreAll"}));
    EXPECT_EQ(shown.buttons[shown.defaultButton].name, "Retry");
    EXPECT_EQ(shown.buttons[2].caption, "Ignore all");
    EXPECT_EQ(shown.caption, "Warning");
    EXPECT_TRUE(shown.text.contains("\"Lookeen\""));

    Remember(OneStringHint, 0);
    EXPECT_EQ(RetryIgnoreDlgFmt(OneStringHint, {"Lookeen"}, AppKey, {}, {}), mrIgnore);
    EXPECT_EQ(m_user.dialogs.size(), 1);
}

// Each case switches remembering off in a different way: text ID 0, an empty key, or a remembered
// button (Yes) that is not among the shown buttons (OK and Cancel).
TEST_F(MessageDialogs, WithoutIdKeyOrRememberedButtonNothingIsRememberedOrRead)
{
    struct Case
    {
        const char *name;
        int id;
        QString key;
        TZqMsgDlgBtn rememberedButton;
    };
    const QString messagesKey = AppKey + "Messages\\";
    const Case cases[] = {
        {"message ID 0", 0, messagesKey, TZqMsgDlgBtn::OK},
        {"empty key", PlainQuestion, QString(), TZqMsgDlgBtn::OK},
        {"remembered button not shown", PlainQuestion, messagesKey, TZqMsgDlgBtn::Yes},
    };
    // Both IDs are seeded with 0, so any read of the remembered value would skip the dialog; the
    // size check below proves nothing was read.
    Remember(0, 0);
    Remember(PlainQuestion, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that index 0 is always this case's dialog.
        m_user.dialogs.clear();
        m_user.answers = {{mrCancel, true}};
        EXPECT_EQ(MessageDlgRememberable("Text", c.id, TMsgDlgType::mtConfirmation,
                                         {TZqMsgDlgBtn::OK, TZqMsgDlgBtn::Cancel}, true, c.key, c.rememberedButton,
                                         false, {}, {}),
                  mrCancel);
        ASSERT_EQ(m_user.dialogs.size(), 1);
        EXPECT_FALSE(m_user.dialogs[0].withDontShowAgain);
    }
    // The seeded 0 for PlainQuestion is still in place after all three ticked cancels.
    EXPECT_EQ(Remembered(PlainQuestion)->ToDword(), 0u);

    // An empty key also turns remembering off for the dialogs by text ID.
    m_user.answers = {{mrCancel, true}};
    EXPECT_FALSE(ConfirmDlg(PlainQuestion, QString(), {}, {}));
    EXPECT_FALSE(m_user.dialogs.last().withDontShowAgain);
}

// The help link is kept only when the help file exists. Without a topic it points to "index.html";
// with a missing file, helpFile stays empty.
TEST_F(MessageDialogs, HelpLinkOnlyForAnExistingHelpFileAndIndexByDefault)
{
    // Creates the file so that the first two calls see an existing help file.
    m_prefix.WithFile("Help.chm", "ITSF");
    const QString helpFile = m_prefix.HostPath("Help.chm");

    ShowInfoDlg(PlainQuestion, {}, helpFile, {}, false);
    ShowInfoDlg(PlainQuestion, {}, helpFile, "Options.html", false);
    ShowInfoDlg(PlainQuestion, {}, m_prefix.HostPath("Missing.chm"), "Options.html", false);

    ASSERT_EQ(m_user.dialogs.size(), 3);
    EXPECT_EQ(m_user.dialogs[0].helpFile, helpFile);
    EXPECT_EQ(m_user.dialogs[0].helpTopic, "index.html");
    EXPECT_EQ(m_user.dialogs[0].helpLinkCaption, "Show Help with additional information");
    EXPECT_EQ(m_user.dialogs[1].helpTopic, "Options.html");
    EXPECT_TRUE(m_user.dialogs[2].helpFile.isEmpty());
}

TEST_F(MessageDialogs, InfoDialogTakesTheCallersInitialTick)
{
    // The last argument sets the tick's starting state; an info dialog has only an OK button.
    ShowInfoDlg(PlainQuestion, AppKey, {}, {}, true);
    ASSERT_EQ(m_user.dialogs.size(), 1);
    EXPECT_TRUE(m_user.dialogs[0].dontShowAgainChecked);
    EXPECT_EQ(m_user.dialogs[0].caption, "Information");
    EXPECT_EQ(ButtonNames(m_user.dialogs[0]), QStringList{"OK"});
}

TEST(MessageBoxes, ErrorMessageShowsItsArgumentsAndItsOwnNumber)
{
    // Message boxes use no remembered state here, so only the recording is needed, without a
    // registry prefix.
    fixtures::ScopedRecording recording;
    // The two strings fill the message's placeholders in order, and the box text ends with the
    // message's own ID as the error number.
    ShowErrorMessageFmt(ErrorWithName, {"Outlook", "/home/user/.wine"});
    ASSERT_EQ(recording.recorder().boxes.size(), 1);
    const platform::MessageBoxRequest &box = recording.recorder().boxes[0];
    EXPECT_EQ(box.messageId, ErrorWithName);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_FALSE(box.withCancel);
    EXPECT_TRUE(box.text.startsWith("The application Outlook was not found in the Wine environment /home/user/.wine."))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith("(Error 10250)")) << box.text.toStdString();
}

// Formatting fails, so message 2020 is shown instead, quoting the raw template; the recording then
// lists only 2020. ConfirmMessage returns false, because no OK was given.
TEST(MessageBoxes, UnformattableTextShowsMessage2020Instead)
{
    fixtures::ScopedRecording recording;
    // 22090 wants a string first; the text ID alone is an integer.
    EXPECT_FALSE(ConfirmMessage(OneStringHint));
    ASSERT_EQ(recording.recorder().shownIds, QList<int>{2020});
    const QString text = recording.recorder().boxes[0].text;
    EXPECT_TRUE(text.startsWith("A string formatting error has occurred:"));
    EXPECT_TRUE(text.contains("The function \"%s\" is not available")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("(Error 2020)"));
}

TEST(MessageBoxes, ConfirmationIsTrueOnlyForOk)
{
    fixtures::ScopedRecording recording;
    // Answers are taken in queue order: the first call gets OK, the second Cancel.
    recording.recorder().answers = {{mrOk, false}, {mrCancel, false}};
    EXPECT_TRUE(ConfirmMessage(PlainQuestion));
    EXPECT_FALSE(ConfirmMessage(PlainQuestion));
    ASSERT_EQ(recording.recorder().boxes.size(), 2);
    EXPECT_TRUE(recording.recorder().boxes[0].withCancel);
    EXPECT_EQ(recording.recorder().boxes[0].caption, "Hint");

    // An info message uses the Information icon, unlike the Warning icon of errors.
    ShowInfoMessageFmt(OneStringHint, {"Viewer"});
    EXPECT_EQ(recording.recorder().boxes.last().icon, platform::DialogIcon::Information);
}

} // namespace
