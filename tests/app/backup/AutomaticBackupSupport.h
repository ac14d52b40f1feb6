#pragma once

#include "backup/ParameterFile.h"

#include <QString>

// Parameter files for the automatic-backup tests, written for the Outlook
// of the current (sample) prefix.
namespace autobackup {

// The data files of the profile as the data-file page lists them.
QStringList DataFilesOf(const QString &profileName);

// Writes a parameter file that backs the profile up into the target folder
// under the backup name: every category, the given data files (all of the
// profile "Outlook"'s when empty), no password; a saved quick backup when it
// has a quick-backup name. The result is the file's path.
QString WriteParameterFile(const QString &path, const QString &profileID, const QString &targetFolder,
                           const QString &backupFileName, QStringList dataFiles = {},
                           const QString &quickBackupName = {});

// Narrows the parameter file's category selection to the categories of these IDs.
void SelectOnlyCategories(const QString &path, const QStringList &categoryIDs);

// The parameter file as the program reads it.
TParameterFile LoadParameterFile(const QString &path);

} // namespace autobackup
