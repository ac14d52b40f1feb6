#pragma once

// The program's accessibility interface for tab bars. A tab reports itself
// focused only while its tab bar is shown and has the keyboard focus, so a
// hidden dialog or panel never claims the focus through its current tab;
// the tabs keep their names (without shortcut marks), their role, their
// selection and their press action. Called once the application exists,
// before the first window is built.
void InstallTabBarAccessibility();
