/*
 * Checks a shown window the way a person meets it. It tests whether labels and buttons show all
 * their text, and whether the accessible tree names its controls and reports their state truly. It
 * tests whether Tab reaches each usable control once, in reading order, with a visible focus mark,
 * and whether Return and keypad Enter press the focused button alone. The Tab checks send real key
 * events to the activated window and compare the controls Tab passes with those ReachableControls
 * expects from the widget tree. ControlOf folds the inner parts of combo boxes, spin boxes, item
 * views and text edits into their outer control, so focus on such a part counts as a stop on that
 * control. Faults are non-fatal gtest failures labelled through Describe, so one call reports
 * every fault of a window.
 */
#include "FormChecks.h"

#include "app/controls/ProgramStyle.h"
#include "app/controls/ReadingOrder.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace formcheck {

namespace {

// Pixels that must lie between the text runs of two labels standing side by side in a row.
constexpr int MinimumTextGap = 4;

// Labels a fault with its place and the widget: a check box named keepBox on the page General
// reads "General: keepBox (QCheckBox)", and a null widget reads "nothing".
std::string Describe(const QString &where, const QWidget *widget)
{
    return (where + QStringLiteral(": ") + (widget ? widget->objectName() + QStringLiteral(" (") +
                                                         QString::fromLatin1(widget->metaObject()->className()) +
                                                         u')'
                                                   : QStringLiteral("nothing")))
        .toStdString();
}

// Widgets whose focus may sit on an inner child of theirs, such as a combo box's line edit or an
// item view's viewport.
bool IsCompound(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget);
}

// The control a focused widget belongs to: the outermost combo box, spin box,
// list or text box it is a part of, or itself.
QWidget *ControlOf(QWidget *focus, const QWidget &window)
{
    // Walks up to the window, not including it, and keeps the outermost compound widget met on the
    // way. A line edit inside a spin box inside a plain frame gives the spin box; with no compound
    // widget on the way, the focused widget itself is the control.
    QWidget *control = focus;
    for (QWidget *up = focus; up && up != &window; up = up->parentWidget())
        if (IsCompound(up))
            control = up;
    return control;
}

bool InScrolledArea(const QWidget *widget, const QWidget &window)
{
    // Starts at the parent and asks whether some ancestor is a direct child of a scroll area, such
    // as its viewport. A label on a scroll area's content widget is found when the walk reaches
    // the viewport; the window itself is never looked at.
    for (const QWidget *up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(up->parentWidget()))
            return true;
    return false;
}

// Some part of the control is on top where it stands, not under another widget.
bool Uncovered(const QWidget &window, const QWidget *control)
{
    // Widgets inside a scroll area are taken as uncovered without probing.
    if (InScrolledArea(control, window))
        return true;
    // The probe points lie 2 pixels inside the control's edges, so a neighbour that only meets the
    // border does not count. Any one of the five points landing on the control or one of its
    // children is enough.
    const QRect area = control->rect().adjusted(2, 2, -2, -2);
    for (const QPoint point : {area.center(), area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        const QWidget *hit = window.childAt(control->mapTo(&window, point));
        if (hit == control || control->isAncestorOf(hit))
            return true;
    }
    return false;
}

// Every control of the window a user sees and can use from the keyboard.
QList<QWidget *> ReachableControls(QWidget &window)
{
    QList<QWidget *> reachable;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isWindow() || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || ControlOf(widget, window) != widget)
            continue;
        // A non-compound widget with a focus proxy hands its focus to that proxy, and the proxy is
        // counted in its place.
        if (widget->focusProxy() && !IsCompound(widget))
            continue;
        // A label counts only when its text holds a link ("<a "); other labels are passed over
        // even when their focus policy allows Tab.
        if (const auto *label = qobject_cast<QLabel *>(widget);
            label && !label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive))
            continue;
        // isAncestorOf stops at window boundaries, so widgets inside a pop-up or child window,
        // which findChildren still returns, are left out.
        if (window.isAncestorOf(widget) && Uncovered(window, widget))
            reachable << widget;
    }
    return reachable;
}

void Activate(QWidget &window)
{
    InstallProgramStyle(); // the windows as the program shows them
    window.activateWindow();
    window.raise();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QCursor::setPos(0, 0); // no hover effect stands in for the focus mark
    // The wait gives the program style and the activation time to repaint before any picture is
    // grabbed.
    QTest::qWait(120);
}

// A widget that shows nothing of itself: it lies wholly outside its parent,
// which clips it away (unless its parent scrolls it into view).
bool ClippedAway(const QWidget &widget)
{
    // The widget's geometry is in its parent's coordinates and the parent's rect starts at 0,0, so
    // a 200×100 parent clips away a child placed at x = 250. Windows, parentless widgets and the
    // children of a scroll area's viewport are never taken as clipped.
    const QWidget *parent = widget.parentWidget();
    if (!parent || widget.isWindow() || qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()))
        return false;
    return !parent->rect().intersects(widget.geometry());
}

