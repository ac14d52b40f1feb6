#include "zip/ZipTempFile.h"

#include "zip/ZipLib.h"

namespace zip {

namespace {

QString NewTempFileName(const QString &folder)
{
    const QString name = MakeTempFileName(folder);
    if (name.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create a temporary file in \"%1\".").arg(folder));
    return name;
}

} // namespace

TZipTempFile::TZipTempFile(const QString &folder) : TFileStream(NewTempFileName(folder), fmCreate) {}

TZipTempFile::~TZipTempFile()
{
    DeleteFile(FileName());
}

void TZipTempFile::Clear()
{
    SetSize(0);
    Seek(0, soBeginning);
}

} // namespace zip
