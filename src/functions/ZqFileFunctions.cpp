/*
 * Works on Windows-style paths (drive letter, backslashes) and turns each one into a host path
 * with platform::HostPath just before touching the file system. The helpers split paths into
 * folder, name and extension, and build unique numbered names. They also walk folder trees once
 * per canonical folder and match Windows wildcard masks case-insensitively. Line lists are read
 * with byte-order-mark detection and written with CRLF endings. The file search runs
 * FindFilesToBackUp, FindFilesMulti, GetSubFolders and FindFilesInFolder in that order, each level
 * passing its remaining count limit down. All of them list through Entries, which leaves out names
 * holding a backslash.
 */
#include "functions/ZqFileFunctions.h"

#include "functions/AnsiCodePage.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/DateTime.h"
#include "platform/Environment.h"
#include "platform/FileState.h"
#include "platform/Paths.h"
#include "platform/RecycleBin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

namespace {

const QChar kBackslash = QLatin1Char('\\');
constexpr int kConfirmFileDeletionText = 2008;

QString Host(const QString &path)
{
    return platform::HostPath(path);
}

bool IsFolder(const QString &path)
{
    return QFileInfo(Host(path)).isDir();
}

// The last backslash, colon or slash; -1 when there is none. Example: in "C:file.txt" it is the
// colon at 1.
qsizetype LastDelimiter(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (path[i] == kBackslash || path[i] == QLatin1Char(':') || path[i] == QLatin1Char('/'))
            return i;
    return -1;
}

QString ExtractFileName(const QString &path)
{
    return path.mid(LastDelimiter(path) + 1);
}

// The extension with its point; empty when the name has none.
QString ExtractExtension(const QString &path)
{
    const QString name = ExtractFileName(path);
    // The last point wins: "a.tar.gz" gives ".gz", and ".bashrc" is all extension with an empty
    // base name.
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? QString() : name.mid(point);
}

bool ContainsName(const QStringList *names, const QString &name)
{
    // A null list contains nothing; names compare without regard to case.
    return names && names->contains(name, Qt::CaseInsensitive);
}

// Windows wildcard semantics: "*.*" and a mask ending in ".*" also match
// names without an extension.
QList<QRegularExpression> MaskExpressions(const QString &mask)
{
    QStringList masks{mask};
    // Example: "a.*" also adds "a", so a file named "a" with no extension matches.
    // wildcardToRegularExpression anchors each pattern to the whole name.
    if (mask.endsWith(QLatin1String(".*")))
        masks << mask.chopped(2);
    QList<QRegularExpression> expressions;
    for (const QString &each : masks)
        expressions << QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(each),
            QRegularExpression::CaseInsensitiveOption);
    return expressions;
}

// The expressions of a search mask; a mask matches the end of a name.
QList<QRegularExpression> FindMaskExpressions(const QString &mask)
{
    // An empty mask matches every name. A leading "*" is added, so "txt" matches "file.txt" and
    // also "atxt".
    QString pattern = mask.isEmpty() ? QStringLiteral("*") : mask;
    if (!pattern.startsWith(QLatin1Char('*')))
        pattern.prepend(QLatin1Char('*'));
    return MaskExpressions(pattern);
}

// A pattern never matches a text that holds a lone surrogate (a byte kept of
// a Linux name), so such a name is matched with UTF-8's stand-in for it.
bool MatchesAny(const QList<QRegularExpression> &expressions, const QString &name)
{
    const QString text = QString::fromUtf8(name.toUtf8());
    return std::any_of(expressions.begin(), expressions.end(),
                       [&](const QRegularExpression &e) { return e.match(text).hasMatch(); });
}

// A name holding a backslash is left out: in a Windows path it would read as
// a folder and a file, naming another entry or none.
QFileInfoList Entries(const QString &folder, QDir::Filters filters)
{
    // Hidden entries are included and entries are sorted by name without regard to case; "." and
    // ".." are left out.
    QFileInfoList entries = QDir(Host(folder)).entryInfoList(filters | QDir::Hidden | QDir::NoDotAndDotDot,
                                                             QDir::Name | QDir::IgnoreCase);
    entries.removeIf([](const QFileInfo &entry) { return entry.fileName().contains(kBackslash); });
    return entries;
}

