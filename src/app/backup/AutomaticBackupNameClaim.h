#pragma once

#include "platform/NameClaim.h"

#include <QString>

#include <optional>

// The name an automatic run writes its backup under, held for this run.
struct TClaimedBackupName
{
    QString Name; // without the extension
    // Empty when the folder could take no claim; the run then finds out
    // itself what is wrong with the folder.
    std::optional<platform::TNameClaim> Claim;
};

// The name of the backup an automatic run starts now: the parameter file's
// backup name, a blank and the current date and time. While a backup of
// that name exists, or another run has claimed it (two runs of one
// parameter file started in the same second), the run waits for the next
// second, so each run keeps a backup of its own. Creates the target folder
// (a Windows path) when it is missing.
TClaimedBackupName ClaimAutomaticBackupName(const QString &targetFolder, const QString &backupFileName);
