/*
 * Orders a window's Tab stops the way a reader scans the window. Collect walks the widget tree
 * depth first: it sorts each parent's visible, enabled children into rows and then by x, keeps
 * those that take Tab, and goes inside every child that is not a compound control. Controls
 * returns that list, and FocusNext steps round it, wrapping at both ends. Before compares two
 * widgets with the same row rule, without building the list.
 */
#include "app/controls/ReadingOrder.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {

// Widgets that are one control to the keyboard, whatever parts they are built of.
bool IsCompound(const QWidget &widget)
{
    // The inner editors and viewports of these widgets are never separate stops, because Collect
    // does not go inside them.
    return qobject_cast<const QComboBox *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget) ||
           qobject_cast<const QAbstractItemView *>(&widget) || qobject_cast<const QPlainTextEdit *>(&widget) ||
           qobject_cast<const QTextEdit *>(&widget);
}

// A text label is a stop only where it holds a link to follow.
bool HoldsLink(const QLabel &label)
{
    // A plain substring test, in any letter case: any text containing an anchor tag counts.
    return label.text().contains(QLatin1String("<a "), Qt::CaseInsensitive);
}

bool TakesTab(const QWidget &widget)
{
    // A label without a link is skipped even when its focus policy accepts Tab.
    if (const auto *label = qobject_cast<const QLabel *>(&widget); label && !HoldsLink(*label))
        return false;
    // A widget that hands its focus to a proxy is left out, unless it is a compound control, which
    // is then the stop itself.
    return (widget.focusPolicy() & Qt::TabFocus) && (!widget.focusProxy() || IsCompound(widget));
}

// Two siblings share a row when the lower one starts above the upper one's middle.
bool SameRow(const QRect &a, const QRect &b)
{
    // For example, with a at top 10 and height 20, a b at top 18 shares the row (18 < 10 + 10),
    // while a b at top 20 starts a new row.
    const QRect &upper = a.top() <= b.top() ? a : b;
    const QRect &lower = a.top() <= b.top() ? b : a;
    return lower.top() < upper.top() + upper.height() / 2;
}

bool SiblingBefore(const QWidget &a, const QWidget &b)
{
    const QRect first = a.geometry();
    const QRect second = b.geometry();
    // In the same row the lefts decide; otherwise the higher top comes first, so two widgets with
    // equal top and left are neither before the other.
    if (SameRow(first, second))
        return first.left() < second.left();
    return first.top() < second.top();
}

QList<QWidget *> Sorted(QList<QWidget *> siblings)
{
    // Sorting by y first lets each row be gathered as a run of neighbours; the stable sort keeps
    // the child order for ties.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    QList<QWidget *> sorted;
    for (qsizetype start = 0; start < siblings.size();) {
        qsizetype end = start + 1;
        // Each later sibling is tested against the row's first widget, not the last one added, so
        // a row cannot creep downward step by step.
        while (end < siblings.size() && SameRow(siblings[start]->geometry(), siblings[end]->geometry()))
            ++end;
        QList<QWidget *> row = siblings.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        sorted << row;
        start = end;
    }
    return sorted;
}

void Collect(const QWidget &parent, const QWidget &root, QList<QWidget *> &controls)
{
    QList<QWidget *> children;
    for (QObject *object : parent.children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // Windows, hidden widgets and disabled widgets drop out with their whole subtree.
        // Visibility is judged relative to root, so a window not yet shown still lists its
        // controls.
        if (child && !child->isWindow() && child->isVisibleTo(&root) && child->isEnabled())
            children << child;
    }
    for (QWidget *child : Sorted(children)) {
        if (TakesTab(*child))
            controls << child;
        // A container can be a stop itself and is also searched, so its contents follow it
        // directly in the list.
        if (!IsCompound(*child))
            Collect(*child, root, controls);
    }
}

// The control that holds the focus widget: itself, or the innermost control
// it is a part of.
qsizetype PositionOf(const QList<QWidget *> &controls, const QWidget *focus)
{
    // Keeps the last ancestor found. Parents come before their descendants in the list, so that is
    // the innermost one. The result is -1 when focus is null or outside the list.
    qsizetype found = -1;
    for (qsizetype index = 0; index < controls.size() && focus; ++index) {
        if (controls[index] == focus)
            return index;
        if (controls[index]->isAncestorOf(focus))
            found = index;
    }
    return found;
}

} // namespace

namespace ReadingOrder {

bool Before(const QWidget &first, const QWidget &second)
{
    // A widget is not before itself or before a widget that contains it, and a container is before
    // its contents, which matches Collect's order.
    if (&first == &second || second.isAncestorOf(&first))
        return false;
    if (first.isAncestorOf(&second))
        return true;
    // The outermost containers in which the two differ.
    const QWidget *a = &first;
    // Climbs from first to the ancestor whose parent also contains second.
    while (a->parentWidget() && !a->parentWidget()->isAncestorOf(&second))
        a = a->parentWidget();
    const QWidget *b = &second;
    // Climbs from second until it reaches the widget that has the same parent as a.
    while (b && b->parentWidget() != a->parentWidget())
        b = b->parentWidget();
    return b && SiblingBefore(*a, *b);
}

QList<QWidget *> Controls(const QWidget &root)
{
    QList<QWidget *> controls;
    Collect(root, root, controls);
    return controls;
}

bool FocusNext(QWidget &window, bool next)
{
    const QList<QWidget *> controls = Controls(window);
    if (controls.isEmpty())
        return false;
    const qsizetype count = controls.size();
    const qsizetype at = PositionOf(controls, window.focusWidget());
    // With no focused control in the list, Tab starts at the first control and Shift+Tab at the
    // last. Adding count - 1 steps back one place without going negative: with 5 controls and the
    // focus at index 0, (0 + 4) % 5 = 4.
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget *control = controls[target];
    control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A label shows its focus on a link: the first one, or the last going back.
    if (qobject_cast<QLabel *>(control)) {
        // Sent straight to the label rather than through the window's focus chain, so the label
        // moves its own link focus.
        QKeyEvent step(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                       next ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(control, &step);
    }
    return true;
}

} // namespace ReadingOrder
