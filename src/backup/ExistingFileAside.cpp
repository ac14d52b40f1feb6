/*
 * Moves a file out of a restored file's way, to the trash or else to a free .bak name, and records
 * which, so PutFileBack reverses it the same way.
 */
#include "backup/ExistingFileAside.h"

#include "functions/ZqFileFunctions.h"
#include "platform/RecycleBin.h"

#include <QFile>
#include <QFileInfo>

std::optional<TExistingFileAside> PutExistingFileAside(const QString &hostPath, quint8 existingFileMode)
{
    QString inTrash;
    if (existingFileMode != 2 && platform::MoveToTrash(hostPath, nullptr, &inTrash))
        return TExistingFileAside{hostPath, inTrash, true};
    const QString renamed = MakeUniqueFileName(hostPath + QStringLiteral(".bak"));
    if (!QFile::rename(hostPath, renamed))
        return std::nullopt;
    return TExistingFileAside{hostPath, renamed, false};
}

bool PutFileBack(const TExistingFileAside &aside)
{
    if (aside.InTrash)
        return platform::RestoreFromTrash(aside.KeptAt, aside.Path);
    const QFileInfo place(aside.Path);
    // A place taken even by a dangling symlink, which exists() does not report, blocks the rename
    // back.
    return !place.exists() && !place.isSymLink() && QFile::rename(aside.KeptAt, aside.Path);
}
