/*
 * Installs a QAccessible factory that builds interfaces for every QComboBox and for any item view
 * lying inside a combo box. The box interface offers its list as child 0 and, when the box is
 * editable, its line edit as child 1. The list interface creates one entry interface per row on
 * demand, registers it with QAccessible and caches its id by row until the list interface is
 * deleted. Entry interfaces hold only a guarded view and a row, and each query checks them again
 * against the live model. Actions at both levels depend on the box being enabled and shown.
 */
#include "app/controls/ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>

namespace {

// The combo box whose list the view is: the view lies in the box's pop-up.
QComboBox *ComboOf(const QAbstractItemView &view)
{
    // Walks every ancestor and returns the first combo box. If the view is moved out of every box,
    // its entries turn invalid and the factory builds no list interface for it.
    for (QWidget *parent = view.parentWidget(); parent; parent = parent->parentWidget())
        if (auto *box = qobject_cast<QComboBox *>(parent))
            return box;
    return nullptr;
}

// One entry of the list: it has no object of its own, so it is known by its
// list and row.
class TComboItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TComboItemAccessible(QAbstractItemView &view, int row) : m_view(&view), m_row(row) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; every other interface type gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    bool isValid() const override
    {
        // m_view is tested first because ComboOf dereferences it. A row that is past the model's
        // current row count, for example after rows are removed, makes the entry invalid.
        return m_view && ComboOf(*m_view) && m_row < m_view->model()->rowCount(m_view->rootIndex());
    }
    // The entry has no QObject, so QAccessible knows it only by the id it was registered under.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        QAccessibleInterface *list = parent();
        return list ? list->window() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return Index().data(Qt::DisplayRole).toString();
        if (kind == QAccessible::Description)
            return Index().data(Qt::ToolTipRole).toString();
        return {};
    }

    QRect rect() const override
    {
        if (!Shown())
            return {};
        const QRect local = m_view->visualRect(Index());
        // visualRect is in viewport coordinates, so it is mapped to global coordinates before
        // being reported.
        return {m_view->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool shown = Shown();
        // Both invisible and offscreen follow Shown, so the entries of a closed list, or entries
        // scrolled out of view, report themselves as not showing.
        state.invisible = !shown;
        state.offscreen = !shown;
        state.disabled = !Usable(false);
        state.focusable = true;
        state.selectable = true;
        // Selected means this row is the box's current index, not the view's selection.
        state.selected = m_row == ComboOf(*m_view)->currentIndex();
        state.focused = shown && m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        return state;
    }

    QStringList actionNames() const override
    {
        // The press action is offered only while the entry could be chosen now: the box and entry
        // are enabled and the entry is visible in the open list.
        return Usable(true) ? QStringList{pressAction()} : QStringList();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // As a click in the open list: the box takes the entry and closes its list.
    void doAction(const QString &name) override
    {
        if (name != pressAction() || !Usable(true))
            return;
        // The current index is set first, so the Return key press that follows, delivered
        // synchronously by sendEvent, acts on this row.
        m_view->setCurrentIndex(Index());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &press);
    }

private:
    QModelIndex Index() const
    {
        // Using the box's model column and the view's root index addresses the same cell the box
        // shows for this row.
        return m_view->model()->index(m_row, ComboOf(*m_view)->modelColumn(), m_view->rootIndex());
    }

    // The entry lies in the open list's view.
    bool Shown() const
    {
        if (!isValid() || !m_view->isVisible())
            return false;
        const QRect local = m_view->visualRect(Index());
        // Shown requires the entry's rectangle to overlap the viewport, not merely that the view
        // is visible.
        return m_view->viewport()->rect().intersects(local);
    }

    // The box and the entry are enabled, and, to be chosen, the entry is shown.
    bool Usable(bool toChoose) const
    {
        // Usable(false) drives the disabled state; Usable(true) also requires the entry to be
        // shown, which is what the actions need.
        return isValid() && ComboOf(*m_view)->isEnabled() && (Index().flags() & Qt::ItemIsEnabled) &&
               (!toChoose || Shown());
    }

    // A guarded pointer, so a view destroyed before this interface leaves isValid false instead of
    // dangling.
    QPointer<QAbstractItemView> m_view;
    int m_row;
};

// The list: its entries, row by row.
class TComboListAccessible : public QAccessibleWidget
{
public:
    explicit TComboListAccessible(QAbstractItemView &view) : QAccessibleWidget(&view, QAccessible::List) {}

