/*
 * Makes Return and keypad Enter work like Space on a focused push-type button, and draws the
 * dotted focus mark the buttons share. One filter on the application rewrites each matching key
 * press and release as a Space event, sends it to the same button and swallows the original.
 */
#include "app/controls/KeyboardButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>

namespace KeyboardButton {

namespace {

bool IsEnter(const QKeyEvent &key)
{
    // Keypad Enter carries KeypadModifier, so that flag is masked out; any other modifier, such as
    // Shift+Enter, means the key is not Enter here.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TEnterPressesButtons::TEnterPressesButtons(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TEnterPressesButtons::~TEnterPressesButtons()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TEnterPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto &key = *static_cast<QKeyEvent *>(event);
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !IsEnter(key) || !PressesOnEnter(*button))
        return false;
    QKeyEvent space(key.type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key.isAutoRepeat());
    QCoreApplication::sendEvent(button, &space);
    return true;
}

bool PressesOnEnter(const QAbstractButton &button)
{
    return !qobject_cast<const QCheckBox *>(&button) && !qobject_cast<const QRadioButton *>(&button);
}

void InstallEnterPressesButtons()
{
    // Searches only the application's direct children, so a second call adds no second filter.
    if (!qApp->findChild<TEnterPressesButtons *>(QString(), Qt::FindDirectChildrenOnly))
        new TEnterPressesButtons(qApp);
}

void DrawFocusFrame(QPainter &painter, const QRect &area, const QColor &colour)
{
    painter.save();
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(2, 2, -3, -3));
    painter.restore();
}

} // namespace KeyboardButton
