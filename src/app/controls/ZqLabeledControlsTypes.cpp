/*
 * Computes the top-left corner of a bound label on each of the four sides of its control.
 */
#include "app/controls/ZqLabeledControlsTypes.h"

QPoint BoundLabelTopLeft(TLabelPosition position, int spacing, const QRect &control, QSize label, int extraRight)
{
    // This top centres the label vertically on the control. For example, a control 21 high at top
    // 100 with a label 15 high gives 103.
    const int middle = control.top() + (control.height() - label.height()) / 2;
    switch (position) {
    case TLabelPosition::lpAbove:
        return {control.left(), control.top() - label.height() - spacing};
    case TLabelPosition::lpBelow:
        return {control.left(), control.top() + control.height() + spacing};
    case TLabelPosition::lpLeft:
        return {control.left() - label.width() - spacing, middle};
    case TLabelPosition::lpRight:
        return {control.left() + control.width() + spacing + extraRight, middle};
    }
    // Reached only for a value outside the enumeration.
    return control.topLeft();
}