    ~TComboListAccessible() override
    {
        // Registered interfaces are removed through their ids; this cache is the only record of
        // them.
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return View().model()->rowCount(View().rootIndex()); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A repeated request for the same row returns the same registered interface, so its id
        // stays stable. Rows past the count return null before the lookup.
        if (const auto known = m_items.constFind(index); known != m_items.cend())
            return QAccessible::accessibleInterface(*known);
        auto *item = new TComboItemAccessible(View(), index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // A linear search over the cache. A cached entry whose row is now past the count gives -1.
        for (auto item = m_items.cbegin(); item != m_items.cend(); ++item)
            if (QAccessible::accessibleInterface(item.value()) == child)
                return item.key() < childCount() ? item.key() : -1;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!View().isVisible())
            return nullptr;
        // Screen coordinates are mapped into the viewport, where indexAt works.
        const QModelIndex index = View().indexAt(View().viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = View().currentIndex();
        // An entry has focus only while the list is open and focused.
        if (current.isValid() && View().isVisible() && View().hasFocus())
            return child(current.row());
        return nullptr;
    }

private:
    // The factory builds this interface only for a QAbstractItemView, so the cast holds.
    QAbstractItemView &View() const { return *static_cast<QAbstractItemView *>(widget()); }

    // Mutable because the const child() fills the cache lazily.
    mutable QHash<int, QAccessible::Id> m_items;
};

// The box as Qt presents it (its list, the edit field of an editable box,
// its text), but only an enabled, shown box opens or closes its list.
class TComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit TComboBoxAccessible(QComboBox &box) : QAccessibleWidget(&box, QAccessible::ComboBox) {}

    // The list is always child 0; the edit field exists only for an editable box.
    int childCount() const override { return Box().isEditable() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box().view());
        if (index == 1 && Box().isEditable())
            return QAccessible::queryAccessibleInterface(Box().lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Box().view())
            return 0;
        if (Box().isEditable() && child->object() == Box().lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Only the edit field is hit-tested; a point anywhere else gives null.
        if (Box().isEditable() && Box().lineEdit()->rect().contains(Box().lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    // The edit field of an editable box never has the focus itself (the box
    // is its focus proxy), but it is where the typing goes.
    QAccessibleInterface *focusChild() const override { return Box().isEditable() ? child(1) : nullptr; }

    // As Qt's: the name is the chosen text where the platform names boxes by
    // relations (Unix), else the box's own name; either falls back to the other.
    QString text(QAccessible::Text kind) const override
    {
        QString text;
        switch (kind) {
        case QAccessible::Name:
#ifndef Q_OS_UNIX
            // Outside Unix the name is the widget's own. On Unix the Name case falls through into
            // Value and takes the chosen or typed text.
            text = QAccessibleWidget::text(kind);
            break;
#endif
        case QAccessible::Value:
            text = Box().isEditable() ? Box().lineEdit()->text() : Box().currentText();
            break;
        case QAccessible::Accelerator:
            // The accelerator reported is the Down key's native text.
            text = QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
            break;
        default:
            break;
        }
        // An empty result falls back to the widget's own text for the same kind.
        return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = Box().isEditable();
        state.expandable = true;
        state.expanded = Box().view()->isVisible();
        return state;
    }

    QStringList actionNames() const override
    {
        // Both actions do the same thing, and neither is offered for a disabled or hidden box.
        return Usable() ? QStringList{showMenuAction(), pressAction()} : QStringList();
    }

    void doAction(const QString &name) override
    {
        if ((name != showMenuAction() && name != pressAction()) || !Usable())
            return;
        // Each action toggles the list: it closes an open list and opens a closed one.
        if (Box().view()->isVisible())
            Box().hidePopup();
        else
            Box().showPopup();
    }

private:
    QComboBox &Box() const { return *static_cast<QComboBox *>(widget()); }
    bool Usable() const { return Box().isEnabled() && Box().isVisible(); }
};

QAccessibleInterface *ComboBoxInterface(const QString &, QObject *object)
{
    // A view that lies outside every combo box gets null here, so other factories or Qt's defaults
    // handle it.
    if (auto *box = qobject_cast<QComboBox *>(object))
        return new TComboBoxAccessible(*box);
    auto *view = qobject_cast<QAbstractItemView *>(object);
    return view && ComboOf(*view) ? new TComboListAccessible(*view) : nullptr;
}

} // namespace

void InstallComboBoxAccessibility()
{
    // The function-local static is initialised only once, so the factory is installed a single
    // time however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
