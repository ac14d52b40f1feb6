/*
 * Reads a file's version from the fixed version data of its PE image, mapping the file where
 * possible, and asks the platform layer whether a process of the prefix runs a given program.
 */
#include "functions/ZqSystemFunctions.h"

#include "functions/PeVersionInfo.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Paths.h"
#include "platform/Processes.h"

#include <QFile>

namespace {

QString VersionText(quint32 mostSignificant, quint32 leastSignificant)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(mostSignificant >> 16)
        .arg(mostSignificant & 0xFFFF)
        .arg(leastSignificant >> 16)
        .arg(leastSignificant & 0xFFFF);
}

} // namespace

TVersion GetFileVersion(const QString &path)
{
    QFile file(platform::HostPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const uchar *mapped = file.map(0, file.size());
    // The file is read into memory only when mapping fails; a mapped image borrows the mapping,
    // which lasts as long as `file` does.
    const QByteArray contents = mapped ? QByteArray() : file.readAll();
    const QByteArrayView image = mapped ? QByteArrayView(mapped, file.size()) : QByteArrayView(contents);
    const std::optional<TPeFixedVersion> fixed = ReadPeFixedVersion(image);
    if (!fixed)
        return {};
    const QString fileVersion = VersionText(fixed->FileVersionMS, fixed->FileVersionLS);
    const QString productVersion = VersionText(fixed->ProductVersionMS, fixed->ProductVersionLS);
    return TVersion::CreateFromText(productVersion > fileVersion ? productVersion : fileVersion);
}

bool IsApplicationRunning(const QString &executablePath)
{
    // A missing file gives false before the path is normalized or any process is looked at.
    if (!FileExistsQuiet(executablePath))
        return false;
    return platform::IsWindowsProgramRunning(NormalizePath(executablePath));
}
