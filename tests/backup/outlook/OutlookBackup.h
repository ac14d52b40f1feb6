#pragma once

#include "backup/BackupFileReader.h"
#include "backup/outlook/OutlookApplication.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace outlooktest {

// Outlook as the current prefix shows it, with its profiles loaded.
std::unique_ptr<TOutlookApplication> FindOutlook();
// The profile of that name with its categories; fails the test when missing.
TAppProfile &ProfileNamed(TOutlookApplication &outlook, const QString &name);

// Backs up the categories of those indices into the file, as the creator
// does: entry paths, entry comments and the categories' description values.
// Returns the archive paths written per index.
std::map<int, QStringList> WriteProfileBackup(TAppProfile &profile, const QList<int> &indices, const QString &file,
                                              const QString &appVersion = QStringLiteral("14.0.7015.1000"));

// Restores the categories of those indices from the opened backup into the
// profile with the real loader, each paired with the profile's category of
// the same index, and fails the test unless the run finishes without errors.
// The temporary folder is a host path. Returns the loader's error report.
QStringList RestoreIntoProfile(TBackupFileReader &reader, TAppProfile &target, const QList<int> &indices,
                               const QString &tempFolder);

// Opens backups of Outlook profiles.
class OutlookBackupReader final : public TBackupFileReader
{
protected:
    void CreateProfile() override;
};

} // namespace outlooktest