// Walks the tree below `node`, which is shown when `shown` is true and lies
// in the widget `holder` (the nearest one that is an object of the tree).
void WalkAccessibleTree(QAccessibleInterface &node, const QString &where, const QString &path, bool shown,
                        QWidget *holder)
{
    // Each node's path adds its object name, or its role in hex when it has none, and leads every
    // fault message about that node.
    for (int index = 0; index < node.childCount(); ++index) {
        QAccessibleInterface *child = node.child(index);
        if (!child)
            continue;
        const QAccessible::State state = child->state();
        const QAccessible::Role role = child->role();
        const QString name = child->text(QAccessible::Name);
        QObject *object = child->object();
        auto *widget = qobject_cast<QWidget *>(object);
        const QString what =
            path + u'/' + (object && !object->objectName().isEmpty() ? object->objectName() : QString::number(role, 16));
        const std::string fault = where.toStdString() + ": " + what.toStdString();
        if (state.invisible && state.focused)
            ADD_FAILURE() << fault << " is hidden yet reports focus";
        if (!shown && !state.invisible)
            ADD_FAILURE() << fault << " reports itself showing inside a hidden parent";
        if (widget && !state.invisible && ClippedAway(*widget))
            ADD_FAILURE() << fault << " reports itself showing outside its parent";
        // A part without a widget of its own, such as a list cell, may report focus only while the
        // nearest widget above it has the focus.
        if (state.focused && !(widget ? widget : holder)->hasFocus())
            ADD_FAILURE() << fault << " reports focus while the focus is elsewhere";
        // Buttons, check boxes, radio buttons and combo boxes need a name even when they do not
        // report themselves focusable.
        const bool operable = role == QAccessible::PushButton || role == QAccessible::CheckBox ||
                              role == QAccessible::RadioButton || role == QAccessible::ComboBox;
        // Parts inside a control (cells, rows, list and tree items, scroll bars, tabs) are exempt
        // from the name check.
        const bool item = role == QAccessible::Cell || role == QAccessible::ListItem || role == QAccessible::TreeItem ||
                          role == QAccessible::Row || role == QAccessible::ScrollBar || role == QAccessible::PageTab;
        if (!state.invisible && !item && (state.focusable || operable)) {
            if (name.trimmed().isEmpty())
                ADD_FAILURE() << fault << " has no accessible name";
            else if (name != name.trimmed() || name.contains(QLatin1String("  ")))
                ADD_FAILURE() << fault << " is named with blanks the user does not read: \"" << name.toStdString()
                              << '"';
        }
        // A drop-down list is a pop-up window of its own, looked at while it is open.
        if (!(role == QAccessible::List && node.role() == QAccessible::ComboBox))
            WalkAccessibleTree(*child, where, what, shown && !state.invisible, widget ? widget : holder);
    }
}

// The horizontal run of a one-line label's text within its parent.
std::pair<int, int> TextRun(const QLabel &label)
{
    // The text takes the width of the label's size hint, or the label's whole width when the label
    // is narrower, and the alignment places it. visualAlignment turns leading and trailing into
    // left or right for the layout direction. A right-aligned label at x = 10, 100 pixels wide
    // with a 60-pixel hint, runs from 50 to 110.
    const int width = std::min(label.sizeHint().width(), label.width());
    const Qt::Alignment alignment = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    int left = label.x();
    if (alignment & Qt::AlignRight)
        left = label.x() + label.width() - width;
    else if (alignment & Qt::AlignHCenter)
        left = label.x() + (label.width() - width) / 2;
    return {left, left + width};
}

bool ShowsText(const QLabel &label)
{
    // Labels holding a pixmap show a picture rather than text and are not measured.
    return label.isVisible() && !label.text().trimmed().isEmpty() && label.pixmap().isNull();
}

} // namespace

