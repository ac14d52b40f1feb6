#pragma once

#include <QList>

class QWidget;

// Keyboard focus that follows what a reader sees: row by row from the top,
// left to right within a row, and a container's controls before whatever
// comes after the container. Only controls a user can see and use are
// reached; hidden pages and the controls on them are passed over.
namespace ReadingOrder {

// Whether `first` is read before `second`: the two are compared by the
// places of their outermost different containers.
bool Before(const QWidget &first, const QWidget &second);

// The visible, enabled controls under `root` that Tab reaches, in reading order.
QList<QWidget *> Controls(const QWidget &root);

// Moves the focus of `window` to the next (or previous) control in reading
// order, round from the last to the first; false when the window has none.
// Windows call it from their focusNextPrevChild.
bool FocusNext(QWidget &window, bool next);

} // namespace ReadingOrder
