#pragma once

#include "functions/ZqCommonClasses.h"
#include "functions/ZqCommonTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// 0 when equal up to the depth, 1 when the first is greater, 2 when it is
// smaller. Depth 0 compares all four numbers, depth 2 Major and Minor, any
// other depth Major only.
int CompareVersions(const TVersion &first, const TVersion &second, int depth);
int CompareVersionText(const TVersion &version, const QString &versionText, int depth);

// The Office version of a program version's major number (9 to 14);
// ovUnknown for any other number or no version.
TOfficeVersion OfficeVersionOf(const std::optional<TVersion> &version);

// Names, strings, waits and the shell.

// N lower-case hexadecimal digits drawn at random.
QString RandomHexString(int length);

// The characters before the first NUL character.
QString StringUpToNull(const QString &text);

// The parts between the delimiters; empty parts are dropped.
QStringList SplitString(const QString &delimiter, const QString &text);

// The position (1-based, counted from the offset) of the first occurrence of
// the search text that is not escaped by an odd number of escape characters
// directly before it; 0 when there is none.
int PosUnescaped(const QString &search, const QString &text, int offset, QChar escape);

bool IsFloat(const QString &text);

// A name that may stand as a file name; tells the user when it may not.
bool IsValidFileName(const QString &name);

// Today as "yyyy-mm-dd"; now as "yyyy-mm-dd_hh-nn-ss".
QString DateStamp();
QString DateTimeStamp();

// The size in KB, MB, GB or TB with at most two decimals, cut, not rounded.
QString FormatFileSize(qint64 bytes);

// These open with the desktop's handler; when that fails, the user is told
// what is missing (the file or the desktop's opener).
void ShellOpen(const QString &target);
void SendMailTo(const QString &address);
bool ShowHtmlHelp(const QString &helpFile, const QString &topic);

// The bytes of the JPEG image the program carries under that name in its
// Qt resources (":/<name>"); empty when missing or not a JPEG image.
QByteArray LoadJpegResource(const QString &name);

// Blocks the thread for whole seconds; processes no events.
void WaitSeconds(int seconds);
