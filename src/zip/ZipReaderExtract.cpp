// The extraction runs of the reader component: choosing the entries, keeping
// the view in archive order and the archive open while they are extracted one
// by one (TZipEntryExtractor), and the stream, memory and test forms on top.

#include "zip/ZipDeclaredSizes.h"
#include "zip/ZipEntryExtractor.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipLib.h"
#include "zip/ZipMatch.h"
#include "zip/ZipReader.h"
#include "zip/ZipTestAhead.h"
#include "zip/ZipTexts.h"

#include <QSet>

#include <utility>
#include <vector>

namespace zip {

namespace {

// Lowercases the name once and each pattern before IsMatch, so the test ignores case; an empty
// pattern list matches nothing.
bool MatchesAnyLine(const QStringList &patterns, const QString &fullName)
{
    const QString name = fullName.toLower();
    for (const QString &pattern : patterns)
        if (IsMatch(pattern.toLower(), name))
            return true;
    return false;
}

// An entry path as a name to compare: one kind of slash, no case.
QString ComparableName(const QString &path)
{
    // Works on a copy; for example "Docs/Read.ME" and "docs\read.me" both become the same string.
    return QString(path).replace(u'/', u'\\').toCaseFolded();
}

// Gives a setting another value for the lifetime of an operation.
template <typename T>
class ValueScope
{
public:
    // Moves the current value into m_previous before assigning the new one, and the destructor
    // moves it back, also when an exception leaves the scope; copying is deleted so the value is
    // restored only once.
    ValueScope(T &setting, T value) : m_setting(setting), m_previous(std::move(setting))
    {
        setting = std::move(value);
    }
    ~ValueScope() { m_setting = std::move(m_previous); }
    ValueScope(const ValueScope &) = delete;
    ValueScope &operator=(const ValueScope &) = delete;

private:
    T &m_setting;
    T m_previous;
};

} // namespace

// Runs in two passes over the view in archive order: the first decides for each entry whether it
// is taken, sums the declared sizes and counts the chosen ones, then OnStartUnZipInfo may stop the
// run, and the second pass extracts the chosen entries with one TZipEntryExtractor; KeepZipOpen
// stays true meanwhile so the archive is not closed between entries.
int TZipReader::ExtractSelected(TExtractRun &run)
{
    const BusyScope busy(*this);
    // A cancel left from an earlier operation would otherwise stop this run at its first
    // CheckCancel.
    m_cancel = false;
    const ValueScope keepOpen(KeepZipOpen, true);
    const TZipSortMode sortMode = SortMode;

    // Shared by the normal and the exceptional exit: clears the pattern list, puts back the sort
    // mode saved on entry when there are entries, and reports the count of finished entries.
    const auto finish = [&] {
        FilesList.clear();
        if (sortMode != ByNone && m_entries)
            ApplySortMode(sortMode);
        if (OnUnZipComplete)
            OnUnZipComplete(*this, run.doneCount);
    };
    try {
        if (!m_destDir.isEmpty() && !DirExists(m_destDir))
            ForceDirectories(m_destDir);
        // ByNone orders by starting disk, then local header offset, so both passes walk the
        // archive front to back.
        if (EntryCount() > 0 && SortMode != ByNone)
            ApplySortMode(ByNone);

        run.totalBytes = 0;
        run.bytesDone = 0;
        run.doneCount = 0;
        // Starts at the number of entries and loses one for each entry not taken.
        run.chosenCount = EntryCount();
        // Indexed like the view after the switch to ByNone, which the second pass reads in the
        // same order.
        std::vector<bool> chosen(static_cast<std::size_t>(EntryCount()), false);
        for (int index = 0; index < EntryCount(); ++index) {
            CheckCancel();
            TZipHeaderInfo &entry = ViewEntry(index);
            // DoAll takes every entry; otherwise selection mode uses the Selected flags and the
            // other modes use the FilesList patterns.
            bool choose = DoAll;
            if (run.selectionMode) {
                choose = choose || entry.Selected;
                // The selection is used up; the test that asked for it has
                // counted it already.
                if (entry.Selected) {
                    entry.Selected = false;
                    --m_selectedCount;
                }
            } else if (!choose) {
                choose = MatchesAnyLine(FilesList, entry.FullName());
            }
            // A folder entry is not chosen unless RecreateDirs is set.
            if (IsFolderEntry(entry) && !RecreateDirs)
                choose = false;
            chosen[static_cast<std::size_t>(index)] = choose;
            if (choose)
                AddDeclaredSize(run.totalBytes, entry.GetUncompressedSize());
            else
                --run.chosenCount;
        }

        bool stopNow = false;
        if (OnStartUnZipInfo)
            OnStartUnZipInfo(*this, run.chosenCount, run.totalBytes, stopNow);
        if (run.chosenCount > 0 && !stopNow) {
            // One extractor serves the whole run; it gets the cancel check and a volume switcher
            // that is empty for single-file archives.
            TZipEntryExtractor extractor(*this, *m_archive, [this] { CheckCancel(); }, ExtractionVolumes());
            // True only for a memory run whose buffer was empty on entry, where ExtractToBuffer
            // set memoryLimit to -1.
            const bool engineBlock = run.memory && run.memoryLimit < 0;
            for (int index = 0; index < EntryCount(); ++index) {
                if (!DoAll && !chosen[static_cast<std::size_t>(index)])
                    continue;
                const int doneBefore = run.doneCount;
                const TZipHeaderInfo &entry = ViewEntry(index);
                // An entry the writer already tested is reported as passed without reading it
                // again; takenFromAhead counts these.
                if (run.testedAhead && run.testedAhead->Passed(entry, [this] { CheckCancel(); })) {
                    extractor.ReportPassed(index, entry, run);
                    ++run.takenFromAhead;
                } else {
                    extractor.Extract(index, entry, run);
                }
                // A block the engine allocated holds only finished entries.
                if (engineBlock && run.doneCount == doneBefore)
                    run.memory->clear();
            }
        }
    } catch (...) {
        // Restores the sort mode and pattern list before the cancel or error goes on to the
        // caller.
        finish();
        throw;
    }
    finish();
    return run.doneCount;
}

int TZipReader::ExtractFiles()
{
    // Extracts by DoAll or the FilesList patterns, not by the selection flags.
    LoadArchiveDirectory();
    return ExtractIntoDestDir(false);
}

// Matches whole names instead of patterns: every entry's selection is overwritten, set only when
// its comparable name is among the wanted ones, so "a/b.txt" selects the entry "A\B.TXT".
int TZipReader::ExtractNamedFiles(const QStringList &names)
{
    LoadArchiveDirectory();
    QSet<QString> wanted;
    for (const QString &name : names)
        wanted.insert(ComparableName(name));
    for (int index = 0; index < EntryCount(); ++index)
        SetEntrySelected(index, wanted.contains(ComparableName(EntryFullPath(index))));
    return ExtractIntoDestDir(true);
}

int TZipReader::ExtractIntoDestDir(bool selectionMode)
{
    const BusyScope busy(*this);
    const ArchiveUse use(*this);
    OpenArchiveStream();
    TExtractRun run;
    run.target = TExtractTarget::Files;
    run.selectionMode = selectionMode;
    const int done = ExtractSelected(run);
    // Leaves no cancel pending for the next operation.
    m_cancel = false;
    // A test of such an archive fails; once the entries that could be read
    // are in place, the extraction says so too.
    if (m_incomplete)
        throw EIncompleteZip(ZipText(ZS_IncompleteZip));
    if (m_inconsistent)
        throw EBadZipFile(ZipText(ZS_NotAValidZip));
    return done;
}

int TZipReader::ExtractToStream(const QString &name, TStream *stream)
{
    // A blank name or null stream returns 0 before any state is touched.
    if (name.trimmed().isEmpty() || !stream)
        return 0;
    const BusyScope busy(*this);
    m_cancel = false;
    const ArchiveUse use(*this);
    OpenArchiveStream();
    // The name becomes the only pattern, so each entry it matches is written to the same stream.
    FilesList = QStringList{name};
    TExtractRun run;
    run.target = TExtractTarget::Stream;
    run.stream = stream;
    const int done = ExtractSelected(run);
    m_cancel = false;
    return done;
}

// Captures this, so the returned function is usable only while the reader lives.
std::function<TStream &(int disk)> TZipReader::ExtractionVolumes()
{
    if (m_multiMode == mmNone)
        return {};
    return [this](int disk) -> TStream & {
        // Switches volumes only when another disk is asked for or the archive stream is closed;
        // otherwise the open stream is reused.
        if (disk != m_currentVolume || !m_archive)
            GetNextDisk(disk + 1);
        return *m_archive;
    };
}

// Unencrypted entries pass without reading; encrypted ones are checked by an extractor on the open
// archive.
bool TZipReader::EntryPasswordPasses(int index)
{
    const BusyScope busy(*this);
    const ArchiveUse use(*this);
    OpenArchiveStream();
    const TZipHeaderInfo &entry = ViewEntry(index);
    if (!entry.IsEncrypted())
        return true;
    TZipEntryExtractor extractor(*this, *m_archive, [this] { CheckCancel(); }, ExtractionVolumes());
    return extractor.PasswordPasses(entry);
}

int TZipReader::ExtractIndexToStream(int index, TStream *stream)
{
    if (!stream)
        return 0;
    const BusyScope busy(*this);
    m_cancel = false;
    const ArchiveUse use(*this);
    OpenArchiveStream();
    // Selection mode consumes this flag during the run.
    SetEntrySelected(index, true);
    TExtractRun run;
    run.target = TExtractTarget::Stream;
    run.stream = stream;
    run.selectionMode = true;
    const int done = ExtractSelected(run);
    m_cancel = false;
    return done;
}

int TZipReader::ExtractToBuffer(QByteArray &buffer, int index)
{
    return ExtractToBuffer(buffer, index, nullptr);
}

// With index -1 no entry is selected here, so the existing selection or DoAll decides.
int TZipReader::ExtractToBuffer(QByteArray &buffer, int index, TZipTestAhead *testedAhead)
{
    const BusyScope busy(*this);
    const ArchiveUse use(*this);
    OpenArchiveStream();
    FilesList.clear();
    if (index != -1)
        SetEntrySelected(index, true);
    TExtractRun run;
    run.target = m_testing ? TExtractTarget::Test : TExtractTarget::Memory;
    run.memory = &buffer;
    // An empty buffer gives -1, leaving the block to the engine; otherwise its size is the limit,
    // so a buffer of 4096 bytes gives 4096.
    run.memoryLimit = buffer.isEmpty() ? -1 : buffer.size();
    run.selectionMode = !DoAll;
    run.testedAhead = testedAhead;
    const int done = ExtractSelected(run);
    // Kept so a caller can see how many passes came from the writer's test.
    if (testedAhead)
        m_testedWhileWriting = run.takenFromAhead;
    m_cancel = false;
    return done;
}

// A stored result answers a single-entry test at once; otherwise the run goes to memory with
// testing on, folders counted, and an empty destination so no directory is created.
bool TZipReader::TestEntry(int index)
{
    if (index != -1) {
        const TZipHeaderInfo &entry = ViewEntry(index);
        if (entry.TestState == 1)
            return true;
        if (entry.TestState == 2)
            return false;
    }
    const ValueScope testing(m_testing, true);
    const ValueScope recreateDirs(RecreateDirs, true);
    const ValueScope destDir(m_destDir, QString());

    const ArchiveUse use(*this);
    OpenArchiveStream();
    // What the writer tested counts once, for a test of the whole archive
    // that is still the file it wrote.
    std::unique_ptr<TZipTestAhead> testedAhead;
    // Moved out so the writer's result is used at most once; it is dropped when the file name or
    // password no longer apply.
    if (index == -1 && DoAll) {
        testedAhead = std::move(m_testAhead);
        m_testedWhileWriting = 0;
        if (testedAhead && !testedAhead->Applies(HostFileName(ZipName()), Password))
            testedAhead.reset();
    }
    if (index != -1)
        ViewEntry(index).TestState = 2;
    // Compared after the run, which uses the selection up. A single entry
    // passes only when nothing else that the run took failed.
    const int selected = SelectedCount() + (index != -1 && !EntrySelected(index) ? 1 : 0);
    QByteArray nowhere;
    const int done = ExtractToBuffer(nowhere, index, testedAhead.get());
    // An archive without entries passes a test of all of them.
    bool passed = DoAll ? done >= EntryCount() : done > 0 && done == selected;
    // A test of the whole archive fails on an incomplete or inconsistent directory even when every
    // entry was read.
    if (index == -1 && (m_incomplete || m_inconsistent))
        passed = false;
    if (passed && index != -1)
        ViewEntry(index).TestState = 1;
    return passed;
}

bool TZipReader::TestAllEntries()
{
    // DoAll is true for this test only and is restored afterward.
    const ValueScope doAll(DoAll, true);
    return TestEntry(-1);
}

} // namespace zip
