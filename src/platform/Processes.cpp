/*
 * Finds the Windows programs Wine runs in the current prefix by scanning /proc. A process is kept
 * when its /proc folder is owned by the current user, its exe link names a file starting with
 * "wine", its first command-line argument looks like a Windows path, and its WINEPREFIX (else
 * ~/.wine) equals PrefixPath(). IsWindowsProgramRunning checks an image against that list.
 */
#include "platform/Processes.h"

#include "platform/Paths.h"
#include "platform/Prefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray ReadProcFile(const QString &path)
{
    // An unreadable or vanished file gives an empty array; an empty environ makes ProcessPrefix
    // fall back to ~/.wine.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsWineExecutable(const QString &procFolder)
{
    // Only the target's file name counts, so "wine64" or "wine-preloader" match too; a missing
    // link gives an empty name and no match.
    const QString exe = QFileInfo(QFile::symLinkTarget(procFolder + QLatin1String("/exe"))).fileName();
    return exe.startsWith(QLatin1String("wine"));
}

// The prefix a process works in: its WINEPREFIX, else ~/.wine.
QString ProcessPrefix(const QByteArray &environ)
{
    // Entries are NUL-separated NAME=value pairs; 11 is the length of "WINEPREFIX=", so an empty
    // setting falls through to the default.
    for (const QByteArray &entry : environ.split('\0'))
        if (entry.startsWith("WINEPREFIX=") && entry.size() > 11)
            return QDir::cleanPath(QFile::decodeName(entry.mid(11)));
    return QDir::cleanPath(QDir::homePath() + QLatin1String("/.wine"));
}

bool LooksLikeWindowsPath(const QString &text)
{
    // Needs drive letter, colon and backslash, as in "C:\x.exe"; "C:" alone or a Unix path fails.
    return text.size() > 2 && text[0].isLetter() && text[1] == u':' && text[2] == u'\\';
}

QString ComparableHostPath(const QString &path)
{
    const QString host = HostPath(path);
    // canonicalFilePath is empty for a file that does not exist, so the unresolved host path is
    // used then.
    const QString canonical = QFileInfo(host).canonicalFilePath();
    return canonical.isEmpty() ? host : canonical;
}

} // namespace

std::vector<WindowsProcess> RunningWindowsPrograms()
{
    const QString prefix = PrefixPath();
    const uid_t uid = ::getuid();
    std::vector<WindowsProcess> programs;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        struct stat info = {};
        // The owner of /proc/<pid> is the process's user, so other users' processes are dropped
        // before their files are read.
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != uid || !IsWineExecutable(folder))
            continue;
        const QByteArray commandLine = ReadProcFile(folder + QLatin1String("/cmdline"));
        // The image runs up to the first NUL; without one, indexOf gives -1 and left(-1) keeps the
        // whole array.
        const QString image = QString::fromUtf8(commandLine.left(commandLine.indexOf('\0')));
        if (!LooksLikeWindowsPath(image) || ProcessPrefix(ReadProcFile(folder + QLatin1String("/environ"))) != prefix)
            continue;
        programs.push_back({pid, image});
    }
    return programs;
}

bool IsWindowsProgramRunning(const QString &imagePath)
{
    if (imagePath.isEmpty())
        return false;
    // A host path is turned into its Windows path first, so both spellings resolve through the
    // same HostPath mapping.
    const QString wanted = ComparableHostPath(imagePath.startsWith(u'/') ? WindowsPath(imagePath) : imagePath);
    for (const WindowsProcess &process : RunningWindowsPrograms())
        if (process.imagePath.compare(imagePath, Qt::CaseInsensitive) == 0 || ComparableHostPath(process.imagePath) == wanted)
            return true;
    return false;
}

} // namespace platform
