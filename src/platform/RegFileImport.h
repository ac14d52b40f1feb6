#pragma once

#include "platform/RegistryStore.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

// Reads a registry export file: "REGEDIT4" (Windows-1252 text) or "Windows
// Registry Editor Version 5.00" (UTF-16 with byte-order mark, or UTF-8), with
// key sections, key deletions "[-...]", value deletions "=-" and default
// values "@=". Gives the changes it asks for, in file order; nothing, with the
// line and reason in error, when any line cannot be read.
std::optional<std::vector<RegistryChange>> ParseRegFile(const QByteArray &content, QString *error = nullptr);

// Reads the host file and applies all its changes to the prefix's registry,
// or none of them: False with the reason when the file cannot be read or the
// registry cannot be written.
bool ImportRegFile(const QString &hostPath, QString *error = nullptr);

} // namespace platform
