#pragma once

#include <QTreeWidget>

// A flat list of rows in columns (no row has rows below it), as the program
// lists data files and quick backups. It is a tree widget whose rows and
// cells assistive technology learns from the program's own interface (see
// InstallItemTableAccessibility): a cell is showing only while the list is
// shown and the cell lies in its view, and focused only while the list has
// the keyboard focus.
class TItemTableWidget : public QTreeWidget
{
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;
};

// Called once the application exists, before the first list is built.
void InstallItemTableAccessibility();