// Adds all direct subfolders of a folder first and then each one's subtree, each entry ending in a
// backslash. Only the top level honours namesOnly: deeper levels are always full paths.
void CollectSubFolders(const QString &folder, bool recurse, bool namesOnly, QSet<QString> &visited,
                       QStringList &result)
{
    const QString base = AddTrailingBackslash(folder);
    QStringList direct;
    for (const QFileInfo &entry : Entries(base, QDir::Dirs)) {
        result << (namesOnly ? QString() : base) + entry.fileName() + kBackslash;
        direct << base + entry.fileName() + kBackslash;
    }
    if (!recurse)
        return;
    for (const QString &sub : direct) {
        // Linked folders can lead back up the tree; each folder is walked once.
        const QString canonical = QFileInfo(Host(sub)).canonicalFilePath();
        if (visited.contains(canonical))
            continue;
        visited.insert(canonical);
        CollectSubFolders(sub, true, false, visited, result);
    }
}

// The absolute Windows path: host paths and relative paths (taken from the
// current folder) are placed in the prefix.
QString FullPath(const QString &path)
{
    // A path with a drive letter is returned unchanged; a backslash-rooted path is put on drive C.
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return path;
    if (path.startsWith(kBackslash))
        return QStringLiteral("C:") + path;
    // A relative or host path is resolved against the current folder and then turned into its
    // Windows form.
    QString host = path;
    host.replace(kBackslash, QLatin1Char('/'));
    return platform::WindowsPath(QDir::current().absoluteFilePath(host));
}

} // namespace

// Keeps the delimiter: "C:\a\b.txt" gives "C:\a\", "C:b" gives "C:", and a bare name gives an
// empty string.
QString ExtractFilePath(const QString &path)
{
    return path.left(LastDelimiter(path) + 1);
}

QString AddTrailingBackslash(const QString &path)
{
    // A host path is joined with slashes: a backslash there would become part
    // of the next name.
    const QChar delimiter = path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') : kBackslash;
    // An empty path stays empty instead of becoming a lone delimiter.
    if (path.isEmpty() || path.endsWith(delimiter))
        return path;
    return path + delimiter;
}

QString ExtractFileNameWithoutExt(const QString &path)
{
    const QString name = ExtractFileName(path);
    return name.left(name.size() - ExtractExtension(name).size());
}

// Strips one leading and one trailing backslash; inner empty parts stay. Example: "\a\b\" gives
// ["a","b"], and "a\\b" gives ["a","","b"].
QStringList SplitPath(const QString &path)
{
    QString inner = path;
    if (inner.startsWith(kBackslash))
        inner.remove(0, 1);
    if (inner.endsWith(kBackslash))
        inner.chop(1);
    if (inner.isEmpty())
        return {};
    return inner.split(kBackslash);
}

// Replaces a placeholder only at the very start of the path, without regard to case. One in the
// middle stays as it is. Returns whether anything was replaced.
bool ExpandPathPlaceholders(QString &path)
{
    static const char *const placeholders[] = {"USERPROFILE", "SYSTEMDRIVE", "PROGRAMFILES"};
    bool replaced = false;
    for (const char *name : placeholders) {
        const QString placeholder = QLatin1Char('%') + QLatin1String(name) + QLatin1Char('%');
        if (path.startsWith(placeholder, Qt::CaseInsensitive)) {
            path.replace(0, placeholder.size(), platform::EnvironmentVariable(QLatin1String(name)));
            replaced = true;
        }
    }
    return replaced;
}

// Rebuilds a drive path part by part, dropping empty parts from doubled backslashes. At the first
// part that does not exist, the rest is appended unchanged, keeping a trailing backslash. When
// every part exists, the trailing backslash is dropped: "C:\a\\b\" gives "C:\a\b". A path without
// a drive at position 1 is returned as FullPath made it.
QString NormalizePath(const QString &path)
{
    const QString full = FullPath(path);
    const qsizetype driveEnd = full.indexOf(QLatin1Char(':'));
    if (driveEnd != 1)
        return full;
    QString result = full.left(2);
    const QStringList components = full.mid(2).split(kBackslash, Qt::SkipEmptyParts);
    if (full.size() > 2 && full[2] == kBackslash)
        result += kBackslash;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QFileInfo entry(Host(result + components[i]));
        if (!entry.exists()) {
            result += QStringList(components.mid(i)).join(kBackslash);
            if (full.endsWith(kBackslash))
                result += kBackslash;
            break;
        }
        result += entry.fileName();
        if (i + 1 < components.size())
            result += kBackslash;
    }
    return result;
}

QString GetShortPath(const QString &path)
{
    // Returns the path unchanged; no short form is produced.
    return path;
}

