#pragma once

#include "zip/ZipStream.h"

#include "platform/TemporaryFiles.h"

#include <QString>

namespace zip {

// A scratch file "ZQZ<hex>.tmp" in a folder, open for reading and writing;
// it is deleted with the object. One that a killed run left there is removed
// when the next scratch file is made in that folder.
class TZipTempFile : public TFileStream
{
public:
    // Raises EFCreateError when no file can be made in the folder.
    explicit TZipTempFile(const QString &folder);
    ~TZipTempFile() override;

    // Empties the file and starts again at its beginning.
    void Clear();

private:
    explicit TZipTempFile(platform::TScratchFile scratch);

    // Holds the name and the lock that marks the file as in use.
    platform::TScratchFile m_scratch;
};

} // namespace zip