namespace {

// The controls Tab passes, with each control's picture just after Tab brought
// the focus to it and just after the next Tab took the focus away.
struct TabWalk
{
    // The controls from the first one Tab came back to, in the order Tab passed them; empty when
    // the walk ended without closing a loop.
    QList<QWidget *> cycle;
    // The picture from the last Tab step while the focus was still inside the control.
    QHash<QWidget *, QImage> focused;
    // The picture taken when the focus first moved from the control to the next one.
    QHash<QWidget *, QImage> left;
};

TabWalk WalkWithTab(QWidget &window)
{
    Activate(window);
    QWidget *focus = QApplication::focusWidget();
    // When the window has no visible focused control yet, one Tab puts the focus into it.
    if (!focus || !window.isAncestorOf(focus) || !focus->isVisible())
        QTest::keyClick(&window, Qt::Key_Tab);
    TabWalk walk;
    QList<QWidget *> passed;
    // 300 steps bound the walk when the focus never comes back. The walk also ends when the focus
    // leaves the window; in either case the cycle stays empty.
    for (int step = 0; step < 300; ++step) {
        focus = QApplication::focusWidget();
        if (!focus || !window.isAncestorOf(focus))
            break;
        QWidget *control = ControlOf(focus, window);
        // Only a change of control counts as a new step; moving between parts of one control keeps
        // the same one. The control just left is photographed once, right after the focus left it.
        if (passed.isEmpty() || passed.last() != control) {
            if (!passed.isEmpty() && !walk.left.contains(passed.last()))
                walk.left.insert(passed.last(), passed.last()->grab().toImage());
            if (passed.contains(control)) {
                // Coming back to a control already passed closes the cycle from that control on.
                // Passing A, B, C and returning to B gives the cycle B, C, with A only the way in.
                walk.cycle = passed.mid(passed.indexOf(control));
                break;
            }
            passed << control;
        }
        // A label's link is marked by the Tab after the one that reached the label.
        walk.focused.insert(control, control->grab().toImage());
        // The key goes to the focused widget itself, as a real Tab would. The 10 ms wait lets the
        // focus change settle before the next step.
        QTest::keyClick(focus, Qt::Key_Tab);
        QTest::qWait(10);
    }
    return walk;
}

} // namespace

QList<QWidget *> TabCycle(QWidget &window)
{
    // Runs a full Tab walk, with its activation and key presses, and keeps only the cycle.
    return WalkWithTab(window).cycle;
}

void ExpectKeyboardReach(QWidget &window, const QString &where)
{
    // Each control in the cycle must be shown, uncovered and met once. Each control the widget
    // tree calls reachable must appear in the cycle.
    const TabWalk walk = WalkWithTab(window);
    const QList<QWidget *> &cycle = walk.cycle;
    const QList<QWidget *> reachable = ReachableControls(window);
    for (QWidget *control : cycle) {
        EXPECT_TRUE(control->isVisible() && control->isEnabled()) << Describe(where, control) << " is hidden";
        EXPECT_TRUE(Uncovered(window, control)) << Describe(where, control) << " lies under another widget";
        EXPECT_EQ(cycle.count(control), 1) << Describe(where, control) << " is reached twice";
    }
    for (QWidget *control : reachable)
        EXPECT_TRUE(cycle.contains(control)) << Describe(where, control) << " is never reached by Tab";
    // Every button a mouse can press, the keyboard can reach too; the window
    // manager's own keys stand in for the title bar's window buttons.
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        const QString name = button->objectName();
        // Buttons that already take Tab focus pass. A tab bar's own scroll buttons and the inner
        // parts of compound controls are skipped as well.
        if (!button->isVisible() || !button->isEnabled() || (button->focusPolicy() & Qt::TabFocus) ||
            qobject_cast<QTabBar *>(button->parentWidget()) || ControlOf(button, window) != button ||
            qobject_cast<QRadioButton *>(button) || // a group of them is one stop, arrows choose within
            name == QLatin1String("appMinBt") || name == QLatin1String("appCloseBt"))
            continue;
        ADD_FAILURE() << Describe(where, button) << " cannot take the keyboard focus";
    }
    // The cycle may begin anywhere; from its first control in reading order on, each comes after the one before.
    const auto first = std::min_element(cycle.begin(), cycle.end(), [](const QWidget *a, const QWidget *b) {
        return ReadingOrder::Before(*a, *b);
    });
    QList<QWidget *> ordered;
    if (first != cycle.end()) {
        ordered << QList<QWidget *>(first, cycle.end());
        ordered << QList<QWidget *>(cycle.begin(), first);
    }
    for (qsizetype index = 1; index < ordered.size(); ++index)
        EXPECT_TRUE(ReadingOrder::Before(*ordered[index - 1], *ordered[index]))
            << Describe(where, ordered[index]) << " comes after " << ordered[index - 1]->objectName().toStdString()
            << " out of reading order";
    // With a single control, Tab never takes the focus away, so there is no picture of the control
    // without focus to compare.
    if (cycle.size() > 1) {
        for (QWidget *control : cycle)
            EXPECT_NE(walk.focused.value(control), walk.left.value(control))
                << Describe(where, control) << " shows no focus mark";
    }
}

