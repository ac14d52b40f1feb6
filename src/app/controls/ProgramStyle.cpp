#include "app/controls/ProgramStyle.h"

#include "app/controls/KeyboardButton.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyleOption>

void TProgramStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (!(option->state & State_HasFocus) && !(widget && widget->hasFocus()))
        return;
    switch (element) {
    case CE_PushButton:
    case CE_TabBarTab:
    case CE_CheckBox:
    case CE_RadioButton:
        KeyboardButton::DrawFocusFrame(*painter, option->rect, option->palette.color(QPalette::ButtonText));
        break;
    case CE_ShapedFrame:
        // On the frame's own line: the area's contents cover everything inside it.
        if (qobject_cast<const QAbstractScrollArea *>(widget)) {
            painter->save();
            painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
        break;
    default:
        break;
    }
}

void TProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_Frame && (option->state & State_HasFocus) && qobject_cast<const QAbstractScrollArea *>(widget))
        KeyboardButton::DrawFocusFrame(*painter, option->rect, option->palette.color(QPalette::Highlight));
}

void TProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                       const QWidget *widget) const
{
    // The base style marks a drop-down box only when the focus came by the
    // keyboard; one that a page gives the focus as it opens is marked too.
    if (control == CC_ComboBox && (option->state & State_HasFocus)) {
        if (const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            QStyleOptionComboBox marked(*box);
            marked.state |= State_KeyboardFocusChange;
            QProxyStyle::drawComplexControl(control, &marked, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && (option->state & State_HasFocus))
        KeyboardButton::DrawFocusFrame(*painter, option->rect, option->palette.color(QPalette::ButtonText));
}

// A scroll area's frame is painted by the area itself, which the base style
// does not repaint when the focus comes or goes.
void TProgramStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractScrollArea *>(widget))
        widget->installEventFilter(this);
}

void TProgramStyle::polish(QPalette &palette)
{
    QProxyStyle::polish(palette);
    // White on this blue reads at 7.4 : 1, and on the lighter shade a
    // progress bar's fill runs to still above 5 : 1; the base style's blue
    // gives 3.7 : 1 only.
    const QColor highlight(0x18, 0x5a, 0x86);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
}

bool TProgramStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto *widget = qobject_cast<QWidget *>(watched))
            widget->update();
    return QProxyStyle::eventFilter(watched, event);
}

void InstallProgramStyle()
{
    if (!dynamic_cast<TProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new TProgramStyle);
}
