/*
 * Finds automatic backups of one parameter file in a folder: files named "<name>
 * yyyy-MM-dd_HH-mm-ss.kel" with a valid time stamp. Those over the age limit, or past the count
 * limit in the sorted list, go to the recycle bin; keepFileName is never removed. Every doomed
 * path is reported once, either as trashed or as failed with its reason. AutomaticBackupName
 * builds the name stem without the extension.
 */
#include "app/backup/OldBackupCleanup.h"

#include "functions/ZqCommonClasses.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Paths.h"
#include "platform/RecycleBin.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString StampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString BackupExtension = QStringLiteral(".kel");

// Whole days from `then` to `now`, as the calendar counts them in local time;
// half a millisecond absorbs the rounding of the day fractions.
double WholeDaysBetween(TDateTime then, TDateTime now)
{
    constexpr double HalfMillisecond = 0.5 / 86'400'000.0;
    // The day difference is floored, so 3.25 days counts as 3. The half millisecond turns a stored
    // 2.9999999999 into 3 rather than 2.
    return std::floor(now - then + HalfMillisecond);
}

} // namespace

QString AutomaticBackupName(const QString &backupFileName, const QDateTime &when)
{
    return backupFileName + u' ' + when.toString(StampFormat);
}

bool IsAutomaticBackupOf(const QString &fileName, const QString &backupFileName)
{
    // The name and the extension are escaped literally, and the stamp is captured. Anchoring
    // rejects any extra text before or after.
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(backupFileName + u' ') +
                                            QStringLiteral("(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})") +
                                            QRegularExpression::escape(BackupExtension)),
        QRegularExpression::CaseInsensitiveOption);
    // Windows compares file names without regard to case: "Ret …" and
    // "ret …" are backups of the same parameter file.
    const QRegularExpressionMatch match = pattern.match(fileName);
    // Digits that form no real time, such as a month of 13, don't count as a stamp.
    return match.hasMatch() && QDateTime::fromString(match.captured(1), StampFormat).isValid();
}

TOldBackupCleanupResult DeleteOldAutomaticBackups(const QString &folder, const QString &backupFileName,
                                                  const QString &keepFileName, const TOldBackupRules &rules,
                                                  TDateTime now)
{
    TFileInfoList found;
    found.AddFiles(folder, QStringLiteral("*") + BackupExtension, false);
    found.SortByDate();

    QList<TFileInfo> backups;
    for (int i = 0; i < found.Count(); ++i) {
        const TFileInfo info = found.GetItem(i);
        // Files without a date (FileDate 0 or less) are never cleaned up.
        if (info.FileDate > 0.0 && IsAutomaticBackupOf(info.FileName, backupFileName))
            backups.append(info);
    }

    QStringList doomed;
    const auto doom = [&](const TFileInfo &info) {
        // keepFileName is compared by name without case. The contains check stops a file doomed by
        // both rules from being trashed twice.
        if (info.FileName.compare(keepFileName, Qt::CaseInsensitive) != 0 && !doomed.contains(info.FilePath))
            doomed.append(info.FilePath);
    };
    if (rules.DoDeleteAge)
        for (const TFileInfo &info : backups)
            if (WholeDaysBetween(info.FileDate, now) > rules.DeleteAge)
                doom(info);
    // Files already doomed by their age still hold their places here.
    if (rules.DoDeleteCount && rules.DeleteCount > 0)
        for (qsizetype position = rules.DeleteCount; position < backups.size(); ++position)
            doom(backups.at(position));

    TOldBackupCleanupResult result;
    for (const QString &path : doomed) {
        QString reason;
        // Paths go through HostPath first; one failure is recorded without stopping the others.
        if (platform::MoveToTrash(platform::HostPath(path), &reason))
            result.Trashed.append(path);
        else
            result.Failed.append({path, reason});
    }
    return result;
}