void ExpectEnterPressesFocusedButtons(QWidget &window, const QString &where)
{
    // Spies watch every button of the window, so a key that clicks a default button elsewhere is
    // caught.
    const QList<QAbstractButton *> buttons = window.findChildren<QAbstractButton *>();
    for (QWidget *control : TabCycle(window)) {
        auto *button = qobject_cast<QAbstractButton *>(control);
        // Check boxes and radio buttons are left out; every other button in the Tab cycle is
        // pressed.
        if (!button || qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
            continue;
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                              std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
            const std::string what = Describe(where, button) + (key == Qt::Key_Enter ? " keypad Enter" : " Return");
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button) << what;
            // The spies are made after the focus is set, so nothing before the key press is
            // counted. The clicks list lines up index by index with buttons.
            std::vector<std::unique_ptr<QSignalSpy>> clicks;
            for (QAbstractButton *any : buttons)
                clicks.push_back(std::make_unique<QSignalSpy>(any, &QAbstractButton::clicked));
            QSignalSpy pressed(button, &QAbstractButton::pressed);
            // Only the key press is sent: the button must go down and emit pressed once, and with
            // no release no clicked may follow.
            QTest::keyPress(QApplication::focusWidget(), key, modifiers);
            EXPECT_EQ(pressed.count(), 1) << what << " does not press the button";
            EXPECT_TRUE(button->isDown()) << what;
            // Setting the button up again readies it for the second key.
            button->setDown(false);
            for (std::size_t index = 0; index < clicks.size(); ++index)
                EXPECT_EQ(clicks[index]->count(), 0)
                    << what << " clicks " << buttons[qsizetype(index)]->objectName().toStdString();
            // A failed ASSERT leaves the function, since the remaining buttons cannot be tried on
            // a closed window.
            ASSERT_TRUE(window.isVisible()) << what << " closed the window";
        }
    }
}

void ExpectNamedControls(QWidget &window, const QString &where)
{
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&window);
    // Without an interface there is no tree to walk, so the check stops here.
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->text(QAccessible::Name).trimmed().isEmpty()) << where.toStdString() << ": the window has no name";
    // The walk starts at the window: its object name begins every path, and it is the holder for
    // parts with no widget of their own.
    WalkAccessibleTree(*root, where, window.objectName(), !root->state().invisible, &window);
}

void ExpectTextsFit(QWidget &window, const QString &where)
{
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (!ShowsText(*label))
            continue;
        // Sizes are given one pixel of slack for rounding.
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height() + 1)
                << Describe(where, label) << " cuts its text";
        else
            EXPECT_LE(label->sizeHint().width(), label->width() + 1) << Describe(where, label) << " cuts its text";
        // Labels in a scroll area may extend past the window and are not held to its edge.
        if (!InScrolledArea(label, window)) {
            EXPECT_TRUE(window.rect().contains(QRect(label->mapTo(&window, QPoint(0, 0)), label->size())))
                << Describe(where, label) << " runs over the window's edge";
        }
        // Wrapped labels stay out of the side-by-side check, since their text is not one run on
        // one line.
        if (label->wordWrap())
            continue;
        const auto [left, right] = TextRun(*label);
        // Only sibling labels standing at or right of this one are compared, so each pair is
        // checked from its left member.
        for (QLabel *other : label->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (other == label || !ShowsText(*other) || other->wordWrap() || other->x() < label->x())
                continue;
            const int top = std::max(label->y(), other->y());
            const int bottom = std::min(label->y() + label->height(), other->y() + other->height());
            const auto [otherLeft, otherRight] = TextRun(*other);
            // Two texts clash when their rows overlap by more than 2 pixels and the right text
            // starts less than MinimumTextGap after the left one ends. Runs 10–60 and 62–120 are 2
            // pixels apart and fail; 10–60 and 70–120 pass.
            if (bottom - top > 2 && otherRight > left && otherLeft - right < MinimumTextGap)
                ADD_FAILURE() << Describe(where, label) << " touches the text of " << other->objectName().toStdString();
        }
    }
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // Only check boxes, radio buttons and push buttons with text are measured. A button that
        // wraps its text is measured by its height for its width.
        if (!button->isVisible() || button->text().isEmpty() ||
            !(qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button) ||
              qobject_cast<QPushButton *>(button)))
            continue;
        if (button->hasHeightForWidth())
            EXPECT_LE(button->heightForWidth(button->width()), button->height() + 1)
                << Describe(where, button) << " cuts its text";
        else
            EXPECT_LE(button->sizeHint().width(), button->width() + 1) << Describe(where, button) << " cuts its text";
    }
}

void ExpectFinishedForm(QWidget &window, const QString &where)
{
    // The last two checks move the focus and press buttons, so the first two see the window as it
    // was shown.
    ExpectTextsFit(window, where);
    ExpectNamedControls(window, where);
    ExpectKeyboardReach(window, where);
    ExpectEnterPressesFocusedButtons(window, where);
}

} // namespace formcheck
