#pragma once

#include "platform/DateTime.h"
#include "zip/ZipBufferStream.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipRecords.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace zip {

enum TIncompleteZipMode : std::uint8_t { izAssumeMulti = 0, izAssumeBad = 1, izAssumeNotAZip = 2 };
enum TUZOverwriteMode : std::uint8_t { Prompt = 0, Always = 1, Never = 2, ifNewer = 3, ifOlder = 4 };
enum TMultiMode : std::uint8_t { mmNone = 0, mmSpan = 1, mmBlocks = 2 };
enum TBlockMode : std::uint8_t { bmStandard = 0, bmClassic = 1 };
enum TSplitPartType : std::uint8_t { spFirst = 0, spMiddle = 1, spLast = 2 };

// Why an entry (reader) or a source file (writer) was passed over.
enum TSkipReason : std::uint8_t {
    srBadPassword = 0,
    srNoOverwrite = 1,
    srFileOpenError = 2,
    srCreateError = 3,
    srExcludeList = 4,
    srArchiveBitNotSet = 5,
    srNoFileToFreshen = 6,
    srSkippedInStartZip = 7,
    srDamagedData = 8, // the entry's data cannot be decoded or fails its authentication code
    srUnknownMethod = 9, // the entry's compression method is not supported
};

// Message-box flags and answers that HandleMessage passes on and returns.
enum TMessageBox : std::uint32_t { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4 };
enum TMessageAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class TZipReader;
class TZipTestAhead;
struct TExtractRun;

// Events are std::function members: an unassigned one is empty and skipped.
// Every handler receives the component first; "var" parameters are
// references the handler may change, and veto flags enter as false.
namespace events {
using TStartUnZipInfo = std::function<void(TZipReader &, int numFiles, qint64 totalBytes, bool &stopNow)>;
using TPercentDone = std::function<void(TZipReader &, int percent)>;
using TStartUnZip = std::function<void(TZipReader &, int fileIndex, QString &fileName, bool &skip)>;
using TEndUnZip = std::function<void(TZipReader &, int fileIndex, const QString &fileName)>;
using TPromptForOverwrite = std::function<void(TZipReader &, bool &overwriteIt, int fileIndex, QString &fileName)>;
using TSkippingFile =
    std::function<void(TZipReader &, TSkipReason reason, const QString &fileName, int fileIndex, bool &retry)>;
using TBadPassword = std::function<void(TZipReader &, int fileIndex, QByteArray &newPassword)>;
using TBadCRC = std::function<void(TZipReader &, std::uint32_t calcCrc, std::uint32_t storedCrc, int fileIndex)>;
using TInCompleteZip = std::function<void(TZipReader &, TIncompleteZipMode &mode)>;
using TGetNextDisk = std::function<void(TZipReader &, int nextDisk, QString &fileName)>;
using TUnZipComplete = std::function<void(TZipReader &, int fileCount)>;
using TGetNextBuffer = std::function<void(TZipReader &, char *&buffer, const QString &fileName, int amountUsed,
                                          int bufferNumber, bool &quit)>;
using TCryptBlock = std::function<void(TZipReader &, char *buffer, int length, const QByteArray &password)>;
using TFileNameForSplitPart =
    std::function<void(TZipReader &, QString &fileName, int partNumber, TSplitPartType splitType)>;
using THandleMessage = std::function<void(TZipReader &, int messageId, const QString &text, const QString &caption,
                                          std::uint32_t flags, int &result)>;
} // namespace events

// The reader component of the ZIP engine: loads an archive's directory,
// offers it by index in a chosen order, reads comments when first asked for
// and keeps a selection of entries. The writer derives from it; extraction
// and tests add their operations in their own source files.
class TZipReader : public QObject
{
public:
    explicit TZipReader(QObject *owner = nullptr);
    ~TZipReader() override;

    // Copies the settings and the handlers (but not OnDecrypt and
    // OnHandleMessage); OEMConvert, FlushFilesOnClose, BlockMode and the
    // password stay.
    // A writer copies its own settings as well, through either type.
    virtual void Assign(const TZipReader &source);

    static constexpr int ThisVersion() { return 450; }
    static constexpr int ThisBuild() { return 1; }
    static QString ThisReleaseLevel() { return QStringLiteral("Beta"); }

    const QString &ZipName() const { return m_zipName; }
    // A name equal to the current one (without regard to case) changes
    // nothing; any other discards the loaded directory.
    virtual void SetZipName(const QString &name);
    const QString &DestDir() const { return m_destDir; }
    void SetDestDir(const QString &folder);
    const QString &RootDir() const { return m_rootDir; }
    // Also makes RelativePathList hold exactly this folder.
    void SetRootDir(const QString &folder);

