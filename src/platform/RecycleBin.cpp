#include "platform/RecycleBin.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

bool MoveToTrash(const QString &hostPath, QString *error, QString *pathInTrash)
{
    QString path = hostPath;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("%1 could not be moved to the trash: %2").arg(path, reason);
        return false;
    };
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return fail(QStringLiteral("it does not exist"));
    // The home trash lives in the data folder, which a fresh account may lack.
    QDir().mkpath(XdgDataHome());
    QFile file(path);
    if (!file.moveToTrash())
        return fail(file.errorString().isEmpty() ? QStringLiteral("there is no trash for it") : file.errorString());
    if (QFileInfo(file.fileName()).isAbsolute()) {
        if (pathInTrash)
            *pathInTrash = file.fileName();
        return true;
    }
    // Qt reports success when it cannot make the trash folder and moves the
    // file below the working folder instead: it goes back where it was.
    const QFileInfo misplaced(file.fileName());
    QFile::rename(misplaced.absoluteFilePath(), path);
    QDir madeTrash = misplaced.absoluteDir();
    madeTrash.cdUp();
    madeTrash.remove(QStringLiteral("info/") + misplaced.fileName() + QStringLiteral(".trashinfo"));
    madeTrash.rmdir(QStringLiteral("info"));
    madeTrash.rmdir(QStringLiteral("files"));
    return fail(QStringLiteral("there is no trash for it"));
}

bool RestoreFromTrash(const QString &pathInTrash, const QString &hostPath)
{
    const QFileInfo trashed(pathInTrash);
    if (QFileInfo(hostPath).exists() || QFileInfo(hostPath).isSymLink() || !QFile::rename(pathInTrash, hostPath))
        return false;
    QDir trash = trashed.absoluteDir();
    trash.cdUp();
    trash.remove(QStringLiteral("info/") + trashed.fileName() + QStringLiteral(".trashinfo"));
    return true;
}

} // namespace platform
