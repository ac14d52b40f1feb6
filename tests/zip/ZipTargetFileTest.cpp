/*
 * Tests TTargetFolders::Create and TTargetFile, once with unnamed temporary files allowed and once
 * without. New content goes to a temporary file and replaces the destination only on Commit. An
 * object dropped before Commit leaves the old file and nothing else behind. Existing folders and
 * files are matched whatever their case. Symbolic links in the path refuse the target, and a link
 * in the file's own place is replaced rather than written through.
 */
#include "zip/ZipTargetFile.h"

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

using namespace zip;

namespace {

// Returns "<missing>" rather than an empty array when the file cannot be opened, so a missing file
// is never mistaken for an empty one.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Covers the text's bytes up to, but not including, its terminating NUL.
std::span<const std::uint8_t> Bytes(const char *text)
{
    return {reinterpret_cast<const std::uint8_t *>(text), std::strlen(text)};
}

// Whether temporary files are unnamed until they are complete (else as on a
// file system without them).
class TargetFileTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // This setting outlives the fixture, so TearDown sets it back to true after each test.
        platform::SetUnnamedFilesAllowed(GetParam());
        ASSERT_TRUE(m_temp.isValid());
        m_dest = m_temp.filePath("dest");
        m_outside = m_temp.filePath("outside");
        ASSERT_TRUE(QDir().mkpath(m_dest) && QDir().mkpath(m_outside));
    }
    void TearDown() override { platform::SetUnnamedFilesAllowed(true); }

    QStringList Leftovers(const QString &folder) const
    {
        // Hidden entries are listed too, so a leftover temporary file is counted whatever its
        // name.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_temp;
    TTargetFolders m_folders;
    QString m_dest;
    QString m_outside;
};

} // namespace

TEST_P(TargetFileTest, NewDataReplacesTheOldFileOnlyOnCommit)
{
    QDir(m_dest).mkpath("Mail");
    Write(m_dest + "/Mail/outlook.pst", "old");
    QString error;

    {
        // The inner block ends without Commit, so the target is destroyed unfinished before the
        // checks below run.
        std::optional<TTargetFile> failed =
            m_folders.Create(m_dest, {"mail", "Outlook.PST"}, error);
        ASSERT_TRUE(failed) << error.toStdString();
        ASSERT_TRUE(failed->Write(Bytes("half")));
    } // dropped, as after a failed check
    EXPECT_EQ(Read(m_dest + "/Mail/outlook.pst"), "old");
    EXPECT_EQ(Leftovers(m_dest + "/Mail"), QStringList{"outlook.pst"});

    std::optional<TTargetFile> target = m_folders.Create(m_dest, {"mail", "Outlook.PST"}, error);
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->Write(Bytes("new data")));
    EXPECT_EQ(Read(m_dest + "/Mail/outlook.pst"), "old") << "kept until the new one is complete";
    // With unnamed temporaries only outlook.pst is listed. Otherwise the named temporary file
    // beside it makes two entries.
    EXPECT_EQ(Leftovers(m_dest + "/Mail").size(), GetParam() ? 1 : 2)
        << "a named temporary file beside it only where unnamed ones are not to be had";
    ASSERT_TRUE(target->Commit(true));
    EXPECT_EQ(target->Path(), m_dest + "/Mail/outlook.pst") << "existing names reused, any case";
    EXPECT_EQ(Read(m_dest + "/Mail/outlook.pst"), "new data");
    EXPECT_EQ(Leftovers(m_dest + "/Mail"), QStringList{"outlook.pst"});

    std::optional<TTargetFile> nested = m_folders.Create(m_dest, {"a", "b", "c.txt"}, error);
    ASSERT_TRUE(nested && nested->Write(Bytes("x")));
    // a/b was just created, so it holds only the named temporary file, if there is one.
    EXPECT_EQ(Leftovers(m_dest + "/a/b").size(), GetParam() ? 0 : 1);
    ASSERT_TRUE(nested->Commit(false));
    EXPECT_EQ(Read(m_dest + "/a/b/c.txt"), "x");
    EXPECT_EQ(Leftovers(m_dest + "/a/b"), QStringList{"c.txt"});
}

TEST_P(TargetFileTest, SymbolicLinksAreNeverFollowed)
{
    Write(m_outside + "/victim.txt", "precious");
    ASSERT_TRUE(QFile::link(m_outside, m_dest + "/linkdir"));
    ASSERT_TRUE(QFile::link(m_outside + "/victim.txt", m_dest + "/link.txt"));
    QString error;

    // The link to the outside folder is refused as a path component, even when spelled in upper
    // case, and the refusal sets an error message.
    EXPECT_FALSE(m_folders.Create(m_dest, {"linkdir", "victim.txt"}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(m_folders.Create(m_dest, {"LINKDIR", "sub", "new.txt"}, error));
    EXPECT_EQ(Leftovers(m_outside), QStringList{"victim.txt"});

    // A link in the file's place is replaced, not written through.
    std::optional<TTargetFile> target = m_folders.Create(m_dest, {"link.txt"}, error);
    ASSERT_TRUE(target && target->Write(Bytes("entry")) && target->Commit(false));
    EXPECT_EQ(Read(m_outside + "/victim.txt"), "precious");
    EXPECT_FALSE(QFileInfo(m_dest + "/link.txt").isSymLink());
    EXPECT_EQ(Read(m_dest + "/link.txt"), "entry");
}

INSTANTIATE_TEST_SUITE_P(Temporaries, TargetFileTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "Unnamed" : "Named";
                         });
