#pragma once

#include "backup/BackupZipComponent.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace testmodel {

// What the scripted component does with one file of its list.
struct FileScript
{
    enum class Outcome { Zipped, MissingBeforeRun, VanishesWhileZipping, Skipped };
    Outcome outcome = Outcome::Zipped;
    qint64 size = 100;
    // The size the archive ends up holding; the size at the start when unset.
    std::optional<qint64> archivedSize = {};
};

// A ZIP component that plays a script instead of writing an archive: per
// source file an outcome, a failure after some files, a cancel request from
// the "user" in the middle of the run, and entries whose test fails.
class ScriptedZipComponent final : public TBackupZipComponent
{
public:
    QHash<QString, FileScript> files; // by source path; unlisted files are zipped
    // Throws the engine's failure once this many files were begun.
    std::optional<int> failAfter;
    std::function<void()> failure;
    // Called when this many files were begun, as a click on Cancel would.
    std::optional<int> cancelAfter;
    std::function<void()> onCancelPoint;
    // Entry paths whose CRC test fails.
    QStringList badCrcEntries;
    // Entry paths of the archive that a run does not keep.
    QStringList dropEntries;
    // The entries whose extraction events ExtractFiles plays; none when unset.
    std::optional<std::vector<int>> extraction;

    struct Entry
    {
        QString path;
        qint64 size;
    };
    std::vector<Entry> entries; // the archive after a run
    QStringList zipped;         // source paths in the order their entries were written
    bool cancelRequested = false;
    // The settings of the last run and the entries' names and comments.
    QByteArray password;
    QByteArray archiveComment;
    zip::TZipAction zipAction = zip::zaUpdate;
    zip::TEncryptStrength encryptStrength = zip::esPKStandard;
    bool storePaths = false;
    QHash<QString, QByteArray> entryComments; // by entry path
    // Called when the archive is about to be written, as files may change then.
    std::function<void()> beforeWriting;
    // Called when the component is reset, to make it fail.
    std::function<void()> onReset;

    void SetEvents(TBackupZipEvents *events) override { m_events = events; }
    void Reset() override
    {
        if (onReset)
            onReset();
        m_filesList.clear();
        password.clear();
    }
    QString ZipName() const override { return m_zipName; }
    void SetZipName(const QString &name) override { m_zipName = name; }
    void SetTempPath(const QString &) override {}
    void SetDestDir(const QString &) override {}
    void SetPackLevel(int) override {}
    void SetPassword(const QByteArray &value) override { password = value; }
    void SetEncryptStrength(zip::TEncryptStrength strength) override { encryptStrength = strength; }
    void SetStorePaths(bool value) override { storePaths = value; }
    void SetZipAction(zip::TZipAction action) override { zipAction = action; }
    void SetTestWhileWriting(bool) override {}
    void SetOverwriteMode(zip::TUZOverwriteMode) override {}
    void AddFiles(const QStringList &list) override { m_filesList.append(list); }
    QStringList FilesList() const override { return m_filesList; }
    void SetArchiveComment(const QByteArray &comment) override { archiveComment = comment; }

    int CompressFiles() override;
    int ExtractFiles() override;
    bool TestAllEntries() override;

    int EntryCount() override { return int(entries.size()); }
    QString EntryFullPath(int index) override { return entries[std::size_t(index)].path; }
    qint64 EntryUncompressedSize(int index) override { return entries[std::size_t(index)].size; }

    void RequestCancel() override { cancelRequested = true; }

    // Plays the extraction events of the entries at these indices.
    void PlayExtraction(const std::vector<int> &indices);

private:
    FileScript ScriptOf(const QString &file) const { return files.value(file); }

    TBackupZipEvents *m_events = nullptr;
    QString m_zipName;
    QStringList m_filesList;
};

} // namespace testmodel
