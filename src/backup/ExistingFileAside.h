#pragma once

#include <QString>

// Makes room for a restored file without destroying the one it replaces
// (host path): the old file goes to the trash, or keeps a free "<name>.bak"
// name where there is no trash or the category's existing-file mode is 2
// (rename). False when it could be neither; the file is then left as it is.
bool PutExistingFileAside(const QString &hostPath, quint8 existingFileMode);
