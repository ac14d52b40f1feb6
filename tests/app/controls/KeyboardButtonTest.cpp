/*
 * Tests TEnterPressesButtons. While it exists, Return and keypad Enter press the focused button of
 * each kind the program uses instead of the dialog's default, and check boxes are left to the
 * default. Each parameter names a button kind and a factory that builds it on the dialog; the
 * fixture gives that button focus in an active dialog before each test.
 */
#include "app/controls/FolderButton.h"
#include "app/controls/Kel3ButtonUnit.h"
#include "app/controls/Kel4Button.h"
#include "app/controls/KeyboardButton.h"
#include "app/controls/PngExtraEx.h"
#include "app/controls/ZqImageButton.h"
#include "app/controls/ZqPngButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ButtonKind
{
    const char *name;
    std::function<QAbstractButton *(QWidget &parent)> make;
};

template <class Button>
ButtonKind Kind(const char *name)
{
    // Any button type whose constructor takes a parent widget pointer fits; the name also becomes
    // the test's name.
    return {name, [](QWidget &parent) { return new Button(&parent); }};
}

// A dialog whose default button is OK, with one more button beside it.
class EnterOnAFocusedButton : public testing::TestWithParam<ButtonKind>
{
protected:
    void SetUp() override
    {
        m_ok = new QPushButton(QStringLiteral("OK"), &m_dialog);
        m_ok->setDefault(true);
        m_ok->setGeometry(10, 10, 80, 28);
        m_button = GetParam().make(m_dialog);
        m_button->setText(QStringLiteral("Select"));
        // StrongFocus is set for every kind, so each can hold keyboard focus.
        m_button->setFocusPolicy(Qt::StrongFocus);
        m_button->setGeometry(100, 10, 80, 28);
        m_dialog.resize(200, 50);
        m_dialog.show();
        // Activating the dialog and checking focus makes sure the keys go to the tested button,
        // not the default.
        QApplication::setActiveWindow(&m_dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
        m_button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), m_button);
    }

    void Send(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        // A hand-built event lets the auto-repeat flag be set, and it is sent straight to the
        // focus widget.
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }

    // Declared before the dialog, so it is built first and destroyed last.
    KeyboardButton::TEnterPressesButtons m_enter;
    QDialog m_dialog;
    QPushButton *m_ok = nullptr;
    QAbstractButton *m_button = nullptr;
};

// Return and keypad Enter press the focused button, of every kind the
// program uses, once per key stroke however long the key is held; the
// dialog's default button stays untouched.
TEST_P(EnterOnAFocusedButton, PressesItOncePerStroke)
{
    QSignalSpy clicked(m_button, &QAbstractButton::clicked);
    QSignalSpy defaultClicked(m_ok, &QAbstractButton::clicked);
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                          std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        const qsizetype before = clicked.count();
        Send(QEvent::KeyPress, key, modifiers);
        EXPECT_TRUE(m_button->isDown());
        EXPECT_EQ(clicked.count(), before) << "clicked before the key comes up";
        // Held-key repeats: presses and releases marked auto-repeat must neither click nor release
        // the button; only the final plain release clicks.
        Send(QEvent::KeyPress, key, modifiers, true);
        Send(QEvent::KeyRelease, key, modifiers, true);
        Send(QEvent::KeyPress, key, modifiers, true);
        Send(QEvent::KeyRelease, key, modifiers);
        EXPECT_EQ(clicked.count(), before + 1);
        EXPECT_FALSE(m_button->isDown());
    }
    EXPECT_EQ(defaultClicked.count(), 0);
    EXPECT_TRUE(m_dialog.isVisible());
}

// The last argument names each instantiation after its kind.
INSTANTIATE_TEST_SUITE_P(
    Buttons, EnterOnAFocusedButton,
    testing::Values(Kind<QPushButton>("PushButton"), Kind<TFolderButton>("FolderButton"),
                    Kind<TZqImageButton>("ImageButton"), Kind<TPNGBtnEx>("PngButtonEx"),
                    Kind<TZqPngButton>("PngButton"), Kind<TKel3Button>("Kel3Button"),
                    Kind<TKel4Button>("Kel4Button")),
    [](const testing::TestParamInfo<ButtonKind> &info) { return std::string(info.param.name); });

// A check box is ticked by Space only: Enter on it presses the dialog's default.
TEST(EnterOnACheckBox, PressesTheDefaultButton)
{
    KeyboardButton::TEnterPressesButtons enter;
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    auto *box = new QCheckBox(QStringLiteral("Encrypt"), &dialog);
    box->move(0, 40);
    QSignalSpy defaultClicked(ok, &QAbstractButton::clicked);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus(Qt::TabFocusReason);
    // keyClick sends a press and a release; the box stays unchecked and the default button fires
    // once.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(defaultClicked.count(), 1);
}

} // namespace
