#include "app/backup/AutomaticBackupNameClaim.h"

#include "app/backup/OldBackupCleanup.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QThread>

namespace {

const QString BackupExtension = QStringLiteral(".kel");

// More runs of one parameter file than this in a row are no schedule: the
// last name is taken unclaimed rather than waiting on.
constexpr int MaxSecondsWaited = 60;

} // namespace

TClaimedBackupName ClaimAutomaticBackupName(const QString &targetFolder, const QString &backupFileName)
{
    const QString folder = AddTrailingBackslash(targetFolder);
    const bool folderMade = ForcePath(folder);
    for (int waited = 0;; ++waited) {
        const QDateTime now = QDateTime::currentDateTime();
        const QString name = AutomaticBackupName(backupFileName, now);
        if (!folderMade || waited == MaxSecondsWaited)
            return {name, std::nullopt};
        bool taken = false;
        QString error;
        std::optional<platform::TNameClaim> claim =
            platform::TNameClaim::Claim(platform::HostPath(folder), name + BackupExtension, taken, error);
        // The claim comes first: a run that claimed the name before has
        // written its backup by the time it lets the name go.
        if (claim && !FileExistsQuiet(folder + name + BackupExtension))
            return {name, std::move(claim)};
        if (!claim && !taken)
            return {name, std::nullopt};
        QThread::msleep(ulong(1000 - now.time().msec()));
    }
}
