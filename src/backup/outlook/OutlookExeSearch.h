#pragma once

#include <QString>

// The places Outlook's installations leave OUTLOOK.EXE behind, each searched
// in turn; every function gives an existing file or an empty text.
namespace outlookexe {

// The App Paths entry, then its 32-bit view under Wow6432Node.
QString FromAppPaths();
// The first value of the shell's MUI cache that names an existing OUTLOOK.EXE.
QString FromMuiCache();
// PROGRAMDIR of Word's options under the newest Office key present.
QString FromOfficeProgramDir();
// The edit commands of Word and Excel in the ".htm" open-with list.
QString FromOpenWithCommands();
// The in-process servers of Outlook's COM classes.
QString FromComServers();
// The Office folders below %ProgramFiles%, newest first.
QString FromProgramFiles();

} // namespace outlookexe
