/*
 * Drives the program's modal message dialog with real mouse and key events and checks its answers,
 * clipboard text and layout. ConfirmDlg and MessageDlgRememberable block until their dialog
 * closes, so a DialogDriver is created first. Its timer fires inside the dialog's own event loop,
 * finds the active modal form and acts on it as a user would. The remaining tests build a form
 * without running it and inspect its text or widget geometry.
 */
#include "app/shell/WidgetInteraction.h"
#include "app/shell/ZqMessageForm.h"

#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int PlainQuestion = 4025;
const QString AppKey = QStringLiteral("\\Software\\Varnholt Software\\Test\\");

// Acts on every modal message dialog that the code under test opens, as a
// user would, and counts them.
class DialogDriver
{
public:
    explicit DialogDriver(std::function<void(TZqMessageForm &)> action) : m_action(std::move(action))
    {
        // The timer runs from the nested event loop of the blocking dialog call, which is what
        // lets the action close a dialog the test thread is waiting on.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *form = qobject_cast<TZqMessageForm *>(QApplication::activeModalWidget());
            // Remembering the handled form keeps the action from repeating on a dialog that stays
            // open, as the Escape case below relies on.
            if (!form || form == m_handled)
                return;
            m_handled = form;
            ++shown;
            m_action(*form);
        });
        m_timer.start();
    }

    // Counts distinct dialogs acted on; a count still at 1 after a second call proves that call
    // opened no dialog.
    int shown = 0;

private:
    std::function<void(TZqMessageForm &)> m_action;
    QTimer m_timer;
    TZqMessageForm *m_handled = nullptr;
};

QPushButton *Button(TZqMessageForm &form, const char *name)
{
    return form.findChild<QPushButton *>(QString::fromLatin1(name));
}

TEST(MessageForm, TickedConfirmationIsNotShownAgainAndAnswersOk)
{
    fixtures::TemporaryPrefix prefix;
    platform::ScopedInteraction gui(std::make_unique<WidgetInteraction>());
    DialogDriver user([](TZqMessageForm &form) {
        ASSERT_NE(form.DontShowAgainBox, nullptr);
        // Clicks 5 pixels in from the left, vertically centred, so the click lands on the box
        // itself.
        QTest::mouseClick(form.DontShowAgainBox, Qt::LeftButton, {}, QPoint(5, form.DontShowAgainBox->height() / 2));
        QTest::mouseClick(Button(form, "Cancel"), Qt::LeftButton);
    });

    // Cancel is clicked, so the first call answers false; the second call then returns true while
    // shown stays 1, meaning the stored answer is OK whatever button was clicked.
    EXPECT_FALSE(ConfirmDlg(PlainQuestion, AppKey, {}, {}));
    EXPECT_EQ(user.shown, 1);
    EXPECT_TRUE(ConfirmDlg(PlainQuestion, AppKey, {}, {}));
    EXPECT_EQ(user.shown, 1);
}

TEST(MessageForm, KeysChooseTheDefaultAndTheCancelButton)
{
    platform::ScopedInteraction gui(std::make_unique<WidgetInteraction>());
    struct Case
    {
        Qt::Key key;
        TZqMsgDlgButtons buttons;
        int result;
    };
    // The default passed is OK, so Return gives mrOk in the first case; in the last case OK is
    // absent and Return gives mrRetry, the first button listed.
    const Case cases[] = {
        {Qt::Key_Return, {TZqMsgDlgBtn::OK, TZqMsgDlgBtn::Cancel}, mrOk},
        {Qt::Key_Escape, {TZqMsgDlgBtn::OK, TZqMsgDlgBtn::Cancel}, mrCancel},
        {Qt::Key_Escape, {TZqMsgDlgBtn::Yes, TZqMsgDlgBtn::No}, mrNo},
        {Qt::Key_Return, {TZqMsgDlgBtn::Retry, TZqMsgDlgBtn::Ignore, TZqMsgDlgBtn::IgnoreAll}, mrRetry},
    };
    for (const Case &c : cases) {
        // A fresh driver per case keeps shown per case; capturing c by reference holds because the
        // dialog call returns before the loop advances.
        DialogDriver user([&c](TZqMessageForm &form) { QTest::keyClick(&form, c.key); });
        EXPECT_EQ(MessageDlgRememberable("Text", 0, TMsgDlgType::mtWarning, c.buttons, false, {}, TZqMsgDlgBtn::OK,
                                         false, {}, {}),
                  c.result);
        EXPECT_EQ(user.shown, 1);
    }

    // Without a cancel button Escape leaves the dialog open.
    DialogDriver user([](TZqMessageForm &form) {
        QTest::keyClick(&form, Qt::Key_Escape);
        // Checked inside the action, while the dialog is still running.
        EXPECT_TRUE(form.isVisible());
        QTest::mouseClick(Button(form, "Ignore"), Qt::LeftButton);
    });
    EXPECT_EQ(MessageDlgRememberable("Text", 0, TMsgDlgType::mtWarning, {TZqMsgDlgBtn::Retry, TZqMsgDlgBtn::Ignore},
                                     false, {}, TZqMsgDlgBtn::OK, false, {}, {}),
              mrIgnore);
}

