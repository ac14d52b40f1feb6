#pragma once

#include "platform/RegistryStore.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {

struct RegistryKeyPath
{
    RootKey root;
    QString path;
};

// The keys with their subtrees in the form "reg export" writes: the header
// "Windows Registry Editor Version 5.00", a section per key, UTF-16LE with a
// byte-order mark and CR LF line ends. Keys that do not exist are left out.
QByteArray FormatRegExport(RegistryStore &store, const std::vector<RegistryKeyPath> &keys);

// The changes as a .reg file in the same form, which ParseRegFile reads back
// to exactly these changes in this order: a key line per created key, a
// deletion line per deleted key, and the value lines below the key they
// belong to.
QByteArray FormatRegChanges(const std::vector<RegistryChange> &changes);

// A value change as a .reg file writes it: the quoted name ("@" for the
// default value) and what follows the "=": the data in the form of
// FormatRegExport, or "-" for a deletion. Hex data goes on over lines joined
// by CR LF.
struct RegValueText
{
    QString name;
    QString data;
};
RegValueText FormatRegValue(const RegistryChange &change);

// Writes FormatRegExport of the keys to the host file (replacing it). False,
// with the reason, when none of the keys exists or the file cannot be written.
bool ExportRegFile(const QString &hostPath, const std::vector<RegistryKeyPath> &keys, QString *error = nullptr);

} // namespace platform
