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

// Whether the first argument names a parameter file: the program then runs
// its automatic backup.
bool StartsAutomaticBackup(const QStringList &arguments);

// What the program says on standard error about a first argument it cannot
// use, naming it as typed: one that names neither a backup file nor a
// parameter file (the empty argument too), or a backup file that does not
// exist. Empty for every other command line.
std::optional<QString> CommandLineError(const QStringList &arguments);