    // Settings without side effects, as the component publishes them.
    QStringList RelativePathList;
    TZipSortMode SortMode = ByNone; // takes effect when the directory is next loaded
    bool RecreateDirs = false;
    TUZOverwriteMode OverwriteMode = Prompt;
    QStringList FilesList;
    bool DoAll = false;
    TIncompleteZipMode IncompleteZipMode = izAssumeMulti;
    bool KeepZipOpen = false;
    bool DoProcessMessages = true;
    bool RetainAttributes = true;
    bool ReplaceReadOnly = false;
    bool FlushFilesOnClose = false;
    TBlockMode BlockMode = bmStandard;
    TOEMConvert OEMConvert = oemFlexible;
    QByteArray Password; // 8-bit, converted from the user's text with the ANSI code page

    events::TStartUnZipInfo OnStartUnZipInfo;
    events::TPercentDone OnFilePercentDone;
    events::TPercentDone OnTotalPercentDone;
    events::TStartUnZip OnStartUnZip;
    events::TEndUnZip OnEndUnZip;
    events::TPromptForOverwrite OnPromptForOverwrite;
    events::TSkippingFile OnSkippingFile;
    events::TBadPassword OnBadPassword;
    events::TBadCRC OnBadCRC;
    events::TInCompleteZip OnInCompleteZip;
    events::TGetNextDisk OnGetNextDisk;
    events::TUnZipComplete OnUnZipComplete;
    events::TGetNextBuffer OnGetNextBuffer;
    events::TCryptBlock OnDecrypt;
    events::TFileNameForSplitPart OnFileNameForSplitPart;
    events::THandleMessage OnHandleMessage;

    // Reads the directory of ZipName now. Without an end record and with
    // izAssumeMulti the directory stays empty (an OnInCompleteZip handler is
    // asked again until it chooses another mode); other failures reset the
    // component and pass on.
    void LoadArchiveDirectory();
    // True when the last directory loading had to rebuild the directory from
    // the local headers: the archive is damaged even though entries were found.
    bool Repaired() const { return m_repaired; }
    // True when the loaded directory lacks entries the archive has: the
    // directory names more entries than a rebuild from the local headers
    // found, or parts of a multi-volume archive are missing.
    bool Incomplete() const { return m_incomplete; }
    // True when the archive's end records contradict each other or the
    // central directory: a Zip64 end record that differs from the end
    // record, or a directory that holds more or other bytes than counted.
    bool Inconsistent() const { return m_inconsistent; }
    // True when the archive comment the end record declares runs past the
    // end of the file: the file was cut short inside its comment. Such an
    // archive is inconsistent too.
    bool CommentCut() const { return m_commentCut; }

    // Index-based access to the directory view; an index outside
    // 0..EntryCount()-1 raises EListError ("Index %d is out of range").
    int EntryCount() const;
    const TZipHeaderInfo &EntryInfo(int index) const;
    QString EntryFileName(int index) const;
    QString EntryPath(int index) const;
    QString EntryFullPath(int index) const;
    // The current local time when the stored value is no valid date.
    TDateTime EntryDateTime(int index) const;
    std::uint32_t EntryCrc32(int index) const;
    qint64 EntryCompressedSize(int index) const;
    qint64 EntryUncompressedSize(int index) const;
    bool EntryEncrypted(int index) const;
    QByteArray EntryComment(int index);
    void SetEntryComment(int index, const QByteArray &comment);
    QByteArray ArchiveComment();
    void SetArchiveComment(const QByteArray &comment);
    bool EntrySelected(int index) const;
    void SetEntrySelected(int index, bool selected);
    int SelectedCount() const { return m_selectedCount; }

    // Extraction and tests (ZipReaderExtract.cpp); each gives the number of
    // entries done. ExtractFiles writes the entries that FilesList names (all
    // with DoAll) below DestDir; the stream and buffer forms put each entry at
    // the start of the target; a test extracts into nowhere.
    int ExtractFiles();
    // Writes the entries whose full paths are these names below DestDir, as
    // ExtractFiles does: names, not patterns ("*", "?" and "<" are ordinary
    // characters), compared without regard to case and with either slash.
    int ExtractNamedFiles(const QStringList &names);
    int ExtractToStream(const QString &name, TStream *stream);
    int ExtractIndexToStream(int index, TStream *stream);
    // An empty Buffer gets each entry's data; a given one is the room there is.
    int ExtractToBuffer(QByteArray &buffer, int index);
    // Index -1 tests the run's choice; a single entry keeps its result. A
    // test of the whole archive also fails when it is Incomplete or
    // Inconsistent.
    bool TestEntry(int index);
    // Whether a form of Password (ZipPasswordForms) passes the entry's cipher
    // header: only the header is read, not the data. True for an entry that
    // is not encrypted.
    bool EntryPasswordPasses(int index);
    bool TestAllEntries();
    // How many entries the last test of the whole archive took from the test
    // that the writer made while it wrote the archive, instead of reading
    // them again.
    int TestedWhileWriting() const { return m_testedWhileWriting; }

    // Asks the running loop to stop with EUserCanceled at its next check.
    void RequestCancel() { m_cancel = true; }
    // Forgets the archive: closes it, frees the directory and empties ZipName.
    void ResetArchive();

    // Shows a message through OnHandleMessage, or else through the platform's
    // interaction service, and returns the answer (IDYES, IDCANCEL, ...).
    int HandleMessage(int messageId, const QString &text, const QString &caption, std::uint32_t flags);

