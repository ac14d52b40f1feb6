#pragma once

#include "samplemachine/MachineWriter.h"

#include <QString>

// The sample Outlook 2010 machine: a Wine prefix that holds an installed
// Outlook 2010 (a versioned OUTLOOK.EXE that is never run), three MAPI
// profiles with data files and accounts, and data for every kind of data the
// program backs up. Its empty twin holds the same installation, one empty
// profile and a Firefox started once (one profile), as a restore target. Both
// are written into the current prefix.
namespace samplemachine {

inline constexpr char16_t OutlookExePath[] = u"C:\\Program Files\\Microsoft Office\\Office14\\OUTLOOK.EXE";
inline constexpr char16_t Outlook2010Version[] = u"14.0.7015.1000";
inline constexpr char16_t ProfilesKey[] =
    u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
inline constexpr char16_t Office2010Key[] = u"Software\\Microsoft\\Office\\14.0";
// The profile section that lists a profile's accounts (Office XP and later).
inline constexpr char16_t AccountsSection[] = u"9375CFF0413111d3B88A00104B2A6676";

// The profiles of the sample machine: "Outlook" (the default) and "Work" are
// used; "AvastPst1" is a scanner's temporary profile that is never offered.
inline constexpr char16_t DefaultProfile[] = u"Outlook";
inline constexpr char16_t WorkProfile[] = u"Work";
inline constexpr char16_t ScannerProfile[] = u"AvastPst1";
// "Work" also holds an archive whose section Outlook 2002 wrote, with 8-bit
// texts in the ANSI code page, and a database whose log has SQL Server's
// own name "<name>_log.ldf".
inline constexpr char16_t WorkArchiveName[] = u"Ablage M\u00fcller \u2013 2009.pst";
// The one profile of the empty twin.
inline constexpr char16_t EmptyProfile[] = u"Home";

// OUTLOOK.EXE with that version resource at the Windows path.
bool WriteOutlookExecutable(MachineWriter &machine, const QString &windowsPath,
                            const QString &version = QString::fromUtf16(Outlook2010Version));
// The App Paths entry of OUTLOOK.EXE, in the 32-bit view under Wow6432Node when asked.
void RegisterAppPath(MachineWriter &machine, const QString &exePath, bool wow6432Node = false);
// Outlook 2010 installed and run once: the executable, its App Paths entry and
// Office 2010's keys.
bool AddOutlook2010(MachineWriter &machine);
// The three profiles, "Outlook" the default, with everything they refer to.
bool AddSampleProfiles(MachineWriter &machine);
// A profile without any section; the default one when asked.
void AddEmptyProfile(MachineWriter &machine, const QString &name, bool isDefault);

// The machines, written into the current prefix (a minimal prefix is created
// when the folder does not exist). False with a reason when they cannot be.
bool BuildSampleMachine(QString *error = nullptr);
bool BuildEmptyMachine(QString *error = nullptr);

enum class MachineKind { Sample, Empty };

// Makes the folder the current prefix (WINEPREFIX) and writes the machine
// into it. An existing folder must be empty: one that holds anything is
// refused and left untouched.
bool BuildMachineInNewFolder(const QString &folder, MachineKind kind, QString *error = nullptr);

} // namespace samplemachine
