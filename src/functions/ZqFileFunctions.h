#pragma once

#include "functions/ZqCommonTypes.h"

#include <QString>
#include <QStringList>

// Paths, files and folders. Paths are the program's Windows paths; every file
// access resolves them on the host through the platform layer.

enum class TTextEncoding { Ansi, Utf16 };

// The folder part with its trailing delimiter; empty when there is none.
QString ExtractFilePath(const QString &path);

// The path with one backslash appended unless it is empty or ends with one; a
// host path (beginning with "/") gets a slash instead.
QString AddTrailingBackslash(const QString &path);
QString ExtractFileNameWithoutExt(const QString &path);

// The components between backslashes: one leading backslash is ignored, a
// trailing one ends the list, empty components in between stay.
QStringList SplitPath(const QString &path);

// Replaces a leading %USERPROFILE%, %SYSTEMDRIVE% or %PROGRAMFILES%; true
// when one was replaced.
bool ExpandPathPlaceholders(QString &path);

// The full path with each existing component spelled as on disk.
QString NormalizePath(const QString &path);

// The short (8.3) form; the host file systems have none, so the path itself.
QString GetShortPath(const QString &path);

// A path that names no existing file and is not among the names to avoid,
// numbered after the pattern (" (%d)" by default).
QString MakeUniqueFileName(const QString &path, const QStringList *avoid = nullptr,
                           const QString &pattern = QStringLiteral(" (%d)"), int startNumber = 1,
                           bool alwaysNumber = false);

bool FileExistsQuiet(const QString &path);
// True when the path names an existing folder.
bool DirectoryExists(const QString &folder);
qint64 GetFileSize64(const QString &path);
// Fills the record when the file exists; leaves it unchanged otherwise.
void GetFileInfo(const QString &path, TFileInfo &info);
bool IsFolderEmpty(const QString &folder);

// Creates every missing level of the folder path; true when it exists at the
// end. A failed call removes the first level it created when that is empty.
bool ForcePath(const QString &folder);

bool FindFilesInFolder(const QString &folder, const QString &mask, QStringList &list,
                       bool namesOnly, int maxCount);
QStringList FindFilesMulti(const QStringList &masks, const QString &folder, bool recurse,
                           int maxCount, bool namesOnly);
QStringList FindFiles(const QString &folder, const QString &mask, bool recurse, int maxCount,
                      bool namesOnly);
// The files a backup takes of a folder (none when it does not exist): those
// FindFilesMulti finds, followed by the entries matching the masks that
// stand where such a file would but cannot be opened by their names (a
// dangling link; a name that no Windows path can hold, which keeps its bytes
// as platform::DecodeFileName does). The backup names them in its report
// instead of leaving them out unsaid.
QStringList FindFilesToBackUp(const QStringList &masks, const QString &folder, bool recurse);

// Subfolders with trailing backslashes: the direct ones first, then the
// subtree of each in turn.
QStringList GetSubFolders(const QString &folder, bool recurse, bool namesOnly);

// The lines of a text: UTF-16 or UTF-8 by its byte-order mark, else ANSI.
QStringList StringListFromBytes(const QByteArray &bytes);
QStringList LoadStringListFromFile(const QString &path);

// Writes the lines, each ended by CR LF, beside the file and renames the
// result into place; UTF-16 gets its byte-order mark.
bool SaveStringListToFile(const QStringList &lines, const QString &path, TTextEncoding encoding);

// Moves the file or folder to the trash; false when there is none.
bool DeleteToRecycleBin(const QString &path);
// With the ask flag, asks the user first; False when the user cancels.
bool ConfirmDeleteToRecycleBin(const QString &path, bool ask);
