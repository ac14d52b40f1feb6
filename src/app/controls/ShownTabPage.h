#pragma once

class QTabWidget;

// Keeps only the shown page of the tab widget enabled, now and whenever
// another tab is chosen: the controls of a page not shown are hidden and
// disabled, so no key, queued event or accessibility action reaches them.
// The page carries the state, so each control keeps its own.
void EnableOnlyTheShownTabPage(QTabWidget &tabs);
