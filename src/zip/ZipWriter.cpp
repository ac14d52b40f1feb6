/*
 * Builds a new archive from FilesList, or rebuilds an existing one, and then makes the result the
 * loaded directory. ProcessArchive drives each run. It expands FilesList into accepted files and
 * picks the output: either the archive file, possibly tested while written, or a staging file
 * whose entries are copied onto volumes. MergeArchive then copies or replaces the old entries,
 * AddEntry adds the remaining files, and the directory is written and committed. The per-run
 * objects live in a TRun that ends with the call, and the settings changed for a run are restored
 * whether it succeeds or fails.
 */
#include "zip/ZipWriter.h"

#include "zip/ZipDeclaredSizes.h"
#include "zip/ZipDirSearch.h"
#include "zip/ZipEntryWriter.h"
#include "zip/ZipLib.h"
#include "zip/ZipMatch.h"
#include "zip/ZipOutputFile.h"
#include "zip/ZipTempFile.h"
#include "zip/ZipTestAhead.h"
#include "zip/ZipTexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <deque>
#include <vector>

namespace zip {

namespace {

constexpr int kShrankMessage = 208;
constexpr qint64 kSourceBufferSize = 1024 * 1024;
constexpr qint64 kSmallestBufferSize = 4096;
// Written entries that wait in the output's buffer for more than this are
// sent to the file, so that small files are tested soon after them, not
// only once a whole buffer is full.
constexpr qint64 kTestAheadLag = 64 * 1024;
// Files with these attributes are found only when the include mask asks for them.
constexpr int kFoundOnRequest = faHidden | faSysFile | faVolumeID;

// Large buffers for large files; small files, often by the thousand, get no
// more than they need.
int SourceBufferSize(const QString &path)
{
    const qint64 size = QFileInfo(HostFileName(path)).size();
    // The file size is rounded up to a multiple of 4096 and clamped to between 4096 and 1 MiB. For
    // example, 10000 bytes gives 12288, a 5 MB file gets 1048576, and a size of 0 gets 4096.
    return static_cast<int>(std::clamp((size + kSmallestBufferSize - 1) / kSmallestBufferSize * kSmallestBufferSize,
                                       kSmallestBufferSize, kSourceBufferSize));
}

bool IsPureAscii(const QString &text)
{
    // Compares UTF-16 code units, so any character at or above 0x80 makes the text non-ASCII.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QString SameFileKey(const QString &path)
{
    // Makes relative and absolute spellings of one path equal; the comparison of the keys is
    // case-sensitive.
    return QFileInfo(HostFileName(path)).absoluteFilePath();
}

// The drive part of a folder: a drive letter and colon, or a network share.
qsizetype DrivePartLength(const QString &folder)
{
    // "C:\data" gives 2.
    if (folder.size() >= 2 && folder[1] == QLatin1Char(':'))
        return 2;
    // For "\\srv\share\dir" the server ends at index 5 and the share at index 11, so the drive
    // part is "\\srv\share". Without a further backslash, the whole string counts as the drive
    // part.
    if (folder.startsWith(QStringLiteral("\\\\"))) {
        const qsizetype server = folder.indexOf(QLatin1Char('\\'), 2);
        if (server < 0)
            return folder.size();
        const qsizetype share = folder.indexOf(QLatin1Char('\\'), server + 1);
        return share < 0 ? folder.size() : share;
    }
    return 0;
}

void CheckCommentLength(const QByteArray &comment)
{
    if (comment.size() > kMaxEndCommentLength)
        throw EZipException(QStringLiteral("Comment is longer than %1 bytes").arg(kMaxEndCommentLength));
}

} // namespace

// The working objects of one run.
struct TZipWriter::TRun
{
    bool updating = false;
    std::unique_ptr<TZipOutputFile> output;
    // A multi-volume run writes each entry to the staging file first and then
    // onto the volumes.
    std::unique_ptr<TZipVolumeOutput> volumes;
    std::unique_ptr<TZipTempFile> staging;
    // Only used in a multi-volume run, where it is built by WriteVolumeDirectory and handed to
    // FinishVolumes.
    QByteArray directory; // central headers and end record as the volumes hold them
    std::unique_ptr<TZipEntryWriter> entryWriter;
    std::unique_ptr<TSortedZip> newEntries;
    std::unique_ptr<TSortedZip> nameIndex;
    TEndCentral endCentral;
    QStringList disposeList;
    QSet<QString> loadedNames; // lowered full names of the loaded directory, for freshening
    // Both count in bytes for the total percentage. totalBytes is adjusted whenever a file turns
    // out smaller, is skipped, or is replaced.
    qint64 totalBytes = 0;
    qint64 bytesDone = 0;
    // Test while writing: entries written but perhaps still in the output's
    // buffer wait here, in order, until their last byte is in the file.
    std::unique_ptr<TZipTestAhead> testAhead;
    std::deque<TZipTestAhead::TWritten> notInFileYet;

