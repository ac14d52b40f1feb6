#pragma once

#include <QString>

#include <optional>

// Where a file went that was put aside for a restored one.
struct TExistingFileAside
{
    // Host paths: the file's place and where it is kept.
    QString Path;
    QString KeptAt;
    bool InTrash = false;
};

// Makes room for a restored file without destroying the one it replaces
// (host path): the old file goes to the trash, or keeps a free "<name>.bak"
// name where there is no trash or the category's existing-file mode is 2
// (rename). None when it could be neither; the file is then left as it is.
std::optional<TExistingFileAside> PutExistingFileAside(const QString &hostPath, quint8 existingFileMode);

// Puts the file back to its place when nothing has taken that place since;
// false when it could not be put back.
bool PutFileBack(const TExistingFileAside &aside);
