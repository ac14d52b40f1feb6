#pragma once

#include "platform/DateTime.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// When old automatic backups go to the trash: those older than `DeleteAge`
// whole days, and all but the newest `DeleteCount`.
struct TOldBackupRules
{
    bool DoDeleteAge = false;
    int DeleteAge = 30;
    bool DoDeleteCount = false;
    int DeleteCount = 10;
};

// A backup that should have gone to the trash but could not, and why.
struct TOldBackupFailure
{
    QString FilePath;
    QString Reason;
};

struct TOldBackupCleanupResult
{
    QStringList Trashed;
    QList<TOldBackupFailure> Failed;
};

// The name of the backup an automatic run writes at `when`: the parameter
// file's backup name, a blank and the date and time ("Outlook 2024-01-02_03-04-05").
QString AutomaticBackupName(const QString &backupFileName, const QDateTime &when);

// Whether a file name is that of an automatic backup written for this
// backup name: the name, a blank, a real date and time, ".kel", compared
// without regard to case as Windows compares file names.
bool IsAutomaticBackupOf(const QString &fileName, const QString &backupFileName);

// Moves old automatic backups of one parameter file out of its target folder
// (not its subfolders) into the trash. Only files named as that parameter
// file's runs name them count, so manual backups and those of other
// parameter files stay; so do `keepFileName` (the backup just written) and
// every file whose date cannot be read. A file the trash refuses is left in
// place, never deleted for good.
TOldBackupCleanupResult DeleteOldAutomaticBackups(const QString &folder, const QString &backupFileName,
                                                  const QString &keepFileName, const TOldBackupRules &rules,
                                                  TDateTime now);
