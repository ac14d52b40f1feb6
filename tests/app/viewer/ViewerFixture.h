#pragma once

#include <QByteArray>
#include <QString>

namespace viewertest {

inline constexpr char Password[] = "Geheim-42";
inline constexpr char Comment[] = "Weekly backup";
inline constexpr char RecordedPassword[] = "Klartext-7";

// The content description of a backup written by this program, with an
// optional password in clear as older versions recorded it.
QByteArray Description(const QString &comment = QString::fromLatin1(Comment), const QString &clearPassword = {});

// Writes the backups the viewer tests use into the host folder: plain,
// AES, ZIP 2.0, the older format (upper-case extension), one with a damaged
// entry, one with a recorded clear-text password, a file that is no ZIP
// archive, and a text file that is no backup.
void WriteBackupFolder(const QString &folder);

} // namespace viewertest
