#pragma once

#include "zip/ZipStream.h"

#include <QString>

namespace zip {

// A scratch file with a unique name in a folder, open for reading and
// writing; it is deleted with the object.
class TZipTempFile : public TFileStream
{
public:
    // Raises EFCreateError when no file can be made in the folder.
    explicit TZipTempFile(const QString &folder);
    ~TZipTempFile() override;

    // Empties the file and starts again at its beginning.
    void Clear();
};

} // namespace zip
