#pragma once

// Every combo box and its drop-down list, as assistive technology learns
// them from the program's own interfaces. A combo box that is disabled (on a
// panel not shown, or under a dialog) opens no list, and the entries of its
// list are chosen by nothing; an entry is showing only while the list is
// open, and choosing it does what a click in the open list does. (Qt's own
// interfaces open the list of a disabled box, report the entries of the
// closed list as showing and select them whatever the state of the box.)
// Called once the application exists, before the first combo box is built.
void InstallComboBoxAccessibility();
