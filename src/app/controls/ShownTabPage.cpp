/*
 * Enables only the current page of a tab widget, and applies that again each time the current page
 * changes.
 */
#include "app/controls/ShownTabPage.h"

#include <QTabWidget>

namespace {

void EnableTheCurrentPage(QTabWidget &tabs)
{
    for (int index = 0; index < tabs.count(); ++index)
        tabs.widget(index)->setEnabled(index == tabs.currentIndex());
}

} // namespace

void EnableOnlyTheShownTabPage(QTabWidget &tabs)
{
    EnableTheCurrentPage(tabs);
    // The tab widget is the connection's context, so the lambda stops with it.
    QObject::connect(&tabs, &QTabWidget::currentChanged, &tabs, [&tabs] { EnableTheCurrentPage(tabs); });
}
