/*
 * Tests for updating a file's content under an exclusive file lock. Each test starts the file with
 * WriteFileAtomically, changes it through UpdateFileLocked, and reads the result back with
 * ContentOf. UpdateFileLocked hands the current bytes to a callback, writes what the callback
 * returns, and reports failures through a reason string. HeldLock stands in for another updater by
 * taking an flock on its own descriptor, so the same process can block its own updaters. The tests
 * cover parallel updaters, a file replaced while an updater waits, and the failure cases.
 */
#include "platform/AtomicFile.h"
#include "platform/LockedFileUpdate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Gives an empty array when the file cannot be opened, so a missing file compares equal to "".
QByteArray ContentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Raises the number the file holds by one.
bool Increment(const QString &path, QString &reason)
{
    // QByteArray::toInt yields 0 for text that is not a number, so an empty file counts up from 0.
    // The 60 s timeout makes contending updaters wait rather than fail.
    return platform::UpdateFileLocked(
        path, 60s, [](const QByteArray &current) { return std::optional(QByteArray::number(current.toInt() + 1)); },
        reason);
}

// The lock another updater holds on the file, until the object goes.
class HeldLock
{
public:
    // Opens its own descriptor because flock locks belong to the open file description. Updaters
    // in the same process with their own descriptors therefore block on it as a separate process
    // would.
    explicit HeldLock(const QString &path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        // Stays false when the open or the lock fails; the tests assert on it before relying on
        // the lock.
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    bool IsHeld() const { return m_held; }
    // Closing the descriptor drops the flock. Setting m_fd to -1 lets the destructor call this
    // again without closing twice.
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    bool m_held = false;
};

// Updaters that run at the same time, each with its own descriptor as
// separate processes have, never lose one another's update.
TEST(LockedFileUpdate, UpdatesAtTheSameTimeEachCount)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Nightly.kep"));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "0"));

    // 8 updaters times 5 rounds must leave exactly "40" in the file; any lost update leaves a
    // smaller number.
    constexpr int Updaters = 8;
    constexpr int Rounds = 5;
    std::vector<std::thread> updaters;
    std::atomic<int> failed{0};
    for (int updater = 0; updater < Updaters; ++updater)
        updaters.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                QString reason;
                if (!Increment(path, reason))
                    ++failed;
            }
        });
    for (std::thread &updater : updaters)
        updater.join();

    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ContentOf(path), QByteArray::number(Updaters * Rounds));
}

// An updater that waited for the lock while the file was replaced (the
// holder's update renamed into place) updates the new file, not the one it
// had opened.
TEST(LockedFileUpdate, AnUpdaterThatWaitedUpdatesTheFileThatReplacedTheOldOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Nightly.kep"));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "1"));
    HeldLock holder(path);
    ASSERT_TRUE(holder.IsHeld());

    bool updated = false;
    QString reason;
    std::thread waiting([&] { updated = Increment(path, reason); });
    // Gives the thread time to open the old file and block on its lock before the file is replaced
    // under it.
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(platform::WriteFileAtomically(path, "41"));
    holder.Release();
    waiting.join();

    EXPECT_TRUE(updated) << reason.toStdString();
    // 41 + 1; if the updater had used the file it first opened, the result would be "2".
    EXPECT_EQ(ContentOf(path), "42");
}

TEST(LockedFileUpdate, AFileThatCannotBeUpdatedStaysAsItWasAndTheReasonNamesNoPath)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Nightly.kep"));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "7"));

    QString reason;
    // The reason carries only the system error text, and the failed update must not create the
    // missing file.
    EXPECT_FALSE(Increment(folder.filePath(QStringLiteral("Missing.kep")), reason));
    EXPECT_EQ(reason.toStdString(), "No such file or directory");
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Missing.kep"))));

    {
        HeldLock holder(path);
        ASSERT_TRUE(holder.IsHeld());
        reason.clear();
        EXPECT_FALSE(platform::UpdateFileLocked(
            path, 300ms, [](const QByteArray &) { return std::optional<QByteArray>("changed"); }, reason));
        // The 300 ms timeout is reported in seconds: 300 / 1000 gives "0.3".
        EXPECT_EQ(reason.toStdString(), "another program kept it locked for 0.3 seconds");
    }

    reason.clear();
    // A callback that returns nullopt writes nothing, yet the call still succeeds and the content
    // stays "7".
    EXPECT_TRUE(platform::UpdateFileLocked(
        path, 60s, [](const QByteArray &) { return std::optional<QByteArray>(); }, reason));
    EXPECT_EQ(ContentOf(path), "7");
}

} // namespace
