#pragma once

#include "backup/BackupCategory.h"

#include <QString>
#include <QStringList>

// The settings and the search index of the Outlook add-in Lookeen. The
// settings folder comes from the registry; the index folder is the first
// folder named in the settings file that looks like a Lookeen index.
class TLookeenData final : public TBackupCategory
{
public:
    using TBackupCategory::TBackupCategory;

    // Folders with a trailing backslash; empty when none was found.
    const QString &SettingsPath() const { return m_settingsPath; }
    const QString &SettingsFile() const { return m_settingsFile; }
    const QString &IndexPath() const { return m_indexPath; }

    QString GetArchivePath(const QString &file) const override;
    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    void WriteCategoryInfos(TFileInfoIni &description) override;

protected:
    void SetIdentity() override;
    void InitForRestore() override;
    void InitForBackup() override;

private:
    void FindSettings();
    void FindIndex();
    // Where the settings and the index of a backup go on this computer.
    QString TargetSettingsFolder() const;
    QString TargetIndexFolder() const;

    QString m_settingsPath;
    QString m_settingsFile;
    QString m_indexPath;
    QStringList m_settingsFiles;
    QStringList m_indexFiles;
};
