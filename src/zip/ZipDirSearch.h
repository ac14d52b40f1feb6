#pragma once

#include "zip/ZipLib.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zip {

// One folder level of a TDirSearch: the folder's listing and its current entry.
class TSearchData
{
public:
    TSearchData(QString folder, int attributes, QString pattern);
    ~TSearchData();
    TSearchData(const TSearchData &) = delete;
    TSearchData &operator=(const TSearchData &) = delete;

    bool HasEntry() const { return m_status == 0; }
    void Advance();

    const QString &Folder() const { return m_folder; }
    const QString &Pattern() const { return m_pattern; }
    const TSearchRec &Entry() const { return m_record; }

private:
    QString m_folder; // always ends in a backslash
    QString m_pattern;
    int m_status;
    TSearchRec m_record;
};

// Expands a wildcard spec into files, depth first, a folder before its
// contents, in the order the file system lists each folder. Folder names
// of the start path may hold wildcards (C:\data\2*\logs\).
class TDirSearch
{
public:
    // Subfolders deeper than this below the start folder are not entered, which
    // also ends loops of linked folders.
    static constexpr int kMaxLevels = 21;

    TDirSearch(QString path, int attributes, bool recurse, QString filePattern);

    // The next hit: a file (FullName is folder plus name; Record holds the
    // entry) or, with Recurse, a subfolder (FullName ends in "\" and Record
    // is left as it was). An empty FullName ends the search.
    void Next(TSearchRec &record, QString &fullName);


private:
    void OpenLevel(const QString &folder);
    int FolderPatternLevels() const { return static_cast<int>(m_folderPatterns.size()); }

    std::vector<std::unique_ptr<TSearchData>> m_levels;
    QString m_startFolder;
    QString m_filePattern;
    bool m_recurse;
    QStringList m_folderPatterns;
    int m_attributes;
};

} // namespace zip
