#pragma once

// The program's accessibility interface for its own windows built from a
// plain widget (the main window has no frame of the window manager's): such
// a window is a frame to assistive technology, not an anonymous filler, and
// the pop-up menus it owns are among its children while they are open, so a
// screen reader finds the open menu and its items in the tree. Called once
// the application exists, before the first window is built.
void InstallWindowAccessibility();
