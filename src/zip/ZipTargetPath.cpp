/*
 * Turns an entry's stored folder and name into a path below the destination. The folder first
 * loses the first relative prefix that matches it, ignoring letter case, and then any leading
 * drive letter. Separators are unified, and empty and "." components are dropped. A ".." or NUL
 * component gives no target at all. What remains is joined with backslashes under destDir. The
 * file name must be a single plain component.
 */
#include "zip/ZipTargetPath.h"

namespace zip {

namespace {

bool IsDriveLetterPrefix(const QString &path)
{
    // Any character followed by a colon counts as a drive prefix. For example, "C:\a\" is reduced
    // to "\a\".
    return path.size() >= 2 && path.at(1) == QLatin1Char(':');
}

bool IsUnsafeComponent(const QString &component)
{
    return component == QLatin1String("..") || component.contains(QChar(u'\0'));
}

// The folder's components without empty and "." ones; none when a component
// could climb out or carries a NUL.
std::optional<QStringList> SafeComponents(const QString &folder)
{
    QStringList components;
    const QString slashed = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Skipping empty parts drops leading, trailing and doubled separators, so "\\a\\\\b\\" yields
    // a and b.
    for (const QString &component : slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (IsUnsafeComponent(component))
            return std::nullopt;
        if (component != QLatin1String("."))
            components.append(component);
    }
    return components;
}

QString WithoutRelativePrefix(const QString &folder, const QStringList &relativePaths)
{
    // The first listed prefix that matches wins, so the order of the list matters. Empty prefixes
    // are skipped because every folder starts with one.
    for (const QString &prefix : relativePaths)
        if (!prefix.isEmpty() && folder.startsWith(prefix, Qt::CaseInsensitive))
            return folder.mid(prefix.size());
    return folder;
}

} // namespace

std::optional<QString> ExtractTargetFolder(const QString &destDir, bool recreateDirs,
                                           const QStringList &relativePaths,
                                           const QString &storedFolder)
{
    const QString top = destDir + QLatin1Char('\\');
    // Without recreated folders, or with no stored folder, every entry lands at the top.
    if (!recreateDirs || storedFolder.isEmpty())
        return top;

    QString folder = WithoutRelativePrefix(storedFolder, relativePaths);
    // An absolute folder is placed below the destination, also when the
    // destination is empty; its drive never picks the target drive.
    if (IsDriveLetterPrefix(folder))
        folder = folder.mid(2);
    const std::optional<QStringList> components = SafeComponents(folder);
    if (!components)
        return std::nullopt;
    // A folder made only of separators and "." components, such as ".\", also lands at the top.
    if (components->isEmpty())
        return top;
    // For example, destDir "D:\x" with stored folder "sub\.\deep\" gives "D:\x\sub\deep\".
    return top + components->join(QLatin1Char('\\')) + QLatin1Char('\\');
}

std::optional<QString> ExtractTargetFile(const QString &targetFolder, const QString &name)
{
    // The name is rejected if it is empty, is ".", is "..", holds a NUL, or holds any separator
    // that could add a folder.
    if (name.isEmpty() || name == QLatin1String(".") || IsUnsafeComponent(name)
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
        return std::nullopt;
    return targetFolder + name;
}

} // namespace zip
