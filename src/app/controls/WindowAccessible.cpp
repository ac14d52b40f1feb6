/*
 * Gives plain top-level widgets the Window role and adds their open pop-up menus to their
 * accessible children. The factory answers only for a window whose class is QWidget or derives
 * from it directly. TWindowAccessible lists Qt's widget children first, then each visible menu
 * that is a direct child of the window; the menus are collected again on every query.
 */
#include "app/controls/WindowAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>

namespace {

class TWindowAccessible : public QAccessibleWidget
{
public:
    explicit TWindowAccessible(QWidget &window) : QAccessibleWidget(&window, QAccessible::Window) {}

    // Menus count after the widget children: 4 widgets and one open menu give 5, and child(4) is
    // the menu.
    int childCount() const override { return QAccessibleWidget::childCount() + int(OpenMenus().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const QList<QMenu *> menus = OpenMenus();
        // Because the menus are collected on each call, a menu that closes between calls drops out
        // and the menus after it move up.
        return index - widgets < menus.size() ? QAccessible::queryAccessibleInterface(menus[index - widgets])
                                              : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // A menu's index comes from its place among the open menus, so a closed menu answers -1.
        if (auto *menu = qobject_cast<QMenu *>(child->object())) {
            const qsizetype position = OpenMenus().indexOf(menu);
            return position < 0 ? -1 : QAccessibleWidget::childCount() + int(position);
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // Qt leaves pop-ups out of a widget's children, and out of the
    // application's windows too.
    QList<QMenu *> OpenMenus() const
    {
        QList<QMenu *> open;
        for (QMenu *menu : widget()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            if (menu->isVisible())
                open << menu;
        return open;
    }
};

// Only the class's own name answers, so a subclass that Qt knows (a dialog,
// a menu) keeps Qt's interface.
QAccessibleInterface *WindowInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // The window type must be exactly Qt::Window, so dialogs and pop-ups are declined, and so is
    // any call made for a class name other than the object's own.
    if (!widget || widget->windowType() != Qt::Window ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QMetaObject *base = object->metaObject();
    // Only QWidget itself, or a class one step below it, qualifies.
    if (base != &QWidget::staticMetaObject && base->superClass() != &QWidget::staticMetaObject)
        return nullptr;
    return new TWindowAccessible(*widget);
}

} // namespace

void InstallWindowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(WindowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
