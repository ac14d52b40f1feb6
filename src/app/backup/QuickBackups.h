#pragma once

#include "backup/ParameterFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// A saved quick backup: a parameter file with a display name.
struct TQuickBackupItem
{
    QString Name;
    QString FilePath;
};

// The folder of the saved quick backups below the application data folder.
QString QuickBackupFolder(const QString &appDataFolder);

// Where a new quick backup is saved: "QuickBackup.kep" in that folder, or,
// when that is taken, "QuickBackup_2.kep", "QuickBackup_3.kep", ...
QString NewQuickBackupPath(const QString &appDataFolder, const QString &extension);

// The saved quick backups of the folder, in the order found: every parameter
// file there that loads and carries a display name. Loads show no messages.
QList<TQuickBackupItem> FindQuickBackups(const QString &appDataFolder, const TParameterFileOwner &owner);

// The list of selected data files that were not found, as error 22151 shows
// it: one per line, at most five, then a line "..." when there are more.
QString MissingFilesList(const QStringList &missing);
