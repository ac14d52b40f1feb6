#pragma once

#include <QWidget>

// Whether the control itself is enabled, as its page set it. A panel that is
// not shown and a window under a modal dialog are disabled as a whole, which
// says nothing of the control's own state.
inline bool IsEnabledItself(const QWidget &control)
{
    return control.isEnabledTo(control.parentWidget());
}
