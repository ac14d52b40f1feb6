#include "app/controls/ModalDialogGate.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

bool IsModalDialog(const QWidget &widget)
{
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && widget.isModal() && type != Qt::Popup && type != Qt::ToolTip;
}

// Whether `widget` holds `window` as a parent, grandparent ..., across windows.
bool HoldsWindow(const QWidget &widget, const QWidget &window)
{
    for (const QWidget *parent = window.parentWidget(); parent; parent = parent->parentWidget())
        if (parent == &widget)
            return true;
    return false;
}

} // namespace

TModalDialogGate::TModalDialogGate(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TModalDialogGate::~TModalDialogGate()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TModalDialogGate::eventFilter(QObject *watched, QEvent *event)
{
    // A window that the window system hides and shows again (minimised)
    // keeps its place.
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !IsModalDialog(*widget))
        return false;
    if (event->type() == QEvent::Show)
        Block(*widget);
    else
        Release(widget);
    return false;
}

void TModalDialogGate::Block(QWidget &dialog)
{
    const auto known = [&dialog](const TBlock &block) { return block.Dialog == &dialog; };
    if (std::any_of(m_blocks.cbegin(), m_blocks.cend(), known))
        return;
    TBlock block{&dialog, {}, {}, {}};
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window == &dialog || !window->isVisible() || type == Qt::Popup || type == Qt::ToolTip ||
            HoldsWindow(dialog, *window))
            continue;
        block.Focus.emplace_back(window, window->focusWidget());
        DisableContent(*window, dialog, block);
    }
    // A dialog that goes without hiding (deleted while shown) releases its windows too.
    block.Destroyed = connect(&dialog, &QObject::destroyed, this,
                              [this, key = static_cast<const QObject *>(&dialog)] { Release(key); });
    m_blocks.push_back(std::move(block));
}

// Disables the container's controls, but not the way to the dialog when the
// dialog belongs to one of them: disabling a widget disables its dialogs too.
void TModalDialogGate::DisableContent(QWidget &container, const QWidget &dialog, TBlock &block)
{
    for (QObject *object : container.children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        if (HoldsWindow(*child, dialog)) {
            DisableContent(*child, dialog, block);
            continue;
        }
        if (!child->isEnabledTo(&container))
            continue;
        child->setEnabled(false);
        block.Disabled.emplace_back(child);
    }
}

void TModalDialogGate::Release(const QObject *dialog)
{
    const auto found = std::find_if(m_blocks.begin(), m_blocks.end(),
                                    [dialog](const TBlock &block) { return block.Dialog == dialog; });
    if (found == m_blocks.end())
        return;
    const TBlock block = std::move(*found);
    m_blocks.erase(found);
    disconnect(block.Destroyed);
    for (const QPointer<QWidget> &widget : block.Disabled)
        if (widget)
            widget->setEnabled(true);
    for (const auto &[window, focus] : block.Focus) {
        // What happened meanwhile may have hidden or disabled the control.
        if (window && focus && !window->focusWidget() && focus->isVisible() && focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
    }
}

void InstallModalDialogGate()
{
    if (!qApp->findChild<TModalDialogGate *>(QString(), Qt::FindDirectChildrenOnly))
        new TModalDialogGate(qApp);
}
