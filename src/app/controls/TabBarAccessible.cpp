/*
 * Replaces Qt's accessibility interface for tab bars with one that shows each tab as a child. The
 * factory builds a TTabBarAccessible for any QTabBar. That interface lists the tabs first, by
 * index, and then the bar's widget children. It creates a TTabAccessible for an index on its first
 * request and registers it, so the same tab can be found again by id. A tab reads everything live
 * from its bar through a guarded pointer, so it becomes invalid rather than dangling when the bar
 * goes away or loses tabs.
 */
#include "app/controls/TabBarAccessible.h"

#include "functions/Mnemonics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

namespace {

// One tab of a tab bar: it has no object of its own, so it is known by its
// tab bar and its index.
class TTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TTabAccessible(QTabBar &tabBar, int index) : m_tabBar(&tabBar), m_index(index) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; any other interface type gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // A destroyed bar, or an index at or past the current count, makes the tab invalid; m_index is
    // set only when the tab is built.
    bool isValid() const override { return m_tabBar && m_index < m_tabBar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        QAccessibleInterface *bar = parent();
        return bar ? bar->window() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return m_tabBar ? QAccessible::queryAccessibleInterface(m_tabBar.data()) : nullptr;
    }
    // A tab is a leaf: it has no children, and setText is ignored.
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name: {
            const QString name = m_tabBar->accessibleTabName(m_index);
            // An accessible name set explicitly on the tab is used first; otherwise the shown text
            // with its shortcut marks removed.
            return name.isEmpty() ? WithoutMnemonics(m_tabBar->tabText(m_index)) : name;
        }
        case QAccessible::Description:
            return m_tabBar->tabToolTip(m_index);
        case QAccessible::Accelerator:
            // The shortcut key taken from the & in the tab text, in the platform's own notation;
            // empty when the text has none.
            return QKeySequence::mnemonic(m_tabBar->tabText(m_index)).toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_tabBar->tabRect(m_index);
        // tabRect is in bar coordinates, so only the top-left corner is mapped to the screen and
        // the size is kept.
        return {m_tabBar->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A tab hidden with setTabVisible, or any tab of a hidden bar, counts as not shown.
        const bool shown = m_tabBar->isVisible() && m_tabBar->isTabVisible(m_index);
        const bool current = m_index == m_tabBar->currentIndex();
        state.invisible = !shown;
        // Offscreen also covers a tab that has scrolled out of the bar's visible area.
        state.offscreen = !shown || !m_tabBar->rect().intersects(m_tabBar->tabRect(m_index));
        state.disabled = !m_tabBar->isEnabled() || !m_tabBar->isTabEnabled(m_index);
        state.focusable = m_tabBar->focusPolicy() & Qt::TabFocus;
        state.focused = current && shown && m_tabBar->hasFocus();
        state.selectable = true;
        state.selected = current;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // Pressing a disabled tab, or a tab on a disabled bar, does nothing. Otherwise the tab
        // becomes current, which emits currentChanged just as a user's choice would.
        if (name == pressAction() && isValid() && m_tabBar->isEnabled() && m_tabBar->isTabEnabled(m_index))
            m_tabBar->setCurrentIndex(m_index);
    }

private:
    // Becomes null when the bar is destroyed, so a registered tab that outlives its bar answers as
    // invalid.
    QPointer<QTabBar> m_tabBar;
    int m_index;
};

// A tab bar: its tabs first, by index, as Qt's tab bar events count them;
// then its own widgets (the scroll buttons).
class TTabBarAccessible : public QAccessibleWidget
{
public:
    explicit TTabBarAccessible(QTabBar &tabBar) : QAccessibleWidget(&tabBar, QAccessible::PageTabList) {}

    // Tabs registered with QAccessible are owned there, so they are deleted by id when the bar's
    // interface goes.
    ~TTabBarAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Tabs take indices 0 to count - 1 and the bar's widget children follow: 3 tabs and 2 scroll
    // buttons give 5, and child(3) is the first button.
    int childCount() const override { return TabBar().count() + QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const int tabs = TabBar().count();
        if (index < 0)
            return nullptr;
        if (index >= tabs)
            return QAccessibleWidget::child(index - tabs);
        // One interface per index is built lazily and reused. The cache is keyed by index, so
        // after tabs move, an index answers for whichever tab now sits there.
        if (const auto known = m_tabs.constFind(index); known != m_tabs.cend())
            return QAccessible::accessibleInterface(*known);
        auto *tab = new TTabAccessible(TabBar(), index);
        // Registering hands ownership to QAccessible and gives the tab a stable id that later
        // lookups use.
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        for (auto tab = m_tabs.cbegin(); tab != m_tabs.cend(); ++tab) {
            if (QAccessible::accessibleInterface(tab.value()) == child)
                return tab.key() < TabBar().count() ? tab.key() : -1;
        }
        const int widget = QAccessibleWidget::indexOfChild(child);
        // Widget children are shifted past the tabs, mirroring child().
        return widget < 0 ? -1 : TabBar().count() + widget;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The screen point is mapped to bar coordinates. A point on no tab falls through to the
        // widget children with the original global point.
        const QPoint point = TabBar().mapFromGlobal(QPoint(x, y));
        const int index = TabBar().tabAt(point);
        return index >= 0 ? child(index) : QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface *focusChild() const override
    {
        const int current = TabBar().currentIndex();
        // The current tab is the focus child only while the bar is shown and has the focus;
        // otherwise the base class decides.
        if (current >= 0 && TabBar().isVisible() && TabBar().hasFocus())
            return child(current);
        return QAccessibleWidget::focusChild();
    }

    // The bar is named as the tab widget that holds it, unless it has a name of its own.
    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            // Falls back to the accessible name of the enclosing QTabWidget; a bar placed anywhere
            // else keeps its empty name.
            if (const auto *pages = qobject_cast<const QTabWidget *>(TabBar().parentWidget()))
                text = pages->accessibleName();
        }
        return text;
    }

private:
    // The widget is a QTabBar, because the factory builds this interface only for one.
    QTabBar &TabBar() const { return *static_cast<QTabBar *>(widget()); }

    // Mutable because child(), a const query, fills it.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface *TabBarInterface(const QString &, QObject *object)
{
    auto *tabBar = qobject_cast<QTabBar *>(object);
    // Any other object gets null here, which leaves other factories to answer.
    return tabBar ? new TTabBarAccessible(*tabBar) : nullptr;
}

} // namespace

void InstallTabBarAccessibility()
{
    // A static local, so the factory is installed at most once however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(TabBarInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
