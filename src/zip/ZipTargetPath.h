#pragma once

// Where an entry lands on extraction. Stored names come from outside, so
// whatever they say, the result stays below the destination folder: a drive
// letter or a leading backslash only means "from the top of the destination",
// and a name with ".." components or a NUL character has no target at all.

#include <QString>
#include <QStringList>

#include <optional>

namespace zip {

// The target folder of an entry, ending in "\". `destDir` has no trailing
// backslash; empty means the top of the current drive. `storedFolder` is the
// entry's folder as read (backslashes, ending in "\" or empty).
std::optional<QString> ExtractTargetFolder(const QString &destDir, bool recreateDirs,
                                           const QStringList &relativePaths,
                                           const QString &storedFolder);

// The target file: the folder followed by the entry's name part, which must
// be one plain path component.
std::optional<QString> ExtractTargetFile(const QString &targetFolder, const QString &name);

} // namespace zip
