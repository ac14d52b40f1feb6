#include "backup/ExistingFileAside.h"

#include "functions/ZqFileFunctions.h"
#include "platform/RecycleBin.h"

#include <QFile>

bool PutExistingFileAside(const QString &hostPath, quint8 existingFileMode)
{
    if (existingFileMode != 2 && platform::MoveToTrash(hostPath))
        return true;
    return QFile::rename(hostPath, MakeUniqueFileName(hostPath + QStringLiteral(".bak")));
}
