#pragma once

#include <QStringList>

class TBackupFileCreator;

// What went wrong in a backup run, one line per finding, each readable alone
// (in a journal or a scheduler's mail): a selected category left out and
// why; a file skipped, not found, or whose name cannot be stored; a file
// the archive's test or check found wrong. Names and paths read as
// platform::PrintableName shows them. Empty after a run without problems.
QStringList BackupFindings(const TBackupFileCreator &creator);
