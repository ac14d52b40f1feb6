#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program answers from its command line alone, before any window
// or prefix exists: the usage for "-h" or "--help" and the version for
// "--version", each as the first argument. Empty for every other command
// line, which starts the program. `arguments` is the command line, the
// program file first.
std::optional<QString> CommandLineAnswer(const QStringList &arguments);
