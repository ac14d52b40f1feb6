#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace zip {

// The one place where a file name given to the engine becomes a file name of
// this host. Backslashes become slashes (the engine joins names with them);
// then a path beginning with "/" is a host path already, "Z:\..." is Wine's
// view of the host root, and any other name stays as it is.
QString HostFileName(const QString &enginePath);

// File attributes as the engine stores them in entries.
enum TFileAttribute : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
};

// One entry of a folder listing (FindFirst/FindNext). Entries with the
// hidden, system, volume or directory attribute are listed only when the
// attribute mask holds that bit; "." and ".." are never listed.
struct TSearchRec
{
    std::uint32_t Time = 0; // DOS date and time
    qint64 Size = 0;
    int Attr = 0;
    QString Name;

    QString folder;
    QStringList names;
    int next = 0;
    int mask = 0;
    QString pattern;
};

constexpr int kErrorNoMoreFiles = 18;

// 0 when an entry was found, else kErrorNoMoreFiles. The last component of
// Path is the name pattern: "*" and "*.*" list everything, any other pattern
// is matched by the engine's wildcard rules.
int FindFirst(const QString &path, int attributes, TSearchRec &record);
int FindNext(TSearchRec &record);
void FindClose(TSearchRec &record);

bool FileExists(const QString &path);
bool DirectoryExists(const QString &path);
// True when the folder can be made the current folder.
bool DirExists(const QString &path);
bool ForceDirectories(const QString &path);
bool RenameFile(const QString &from, const QString &to);
bool DeleteFile(const QString &path);
// The attributes of a file or folder, -1 when it is missing.
int FileGetAttr(const QString &path);
// Only the read-only attribute has a meaning on this host; 0 or an error code.
int FileSetAttr(const QString &path, int attributes);
// The DOS date and time of a file's last change, -1 when it is missing.
qint64 FileAge(const QString &path);

// Path parts of engine paths; "\" and "/" both separate folders.
QString ExtractFilePath(const QString &path); // with its trailing separator
QString ExtractFileDir(const QString &path);  // without it
QString ExtractFileDrive(const QString &path);
QString ExtractFileName(const QString &path);
QString ExtractFileExt(const QString &path);
QString ChangeFileExt(const QString &path, const QString &extension);

QString BackslashesToSlashes(QString text);
QString SlashesToBackslashes(QString text);

// True when the path holds one of "*", "?", "<", ">", "|".
bool ContainsWildcard(const QString &path);

// Part in percent of Whole, rounded, at most 100; 0 when Whole is 0 or less.
int PercentOf(qint64 part, qint64 whole);

// Keeps the user interface alive inside long engine loops.
void PumpPendingMessages();

// Clamps the parts of a DOS date and time (time low, date high) to valid
// values; a valid value comes back unchanged.
std::uint32_t FixDosDateTime(std::uint32_t value);
// The date-time of a DOS value, 0 when it names no valid date or time.
TDateTime DosDateTimeToDateTime(std::uint32_t value);
std::uint32_t DateTimeToDosDateTime(const QDateTime &value);
// The corrected DOS time of a file or folder as a date-time; the current
// time when it is missing or its time makes no valid date.
TDateTime GetFileDateTime(QString path);

// Puts Source in Target's place by renaming; False when the two lie on
// different drives or a rename fails (everything is then put back).
bool ReplaceOnSameDrive(const QString &source, const QString &target);
// ReplaceOnSameDrive, else a copy; raises Exception when the copy fails.
void CopyOrReplaceFile(const QString &source, const QString &target);

// Volume labels and removable media do not exist on this host: every drive
// behaves as a fixed disk without a label.
bool WriteVolumeLabel(const QString &root, const QString &label);
QString ReadVolumeLabel(const QString &root);
bool IsRemovableDrive(const QString &root);

// Rewrites a path component by component as the file system spells it.
// This host keeps no short (8.3) names, so the short form keeps each
// component as given; the long form takes the spelling on disk.
QString ConvertPathNames(const QString &path, bool longNames);

} // namespace zip
