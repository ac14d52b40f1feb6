/*
 * Parses and formats version texts, and keeps a list of file records that GetFileInfo and
 * FindFiles fill and that can be sorted by date.
 */
#include "functions/ZqCommonClasses.h"

#include "functions/ZqFileFunctions.h"

#include <algorithm>

TVersion TVersion::CreateFromText(const QString &text)
{
    TVersion version;
    version.SetText(text);
    return version;
}

void TVersion::SetText(const QString &text)
{
    QString rest = text;
    const auto nextPart = [&rest] {
        // Each call takes the text up to the next point. A missing or non-numeric part gives 0, so
        // "1.x" yields 1 then 0, and an exhausted text keeps giving 0.
        const qsizetype point = rest.indexOf(u'.');
        const QString part = point < 0 ? rest : rest.left(point);
        rest = point < 0 ? QString() : rest.mid(point + 1);
        bool ok = false;
        const int value = part.toInt(&ok);
        return ok ? quint32(value) : 0u;
    };
    Major = nextPart();
    Minor = nextPart();
    Release = nextPart();
    Build = nextPart();
}

QString TVersion::GetText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

QString TVersion::GetShortText() const
{
    return QStringLiteral("%1.%2").arg(Major).arg(Minor);
}

bool TVersion::IsAtLeast(const QString &versionText) const
{
    // The defaulted <=> compares Major, Minor, Release and Build in that order.
    return *this >= CreateFromText(versionText);
}

void TFileInfoList::AddFile(const QString &path)
{
    TFileInfo info;
    GetFileInfo(path, info);
    Add(info);
}

void TFileInfoList::AddFiles(const QString &folder, const QString &mask, bool recurse)
{
    for (const QString &path : FindFiles(folder, mask, recurse, 0, false))
        AddFile(path);
}

void TFileInfoList::SortByDate()
{
    // The sort is stable, so files with equal dates keep their order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TFileInfo &a, const TFileInfo &b) { return a.FileDate > b.FileDate; });
}
