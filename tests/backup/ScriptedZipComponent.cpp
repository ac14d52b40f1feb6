/*
 * Plays a scripted ZIP run through the events sink given to SetEvents, without compressing
 * anything. CompressFiles walks the added files, sends each file's scripted outcome as events and
 * records the resulting archive in entries, zipped and entryComments. TestAllEntries and
 * PlayExtraction later replay that archive as test and extraction events, indexing into entries.
 * SetEvents must come before any run, because the playing methods dereference m_events.
 */
#include "ScriptedZipComponent.h"

#include "platform/Paths.h"
#include "zip/ZipExceptions.h"

#include <QFile>

namespace testmodel {

int ScriptedZipComponent::CompressFiles()
{
    // Results of the previous run are dropped, so these fields describe only this run. Clearing
    // cancelRequested keeps an earlier cancel from stopping this run.
    entries.clear();
    zipped.clear();
    entryComments.clear();
    cancelRequested = false;
    // Runs before any script is looked up, so the hook can still change files or their scripts for
    // this run.
    if (beforeWriting)
        beforeWriting();
    // The engine first drops the files it cannot find.
    QStringList list;
    // Files scripted as MissingBeforeRun are reported and left out. Positions and the total count
    // only the rest: with three files and the middle one missing, the total is 2 and the positions
    // are 0 and 1.
    for (const QString &file : std::as_const(m_filesList)) {
        if (ScriptOf(file).outcome == FileScript::Outcome::MissingBeforeRun)
            m_events->HandleNoSuchFile(file);
        else
            list.append(file);
    }
    // The added list is consumed, so FilesList is empty after a run.
    m_filesList.clear();
    bool stop = false;
    m_events->HandleStartZipInfo(int(list.size()), 0, stop);
    int begun = 0;
    for (int position = 0; position < list.size(); ++position) {
        const QString &file = list[position];
        // begun counts files that reached their begin event, including vanished and skipped ones.
        // With cancelAfter = 2, the hook runs before the third file, and the check below throws if
        // the hook called RequestCancel.
        if (cancelAfter && begun == *cancelAfter && onCancelPoint)
            onCancelPoint();
        if (cancelRequested)
            throw zip::EUserCanceled(QStringLiteral("User canceled"));
        // Checked after the cancel, so a requested cancel wins when both counts match. failure is
        // called without a test, so it must be set whenever failAfter is.
        if (failAfter && begun == *failAfter)
            failure();
        ++begun;
        m_events->HandleBeginZipFile(file, position);
        const FileScript script = ScriptOf(file);
        // Vanished and skipped files count as begun, but they get no entry, no zipped item and no
        // percent event.
        if (script.outcome == FileScript::Outcome::VanishesWhileZipping) {
            m_events->HandleNoSuchFile(file);
            continue;
        }
        if (script.outcome == FileScript::Outcome::Skipped) {
            bool retry = false;
            m_events->HandleSkippingFile(zip::srFileOpenError, file, -1, retry);
            continue;
        }
        zip::TZipHeaderInfo header;
        header.SetUncompressedSize(script.size);
        // Keeps the text after the last backslash. With no backslash, lastIndexOf gives -1 and the
        // whole path stays: "C:\dir\a.pst" gives "a.pst".
        header.SetEntryName(file.mid(file.lastIndexOf(u'\\') + 1));
        bool skip = false;
        m_events->HandleStartZip(file, header, skip);
        // The compressed size reported is half the scripted size, so 100 gives 50.
        m_events->HandleEndZip(file, script.size, script.size / 2, 0);
        // With 4 found files, the second one reports 100*2/4 = 50.
        m_events->HandleTotalPercentDone(100 * (position + 1) / int(list.size()));
        zipped.append(file);
        entryComments.insert(header.FullName(), header.EntryComment());
        // A dropped entry still counts in zipped and in the returned count; only the archive lacks
        // it.
        if (!dropEntries.contains(header.FullName()))
            entries.push_back({header.FullName(), script.archivedSize.value_or(script.size)});
    }
    m_events->HandleZipComplete(int(zipped.size()));
    // The archive file, so that a caller can put it in place; its content is not played.
    if (!m_zipName.isEmpty()) {
        QFile archive(platform::HostPath(m_zipName));
        if (archive.open(QIODevice::WriteOnly))
            archive.write(archiveComment);
    }
    return int(zipped.size());
}

bool ScriptedZipComponent::TestAllEntries()
{
    bool passed = true;
    bool stop = false;
    m_events->HandleStartUnZipInfo(int(entries.size()), 0, stop);
    for (int index = 0; index < int(entries.size()); ++index) {
        QString name;
        bool skip = false;
        m_events->HandleStartUnZip(index, name, skip);
        // passed stays false once an entry fails, but the loop goes on, so every entry gets its
        // start and end events.
        if (badCrcEntries.contains(entries[std::size_t(index)].path)) {
            m_events->HandleBadCRC(1, 2, index);
            passed = false;
        }
        m_events->HandleEndUnZip(index, name);
    }
    m_events->HandleUnZipComplete(int(entries.size()));
    return passed;
}

int ScriptedZipComponent::ExtractFiles()
{
    if (!extraction)
        return 0;
    PlayExtraction(*extraction);
    // Counts every requested index, including those a handler skipped.
    return int(extraction->size());
}

void ScriptedZipComponent::PlayExtraction(const std::vector<int> &indices)
{
    bool stop = false;
    m_events->HandleStartUnZipInfo(int(indices.size()), 0, stop);
    for (const int index : indices) {
        // Indices are used unchecked, so each must be within entries.
        QString name = QStringLiteral("C:\\default\\") + entries[std::size_t(index)].path;
        bool skip = false;
        m_events->HandleStartUnZip(index, name, skip);
        // Skipping suppresses only this entry's end event; the complete count stays the number of
        // requested indices.
        if (!skip)
            m_events->HandleEndUnZip(index, name);
    }
    m_events->HandleUnZipComplete(int(indices.size()));
}

} // namespace testmodel
