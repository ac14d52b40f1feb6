#pragma once

#include "backup/BackupFileProcessor.h"
#include "functions/FileInfoIni.h"
#include "platform/AbruptExit.h"
#include "platform/TemporaryFiles.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

// Writes one backup file: prepares the selected categories, writes their
// files into a new archive with the content description as its comment,
// then tests the archive and checks that every planned file arrived. The
// run happens inside `Execute`, never raises, and ends in status 7, 8, 9,
// 10, 11, 12 or 13; 13 also when a selected category was left out.
//
// The archive is written under a temporary name in the target folder and
// renamed over the target only when it is complete, so a failed, canceled or
// killed run leaves the previous backup (or none) under the target name.
class TBackupFileCreator : public TBackupFileProcessor
{
public:
    explicit TBackupFileCreator(std::unique_ptr<TBackupZipComponent> zip = {});

    // Asserts a TBackupCreationInfo and switches the lock test on.
    void SetProcessingInfo(std::unique_ptr<TBackupProcessingInfo> info) override;
    void Execute() override;

    // Per file, before it is zipped: the lock test.
    void HandleBeginZipFile(const QString &fileName, int fileListIndex) override;
    // Per entry: its unique name and its comment.
    void HandleStartZip(const QString &fileName, zip::TZipHeaderInfo &header, bool &skip) override;

    // Two lines per planned file the completeness check did not find: the
    // source path, three blanks and the archive path.
    const QStringList &MissingAfterZip() const { return m_missingAfterZip; }
    // A selected category left out of the backup after its message, and why.
    struct TLeftOutCategory
    {
        QString Caption;
        QString Reason;
    };
    // The run then ends in status 13 at best.
    const std::vector<TLeftOutCategory> &LeftOutCategories() const { return m_leftOutCategories; }
    // Files a category lists whose names cannot be written into a backup
    // (platform::HoldsKeptNameBytes): never zipped; the run then ends in
    // status 13 at best. `ArchivePath` stays empty.
    const TZipInfos &UnstorableFiles() const { return m_unstorableFiles; }
    // Three lines per such file: its path as reports show it, a tab and the
    // category's caption, an empty line.
    QStringList GetUnstorableFilesReport() const;
    // The values the categories wrote for the content description.
    const TFileInfoIni &CategoryInfos() const { return m_categoryInfos; }
    const QStringList &UsedEntryNames() const { return m_usedEntryNames; }
    bool DoLockCheck() const { return m_doLockCheck; }

    // The program's key under HKEY_CURRENT_USER for remembered answers, and
    // its help file; the dialogs of a run use them.
    QString RegistryKey;
    QString HelpFile;
    // How long a run waits for the prefix's Windows programs to end before
    // it reads registry categories.
    std::chrono::milliseconds WineServerWait{std::chrono::seconds(60)};

protected:
    // The archive comment: the content description as UTF-8.
    void WriteContentDescription();

private:
    enum class RegistryAccess { Unknown, Current, Stale };

    const TBackupCreationInfo &CreationInfo() const;
    QString TargetFile() const;

    // Gives the selected categories the run's own folder for temporary
    // files, or none and why; none at all when no category writes any.
    std::optional<platform::TScratchFolder> HandOutRunTempFolder();
    // Preparation; false when the run ends before writing.
    bool Prepare();
    // The source file planned under each archive path, the path case-folded.
    using TUsedArchivePaths = QHash<QString, QString>;
    void PrepareCategory(TBackupCategory &category, TUsedArchivePaths &usedPaths);
    // Writing; false when it failed or was canceled.
    bool WriteArchive();
    void CleanUpCategories(const std::vector<TBackupCategory *> &categories);
    void Check();
    bool CompletenessErrors();

    // Raises when the prefix's wineserver still runs after the user was
    // asked to close its programs and the wait ran out.
    void RequireCurrentRegistry();
    bool WaitForWineServer();

    QStringList m_missingAfterZip;
    std::vector<TLeftOutCategory> m_leftOutCategories;
    TZipInfos m_unstorableFiles;
    TFileInfoIni m_categoryInfos;
    QStringList m_usedEntryNames;
    // The index of the file being mapped to its archive path.
    int m_fileCounter = 0;
    // The categories whose BeforeBackup ran: they are cleaned up whatever
    // way the run ends.
    std::vector<TBackupCategory *> m_preparedCategories;
    QString m_temporaryArchive;
    // Removes the temporary archive should the process end by exit() before
    // it was put in place.
    std::optional<platform::TFileInMaking> m_temporaryArchiveMark;
    RegistryAccess m_registryAccess = RegistryAccess::Unknown;
};
