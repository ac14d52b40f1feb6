#pragma once

// Extraction and testing of one entry for a run of the reader component:
// password check with the OnBadPassword retries, the overwrite decision,
// the target (a file below DestDir, the caller's stream, memory or nothing
// for a test), the data path and the checks, with the component's events.
// The run itself (choosing entries, the view order, the cancel flag) stays
// with the component, which calls Extract for each chosen entry.

#include "zip/ZipBackgroundWriter.h"
#include "zip/ZipDosTimes.h"
#include "zip/ZipEntryDecoder.h"
#include "zip/ZipInflate.h"
#include "zip/ZipReader.h"
#include "zip/ZipRecords.h"
#include "zip/ZipStream.h"
#include "zip/ZipTargetFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace zip {

enum class TExtractTarget { Files, Stream, Memory, Test };

// A folder entry: no name part and no data. An entry with data is read and
// checked whatever its name says.
bool IsFolderEntry(const TZipHeaderInfo &entry);

// The state of one extraction run that its entries share.
struct TExtractRun
{
    TExtractTarget target = TExtractTarget::Files;
    TStream *stream = nullptr;     // the Stream target; each entry starts at its beginning
    QByteArray *memory = nullptr;  // the Memory target; each entry replaces its contents
    qsizetype memoryLimit = -1;    // room the caller has for one entry; -1: grows as needed
    bool selectionMode = false;    // the run takes the selected entries, not FilesList
    qint64 totalBytes = 0;         // uncompressed sizes of the chosen entries
    qint64 bytesDone = 0;
    int chosenCount = 0;
    int doneCount = 0;
    // A test: the entries tested while the archive was written, and how many
    // passed there and were taken from there.
    TZipTestAhead *testedAhead = nullptr;
    int takenFromAhead = 0;
};

class TZipTestAhead;

class TZipEntryExtractor
{
public:
    // The stream of volume Disk (zero-based) of a multi-volume archive; the
    // component switches volumes and ends the run when one cannot be had.
    using TVolumes = std::function<TStream &(int disk)>;

    // `checkCancel` runs before every block read from the archive (the
    // component pumps messages there and raises EUserCanceled). Without
    // `volumes` the archive is the one stream.
    TZipEntryExtractor(TZipReader &reader, TStream &archive, std::function<void()> checkCancel,
                       TVolumes volumes = {});

    // Extracts the entry at FileIndex (archive order). Per-entry problems
    // become events and leave the entry uncounted; failures that end the run
    // raise the engine's exceptions.
    void Extract(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run);

    // The events of a passed test for an entry that passed its test while
    // the archive was written; nothing is read.
    void ReportPassed(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run);

    // Whether a form of the component's password passes the encrypted
    // entry's cipher header; its data is not read.
    bool PasswordPasses(const TZipHeaderInfo &entry);

private:
    // Where one attempt at an entry writes, and how far it got.
    struct TEntryOutput
    {
        std::optional<TTargetFile> file; // the Files target
        qint64 size = 0;                 // the entry's uncompressed size
        qint64 written = 0;
        // Writes a large file's blocks while the next ones are decoded;
        // declared after the file, so it stops before the file is closed.
        std::optional<TBackgroundWriter> behind;
    };

    // Sets up the target file: flushed as it is written only when it will be
    // flushed at the end, a large one written on a thread of its own.
    void StartWriting(TEntryOutput &output) const;
    // Whether everything given to the file reached it.
    static bool Flush(TEntryOutput &output);

    void Write(std::span<const std::uint8_t> block, TEntryOutput &output, TExtractRun &run);
    // Dates the finished file, gives it its attributes and puts it in place.
    bool Complete(const TZipHeaderInfo &entry, TTargetFile &file);
    void ExtractFolder(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run);
    // What the entry's local header says about where and how its data is stored.
    struct TLocalHeader
    {
        int disk = 0; // the volume the data starts on
        qint64 dataStart = 0;
        std::uint32_t dosDateTime = 0; // as stored, not corrected
    };

    TLocalHeader ReadLocalHeader(const TZipHeaderInfo &entry);
    void SeekArchive(int disk, qint64 offset);
    // Reads on into the following volumes where one ends; fewer bytes than
    // asked mean the archive ends there.
    std::size_t ReadArchive(std::span<std::uint8_t> target);
    // Checks the forms of the password (ZipPasswordForms) from `firstForm`
    // on, asking OnBadPassword for others while they fail; the form that
    // passed, none when no password did.
    std::optional<int> AcceptedPasswordForm(int fileIndex, const TLocalHeader &local,
                                            TEntryDecoder &decoder, int firstForm);
    // True when OnBadPassword gave a different password, which becomes the
    // component's password.
    bool AskForNewPassword(int fileIndex);
    // `existing` is the host path of the file in the way, if any.
    bool MayReplace(int fileIndex, const TZipHeaderInfo &entry, const std::optional<QString> &existing,
                    QString &fileName);
    void Skip(TSkipReason reason, const QString &name, int fileIndex, const TZipHeaderInfo &entry,
              TExtractRun &run);
    // An entry whose data failed: OnSkippingFile with its stored name.
    void Fail(TSkipReason reason, int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run);
    // A target that the component's user named (OnStartUnZip,
    // OnPromptForOverwrite) is the program's own choice: its folders are
    // created as they are.
    std::optional<TTargetFile> CreateNamedTarget(const QString &fileName, QString &error);
    // The default target below DestDir as folder components and file name,
    // none when the stored name cannot be placed there safely.
    std::optional<QStringList> DefaultTarget(const TZipHeaderInfo &entry) const;

    TZipReader &m_reader;
    TStream *m_archive;
    int m_disk = 0;
    std::function<void()> m_checkCancel;
    TVolumes m_volumes;
    TTargetFolders m_folders;
    TDosTimes m_times;
    TZipInflater m_inflater; // the run's, reset for each entry
};

} // namespace zip
