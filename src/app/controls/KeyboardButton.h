#pragma once

#include <QObject>

class QAbstractButton;
class QColor;
class QPainter;
class QRect;

// Keyboard use shared by the program's buttons.
namespace KeyboardButton {

// Return and keypad Enter press the focused button as Space does: down
// while the key is held, clicked as it comes up. Check boxes and radio
// buttons leave Enter to their window, which presses its default button.
// Watches every window of the application while it exists.
class TEnterPressesButtons : public QObject
{
    Q_OBJECT

public:
    explicit TEnterPressesButtons(QObject *parent = nullptr);
    ~TEnterPressesButtons() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Whether Enter presses the button when it has the focus.
bool PressesOnEnter(const QAbstractButton &button);

// Lets Enter press the focused button in every window, for the application's lifetime.
void InstallEnterPressesButtons();

// The focus mark: a dotted frame just inside the button's edge, in the
// caption's colour, whatever picture the button shows.
void DrawFocusFrame(QPainter &painter, const QRect &area, const QColor &colour);

} // namespace KeyboardButton
