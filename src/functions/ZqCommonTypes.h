#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

using TStringArray = QStringList;
using TByteArray = std::vector<std::uint8_t>;
using TBoolArray = std::vector<bool>;
using TSmallIntArray = std::vector<std::int8_t>;

// One file: its path split into folder, name and extension, its date and size.
struct TFileInfo
{
    QString FilePath;
    QString Folder;    // with its trailing backslash
    QString FileName;  // with extension
    QString Extension; // with its point; empty when there is none
    TDateTime FileDate = 0.0;
    qint64 Size = 0;
};

// The Windows families the program tells apart; the identifiers are written
// into backup descriptions.
enum TWindowsVersion { wvOther, wv95, wv98, wvME, wvNT, wv2000, wvXP, wvVista, wvWin7 };

// The Office versions the program tells apart.
enum TOfficeVersion { ovUnknown, ov98, ov2000, ovXP, ov2003, ov2007, ov2010v13, ov2010, ovNone };

// The identifier ("wvXP") with the flag, else the display text ("Windows XP").
QString WindowsVersionText(TWindowsVersion version, bool identifier);

// The member whose identifier equals the text without regard to case; wvOther otherwise.
TWindowsVersion WindowsVersionOfText(const QString &text);

// "Office 2007"; text 1076 for ovUnknown, empty for ovNone.
QString OfficeVersionName(TOfficeVersion version);

// The name of the version's key below Office's registry key ("12.0"); empty for
// ovUnknown and ovNone.
QString OfficeVersionNumber(TOfficeVersion version);
