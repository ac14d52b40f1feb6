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

// A category whose entries a restore refuses: its ID, the name of its label
// on the overview and its caption there.
struct RefusedCategory
{
    const char *id;
    const char *label;
    const char *caption;
};

// Eight categories, four of them in the overview's first column, each with
// an entry whose name Windows cannot hold.
inline constexpr RefusedCategory RefusedCategories[] = {
    {"OL_SenderSettings", "SenderSettingsLb", "Transmission settings"},
    {"Common_WindowsAddressBook", "WindowsABookLb", "Windows Address book"},
    {"OL_OfflineAddressBook", "OfflineABookLb", "Exchange Offline Address Book"},
    {"OL_Signatures", "SignaturesLb", "Signatures"},
    {"OL_MenuBar", "MenuBarLb", "Symbol- and Menu taskbar"},
    {"OL_OutlookBar", "OutlookBarLb", "Shortcuts to Outlook taskbar"},
    {"OL_CorrectionLists", "CorrectionListsLb", "Office Auto-Correct lists"},
    {"OL_PrinterSettings", "PrinterSettingsLb", "Printer- and Page settings"},
};

// Writes a backup whose only entries are those of `RefusedCategories`.
void WriteRefusedEntriesBackup(const QString &file);

} // namespace viewertest