    virtual bool GetCheckDiskLabels() const { return m_checkDiskLabels; }
    virtual void SetCheckDiskLabels(bool check) { m_checkDiskLabels = check; }
    virtual TMultiMode GetMultiMode() const { return m_multiMode; }
    virtual void SetMultiMode(TMultiMode mode) { m_multiMode = mode; }

protected:
    // Marks the component busy for its lifetime and restores the previous mark.
    class BusyScope
    {
    public:
        explicit BusyScope(TZipReader &reader) : m_reader(reader), m_previous(reader.m_busy) { reader.m_busy = true; }
        ~BusyScope() { m_reader.m_busy = m_previous; }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        TZipReader &m_reader;
        bool m_previous;
    };

    // Closes a single-volume archive again when an operation that opened it ends.
    class ArchiveUse
    {
    public:
        explicit ArchiveUse(TZipReader &reader) : m_reader(reader) {}
        ~ArchiveUse();
        ArchiveUse(const ArchiveUse &) = delete;
        ArchiveUse &operator=(const ArchiveUse &) = delete;

    private:
        TZipReader &m_reader;
    };

    // Opens ZipName when it is not open and reads the directory when none is
    // loaded or the file changed since it was read.
    void OpenArchiveStream();
    // Closes the archive unless KeepZipOpen (or Force).
    void CloseArchiveStream(bool force = false);
    void ReadDirectory();
    // Raises EBadZipFile when the entries declare more bytes, compressed or
    // not, than a 64-bit total holds: every total of sizes stays in range.
    void CheckDeclaredSizes();
    void ApplySortMode(TZipSortMode mode);
    // Closes the current volume and opens volume NextDisk (one-based).
    TStream *GetNextDisk(int nextDisk);
    // The file of a block part: from OnFileNameForSplitPart, else the default
    // naming of BlockMode from the block base name.
    QString PartFileName(int partNumber, TSplitPartType type) const;
    // Pumps messages and raises EUserCanceled when the cancel flag is set.
    void CheckCancel();
    // What tells a changed archive file: its modification time and its size
    // (a rewrite within the clock's resolution still changes the size, or the
    // time on the next tick).
    struct TArchiveStamp
    {
        TDateTime date = 0;
        qint64 size = -1;
        bool operator==(const TArchiveStamp &) const = default;
    };
    TArchiveStamp ArchiveFileStamp() const;
    TZipHeaderInfo &ViewEntry(int index) const;
    void FreeDirectory();
    // One extraction run over the entries it chooses, in archive order.
    int ExtractSelected(TExtractRun &run);
    // A run that writes below DestDir the entries FilesList matches, or the
    // selected ones; a damaged archive is reported once they are written.
    int ExtractIntoDestDir(bool selectionMode);
    // The volume switching an extractor needs; none for a single-volume archive.
    std::function<TStream &(int disk)> ExtractionVolumes();

    std::unique_ptr<TSortedZip> m_entries; // archive order, owns the records
    std::unique_ptr<TSortedZip> m_sortedView;
    TSortedZip *m_view = nullptr; // m_entries or m_sortedView
    TEndCentral m_endCentral;
    TZipHeaderInfo m_currentEntry;
    std::unique_ptr<TLFNFileStream> m_archive;
    TArchiveStamp m_archiveStamp;
    int m_selectedCount = 0;
    TMultiMode m_multiMode = mmNone;
    bool m_checkDiskLabels = true;
    int m_volumeCount = 1;
    int m_currentVolume = 0;
    int m_streamBufferSize = 8192;
    bool m_cancel = false;
    bool m_repaired = false;
    bool m_incomplete = false;
    bool m_inconsistent = false;
    bool m_commentCut = false;
    bool m_rebuildMark = false;
    bool m_busy = false;
    bool m_testing = false;
    // The entries the writer tested while it wrote the archive; the next
    // test of the whole archive uses them once.
    std::unique_ptr<TZipTestAhead> m_testAhead;
    int m_testedWhileWriting = 0;

private:
    // ExtractToBuffer, a test taking what passed in `testedAhead`.
    int ExtractToBuffer(QByteArray &buffer, int index, TZipTestAhead *testedAhead);
    bool RebuildFromLocalHeaders(TStream &stream);
    void ReadCentralHeaders(TStream *&stream, bool fromDirectoryFile);
    // Makes room for the entries the directory holds before they are read.
    void ReserveEntries(TStream &stream);
    // Whether the directory just read ends where the end record says and
    // no further central header follows it (`end`: where reading stopped).
    bool DirectoryFitsEndRecord(TStream &stream, qint64 end);
    bool AllPartsPresent() const;
    void ReadEntryCommentNow(TStream &stream, TZipHeaderInfo &entry);
    void ReadArchiveCommentNow(TStream &stream);

    QString m_zipName;
    QString m_baseName; // ZipName cut at the first dot of its file name
    QString m_destDir;
    QString m_rootDir;
};

} // namespace zip
