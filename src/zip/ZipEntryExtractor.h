#pragma once

// Extraction and testing of one entry for a run of the reader component:
// password check with the OnBadPassword retries, the overwrite decision,
// the target (a file below DestDir, the caller's stream, memory or nothing
// for a test), the data path and the checks, with the component's events.
// The run itself (choosing entries, the view order, the cancel flag) stays
// with the component, which calls Extract for each chosen entry.

#include "zip/ZipEntryDecoder.h"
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

// The state of one extraction run that its entries share.
struct TExtractRun
{
    TExtractTarget target = TExtractTarget::Files;
    TStream *stream = nullptr;     // the Stream target; each entry starts at its beginning
    QByteArray *memory = nullptr;  // the Memory target; each entry replaces its contents
    qsizetype memoryLimit = -1;    // room the caller has for one entry; -1: grows as needed
    qint64 totalBytes = 0;         // uncompressed sizes of the chosen entries
    qint64 bytesDone = 0;
    int chosenCount = 0;
    int doneCount = 0;
};

class TZipEntryExtractor
{
public:
    // `checkCancel` runs before every block read from the archive (the
    // component pumps messages there and raises EUserCanceled).
    TZipEntryExtractor(TZipReader &reader, TStream &archive, std::function<void()> checkCancel);

    // Extracts the entry at FileIndex (archive order). Per-entry problems
    // become events and leave the entry uncounted; failures that end the run
    // raise the engine's exceptions.
    void Extract(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run);

private:
    // Where one attempt at an entry writes, and how far it got.
    struct TEntryOutput
    {
        std::optional<TTargetFile> file; // the Files target
        qint64 size = 0;                 // the entry's uncompressed size
        qint64 written = 0;
    };

    void Write(std::span<const std::uint8_t> block, TEntryOutput &output, TExtractRun &run);
    // Dates the finished file, gives it its attributes and puts it in place.
    bool Complete(const TZipHeaderInfo &entry, TTargetFile &file);
    void ExtractFolder(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run);
    qint64 DataStart(const TZipHeaderInfo &entry);
    // Checks the password, asking OnBadPassword for others while it fails.
    bool PasswordAccepted(int fileIndex, qint64 dataStart, TEntryDecoder &decoder);
    // True when OnBadPassword gave a different password, which becomes the
    // component's password.
    bool AskForNewPassword(int fileIndex);
    bool MayReplace(int fileIndex, const TZipHeaderInfo &entry, QString &fileName);
    void Skip(TSkipReason reason, const QString &name, int fileIndex, const TZipHeaderInfo &entry,
              TExtractRun &run);
    // The default target below DestDir as folder components and file name,
    // none when the stored name cannot be placed there safely.
    std::optional<QStringList> DefaultTarget(const TZipHeaderInfo &entry) const;

    TZipReader &m_reader;
    TStream &m_archive;
    std::function<void()> m_checkCancel;
};

} // namespace zip
