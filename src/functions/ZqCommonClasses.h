#pragma once

#include "functions/ZqCommonTypes.h"

#include <QString>

#include <compare>
#include <vector>

// A version of four unsigned numbers, written "Major.Minor.Release.Build".
class TVersion
{
public:
    TVersion() = default;
    TVersion(quint32 major, quint32 minor, quint32 release, quint32 build)
        : Major(major), Minor(minor), Release(release), Build(build)
    {
    }

    // Parses "1.5" as 1.5.0.0 and "1.x.2.3" as 1.0.2.3; parts beyond the fourth are ignored.
    static TVersion CreateFromText(const QString &text);

    void SetText(const QString &text);
    QString GetText() const;      // "2.1.0.25"
    QString GetShortText() const; // "2.1"

    // Whether this version is greater than or equal to the one the text gives.
    bool IsAtLeast(const QString &versionText) const;

    auto operator<=>(const TVersion &) const = default;

    quint32 Major = 0;
    quint32 Minor = 0;
    quint32 Release = 0;
    quint32 Build = 0;
};

// An ordered list of file records.
class TFileInfoList
{
public:
    void Add(const TFileInfo &info) { m_items.push_back(info); }
    // The record of the file; an empty record when it does not exist.
    void AddFile(const QString &path);
    // Every file the file search finds in the folder for the mask, in the order found.
    void AddFiles(const QString &folder, const QString &mask, bool recurse);
    int Count() const { return int(m_items.size()); }
    TFileInfo GetItem(int position) const { return m_items.at(position); }

    // Newest first.
    void SortByDate();

private:
    std::vector<TFileInfo> m_items;
};
