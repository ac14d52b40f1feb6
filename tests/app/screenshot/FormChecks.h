#pragma once

#include <QList>
#include <QString>

class QWidget;

// What a person meets on any of the program's windows, checked on the
// window as it is shown. Each check reports its faults with `where` (the
// form and page) and the control's object name.
namespace formcheck {

// The controls the focus passes when Tab is pressed from the window's
// focused control until the focus comes back to where it began.
QList<QWidget *> TabCycle(QWidget &window);

// Tab reaches every control the user sees and can use, once each, in reading
// order, and nothing hidden or covered; the focused control looks different
// from its unfocused self (a focus mark).
void ExpectKeyboardReach(QWidget &window, const QString &where);

// Return and keypad Enter press whichever button Tab brought the focus to,
// and nothing else: it goes down as under Space, while no other button (not
// the page's or the window's default either) is clicked. The key is never
// let go, so the press itself does not act.
void ExpectEnterPressesFocusedButtons(QWidget &window, const QString &where);

// The window, every focusable control and every button in the window's
// accessible tree have a name, read as the user reads the control (no runs
// of blanks); nothing reports itself showing that is hidden, lies in a
// hidden parent or outside its parent, and nothing but the control with the
// keyboard focus (down to its cells) reports the focus.
void ExpectNamedControls(QWidget &window, const QString &where);

// Every label, check box and radio button shows all of its text, and no two
// texts side by side in a row touch.
void ExpectTextsFit(QWidget &window, const QString &where);

// All of the above.
void ExpectFinishedForm(QWidget &window, const QString &where);

} // namespace formcheck
