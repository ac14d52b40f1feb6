#pragma once

#include "functions/ZqRegistryFunctions.h"

#include <QString>
#include <QStringList>

// A .reg file from a backup is outside input: only what lies below the keys
// of its category may reach the registry.
struct TFilteredRegFile
{
    // False when the file cannot be read as a .reg file; nothing was written.
    bool Readable = false;
    // The keys of the file outside the allowed ones, each once, in file order.
    QStringList DroppedKeys;
};

// Writes to `filteredFile`, in the form of `regFile`, the sections of
// `regFile` that lie below one of the keys (key deletions included) and
// names every other key it leaves out. The written file is read back and
// refused when any change it asks for lies outside the keys.
TFilteredRegFile FilterRegFile(const QString &regFile, const TRegistryKeys &allowedKeys,
                               const QString &filteredFile);
