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

    struct Entry
    {
        QString path;
        qint64 size;
    };
    std::vector<Entry> entries; // the archive after a run
    QStringList zipped;         // source paths in the order their entries were written
    bool cancelRequested = false;

    void SetEvents(TBackupZipEvents *events) override { m_events = events; }
    void Reset() override { m_filesList.clear(); }
    QString ZipName() const override { return m_zipName; }
    void SetZipName(const QString &name) override { m_zipName = name; }
    void SetTempPath(const QString &) override {}
    void SetDestDir(const QString &) override {}
    void SetPackLevel(int) override {}
    void SetPassword(const QByteArray &) override {}
    void SetEncryptStrength(zip::TEncryptStrength) override {}
    void SetZipAction(zip::TZipAction) override {}
    void SetOverwriteMode(zip::TUZOverwriteMode) override {}
    void AddFiles(const QStringList &list) override { m_filesList.append(list); }
    QStringList FilesList() const override { return m_filesList; }
    void SetArchiveComment(const QByteArray &) override {}

    int CompressFiles() override;
    int ExtractFiles() override { return 0; }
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
