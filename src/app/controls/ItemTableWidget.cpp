/*
 * Accessibility for TItemTableWidget. A factory gives each table a Table interface whose children
 * are the column captions, while the header is shown, followed by the cells row by row. Cell
 * interfaces are created on demand, registered with QAccessible and cached by (row, column);
 * captions use row HeaderRow. Each cell keeps a guarded table pointer with its row and column and
 * checks them again on every call, so a removed row or column reports invalid. Cells offer a focus
 * action and, when the item has a check state, a toggle action.
 */
#include "app/controls/ItemTableWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

namespace {

// child() subtracts HeaderRows from the row, so the first row of children maps to this value while
// the header is shown.
constexpr int HeaderRow = -1;

// One cell of the list, or one column's caption (row HeaderRow): it has no
// object of its own, so it is known by its list, row and column.
class TItemCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TItemCellAccessible(TItemTableWidget &table, int row, int column) : m_table(&table), m_row(row), m_column(column)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    bool isValid() const override
    {
        // A caption is valid only while the header is shown; a cell is valid only while its row
        // and column exist.
        return m_table && m_column < m_table->columnCount() &&
               (m_row == HeaderRow ? !m_table->isHeaderHidden() : m_row < m_table->topLevelItemCount());
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        QAccessibleInterface *table = parent();
        return table ? table->window() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return m_table ? QAccessible::queryAccessibleInterface(m_table.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override
    {
        return m_row == HeaderRow ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return m_row == HeaderRow ? m_table->headerItem()->text(m_column) : Item()->text(m_column);
        if (kind == QAccessible::Description && m_row != HeaderRow)
            return Item()->toolTip(m_column);
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_row == HeaderRow) {
            const QHeaderView &header = *m_table->header();
            // The section position is in header viewport coordinates and the caption spans the
            // header's full height.
            const QRect local(header.sectionViewportPosition(m_column), 0, header.sectionSize(m_column),
                              header.height());
            return {header.viewport()->mapToGlobal(local.topLeft()), local.size()};
        }
        const QRect local = m_table->visualRect(Index());
        return {m_table->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QWidget &area = m_row == HeaderRow ? *m_table->header()->viewport() : *m_table->viewport();
        const QRect shownArea(area.mapToGlobal(QPoint(0, 0)), area.size());
        // A cell is shown when its area is visible and its screen rectangle overlaps that area.
        const bool shown = area.isVisible() && shownArea.intersects(rect());
        state.invisible = !shown;
        state.offscreen = !shown;
        state.disabled = !m_table->isEnabled();
        // Captions return early, with no focus, selection or check states.
        if (m_row == HeaderRow)
            return state;
        const QModelIndex index = Index();
        state.focusable = true;
        state.selectable = true;
        state.selected = m_table->selectionModel()->isSelected(index);
        // With allColumnsShowFocus, every column of the current row counts as focused; otherwise
        // only the current column does.
        state.focused = shown && m_table->hasFocus() && m_table->currentIndex().row() == m_row &&
                        (m_table->allColumnsShowFocus() || m_table->currentIndex().column() == m_column);
        // Only cells whose data has a check state are checkable or offer the toggle action.
        if (index.data(Qt::CheckStateRole).isValid()) {
            state.checkable = true;
            state.checked = Item()->checkState(m_column) == Qt::Checked;
        }
        return state;
    }

    QStringList actionNames() const override
    {
        if (!isValid() || m_row == HeaderRow)
            return {};
        QStringList names{setFocusAction()};
        if (Index().data(Qt::CheckStateRole).isValid())
            names << toggleAction();
        return names;
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // A disabled table performs no action.
        if (!isValid() || m_row == HeaderRow || !m_table->isEnabled())
            return;
        if (name == setFocusAction()) {
            m_table->setFocus(Qt::OtherFocusReason);
            m_table->setCurrentItem(Item(), m_column);
        }
        else if (name == toggleAction() && Index().data(Qt::CheckStateRole).isValid())
            Item()->setCheckState(m_column, Item()->checkState(m_column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

private:
    QTreeWidgetItem *Item() const { return m_table->topLevelItem(m_row); }
    QModelIndex Index() const { return m_table->model()->index(m_row, m_column); }

    QPointer<TItemTableWidget> m_table;
    int m_row;
    int m_column;
};

// The list: the column captions first (while the header is shown), then the
// cells row by row, as Qt's item views count them in their events.
class TItemTableAccessible : public QAccessibleWidget
{
public:
    explicit TItemTableAccessible(TItemTableWidget &table) : QAccessibleWidget(&table, QAccessible::Table) {}

    ~TItemTableAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    // For example, a shown header, 3 rows and 4 columns give (1 + 3) * 4 = 16 children.
    int childCount() const override { return (HeaderRows() + Table().topLevelItemCount()) * Table().columnCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const int columns = Table().columnCount();
        if (index < 0 || index >= childCount() || columns == 0)
            return nullptr;
        // For example, with 4 columns and the header shown, index 2 is the caption of column 2
        // (row -1), and index 5 is row 0, column 1.
        return Cell(index / columns - HeaderRows(), index % columns);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        for (auto cell = m_cells.cbegin(); cell != m_cells.cend(); ++cell) {
            // Only cached cells that are still valid are found, and their keys are mapped back by
            // the same formula child() uses.
            if (QAccessible::accessibleInterface(cell.value()) == child && child->isValid())
                return (cell.key().first + HeaderRows()) * Table().columnCount() + cell.key().second;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex index = Table().indexAt(Table().viewport()->mapFromGlobal(QPoint(x, y)));
        // Points that are not over a cell fall back to QAccessibleWidget's own hit test.
        return index.isValid() ? Cell(index.row(), index.column()) : QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = Table().currentIndex();
        // A cell has focus only while the table is visible and focused.
        if (current.isValid() && Table().isVisible() && Table().hasFocus())
            return Cell(current.row(), current.column());
        return nullptr;
    }

private:
    TItemTableWidget &Table() const { return *static_cast<TItemTableWidget *>(widget()); }
    int HeaderRows() const { return Table().isHeaderHidden() ? 0 : 1; }

    QAccessibleInterface *Cell(int row, int column) const
    {
        const QPair<int, int> key(row, column);
        // A repeated request for the same cell returns the same registered interface, so its id
        // stays stable.
        if (const auto known = m_cells.constFind(key); known != m_cells.cend())
            return QAccessible::accessibleInterface(*known);
        auto *cell = new TItemCellAccessible(Table(), row, column);
        m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    // Mutable because the const lookups fill it lazily. The ids are released only in the
    // destructor.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

QAccessibleInterface *ItemTableInterface(const QString &, QObject *object)
{
    auto *table = qobject_cast<TItemTableWidget *>(object);
    return table ? new TItemTableAccessible(*table) : nullptr;
}

} // namespace

void InstallItemTableAccessibility()
{
    // The function-local static is initialised only once, so the factory is installed a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(ItemTableInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
