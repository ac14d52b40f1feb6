/*
 * Finds and names the saved quick backups in a fixed subfolder of the application data folder, and
 * shortens the list of missing data files for an error message. A new path is made unique against
 * the files of the extension already there. The list of backups comes from loading each such file
 * and keeping those that load and carry a display name.
 */
#include "app/backup/QuickBackups.h"

#include "functions/ZqFileFunctions.h"

namespace {

constexpr qsizetype MissingFilesShown = 5;

} // namespace

QString QuickBackupFolder(const QString &appDataFolder)
{
    return AddTrailingBackslash(appDataFolder) + QStringLiteral("QuickBackups\\");
}

QString NewQuickBackupPath(const QString &appDataFolder, const QString &extension)
{
    const QString folder = QuickBackupFolder(appDataFolder);
    const QStringList existing = FindFiles(folder, u'*' + extension, false, 0, false);
    return MakeUniqueFileName(folder + QStringLiteral("QuickBackup") + extension, &existing, QStringLiteral("_%d"), 1);
}

QList<TQuickBackupItem> FindQuickBackups(const QString &appDataFolder, const TParameterFileOwner &owner)
{
    QList<TQuickBackupItem> items;
    for (const QString &path : FindFiles(QuickBackupFolder(appDataFolder), u'*' + owner.Extension, false, 0, false)) {
        TParameterFile file(owner);
        file.LoadFromFile(path, false);
        if (file.LoadResult() == plrLoaded && !file.Settings().QuickBackupName.isEmpty())
            items.append({file.Settings().QuickBackupName, path});
    }
    return items;
}

QString MissingFilesList(const QStringList &missing)
{
    // With seven missing files, the first five become lines and a sixth line "..." follows; with
    // five or fewer, every name is shown and no "..." is added.
    QStringList lines = missing.mid(0, MissingFilesShown);
    if (missing.size() > MissingFilesShown)
        lines.append(QStringLiteral("..."));
    return lines.join(QStringLiteral("\r\n"));
}