TEST(MessageForm, CtrlCCopiesCaptionTextAndButtonsBetweenDashedLines)
{
    const auto form = CreateMessageDialogDefault("Delete the backup?", TMsgDlgType::mtConfirmation,
                                                 {TZqMsgDlgBtn::OK, TZqMsgDlgBtn::Cancel}, 500, false, 0, false, {},
                                                 {});
    form->show();
    QApplication::clipboard()->clear();
    // Pressed on the focused default button, the keys reach the dialog's handler.
    QTest::keyClick(Button(*form, "OK"), Qt::Key_C, Qt::ControlModifier);

    // The expected text puts caption, message and buttons each between lines of 27 dashes, ends
    // every line with CRLF and follows each button with three spaces.
    const QString dashes(27, u'-');
    const QString expected = dashes + "\r\n" + "Confirm\r\n" + dashes + "\r\n" + "Delete the backup?\r\n" + dashes +
                             "\r\n" + "OK   Cancel   \r\n" + dashes + "\r\n";
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    const auto retry = CreateMessageDialogDefault("Locked", TMsgDlgType::mtWarning,
                                                  {TZqMsgDlgBtn::Retry, TZqMsgDlgBtn::Ignore}, 500, false, 0, false,
                                                  {}, {});
    EXPECT_TRUE(retry->GetFormText().contains("\r\nRetry   Ignore   \r\n")); // accelerators removed
}

TEST(MessageForm, LayoutStacksTextCheckBoxAndRightAlignedButtons)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("Help.chm", "ITSF");
    // About a thousand characters, far wider than the 300 pixel limit passed below, so the label
    // must wrap.
    const QString longText = QString("word ").repeated(200).trimmed();
    const auto form = CreateMessageDialogEx(longText, TMsgDlgType::mtInformation,
                                            {TZqMsgDlgBtn::OK, TZqMsgDlgBtn::Cancel}, TZqMsgDlgBtn::Cancel, 300, true,
                                            PlainQuestion, true, prefix.HostPath("Help.chm"), {});
    const QRect text = form->MessageLabel->geometry();
    EXPECT_LE(text.width(), 300); // wrapped at the maximum text width
    // More than three font lines tall shows the text really wrapped rather than being clipped.
    EXPECT_GT(text.height(), 3 * form->fontMetrics().height());

    ASSERT_NE(form->DontShowAgainBox, nullptr);
    // The true after 300 asks for the box to start ticked.
    EXPECT_TRUE(form->IsDontShowAgainChecked());
    EXPECT_EQ(form->DontShowAgainBox->x(), text.x());
    EXPECT_GT(form->DontShowAgainBox->y(), text.bottom());
    const auto *help = form->findChild<TZqMessageDialogHelpLabel *>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->HelpTopic, "index.html");
    EXPECT_GT(help->y(), form->DontShowAgainBox->geometry().bottom());

    QPushButton *ok = Button(*form, "OK");
    QPushButton *cancel = Button(*form, "Cancel");
    ASSERT_TRUE(ok && cancel);
    // Cancel was passed as the default button, so it, not OK, takes Return.
    EXPECT_TRUE(cancel->isDefault());
    EXPECT_LT(ok->x(), cancel->x());
    EXPECT_EQ(ok->width(), cancel->width());
    const QPoint cancelRight = cancel->mapTo(form.get(), QPoint(cancel->width(), 0));
    // The gap from Cancel's right edge to the form's right edge, which the icon's left offset must
    // match.
    const int margin = form->width() - cancelRight.x();
    EXPECT_GT(margin, 0);
    const auto *icon = form->findChild<QLabel *>("Image");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->x(), margin); // the same horizontal margin on both sides
    EXPECT_GT(cancel->mapTo(form.get(), QPoint(0, 0)).y(), help->geometry().bottom());
}

} // namespace