    // Volumes take the place of the output file in a multi-volume run; this is where OnEndZip
    // reads its position.
    TStream &Archive() { return volumes ? static_cast<TStream &>(*volumes) : *output; }
    // Where the entry about to be written starts.
    qint64 StartEntry()
    {
        if (!staging)
            return output->Position();
        // Each entry is written alone into the cleared staging file, so its local header starts at
        // 0 there until SpanCopy moves it onto the volumes.
        staging->Clear();
        return 0;
    }
};

TZipWriter::TZipWriter(QObject *owner) : TZipReader(owner) {}

TZipWriter::~TZipWriter() = default;

void TZipWriter::Assign(const TZipReader &source)
{
    TZipReader::Assign(source);
    const auto *writer = dynamic_cast<const TZipWriter *>(&source);
    // The base part is copied for any reader; the writer settings only come from another writer.
    if (!writer || writer == this)
        return;
    PackLevel = writer->PackLevel;
    DeflateThreads = writer->DeflateThreads;
    Recurse = writer->Recurse;
    LiteralNames = writer->LiteralNames;
    Dispose = writer->Dispose;
    // The path flags are copied as fields, not through their setters, so the coupling between them
    // is not applied again.
    m_storePaths = writer->m_storePaths;
    m_relativePaths = writer->m_relativePaths;
    m_storeVolumes = writer->m_storeVolumes;
    ZipAction = writer->ZipAction;
    MultiZipInfo.Assign(writer->MultiZipInfo);
    Store83Names = writer->Store83Names;
    TempPath = writer->TempPath;
    SkipIfArchiveBitNotSet = writer->SkipIfArchiveBitNotSet;
    ResetArchiveBitOnZip = writer->ResetArchiveBitOnZip;
    ExcludeList = writer->ExcludeList;
    NoCompressList = writer->NoCompressList;
    AddDirEntriesOnRecurse = writer->AddDirEntriesOnRecurse;
    TestWhileWriting = writer->TestWhileWriting;
    OnZipComplete = writer->OnZipComplete;
    OnStartZipInfo = writer->OnStartZipInfo;
    OnStartZip = writer->OnStartZip;
    OnDisposeFile = writer->OnDisposeFile;
    OnEndZip = writer->OnEndZip;
    OnDeleteEntry = writer->OnDeleteEntry;
    OnNoSuchFile = writer->OnNoSuchFile;
    OnUpdate = writer->OnUpdate;
    OnBeginZipFile = writer->OnBeginZipFile;
}

void TZipWriter::Loaded()
{
    // Pushes the writer's settings into the reader's state after loading.
    m_currentEntry.OEMConvert = OEMConvert;
    SetCheckDiskLabels(MultiZipInfo.CheckDiskLabels);
    SetMultiMode(MultiZipInfo.MultiMode);
}

void TZipWriter::SetZipName(const QString &name)
{
    TZipReader::SetZipName(name);
}

void TZipWriter::SetCheckDiskLabels(bool check)
{
    MultiZipInfo.CheckDiskLabels = check;
    TZipReader::SetCheckDiskLabels(check);
}

void TZipWriter::SetMultiMode(TMultiMode mode)
{
    MultiZipInfo.MultiMode = mode;
    TZipReader::SetMultiMode(mode);
}

void TZipWriter::SetStorePaths(bool value)
{
    m_storePaths = value;
    // Relative paths and volume names only make sense with stored paths, so switching paths off
    // clears both flags. Switching either one on turns paths back on, so the order of the setter
    // calls matters.
    if (!value) {
        m_relativePaths = false;
        m_storeVolumes = false;
    }
}

void TZipWriter::SetRelativePaths(bool value)
{
    m_relativePaths = value;
    if (value) {
        m_storePaths = true;
        Recurse = true;
    }
}

void TZipWriter::SetStoreVolumes(bool value)
{
    m_storeVolumes = value;
    if (value)
        m_storePaths = true;
}

void TZipWriter::RefuseWhileBusy() const
{
    // Event handlers run inside a run, while messages are pumped: a second
    // run there would write the same archive twice at once.
    if (m_busy)
        throw EZipException(QStringLiteral("The ZIP component is busy"));
}

void TZipWriter::SetMaskBit(int bit, bool value)
{
    m_includeMask = value ? (m_includeMask | bit) : (m_includeMask & ~bit);
}

int TZipWriter::CompressFiles()
{
    RefuseWhileBusy();
    BusyScope busy(*this);
    const int written = ProcessArchive();
    // This is reached only when ProcessArchive did not throw.
    if (OnZipComplete)
        OnZipComplete(*this, written);
    return written;
}

void TZipWriter::SaveChangedComments()
{
    // Nothing is written unless the archive comment was changed.
    if (!m_endCentral.Modified)
        return;
    RefuseWhileBusy();
    // A multi-volume run writes the archive anew from FilesList alone: with
    // no files, it would replace the archive by an empty one.
    if (GetMultiMode() != mmNone || m_multiMode != mmNone)
        throw EZipException(ZipText(ZS_MultiVolumeComments));
    // An empty FilesList makes the run copy only the existing entries, under the new comment.
    FilesList.clear();
    ProcessArchive();
    m_endCentral.Modified = false;
    // Reloads the directory from the rewritten file.
    LoadArchiveDirectory();
}

int TZipWriter::ProcessArchive()
{
    m_cancel = false;
    m_testAhead.reset();
    m_writtenCount = 0;
    m_partsLeftBehind.clear();
    // A blank name ends the run with 0 written, after clearing FilesList like any run.
    if (ZipName().trimmed().isEmpty()) {
        FilesList.clear();
        return 0;
    }
    BusyScope busy(*this);
    const TZipSortMode sortMode = SortMode;
    const bool keepZipOpen = KeepZipOpen;
    // The archive stays open for the whole run; restore puts back the caller's value and sort
    // mode, closes the stream and clears FilesList, on success and on failure alike.
    KeepZipOpen = true;
    m_lastTotalPercent = -1;
    const auto restore = [&] {
        KeepZipOpen = keepZipOpen;
        if (m_entries)
            ApplySortMode(sortMode);
        SortMode = sortMode;
        CloseArchiveStream();
        FilesList.clear();
    };

    TRun run;
    try {
        CheckCommentLength(m_endCentral.Comment());
        // A multi-volume archive is always written anew.
        const bool multiVolume = GetMultiMode() != mmNone;
        // Only a single-file archive that already exists is updated in place; any other run starts
        // from empty.
        run.updating = !multiVolume && FileExists(ZipName());
        if (run.updating) {
            OpenArchiveStream();
            m_sortedView.reset();
            // Uses the stored order, so the index k passed to OnUpdate in MergeArchive matches
            // m_entries.
            m_view = m_entries.get();
        }
        if (!FilesList.isEmpty())
            ExpandFilesList(run);
        if (!FilesList.isEmpty() && OnStartZipInfo) {
            bool stopNow = false;
            TEndCentral *endCentral = nullptr;
            OnStartZipInfo(*this, static_cast<int>(FilesList.size()), run.totalBytes, endCentral, stopNow);
            if (stopNow)
                throw EUserCanceled(ZipText(ZS_CanceledZip));
        }

        if (multiVolume) {
            run.volumes = CreateOutput();
            run.staging = std::make_unique<TZipTempFile>(StagingFolder());
            run.entryWriter = std::make_unique<TZipEntryWriter>(*run.staging);
            // Each byte is counted when it is compressed and again when it
            // is copied onto the volumes.
            run.totalBytes *= 2;
        } else {
            run.output = std::make_unique<TZipOutputFile>(ZipName());
            run.entryWriter = std::make_unique<TZipEntryWriter>(*run.output);
            StartTestAhead(run);
        }
        const int loaded = m_entries ? m_entries->Count() : 0;
        run.newEntries = std::make_unique<TSortedZip>(dupError);
        run.newEntries->SetCapacity(static_cast<int>(FilesList.size()) + loaded);
        // Used only to find duplicate names: AddEntry searches it before writing, and Register
        // adds each kept record to it.
        run.nameIndex = std::make_unique<TSortedZip>(dupError, false);
        run.nameIndex->SortMode = ByName;
        run.nameIndex->SetCapacity(static_cast<int>(FilesList.size()) + loaded);
        if (run.updating || m_endCentral.Modified) {
            // Loads an archive comment that is known to exist but has not been read yet, so it is
            // not lost in the copy.
            if (run.updating && m_endCentral.CommentLength > 0 && m_endCentral.Comment().isEmpty())
                ArchiveComment();
            run.endCentral.Assign(m_endCentral);
            run.endCentral.SetComment(m_endCentral.Comment());
            // The entry counts start from 0 and Register counts each record up.
            run.endCentral.SetTotalEntries(0);
            run.endCentral.SetEntriesThisDisk(0);
            run.endCentral.Modified = false;
        }

        // Existing entries come first, in their stored order; files that matched no entry follow
        // them.
        if (run.updating)
            MergeArchive(run);
        const QStringList remaining = FilesList;
        for (const QString &path : remaining)
            AddEntry(run, path);
        if (run.testAhead) {
            // A final flush puts every written entry in the file, so all of them are handed to the
            // test.
            run.output->Flush();
            HandOverTests(run);
        }
        if (run.volumes)
            run.directory = WriteVolumeDirectory(*run.volumes, *run.newEntries, run.endCentral);
        else
            WriteCentralDirectory(run);
        // The old archive stays open for copying until the new one is complete.
        CloseArchiveStream(true);
        if (run.volumes)
            FinishVolumes(*run.volumes, run.directory);
        else
            run.output->Commit();
        // Its handlers may throw too; the settings come back all the same.
        FinishRun(run);
        if (run.volumes)
            AdoptVolumes(run.volumes->Volume() + 1);
        if (run.testAhead) {
            // The test learns the final path, and the object outlives the run, so a later test of
            // the finished archive can use its results.
            run.testAhead->Written(HostFileName(ZipName()));
            m_testAhead = std::move(run.testAhead);
        }
    } catch (...) {
        run.output.reset();
        if (run.volumes) {
            // The list is taken before the volume output is destroyed, so the volumes already put
            // in place can still be reported.
            const QStringList finished = run.volumes->FinishedVolumes();
            run.volumes.reset();
            ReportPartsLeftBehind(finished);
        }
        restore();
        throw;
    }
    restore();
    return m_writtenCount;
}

void TZipWriter::FinishRun(TRun &run)
{
    const QString name = ZipName();
    // Clears the reader's state, while keeping the archive name.
    ResetArchive();
    SetZipName(name);
    if (Dispose)
        DisposeFiles(run.disposeList);
    m_endCentral.Assign(run.endCentral);
    m_endCentral.SetTotalEntries(run.endCentral.GetTotalEntries());
    m_endCentral.SetEntriesThisDisk(run.endCentral.GetEntriesThisDisk());
    m_endCentral.SetCentralDirSize(run.endCentral.GetCentralDirSize());
    m_endCentral.SetCentralDirOffset(run.endCentral.GetCentralDirOffset());
    m_entries = std::move(run.newEntries);
    m_view = m_entries.get();
    m_archiveStamp = ArchiveFileStamp();
    // A multi-volume run replaces this with its real count afterwards, through AdoptVolumes.
    m_volumeCount = 1;
    m_currentVolume = 0;
    m_lastTotalPercent = -1;
    if (OnTotalPercentDone)
        OnTotalPercentDone(*this, 100);
}

void TZipWriter::ExpandFilesList(TRun &run)
{
    run.totalBytes = 0;
    run.bytesDone = 0;
    // Freshen only accepts files that already have an entry, so the loaded names are collected
    // once, in lower case.
    if (ZipAction == zaFreshen && m_entries) {
        for (int i = 0; i < m_entries->Count(); ++i)
            run.loadedNames.insert(m_entries->Items(i)->FullName().toLower());
    }
    QStringList files;
    QStringList specs;
    for (const QString &item : std::as_const(FilesList)) {
        if (!LiteralNames) {
            // A trailing backslash marks a folder entry, which is kept without any checks.
            if (item.endsWith(QLatin1Char('\\'))) {
                files.append(item);
                continue;
            }
            // Wildcard specs are expanded only after the literal names, and append to the new
            // list.
            if (ContainsWildcard(item)) {
                specs.append(item);
                continue;
            }
        }
        // A bare file name is looked for in RootDir.
        const QString path = ExtractFilePath(item).isEmpty() ? RootDir() + item : item;
        if (MatchesFileSpec(ExcludeList, SlashesToBackslashes(path))) {
            SkipFile(srExcludeList, path);
            continue;
        }
        const int attributes = FileGetAttr(path);
        // A hidden, system or volume-ID file is treated as missing unless m_includeMask asks for
        // that attribute; for example, a hidden file without faHidden in the mask fires
        // OnNoSuchFile.
        if (attributes < 0 || (attributes & faDirectory) || (attributes & kFoundOnRequest & ~m_includeMask)) {
            if (OnNoSuchFile)
                OnNoSuchFile(*this, path);
            continue;
        }
        if (AcceptFile(run, path, QFileInfo(HostFileName(path)).size(), attributes))
            files.append(path);
    }
    FilesList = files;
    for (const QString &spec : std::as_const(specs))
        ExpandWildcardSpec(run, spec);
}

void TZipWriter::ExpandWildcardSpec(TRun &run, const QString &spec)
{
    bool recurse = Recurse;
    QString path = spec;
    // A leading '|' turns recursion off and a leading '>' turns it on, for this spec only,
    // whatever Recurse says.
    if (path.startsWith(QLatin1Char('|'))) {
        recurse = false;
        path.remove(0, 1);
    } else if (path.startsWith(QLatin1Char('>'))) {
        recurse = true;
        path.remove(0, 1);
    }
    QString folder = ExtractFilePath(path);
    if (folder.isEmpty())
        folder = RootDir();
    // A folder that is itself a wildcard is not checked; the search decides.
    if (!ContainsWildcard(folder) && !DirectoryExists(folder.isEmpty() ? QStringLiteral(".") : folder)) {
        if (OnNoSuchFile)
            OnNoSuchFile(*this, spec);
        return;
    }
    QString pattern = ExtractFileName(path);
    // "*" also matches names without a dot.
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");

    const QString archiveKey = SameFileKey(ZipName());
    TDirSearch search(folder, m_includeMask, recurse, pattern);
    for (;;) {
        TSearchRec found;
        QString name;
        search.Next(found, name);
        if (name.isEmpty())
            break;
        if (OnRecursingFile)
            OnRecursingFile(*this, name);
        // Folders the search finds become folder entries only with AddDirEntriesOnRecurse.
        if (name.endsWith(QLatin1Char('\\'))) {
            if (AddDirEntriesOnRecurse)
                FilesList.append(name);
            continue;
        }
        if (MatchesFileSpec(ExcludeList, SlashesToBackslashes(name))) {
            SkipFile(srExcludeList, name);
            continue;
        }
        CheckCancel();
        // The archive being written is never added to itself.
        if (SameFileKey(name) == archiveKey)
            continue;
        if (AcceptFile(run, name, found.Size, found.Attr))
            FilesList.append(name);
    }
}

bool TZipWriter::AcceptFile(TRun &run, const QString &path, qint64 size, int attributes)
{
    if (SkipIfArchiveBitNotSet && !(attributes & faArchive)) {
        SkipFile(srArchiveBitNotSet, path);
        return false;
    }
    // The key is built the same way as in MergeArchive, so a file matches only the entry it would
    // replace.
    if (ZipAction == zaFreshen
        && !run.loadedNames.contains((MatchingFolder(path) + ExtractFileName(path)).toLower())) {
        SkipFile(srNoFileToFreshen, path);
        return false;
    }
    run.totalBytes += size;
    return true;
}

void TZipWriter::MergeArchive(TRun &run)
{
    // The first FilesList item that matches an entry decides; a hash keeps
    // this linear also for archives of many thousand entries.
    QHash<QString, std::vector<int>> itemsByKey;
    // Each lowered key maps to the indices of its items, in list order.
    for (int i = 0; i < FilesList.size(); ++i)
        itemsByKey[(MatchingFolder(FilesList[i]) + ExtractFileName(FilesList[i])).toLower()].push_back(i);
    std::vector<bool> taken(static_cast<std::size_t>(FilesList.size()), false);
    QHash<QString, std::size_t> nextOfKey;

    // First every old entry's compressed size is counted; the entries dropped or replaced below
    // take theirs off again.
    for (int k = 0; k < m_entries->Count(); ++k) {
        const TZipHeaderInfo &old = *m_entries->Items(k);
        AddDeclaredSize(run.totalBytes, old.GetCompressedSize());
    }
    const int count = m_entries->Count();
    for (int k = 0; k < count; ++k) {
        CheckCancel();
        // Entries whose TestState is 2 are left out of the new archive, and out of the total.
        if (m_entries->Items(k)->TestState == 2) {
            run.totalBytes -= m_entries->Items(k)->GetCompressedSize();
            continue;
        }
        // Reads a comment that exists but has not been loaded yet, so the copy carries it.
        if (m_entries->Items(k)->FileCommentLength > 0 && m_entries->Items(k)->EntryComment().isEmpty())
            EntryComment(k);
        const TZipHeaderInfo &old = *m_entries->Items(k);
        auto record = std::make_unique<TZipHeaderInfo>();
        record->OEMConvert = OEMConvert;
        record->Assign(old);

        const QString key = old.FullName().toLower();
        const auto items = itemsByKey.constFind(key);
        int match = -1;
        if (items != itemsByKey.constEnd()) {
            std::size_t &next = nextOfKey[key];
            if (next < items->size()) {
                // Duplicate keys are handed out in turn. With items 3 and 7 for one name, the
                // first matching entry takes 3, the second takes 7, and a third gets none.
                match = (*items)[next++];
                taken[static_cast<std::size_t>(match)] = true;
            }
        }
        if (match >= 0) {
            const QString path = FilesList[match];
            // Replace mode always writes the file; otherwise the file must be newer than the
            // stored entry.
            const bool replace = ZipAction == zaReplace
                                 || GetFileDateTime(path) > DosDateTimeToDateTime(old.ModifDateTime);
            if (replace) {
                run.totalBytes -= old.GetCompressedSize();
                if (OnUpdate)
                    OnUpdate(*this, uaReplacing, k);
                // A replaced entry is not copied, so the new file takes its place in the order.
                if (AddEntry(run, path))
                    continue;
                // The newer file was not written: the older copy stays.
                AddDeclaredSize(run.totalBytes, old.GetCompressedSize());
            } else {
                // The file was not written, but it is still disposed of, and its size comes off
                // the total because it will not be read.
                if (Dispose)
                    run.disposeList.append(path);
                if (FileExists(path))
                    run.totalBytes -= QFileInfo(HostFileName(path)).size();
            }
        }
        if (OnUpdate)
            OnUpdate(*this, uaKeeping, k);
        CheckCommentLength(record->EntryComment());
        // The entry's bytes are copied as they are stored in the old archive.
        CopyEntry(run, *record);
        Register(run, std::move(record));
    }
    QStringList remaining;
    // Items that matched no entry are left for ProcessArchive to add as new files.
    for (int i = 0; i < FilesList.size(); ++i) {
        if (!taken[static_cast<std::size_t>(i)])
            remaining.append(FilesList[i]);
    }
    FilesList = remaining;
}

void TZipWriter::CopyEntry(TRun &run, TZipHeaderInfo &record)
{
    // Progress is counted from the bytes done before this entry.
    const qint64 base = run.bytesDone;
    m_lastFilePercent = -1;
    run.entryWriter->SetEvents({{},
                                [&](qint64 copied, qint64 total) {
                                    ReportFileProgress(copied, total);
                                    run.bytesDone = base + copied;
                                    ReportTotalProgress(run.bytesDone, run.totalBytes);
                                },
                                [this] { CheckCancel(); }});
    run.entryWriter->CopyEntry(record, *m_archive);
}

bool TZipWriter::AddEntry(TRun &run, const QString &path)
{
    bool skip = false;
    if (OnBeginZipFile)
        OnBeginZipFile(*this, path, skip);
    auto record = std::make_unique<TZipHeaderInfo>();
    record->OEMConvert = OEMConvert;
    const bool folder = path.endsWith(QLatin1Char('\\'));
    std::unique_ptr<TLFNFileStream> source;
    qint64 size = 0;
    if (folder) {
        TSearchRec found;
        // The folder is looked up without its trailing backslash, with faDirectory added to the
        // mask; if it is not found, the entry gets the current time.
        if (FindFirst(path.chopped(1), m_includeMask | faDirectory, found) == 0) {
            record->ModifDateTime = found.Time;
            record->ExternalFileAttributes = static_cast<std::uint32_t>(found.Attr);
        } else {
            record->ModifDateTime = DateTimeToDosDateTime(QDateTime::currentDateTime());
        }
        FindClose(found);
        record->CRC32 = 0;
        record->CompressionMethod = kMethodStored;
    } else {
        if (!FileExists(path)) {
            if (OnNoSuchFile)
                OnNoSuchFile(*this, path);
            return false;
        }
        record->ExternalFileAttributes = static_cast<std::uint32_t>(FileGetAttr(path));
        // Opening is retried for as long as OnSkippingFile asks for a retry; without a handler the
        // file is skipped after the first failure.
        while (!source) {
            try {
                source = std::make_unique<TLFNFileStream>(path, SourceBufferSize(path), false, SourceOpenMode);
            } catch (const EStreamError &) {
                if (!SkipFileRetry(srFileOpenError, path))
                    return false;
            }
        }
        record->ModifDateTime = static_cast<std::uint32_t>(FileAge(path));
        size = source->Size();
        record->SetUncompressedSize(size);
    }
    const QString storedPath = Store83Names ? ConvertPathNames(path, false) : path;
    // A folder entry has an empty name and is described by its directory alone.
    record->SetEntryName(folder ? QString() : ExtractFileName(storedPath));
    record->SetEntryDirectory(StoredFolder(storedPath));
    record->SetLocalHeaderOffset(run.StartEntry());
    record->InternalFileAttributes = 0;
    record->SetDiskNumberStart(0);

    int index = 0;
    // A name already written in this run is skipped, and its size comes off the total.
    if (run.nameIndex->Search(record.get(), index)) {
        run.totalBytes -= size;
        SkipFile(srNoOverwrite, path);
        return false;
    }
    if (OnStartZip)
        OnStartZip(*this, path, *record, skip);
    // skip may have been set by OnBeginZipFile or by OnStartZip.
    if (skip) {
        run.totalBytes -= size;
        SkipFile(srSkippedInStartZip, path);
        return false;
    }
    CheckCommentLength(record->EntryComment());
    // The OEM form garbles every name beyond ASCII for other tools: such names
    // always go into the UTF-8 form.
    if (!IsPureAscii(record->FullName()))
        record->OEMConvert = oemNever;

    if (folder) {
        run.entryWriter->WriteFolder(*record);
        if (run.volumes)
            SpanCopy(*run.volumes, *run.staging, *record, {});
        if (OnEndZip)
            OnEndZip(*this, path, 0, 0, 0);
    } else if (!WriteFileData(run, *record, path, std::move(source), size)) {
        return false;
    } else if (run.testAhead) {
        auto written = std::make_unique<TZipHeaderInfo>();
        written->Assign(*record);
        // A copy of the record, with its end in the output, waits until that end is in the file.
        run.notInFileYet.push_back({std::move(written), run.output->Position()});
        HandOverTests(run);
    }
    Register(run, std::move(record));
    ++m_writtenCount;
    // Folders are never disposed of.
    if (Dispose && !folder)
        run.disposeList.append(path);
    return true;
}

bool TZipWriter::WriteFileData(TRun &run, TZipHeaderInfo &record, const QString &path,
                               std::unique_ptr<TLFNFileStream> source, qint64 size)
{
    TEntryWriteOptions options;
    options.packLevel = PackLevel;
    options.threads = DeflateThreads;
    // Matched against the entry's file name only, not its folder.
    options.store = MatchesFileSpec(NoCompressList, record.EntryName());
    options.password = Password;
    options.strength = EncryptStrength;
    if (OnEncrypt && !Password.isEmpty()) {
        options.encrypt = [this](std::span<std::uint8_t> block) {
            OnEncrypt(*this, reinterpret_cast<char *>(block.data()), static_cast<int>(block.size()), Password);
        };
    }
    const qint64 base = run.bytesDone;
    m_lastFilePercent = -1;
    // On volumes, compressing is the first half of a file's progress.
    const qint64 fileWhole = run.volumes ? 2 * size : size;
    run.entryWriter->SetEvents({[&](qint64 readSoFar) {
                                    ReportFileProgress(readSoFar, fileWhole);
                                    run.bytesDone = base + readSoFar;
                                    ReportTotalProgress(run.bytesDone, run.totalBytes);
                                },
                                {},
                                [this] { CheckCancel(); }});
    const TEntryWriteResult result = run.entryWriter->WriteFile(record, *source, options);
    source.reset();
    // A file that changed while it was read is skipped, and progress goes back to where it stood
    // before it.
    if (result == TEntryWriteResult::SourceUnstable) {
        run.totalBytes -= size;
        run.bytesDone = base;
        SkipFile(srFileOpenError, path);
        return false;
    }
    const qint64 read = record.GetUncompressedSize();
    // A file of 1000 bytes that yielded 900 takes 100 off the total and raises the message.
    run.totalBytes += read - size;
    run.bytesDone = base + read;
    if (read < size)
        HandleMessage(kShrankMessage, QString(), path, 0);
    if (run.volumes) {
        const qint64 copyBase = run.bytesDone;
        SpanCopy(*run.volumes, *run.staging, record, [&](qint64 copied, qint64 total) {
            // The file percentage continues from halfway: copied bytes are counted on top of the
            // compressed size, out of twice that size.
            ReportFileProgress(total + copied, 2 * total);
            run.bytesDone = copyBase + copied;
            ReportTotalProgress(run.bytesDone, run.totalBytes);
            CheckCancel();
        });
    }
    if (ResetArchiveBitOnZip) {
        // The archive bit is cleared only after the entry is written, so a file that fails keeps
        // it.
        const int attributes = FileGetAttr(path);
        if (attributes >= 0)
            FileSetAttr(path, attributes & ~faArchive);
    }
    if (OnEndZip)
        OnEndZip(*this, path, read, record.GetCompressedSize(), run.Archive().Position());
    return true;
}

void TZipWriter::Register(TRun &run, std::unique_ptr<TZipHeaderInfo> record)
{
    // The name index owns nothing: its duplicate check may throw while the
    // record still has its owner here. The run's list frees a record that it
    // does not keep, so it takes the record over in the same call.
    run.nameIndex->Add(record.get());
    run.newEntries->Add(record.release());
    // The total is kept equal to the number of records registered.
    run.endCentral.SetTotalEntries(run.endCentral.GetTotalEntries() + 1);
}

void TZipWriter::StartTestAhead(TRun &run)
{
    // A handler's cipher is not one the test knows.
    if (!TestWhileWriting || (OnEncrypt && !Password.isEmpty()))
        return;
    try {
        // A file that cannot be opened for reading means there is no test while writing.
        run.testAhead = std::make_unique<TZipTestAhead>(run.output->ReadablePath(), Password);
    } catch (const EStreamError &) {
        // Then the test of the finished archive reads every entry.
    }
}

void TZipWriter::HandOverTests(TRun &run)
{
    // Once 64 KiB or more wait in the buffer behind an unfinished test, the buffer is flushed.
    if (!run.notInFileYet.empty()
        && run.output->Position() - run.output->InFileBefore() >= kTestAheadLag)
        run.output->Flush();
    const qint64 inFile = run.output->InFileBefore();
    std::vector<TZipTestAhead::TWritten> ready;
    // With entries ending at 10000 and 90000 and 65536 bytes in the file, only the first is handed
    // over.
    while (!run.notInFileYet.empty() && run.notInFileYet.front().end <= inFile) {
        ready.push_back(std::move(run.notInFileYet.front()));
        run.notInFileYet.pop_front();
    }
    run.testAhead->Add(std::move(ready));
}

void TZipWriter::WriteCentralDirectory(TRun &run)
{
    TZipOutputFile &output = *run.output;
    const qint64 start = output.Position();
    run.endCentral.SetCentralDirOffset(start);
    run.endCentral.SetCentralDirDisk(0);
    for (int i = 0; i < run.newEntries->Count(); ++i) {
        TZipHeaderInfo &record = *run.newEntries->Items(i);
        // Each record remembers where its central header starts.
        record.CentralHeaderPos = output.Position();
        record.WriteCentralHeader(output);
        // The run's records become the loaded directory, which holds an AES
        // entry's actual method as the reader reads it.
        record.CompressionMethod = record.ActualMethod();
        run.endCentral.SetEntriesThisDisk(i + 1);
        // Checks for cancel once every 1024 headers.
        if (i % 1024 == 0)
            CheckCancel();
    }
    run.endCentral.SetEntriesThisDisk(run.newEntries->Count());
    run.endCentral.SetTotalEntries(run.newEntries->Count());
    // The directory's size is the bytes written since its start.
    run.endCentral.SetCentralDirSize(output.Position() - start);
    run.endCentral.SetThisDisk(0);
    run.endCentral.Write(output);
}

void TZipWriter::DisposeFiles(const QStringList &files)
{
    for (const QString &file : files) {
        bool skip = false;
        if (OnDisposeFile)
            OnDisposeFile(*this, file, skip);
        // A handler can keep any single file from being deleted.
        if (!skip)
            DeleteFile(file);
    }
}

QString TZipWriter::StoredFolder(const QString &path) const
{
    if (!m_storePaths)
        return {};
    QString folder = SlashesToBackslashes(ExtractFilePath(path));
    // Only the first matching prefix is removed, ignoring case: with "C:\src\" in the list,
    // "C:\src\a\b.txt" gives "a\".
    if (m_relativePaths) {
        for (const QString &prefix : RelativePathList) {
            const QString relative = SlashesToBackslashes(prefix);
            if (!relative.isEmpty() && folder.startsWith(relative, Qt::CaseInsensitive)) {
                folder = folder.mid(relative.size());
                break;
            }
        }
    }
    if (!m_storeVolumes) {
        // Drops the drive part and one backslash after it: "\\srv\share\d\" gives "d\".
        folder = folder.mid(DrivePartLength(folder));
        if (folder.startsWith(QLatin1Char('\\')))
            folder.remove(0, 1);
    }
    return folder;
}

QString TZipWriter::MatchingFolder(const QString &path) const
{
    if (!m_storePaths)
        return {};
    QString folder = SlashesToBackslashes(ExtractFilePath(path));
    // Strips as many characters as RootDir has, without checking that the folder starts with it.
    if (m_relativePaths)
        return folder.mid(RootDir().size());
    if (!m_storeVolumes)
        folder = folder.mid(DrivePartLength(folder) + 1);
    return folder;
}

void TZipWriter::SkipFile(TSkipReason reason, const QString &path)
{
    bool retry = false;
    // Any retry the handler asks for is ignored here.
    if (OnSkippingFile)
        OnSkippingFile(*this, reason, path, -1, retry);
}

bool TZipWriter::SkipFileRetry(TSkipReason reason, const QString &path)
{
    bool retry = false;
    if (OnSkippingFile)
        OnSkippingFile(*this, reason, path, -1, retry);
    // False when there is no handler.
    return retry;
}

void TZipWriter::ReportFileProgress(qint64 done, qint64 whole)
{
    if (!OnFilePercentDone)
        return;
    const int percent = PercentOf(done, whole);
    // A handler hears each percentage once, even when many small steps round to the same value.
    if (percent == m_lastFilePercent)
        return;
    m_lastFilePercent = percent;
    OnFilePercentDone(*this, percent);
}

void TZipWriter::ReportTotalProgress(qint64 bytesDone, qint64 totalBytes)
{
    if (!OnTotalPercentDone)
        return;
    const int percent = PercentOf(bytesDone, totalBytes);
    if (percent == m_lastTotalPercent)
        return;
    m_lastTotalPercent = percent;
    OnTotalPercentDone(*this, percent);
}

} // namespace zip
