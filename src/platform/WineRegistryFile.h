#pragma once

#include "platform/RegistryKey.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace platform {

// The content of one of Wine's registry files ("user.reg", "system.reg"):
// the lines before the first key (header, relative root, "#arch=") and the key tree.
struct RegistryHive
{
    QStringList headerLines;
    RegistryKey root;
};

// Reads the text of a Wine registry file ("WINE REGISTRY Version 2"). Lines of
// a key that are not values of a known form are kept with the key. Nothing
// when the text is not such a file; error then says why.
std::optional<RegistryHive> ParseWineRegistry(const QByteArray &content, QString *error = nullptr);

// The text of the hive in Wine's registry file form.
QByteArray FormatWineRegistry(const RegistryHive &hive);

// A fresh hive for a new prefix, with Wine's header lines for the given
// relative root ("REGISTRY\\Machine", "REGISTRY\\User\\S-...").
RegistryHive NewWineHive(const QString &relativeRoot);

// Marks a key as changed now: Wine's time stamp on the key line and "#time=".
void TouchKey(RegistryKey &key);

} // namespace platform
