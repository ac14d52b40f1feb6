/*
 * Creates a scratch file through platform::TScratchFile and opens it as a TFileStream for reading
 * and writing. The scratch object is kept as a member.
 */
#include "zip/ZipTempFile.h"

#include "zip/ZipLib.h"

namespace zip {

namespace {

platform::TScratchFile NewScratchFile(const QString &folder)
{
    QString error;
    std::optional<platform::TScratchFile> scratch =
        platform::TScratchFile::Create(HostFileName(folder), QByteArrayLiteral("ZQZ"), QByteArrayLiteral(".tmp"), error);
    if (!scratch)
        throw EFCreateError(QStringLiteral("Cannot create a temporary file in \"%1\". %2").arg(folder, error));
    return std::move(*scratch);
}

} // namespace

// Delegating lets the scratch file exist before the base class opens it by its path.
TZipTempFile::TZipTempFile(const QString &folder) : TZipTempFile(NewScratchFile(folder)) {}

// The base class is built first, so it reads the path while the parameter still holds the scratch
// object, which is only then moved into the member.
TZipTempFile::TZipTempFile(platform::TScratchFile scratch)
    : TFileStream(scratch.Path(), fmOpenReadWrite), m_scratch(std::move(scratch))
{
}

// The scratch file deletes the file while it still holds the lock.
TZipTempFile::~TZipTempFile() = default;

void TZipTempFile::Clear()
{
    // The size is cut to zero, and the seek then puts the next read or write at the start.
    SetSize(0);
    Seek(0, soBeginning);
}

} // namespace zip
