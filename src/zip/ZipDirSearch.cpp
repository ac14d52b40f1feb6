/*
 * Walks folders depth first with a stack of TSearchData, one per open folder level. Wildcards in
 * the folder part of the start path are split off into m_folderPatterns, one per level. At levels
 * within that depth only matching folders are entered and no files are reported; below it, files
 * are matched against the file pattern, and with recursion folders are reported and entered. A
 * folder's level is advanced past it only when its child level is popped.
 */
#include "zip/ZipDirSearch.h"

#include "zip/ZipMatch.h"

#include <QRegularExpression>

#include <algorithm>

namespace zip {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// An empty folder becomes "\", and a folder ending in either slash kind is kept as it is.
QString WithBackslash(QString folder)
{
    if (folder.isEmpty() || !IsSeparator(folder.back()))
        folder += QLatin1Char('\\');
    return folder;
}

} // namespace

TSearchData::TSearchData(QString folder, int attributes, QString pattern)
    : m_folder(WithBackslash(std::move(folder))), m_pattern(std::move(pattern))
{
    // Lists every entry with "*.*" and filters by m_pattern in Next, so folders are seen whatever
    // the pattern.
    m_status = FindFirst(m_folder + QStringLiteral("*.*"), attributes, m_record);
}

TSearchData::~TSearchData()
{
    FindClose(m_record);
}

void TSearchData::Advance()
{
    m_status = FindNext(m_record);
}

TDirSearch::TDirSearch(QString path, int attributes, bool recurse, QString filePattern)
    : m_filePattern(std::move(filePattern)), m_recurse(recurse), m_attributes(attributes)
{
    path = WithBackslash(std::move(path));
    m_startFolder = path;
    // Example: "C:\data\2*\logs\" gives the start folder "C:\data\". The rest, "2*\logs\", loses
    // its final backslash and splits into the patterns "2*" and "logs".
    if (ContainsWildcard(path)) {
        const auto firstWildcard =
            std::find_if(path.begin(), path.end(), [](QChar c) { return ContainsWildcard(QString(c)); }) - path.begin();
        qsizetype split = firstWildcard;
        // Backs up to just after the separator that precedes the component holding the first
        // wildcard.
        while (split > 0 && !IsSeparator(path[split - 1]))
            --split;
        m_startFolder = path.left(split);
        QString rest = path.mid(split);
        rest.chop(1);
        for (const QString &component : rest.split(QRegularExpression(QStringLiteral("[\\\\/]"))))
            m_folderPatterns.append(component);
    }
    OpenLevel(m_startFolder);
}

void TDirSearch::OpenLevel(const QString &folder)
{
    const int level = static_cast<int>(m_levels.size());
    // The level's index picks its pattern: a folder pattern for the first FolderPatternLevels
    // levels, the file pattern deeper down.
    const QString pattern = level < FolderPatternLevels() ? m_folderPatterns[level] : m_filePattern;
    m_levels.push_back(std::make_unique<TSearchData>(folder, m_attributes, pattern));
}

void TDirSearch::Next(TSearchRec &record, QString &fullName)
{
    while (!m_levels.empty()) {
        TSearchData &level = *m_levels.back();
        // An exhausted level is popped, and its parent is advanced past the folder just finished.
        if (!level.HasEntry()) {
            m_levels.pop_back();
            if (!m_levels.empty())
                m_levels.back()->Advance();
            continue;
        }
        const TSearchRec &entry = level.Entry();
        const bool isFolder = (entry.Attr & faDirectory) != 0;
        // Stops opening new levels once the stack holds kMaxLevels.
        const bool canDescend = static_cast<int>(m_levels.size()) < kMaxLevels;
        const int depth = static_cast<int>(m_levels.size()) - 1;
        if (depth < FolderPatternLevels()) {
            if (isFolder && canDescend && IsMatch(level.Pattern(), entry.Name))
                OpenLevel(level.Folder() + entry.Name);
            else
                level.Advance();
            continue;
        }
        if (isFolder) {
            // The folder is returned before its contents and its level opened, without advancing
            // the parent; the advance happens when this child is popped.
            if (m_recurse && canDescend) {
                fullName = level.Folder() + entry.Name + QLatin1Char('\\');
                OpenLevel(fullName);
                return;
            }
            level.Advance();
            continue;
        }
        // A name without a dot is matched with a trailing dot added, so "README" is tested as
        // "README.".
        const QString tested = entry.Name.contains(QLatin1Char('.')) ? entry.Name : entry.Name + QLatin1Char('.');
        if (IsMatch(level.Pattern(), tested)) {
            record = entry;
            fullName = level.Folder() + entry.Name;
            level.Advance();
            return;
        }
        level.Advance();
    }
    // An empty fullName tells the caller the search has ended.
    fullName.clear();
}

} // namespace zip
