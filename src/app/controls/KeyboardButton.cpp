#include "app/controls/KeyboardButton.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

namespace KeyboardButton {

bool PressOnEnter(QAbstractButton &button, QKeyEvent &event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    if (button.isEnabled() && !event.isAutoRepeat())
        button.click();
    event.accept();
    return true;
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
