#include "backup/BackupFindings.h"

#include "backup/BackupCategory.h"
#include "backup/BackupFileCreator.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/FileNameText.h"

namespace {

constexpr int CategoryLeftOut = 23381;
constexpr int FileNotFound = 23382;
constexpr int NameNotStorable = 23383;
constexpr int FileSkipped = 23384;
constexpr int CannotBeRead = 23385;
constexpr int NameTaken = 23386;
constexpr int CrcFailed = 23387;
constexpr int MissingFromBackup = 23388;
constexpr int SizeDiffers = 23389;

QString Shown(const QString &path)
{
    return platform::PrintableName(path);
}

QString CaptionOf(const TZipInfo &file)
{
    return file.Category ? file.Category->Caption() : QString();
}

// A backup skips a file it cannot read or whose entry name is taken; the
// other reasons belong to runs a backup never makes and keep their names.
QString SkipReason(zip::TSkipReason reason)
{
    switch (reason) {
    case zip::srFileOpenError: return GlobalString(CannotBeRead);
    case zip::srNoOverwrite: return GlobalString(NameTaken);
    default: return SkipReasonIdentifier(reason);
    }
}

// The source paths of a list that holds two lines per file (the source path
// and the indented archive path).
QStringList SourcePathsOf(const QStringList &pairs)
{
    QStringList paths;
    for (qsizetype index = 0; index < pairs.size(); index += 2)
        paths << pairs[index];
    return paths;
}

} // namespace

QStringList BackupFindings(const TBackupFileCreator &creator)
{
    QStringList findings;
    for (const TBackupFileCreator::TLeftOutCategory &category : creator.LeftOutCategories())
        findings << GlobalStringFmt(CategoryLeftOut, {category.Caption, category.Reason.simplified()});
    for (const TSkippedFileInfo &skipped : creator.SkippedFiles())
        findings << GlobalStringFmt(FileSkipped, {Shown(skipped.Name), SkipReason(skipped.Reason)});
    for (const TZipInfo &missing : creator.MissingFiles())
        findings << GlobalStringFmt(FileNotFound, {Shown(missing.SourcePath), CaptionOf(missing)});
    for (const TZipInfo &unstorable : creator.UnstorableFiles())
        findings << GlobalStringFmt(NameNotStorable, {Shown(unstorable.SourcePath), CaptionOf(unstorable)});
    for (const QString &entry : creator.BadCRCFiles())
        findings << GlobalStringFmt(CrcFailed, {Shown(entry)});
    for (const QString &file : SourcePathsOf(creator.MissingAfterZip()))
        findings << GlobalStringFmt(MissingFromBackup, {Shown(file)});
    for (const QString &file : SourcePathsOf(creator.SizeMismatchFiles()))
        findings << GlobalStringFmt(SizeDiffers, {Shown(file)});
    return findings;
}
