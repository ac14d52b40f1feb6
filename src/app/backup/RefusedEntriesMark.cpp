/*
 * Decides whether a category's caption gets the refused-entries mark, and builds the marked
 * caption from a global format string with the caption as its argument.
 */
#include "app/backup/RefusedEntriesMark.h"

#include "backup/BackupCategory.h"
#include "functions/ZqGlobalStringIDs.h"

namespace {

constexpr int RefusedEntriesText = 22900;

} // namespace

namespace RefusedEntriesMark {

bool Applies(const TBackupCategory *category)
{
    return category && !category->RefusedEntries().isEmpty();
}

QString Marked(const QString &caption)
{
    return GlobalStringFmt(RefusedEntriesText, FormatArgs{caption});
}

} // namespace RefusedEntriesMark