QString MakeUniqueFileName(const QString &path, const QStringList *avoid, const QString &pattern,
                           int startNumber, bool alwaysNumber)
{
    // A pattern without "%d" falls back to " (%d)".
    const QString numbering = pattern.contains(QLatin1String("%d")) ? pattern : QStringLiteral(" (%d)");
    // A free path is returned as is unless alwaysNumber forces a number.
    if (!alwaysNumber && !FileExistsQuiet(path) && !ContainsName(avoid, path))
        return path;

    const QString folder = ExtractFilePath(path);
    const QString extension = ExtractExtension(path);
    QString base = ExtractFileNameWithoutExt(path);

    // Backslash-escapes the regular-expression characters of the pattern and then turns "%d" into
    // a digits group. Example: " (%d)" becomes " \((\d+)\)". Group 1 is the base and group 3 the
    // digits.
    QString escaped;
    for (const QChar c : numbering)
        escaped += QStringLiteral("\\[]().*+?").contains(c) ? QString(kBackslash) + c : QString(c);
    escaped.replace(QLatin1String("%d"), QLatin1String("(\\d+)"));
    const QRegularExpression numbered(QStringLiteral("(.*)(") + escaped + QLatin1Char(')'));
    const QRegularExpressionMatch match = numbered.match(base);
    qint64 number = startNumber;
    // An already numbered name continues from its number: "Report (3).txt" tries "Report (4).txt"
    // next. An unnumbered name starts at startNumber + 1.
    if (match.hasMatch()) {
        base = match.captured(1);
        number = match.captured(3).toLongLong();
    }

    // Candidates stop at 1000. A name whose number is already 1000 or more skips the loop.
    for (qint64 candidateNumber = number + 1; candidateNumber <= 1000; ++candidateNumber) {
        QString suffix = numbering;
        suffix.replace(suffix.indexOf(QLatin1String("%d")), 2, QString::number(candidateNumber));
        const QString candidate = folder + base + suffix + extension;
        if (!FileExistsQuiet(candidate) && !ContainsName(avoid, candidate))
            return candidate;
    }
    // The fallback is a random number from 10000 to 109998 in plain parentheses, ignoring the
    // pattern. It is not checked against existing files.
    const int fallback = 10000 + int(QRandomGenerator::global()->bounded(99999));
    return folder + base + QLatin1Char('(') + QString::number(fallback) + QLatin1Char(')') + extension;
}

bool DirectoryExists(const QString &folder)
{
    return !folder.isEmpty() && IsFolder(folder);
}

bool FileExistsQuiet(const QString &path)
{
    // False for an empty path and for folders.
    return !path.isEmpty() && QFileInfo(Host(path)).isFile();
}

qint64 GetFileSize64(const QString &path)
{
    QFile file(Host(path));
    // A file that cannot be opened reports 0, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
}

void GetFileInfo(const QString &path, TFileInfo &info)
{
    const QFileInfo entry(Host(path));
    // Leaves `info` untouched when the path is empty or names no file.
    if (path.isEmpty() || !entry.isFile())
        return;
    info.FilePath = path;
    info.Folder = ExtractFilePath(path);
    info.FileName = ExtractFileName(path);
    info.Extension = ExtractExtension(path);
    info.Size = entry.size();
    info.FileDate = platform::FromQDateTime(entry.lastModified());
}

