/*
 * Gives the engine its file-system helpers on a Qt host, and every path reaches Qt only through
 * HostFileName. The Extract and Change helpers work on engine-style paths, where both slashes
 * separate folders and a colon ends a drive. A TSearchRec holds the listing state: FindFirst reads
 * the folder once, FindNext filters the stored names and FindClose drops them. DOS date-times are
 * packed and unpacked here, and finished files are moved into place.
 */
#include "zip/ZipLib.h"

#include "platform/Paths.h"

#include "zip/ZipBufferStream.h"
#include "zip/ZipMatch.h"
#include "zip/ZipTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zip {

// A colon as second character marks a drive path, which goes to the platform mapping; any other
// path only has its backslashes turned into slashes, so "dir\sub\a.txt" becomes "dir/sub/a.txt".
QString HostFileName(const QString &enginePath)
{
    // Drive paths are the Wine prefix's; the engine also joins names with
    // backslashes below host folders and relative names.
    const bool hasDrive = enginePath.size() >= 2 && enginePath[1] == QLatin1Char(':');
    if (hasDrive)
        return platform::HostPath(enginePath);
    return QString(enginePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Returns the index of the last separator, or -1 when there is none; callers add one, so -1 yields
// position 0 and the whole name. With withColon set, "C:a.txt" splits after the colon.
int LastSeparator(const QString &path, bool withColon)
{
    for (int i = path.size() - 1; i >= 0; --i) {
        if (IsSeparator(path[i]) || (withColon && path[i] == QLatin1Char(':')))
            return i;
    }
    return -1;
}

// Folders get faDirectory and never faReadOnly; files get faArchive, plus faReadOnly when the
// owner may not write. A leading dot makes either one hidden.
int AttributesOf(const QFileInfo &info)
{
    int attributes = info.isDir() ? faDirectory : faArchive;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attributes |= faHidden;
    if (!info.isDir() && !info.permission(QFileDevice::WriteOwner))
        attributes |= faReadOnly;
    return attributes;
}

bool NameFits(const QString &pattern, const QString &name)
{
    return pattern == QLatin1String("*") || pattern == QLatin1String("*.*") || IsMatch(pattern, name);
}

bool FillNextEntry(TSearchRec &record)
{
    constexpr int kListedOnlyOnRequest = faHidden | faSysFile | faVolumeID | faDirectory;
    while (record.next < record.names.size()) {
        const QString name = record.names.at(record.next++);
        const QFileInfo info(HostFileName(record.folder + name));
        const int attributes = AttributesOf(info);
        // An entry with a hidden, system, volume or directory bit missing from the mask is
        // skipped: a hidden file (faArchive|faHidden) under mask faDirectory keeps faHidden set
        // and is passed over.
        if ((attributes & kListedOnlyOnRequest & ~record.mask) != 0 || !NameFits(record.pattern, name))
            continue;
        record.Name = name;
        record.Attr = attributes;
        record.Size = info.isDir() ? 0 : info.size();
        record.Time = DateTimeToDosDateTime(info.lastModified());
        return true;
    }
    return false;
}

} // namespace

int FindFirst(const QString &path, int attributes, TSearchRec &record)
{
    record = TSearchRec{};
    record.folder = ExtractFilePath(path);
    record.pattern = ExtractFileName(path);
    record.mask = attributes;
    // A path without a folder part lists the current folder. Names are read only here, so FindNext
    // never sees later changes in the folder.
    const QString hostFolder = record.folder.isEmpty() ? QStringLiteral(".") : HostFileName(record.folder);
    record.names =
        QDir(hostFolder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    return FillNextEntry(record) ? 0 : kErrorNoMoreFiles;
}

int FindNext(TSearchRec &record)
{
    return FillNextEntry(record) ? 0 : kErrorNoMoreFiles;
}

void FindClose(TSearchRec &record)
{
    record.names.clear();
    record.next = 0;
}

bool FileExists(const QString &path)
{
    const QFileInfo info(HostFileName(path));
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString &path)
{
    return QFileInfo(HostFileName(path)).isDir();
}

bool DirExists(const QString &path)
{
    const QFileInfo info(HostFileName(path));
    // On a folder, execute permission is what lets a process enter it.
    return info.isDir() && info.isExecutable();
}

bool ForceDirectories(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(HostFileName(path));
}

bool RenameFile(const QString &from, const QString &to)
{
    return QFile::rename(HostFileName(from), HostFileName(to));
}

bool DeleteFile(const QString &path)
{
    return QFile::remove(HostFileName(path));
}

int FileGetAttr(const QString &path)
{
    const QFileInfo info(HostFileName(path));
    return info.exists() ? AttributesOf(info) : -1;
}

int FileSetAttr(const QString &path, int attributes)
{
    QFile file(HostFileName(path));
    if (!file.exists())
        return 2;
    constexpr auto kWrite = QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // Read-only clears both the owner and user write bits, anything else sets both; other
    // permissions stay.
    const auto permissions = (attributes & faReadOnly) ? file.permissions() & ~kWrite : file.permissions() | kWrite;
    return file.setPermissions(permissions) ? 0 : 5;
}

qint64 FileAge(const QString &path)
{
    const QFileInfo info(HostFileName(path));
    if (!info.exists())
        return -1;
    return DateTimeToDosDateTime(info.lastModified());
}

QString ExtractFilePath(const QString &path)
{
    return path.left(LastSeparator(path, true) + 1);
}

QString ExtractFileDir(const QString &path)
{
    QString folder = ExtractFilePath(path);
    // A drive root keeps its separator, so "C:\b.txt" gives "C:\" while "C:\a\b.txt" gives "C:\a".
    if (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != QLatin1Char(':'))
        folder.chop(1);
    return folder;
}

QString ExtractFileDrive(const QString &path)
{
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return path.left(2);
    return {};
}

QString ExtractFileName(const QString &path)
{
    return path.mid(LastSeparator(path, true) + 1);
}

QString ExtractFileExt(const QString &path)
{
    const QString name = ExtractFileName(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeFileExt(const QString &path, const QString &extension)
{
    const QString name = ExtractFileName(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot's index is moved to path coordinates: for "d\a.txt", the name "a.txt" has its dot at
    // 1, so the stem ends at 7 - 5 + 1 = 3 and "d\a" takes the new extension. Without a dot, the
    // extension is appended.
    const int stemEnd = dot < 0 ? path.size() : path.size() - name.size() + dot;
    return path.left(stemEnd) + extension;
}

QString BackslashesToSlashes(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString SlashesToBackslashes(QString text)
{
    return text.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool ContainsWildcard(const QString &path)
{
    return std::any_of(path.begin(), path.end(), [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
               c == QLatin1Char('|');
    });
}

int PercentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    // In floating point and clamped: a size near 2^63 overflows no integer.
    const double percent = std::round(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
    // For 1 of 3 this is round(33.3) = 33; a negative part clamps to 0.
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

void PumpPendingMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::uint32_t FixDosDateTime(std::uint32_t value)
{
    // The six parts fill all 32 bits, so a valid value packs back to itself.
    const std::uint32_t twoSeconds = std::min<std::uint32_t>(value & 0x1F, 29);
    const std::uint32_t minute = std::min<std::uint32_t>((value >> 5) & 0x3F, 59);
    const std::uint32_t hour = std::min<std::uint32_t>((value >> 11) & 0x1F, 23);
    const std::uint32_t day = std::max<std::uint32_t>((value >> 16) & 0x1F, 1);
    const std::uint32_t month = std::clamp<std::uint32_t>((value >> 21) & 0x0F, 1, 12);
    const std::uint32_t year = std::min<std::uint32_t>((value >> 25) & 0x7F, 2099 - 1980);
    return twoSeconds | (minute << 5) | (hour << 11) | (day << 16) | (month << 21) | (year << 25);
}

TDateTime DosDateTimeToDateTime(std::uint32_t value)
{
    return platform::EncodeDateTime(static_cast<int>((value >> 25) & 0x7F) + 1980,
                                    static_cast<int>((value >> 21) & 0x0F), static_cast<int>((value >> 16) & 0x1F),
                                    static_cast<int>((value >> 11) & 0x1F), static_cast<int>((value >> 5) & 0x3F),
                                    static_cast<int>(value & 0x1F) * 2);
}

std::uint32_t DateTimeToDosDateTime(const QDateTime &value)
{
    const QDateTime local = value.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Seven bits hold offsets 0 to 127, hence years 1980 to 2107. Halving drops an odd second, so
    // 12:00:59 is stored as 12:00:58.
    const int year = std::clamp(date.year(), 1980, 2107);
    return static_cast<std::uint32_t>(time.second() / 2) | (static_cast<std::uint32_t>(time.minute()) << 5) |
           (static_cast<std::uint32_t>(time.hour()) << 11) | (static_cast<std::uint32_t>(date.day()) << 16) |
           (static_cast<std::uint32_t>(date.month()) << 21) | (static_cast<std::uint32_t>(year - 1980) << 25);
}

TDateTime GetFileDateTime(QString path)
{
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    // A missing file has no date; its -1 must not pass for 31 December 2099.
    const qint64 age = FileAge(path);
    const TDateTime result = age < 0 ? 0.0 : DosDateTimeToDateTime(FixDosDateTime(static_cast<std::uint32_t>(age)));
    return result == 0.0 ? platform::Now() : result;
}

bool ReplaceOnSameDrive(const QString &source, const QString &target)
{
    // Drive letters compare without case; two paths without a drive both give an empty string and
    // count as one drive.
    if (ExtractFileDrive(source).compare(ExtractFileDrive(target), Qt::CaseInsensitive) != 0)
        return false;
    // The source moves beside the target as "$$$", the old target steps aside as "$$", the new
    // file takes the target's name and the old one is deleted; each failure undoes earlier renames
    // in reverse order.
    const QString incoming = target + QStringLiteral("$$$");
    const QString aside = target + QStringLiteral("$$");
    if (!RenameFile(source, incoming))
        return false;
    const bool targetExisted = FileExists(target);
    if (targetExisted && !RenameFile(target, aside)) {
        RenameFile(incoming, source);
        return false;
    }
    if (!RenameFile(incoming, target)) {
        if (targetExisted)
            RenameFile(aside, target);
        RenameFile(incoming, source);
        return false;
    }
    if (targetExisted)
        DeleteFile(aside);
    return true;
}

void CopyOrReplaceFile(const QString &source, const QString &target)
{
    if (ReplaceOnSameDrive(source, target))
        return;
    // This path leaves the source in place, and a short copy raises Exception naming both files.
    TLFNFileStream input(source, 8192, false, fmOpenRead);
    TLFNFileStream output(target, 8192, false, fmCreate);
    const qint64 size = input.Size();
    if (output.CopyFrom(input, size) != size)
        throw Exception(ZipText(ZS_Error) + QStringLiteral(": ") + ZipText(ZS_CouldNotCopyFrom) + source +
                        QStringLiteral(" -> ") + target);
}

bool WriteVolumeLabel(const QString &, const QString &)
{
    return false;
}

QString ReadVolumeLabel(const QString &)
{
    return {};
}

bool IsRemovableDrive(const QString &)
{
    return false;
}

QString ConvertPathNames(const QString &path, bool longNames)
{
    QString rest = path;
    // A drive-relative "C:dir" gets a separator after its colon, so it splits as "C:\dir".
    if (rest.size() > 2 && rest[1] == QLatin1Char(':') && !IsSeparator(rest[2]))
        rest.insert(2, QLatin1Char('\\'));
    const bool trailing = !rest.isEmpty() && IsSeparator(rest.back());
    if (trailing)
        rest.chop(1);

    QString result;
    QStringList components = rest.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    // A leading empty component (a path starting with a separator) or a drive becomes the prefix.
    // It ends in "/" when the path began with one, else in "\".
    if (!components.isEmpty() && (components.front().isEmpty() || components.front().endsWith(QLatin1Char(':')))) {
        result = components.takeFirst() + QLatin1Char(rest.startsWith(QLatin1Char('/')) ? '/' : '\\');
    }
    for (const QString &component : components) {
        QString spelled = component;
        TSearchRec record;
        // Each component serves as the FindFirst pattern under the part already built, so a
        // case-insensitive hit supplies the spelling on disk; with no hit, or for the short form,
        // the component stays as given.
        if (longNames && FindFirst(result + component, faHidden | faSysFile | faDirectory, record) == 0)
            spelled = record.Name;
        FindClose(record);
        // Components are always rejoined with backslashes: with longNames and a folder "User" on
        // disk, "/home/user" gives "/home\User".
        result += spelled + QLatin1Char('\\');
    }
    if (!trailing && !result.isEmpty())
        result.chop(1);
    return result;
}

} // namespace zip
