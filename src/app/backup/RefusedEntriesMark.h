#pragma once

#include <QString>

class TBackupCategory;

// A category of a backup whose entries include some that a restore refuses
// (their names cannot be used on this computer) is shown as one with data,
// its caption marked, wherever the backup's categories are listed.
namespace RefusedEntriesMark {

// Whether the category's caption carries the mark; false without a category.
bool Applies(const TBackupCategory *category);

// The caption followed by the mark.
QString Marked(const QString &caption);

} // namespace RefusedEntriesMark
