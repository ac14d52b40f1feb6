#pragma once

class QAbstractButton;
class QColor;
class QKeyEvent;
class QPainter;
class QRect;

// Keyboard use shared by the program's picture buttons.
namespace KeyboardButton {

// Enter presses the focused button, as Space does; true when the key was taken.
bool PressOnEnter(QAbstractButton &button, QKeyEvent &event);

// The focus mark: a dotted frame just inside the button's edge, in the
// caption's colour, whatever picture the button shows.
void DrawFocusFrame(QPainter &painter, const QRect &area, const QColor &colour);

} // namespace KeyboardButton