bool IsFolderEmpty(const QString &folder)
{
    const QDir dir(Host(folder));
    // A missing folder counts as empty, and an unreadable one as not empty. Hidden and system
    // entries count.
    if (!dir.exists())
        return true;
    if (!dir.isReadable())
        return false;
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

bool ForcePath(const QString &folder)
{
    if (IsFolder(folder))
        return true;
    // The first part, normally the drive, must already exist. Every later missing level is created
    // in turn.
    const QStringList parts = folder.split(kBackslash, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    QString current = parts.first() + kBackslash;
    if (!IsFolder(current))
        return false;

    QString firstCreated;
    bool created = true;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        current += parts[i] + kBackslash;
        if (IsFolder(current))
            continue;
        if (!QDir().mkdir(Host(current))) {
            created = false;
            break;
        }
        if (firstCreated.isEmpty())
            firstCreated = current;
    }
    // On failure the call tries to remove the first folder it made; the result is false either
    // way.
    if (!created && !firstCreated.isEmpty())
        QDir().rmdir(Host(firstCreated));
    return created && IsFolder(folder);
}

bool FindFilesInFolder(const QString &folder, const QString &mask, QStringList &list, bool namesOnly,
                       int maxCount)
{
    const QString base = AddTrailingBackslash(folder);
    const QList<QRegularExpression> expressions = FindMaskExpressions(mask);

    // The list is cleared first. A maxCount of zero or less means no limit, and the result says
    // whether anything was found.
    list.clear();
    for (const QFileInfo &entry : Entries(base, QDir::Files)) {
        const QString name = entry.fileName();
        if (!MatchesAny(expressions, name))
            continue;
        list << (namesOnly ? name : base + name);
        if (maxCount > 0 && list.size() >= maxCount)
            break;
    }
    return !list.isEmpty();
}

QStringList FindFilesMulti(const QStringList &masks, const QString &folder, bool recurse, int maxCount,
                           bool namesOnly)
{
    // The base folder comes first, then every subfolder as a full path.
    QStringList folders{AddTrailingBackslash(folder)};
    if (recurse)
        folders << GetSubFolders(folder, true, false);
    QStringList result;
    for (const QString &each : folders) {
        for (const QString &mask : masks) {
            // The remaining count is passed down, and stays 0, meaning no limit, when there is no
            // maximum. A file matching two masks is listed once for each.
            const int left = maxCount > 0 ? maxCount - int(result.size()) : 0;
            QStringList found;
            FindFilesInFolder(each, mask, found, namesOnly, left);
            result << found;
            if (maxCount > 0 && result.size() >= maxCount)
                return result;
        }
    }
    return result;
}

QStringList FindFiles(const QString &folder, const QString &mask, bool recurse, int maxCount, bool namesOnly)
{
    return FindFilesMulti(QStringList{mask}, folder, recurse, maxCount, namesOnly);
}

QStringList FindFilesToBackUp(const QStringList &masks, const QString &folder, bool recurse)
{
    if (folder.isEmpty() || masks.isEmpty() || !IsFolder(folder))
        return {};
    // Collects with no limit. The masks' expressions are then used again for the names that
    // platform::UnreachableEntries reports for each folder, and matching names are added with
    // their folder.
    QStringList found = FindFilesMulti(masks, folder, recurse, 0, false);
    QList<QRegularExpression> expressions;
    for (const QString &mask : masks)
        expressions << FindMaskExpressions(mask);
    QStringList folders{AddTrailingBackslash(folder)};
    if (recurse)
        folders << GetSubFolders(folder, true, false);
    for (const QString &each : folders)
        for (const QString &name : platform::UnreachableEntries(Host(each)))
            if (MatchesAny(expressions, name))
                found << each + name;
    return found;
}

QStringList GetSubFolders(const QString &folder, bool recurse, bool namesOnly)
{
    QStringList result;
    // The root is marked visited first, so a link back to it is not walked again.
    QSet<QString> visited{QFileInfo(Host(folder)).canonicalFilePath()};
    CollectSubFolders(folder, recurse, namesOnly, visited, result);
    return result;
}

QStringList StringListFromBytes(const QByteArray &bytes)
{
    QString text;
    // A byte-order mark chooses UTF-16 LE, UTF-16 BE or UTF-8 and is dropped; without one, the
    // bytes are read in the ANSI code page.
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.sliced(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.sliced(3));
    } else {
        text = FromAnsi(bytes);
    }

    QStringList lines;
    qsizetype start = 0;
    // CR, LF and CRLF each end a line, and a final terminator adds no empty line. Example:
    // "a\r\nb\rc\n" gives ["a","b","c"], and "a\n\n" gives ["a",""].
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        lines << text.sliced(start, i - start);
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.sliced(start);
    return lines;
}

QStringList LoadStringListFromFile(const QString &path)
{
    QFile file(Host(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return StringListFromBytes(file.readAll());
}

bool SaveStringListToFile(const QStringList &lines, const QString &path, TTextEncoding encoding)
{
    QString text;
    // Every line ends in CRLF, the last one too.
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    QByteArray bytes;
    // UTF-16 is written little-endian with its byte-order mark; the ANSI form has no mark.
    if (encoding == TTextEncoding::Utf16) {
        bytes = QByteArray("\xFF\xFE", 2);
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        bytes += utf16.encode(text);
    } else {
        bytes = ToAnsi(text);
    }
    QSaveFile file(Host(path));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool DeleteToRecycleBin(const QString &path)
{
    QString target = path;
    // A trailing backslash is cut so that a folder path names the folder itself.
    if (target.endsWith(kBackslash))
        target.chop(1);
    return platform::MoveToTrash(Host(target));
}

bool ConfirmDeleteToRecycleBin(const QString &path, bool ask)
{
    // With `ask` false the path is deleted without a question; a refused confirmation deletes
    // nothing and returns false.
    if (ask && !ConfirmMessageFmt(kConfirmFileDeletionText, {platform::ShownPath(path)}))
        return false;
    return DeleteToRecycleBin(path);
}
