#include "app/controls/RecentFolderList.h"

#include "app/controls/FolderButton.h"

#include <algorithm>

namespace {

const QChar Separator = QLatin1Char('|');
const QChar WineSeparatorStandIn = QChar(0xF07C);
// Entries longer than this are treated as damaged.
constexpr qsizetype LongestPath = 32767;

bool IsDamaged(const QString &entry)
{
    return entry.size() > LongestPath
           || std::any_of(entry.cbegin(), entry.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

} // namespace

namespace RecentFolderList {

QString Encode(const QStringList &folders)
{
    QString stored;
    // Taken by value, so replace changes a copy and the caller's list stays as it was.
    for (QString folder : folders)
        stored += folder.replace(Separator, WineSeparatorStandIn) + Separator;
    return stored;
}

QStringList Decode(const QString &stored, int maxCount)
{
    QStringList folders;
    for (QString entry : stored.split(Separator, Qt::SkipEmptyParts)) {
        // Checked before each entry, so a maxCount of zero or less gives an empty list.
        if (folders.size() >= maxCount)
            break;
        if (IsDamaged(entry))
            continue;
        const QString folder = FolderWithDelimiter(entry.replace(WineSeparatorStandIn, Separator));
        // Compared in their final form, so entries that become equal after FolderWithDelimiter
        // count as repeats.
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

} // namespace RecentFolderList
