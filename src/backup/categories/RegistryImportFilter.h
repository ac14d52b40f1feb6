#pragma once

#include "functions/ZqRegistryFunctions.h"
#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A .reg file from a backup is outside input: only what lies below the keys
// of its category may reach the registry.
struct TFilteredRegFile
{
    // False when the file cannot be read as a .reg file; nothing was written.
    bool Readable = false;
    // The keys of the file outside the allowed ones, each once, in file order.
    QStringList DroppedKeys;
};

// The changes `regFile` asks for as the import reads them; nothing when the
// import cannot read it.
std::optional<std::vector<platform::RegistryChange>> ReadRegFileChanges(const QString &regFile);

// Reads `regFile` as the import reads it, writes to `filteredFile` the
// changes that lie at or below one of the keys (key and value deletions
// included), in their order, as a version 5 .reg file that the import reads
// back to exactly those changes, and names every other key it leaves out.
// A key or value name holding a control character is left out and named as
// well (its control characters shown as their Unicode pictures): a reader
// that ends lines there would read other keys. The written file is read back
// and refused when it asks for anything else.
TFilteredRegFile FilterRegFile(const QString &regFile, const TRegistryKeys &allowedKeys,
                               const QString &filteredFile);
