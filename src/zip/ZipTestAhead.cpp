#include "zip/ZipTestAhead.h"

#include "zip/ZipBufferStream.h"
#include "zip/ZipEntryDecoder.h"
#include "zip/ZipEntryExtractor.h"
#include "zip/ZipReader.h"
#include "zip/ZipTexts.h"

#include <chrono>

namespace zip {

namespace {

// How often a waiting test of the finished archive looks at its own events.
constexpr std::chrono::milliseconds kWaitStep{20};

// Raised on the thread to leave an entry when the tester stops.
struct TStopped
{
};

// The part of the file that holds the entries handed over: reads stop at its
// end, so nothing that is still being written is ever read, not even ahead.
class TWrittenPart final : public TStream
{
public:
    explicit TWrittenPart(TFileStream &file) : m_file(file) {}

    void Extend(qint64 end) { m_end = std::max(m_end, end); }

    qint64 Read(void *buffer, qint64 count) override
    {
        const qint64 wanted = std::min(count, m_end - m_position);
        if (wanted <= 0)
            return 0;
        const qint64 got = m_file.ReadAt(m_position, buffer, wanted);
        m_position += got;
        return got;
    }
    qint64 Write(const void *, qint64) override
    {
        throw EStreamError(QStringLiteral("The archive being tested cannot be written"));
    }
    qint64 Seek(qint64 offset, int origin) override
    {
        switch (origin) {
        case soBeginning: m_position = offset; break;
        case soCurrent: m_position += offset; break;
        case soEnd: m_position = m_end + offset; break;
        default: throw EStreamError(ZipTextFmt(ZS_InvalidSeekOrigin, origin));
        }
        m_position = std::max<qint64>(0, m_position);
        return m_position;
    }
    qint64 Size() override { return m_end; }

private:
    TFileStream &m_file;
    qint64 m_end = 0;
    qint64 m_position = 0;
};

// One read takes the headers and data of many small entries at once.
constexpr int kReadBuffer = 64 * 1024;

// Whether the test of `tested` holds for `entry`: everything a test reads of
// the record is the same.
bool SameEntry(const TZipHeaderInfo &tested, const TZipHeaderInfo &entry)
{
    return entry.DiskNumberStart == tested.DiskNumberStart
           && entry.GetLocalHeaderOffset() == tested.GetLocalHeaderOffset()
           && EntryDataOf(entry) == EntryDataOf(tested) && entry.FullName() == tested.FullName()
           && IsFolderEntry(entry) == IsFolderEntry(tested);
}

} // namespace

TZipTestAhead::TZipTestAhead(const QString &readablePath, QByteArray password)
    : m_file(readablePath, fmOpenRead), m_password(std::move(password)), m_thread([this] { Run(); })
{
}

TZipTestAhead::~TZipTestAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TZipTestAhead::Add(std::vector<TWritten> entries)
{
    if (entries.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        for (TWritten &entry : entries) {
            // The directory holds an AES entry's actual method, as the reader reads it.
            entry.record->CompressionMethod = entry.record->ActualMethod();
            m_byOffset[entry.record->GetLocalHeaderOffset()] = m_items.size();
            m_items.push_back({std::move(entry.record), entry.end, TState::Queued});
        }
    }
    m_changed.notify_all();
}

void TZipTestAhead::Written(const QString &hostPath)
{
    m_written = platform::FileStateOf(hostPath);
}

bool TZipTestAhead::Applies(const QString &hostPath, const QByteArray &password) const
{
    return m_written && password == m_password && platform::FileStateOf(hostPath) == m_written;
}

bool TZipTestAhead::Passed(const TZipHeaderInfo &entry, const std::function<void()> &waiting)
{
    std::unique_lock lock(m_mutex);
    const auto found = m_byOffset.find(entry.GetLocalHeaderOffset());
    if (found == m_byOffset.end())
        return false;
    const TItem &item = m_items[found->second];
    if (!SameEntry(*item.record, entry))
        return false;
    while (item.state == TState::Queued) {
        if (!m_changed.wait_for(lock, kWaitStep, [&] { return item.state != TState::Queued; })) {
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
    return item.state == TState::Passed;
}

void TZipTestAhead::Run()
{
    // A reader of its own, with no events: nothing here reaches the caller.
    TZipReader reader;
    reader.Password = m_password;
    TWrittenPart written(m_file);
    TS_BufferStream archive(written, kReadBuffer);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_next < m_items.size(); });
        if (m_stopping)
            return;
        TItem &item = m_items[m_next];
        written.Extend(m_items.back().end);
        lock.unlock();
        bool passed = false;
        try {
            passed = Test(reader, archive, item);
        } catch (const TStopped &) {
            return;
        } catch (...) {
            // Whatever ended the test here ends it there too, and is reported there.
        }
        lock.lock();
        item.state = passed ? TState::Passed : TState::Failed;
        ++m_next;
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }
}

bool TZipTestAhead::Test(TZipReader &reader, TStream &archive, const TItem &item)
{
    TZipEntryExtractor extractor(reader, archive, [this] {
        if (m_stopping)
            throw TStopped{};
    });
    TExtractRun run;
    run.target = TExtractTarget::Test;
    run.totalBytes = item.record->GetUncompressedSize();
    run.chosenCount = 1;
    extractor.Extract(0, *item.record, run);
    return run.doneCount == 1;
}

} // namespace zip
