#pragma once

// Tests the entries of an archive while it is written: each entry, once all
// of its bytes are in the file, is read back from the file and tested on a
// thread of its own, as the test of the finished archive tests it but
// without events. That test then takes an entry that passed here instead of
// reading it again, as long as the archive is still the file written and its
// directory describes the entry as it was tested; every other entry it tests
// itself, so each failure is found and reported there as before.
//
// Only the records wait here, never data: the thread reads one entry at a
// time with the memory of an ordinary test, and never beyond the entries
// handed over.

#include "platform/FileState.h"
#include "zip/ZipRecords.h"
#include "zip/ZipStream.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zip {

class TZipReader;

class TZipTestAhead
{
public:
    // `readablePath`: a host path of the archive being written; `password`:
    // the one its entries are encrypted with. Raises EFOpenError when the
    // file cannot be opened for reading.
    TZipTestAhead(const QString &readablePath, QByteArray password);
    // Stops before the next block it would read; what it did not test is
    // left to the test of the finished archive.
    ~TZipTestAhead();
    TZipTestAhead(const TZipTestAhead &) = delete;
    TZipTestAhead &operator=(const TZipTestAhead &) = delete;

    // An entry written: its record as the directory will describe it, and
    // where its bytes end.
    struct TWritten
    {
        std::unique_ptr<TZipHeaderInfo> record;
        qint64 end = 0;
    };
    // Entries whose bytes all lie in the file, none of which change any more,
    // in the order written.
    void Add(std::vector<TWritten> entries);

    // The archive is complete and in place under `hostPath`.
    void Written(const QString &hostPath);
    // Whether the file at `hostPath` is still the archive as written, and
    // the test of it uses the password the entries were tested with.
    bool Applies(const QString &hostPath, const QByteArray &password) const;

    // Whether `entry`, as the finished archive's directory holds it, passed
    // here. Waits while it is still to be tested, calling `waiting` between
    // looks; what `waiting` raises ends the wait.
    bool Passed(const TZipHeaderInfo &entry, const std::function<void()> &waiting);

private:
    enum class TState { Queued, Passed, Failed };
    struct TItem
    {
        std::unique_ptr<TZipHeaderInfo> record;
        qint64 end = 0;
        TState state = TState::Queued;
    };

    void Run();
    bool Test(TZipReader &reader, TStream &archive, const TItem &item);

    TFileStream m_file;
    const QByteArray m_password;
    std::optional<platform::TFileState> m_written;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // In the order handed over; a deque keeps each item in place as it grows.
    std::deque<TItem> m_items;
    std::unordered_map<qint64, std::size_t> m_byOffset;
    std::size_t m_next = 0; // the first item not tested yet
    std::atomic<bool> m_stopping{false};
    std::thread m_thread; // last: starts when everything else is in place
};

} // namespace zip
