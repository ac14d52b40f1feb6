#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace interop {

// Runs a peer tool in Folder and returns its standard output; a tool that
// cannot start or fails makes the calling test fail.
QByteArray RunTool(const QString &folder, const QString &program, const QStringList &arguments,
                   const QByteArray &input = {});

// Python's zipfile view of an archive, as a second opinion on every field:
// {"comment": hex, "entries": [{"name", "size", "csize", "crc", "method",
//  "time": [y, m, d, h, mi, s], "attr", "flags", "comment": hex}]}
QJsonObject PythonListing(const QString &archive);

} // namespace interop
