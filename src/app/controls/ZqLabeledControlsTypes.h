#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

// Where a bound label of the given size stands beside a control with the
// given bounds; extraRight is room taken right of the control (its folder
// button), which a label on the right skips.
QPoint BoundLabelTopLeft(TLabelPosition position, int spacing, const QRect &control, QSize label,
                         int extraRight = 0);
