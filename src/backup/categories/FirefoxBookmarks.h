#pragma once

#include "backup/BackupCategory.h"
#include "backup/categories/FirefoxProfilesIni.h"
#include "functions/ZqCommonTypes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The bookmarks file of one Firefox profile.
struct TFirefoxBookmarks
{
    QString ProfileName;
    // The full path of the file on the computer the entry describes.
    QString FileName;
    // The file's path in the backup; empty during a backup.
    QString ArchivePath;
};

using TFirefoxBookmarkArray = std::vector<TFirefoxBookmarks>;

// The bookmarks of every Firefox profile: its "places.sqlite", else its
// "Bookmarks.html". A "places.sqlite" travels with the "-wal" and "-shm"
// files beside it, which hold its most recent changes. Each backed-up
// profile goes into a profile of this computer that the mapping names.
class TBCFirefoxBM : public TBackupCategory
{
public:
    using TBackupCategory::TBackupCategory;

    const QString &ProfilesIni() const { return m_profilesIni; }
    const TFirefoxBookmarkArray &Bookmarks() const { return m_bookmarks; }
    const TSmallIntArray &ProfileMapping() const { return m_profileMapping; }

    QStringList GetProfileNames() const;
    // Per entry of `Bookmarks`, the index of the target category's entry it
    // goes to, -1 for none; empty maps each entry to the target's entry of
    // the same index. Raises when the length does not fit.
    void SetProfileMapping(const TSmallIntArray &mapping);

    QStringList GetFileList() override;
    QString GetArchivePath(const QString &file) const override;
    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    void GetFileInfoText(const QString &file, QString &text) const override;
    // A restored "places.sqlite" must not meet "-wal" or "-shm" files of the
    // database it replaced: those that were not restored with it are put
    // aside as the loader puts aside the files it replaces.
    bool FinishRestore() override;

protected:
    void SetIdentity() override;
    void InitForRestore() override;
    void InitForBackup() override;

private:
    // The folders of the Firefox profiles of this computer with their names,
    // each folder once.
    std::vector<TFirefoxProfileFolder> FindProfileFolders() const;
    void AddProfile(const QString &profileName, const QString &folder);
    // The entry a file of `Files` belongs to: its bookmarks file or one of
    // the database files beside it.
    std::optional<std::size_t> EntryOf(const QString &file) const;

    QString m_profilesIni;
    TFirefoxBookmarkArray m_bookmarks;
    TSmallIntArray m_profileMapping;
};
