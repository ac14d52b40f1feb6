/*
 * Checks that a later write or scratch creation of the same kind in the same place removes the
 * temporary files and folders a killed process left. Those of a process still running, of another
 * target or of another name form stay. Each writer is a separate process started through
 * KilledWriter, which pauses while holding its file until the test kills it. Further tests cover
 * an exit in the middle of a write, a folder that cannot be made and the random name part.
 */
#include "platform/RegistryStore.h"
#include "platform/TemporaryFiles.h"

#include "fixtures/KilledWriter.h"
#include "fixtures/TemporaryPrefix.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::RegistryStore;
using platform::RegistryValue;
using platform::RootKey;

// Lists files, hidden ones included since replacement parts start with a dot, sorted by name.
QStringList Hidden(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Starts a writer process in the given mode and expects it to have paused with its file in place;
// its output is shown on failure.
std::unique_ptr<fixtures::KilledWriter> StartWriter(const QString &mode, const QString &path)
{
    auto writer = std::make_unique<fixtures::KilledWriter>(QStringLiteral(TEMPORARY_WRITER_PROCESS),
                                                           QStringList{mode, path});
    EXPECT_TRUE(writer->Paused()) << writer->Output().toStdString();
    return writer;
}

TEST(KilledRun, RegistryWritesRemoveTheReplacementsOfKilledSavesAndLeaveLiveOnes)
{
    fixtures::TemporaryPrefix prefix;
    RegistryStore store;
    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, "K", "first", RegistryValue::FromDword(1)));
    // One live and two killed writers leave two half-written replacements of user.reg and one of
    // system.reg; the live one is still held by its process.
    const std::unique_ptr<fixtures::KilledWriter> live = StartWriter(QStringLiteral("replace"), prefix.HostPath("user.reg"));
    StartWriter(QStringLiteral("replace"), prefix.HostPath("user.reg"))->Kill();
    StartWriter(QStringLiteral("replace"), prefix.HostPath("system.reg"))->Kill();
    ASSERT_EQ(Hidden(prefix.Path(), ".~user.reg.*.part").size(), 2);

    // This save of user.reg removes only the killed writer's part for that same target.
    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, "K", "second", RegistryValue::FromDword(2)))
        << store.LastError().toStdString();

    EXPECT_EQ(Hidden(prefix.Path(), ".~user.reg.*.part").size(), 1) << "the live writer's file stays";
    EXPECT_EQ(Hidden(prefix.Path(), ".~system.reg.*.part").size(), 1) << "another target's file waits for its own next save";
    live->Kill();
    // Once the live writer is killed, the next save sweeps its part as well, leaving no .~user.reg
    // file at all.
    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, "K", "third", RegistryValue::FromDword(3)));
    EXPECT_TRUE(Hidden(prefix.Path(), ".~user.reg.*").isEmpty());

    // A new store reads the values back; all three are there, so no half-written replacement ever
    // took the place of user.reg.
    RegistryStore fresh;
    for (const auto &[name, value] : {std::pair{"first", 1u}, {"second", 2u}, {"third", 3u}})
        EXPECT_EQ(fresh.ReadValue(RootKey::CurrentUser, "K", name), RegistryValue::FromDword(value)) << name;
}

TEST(KilledRun, AScratchFileRemovesTheStaleOnesOfItsFormInItsFolder)
{
    QTemporaryDir folder;
    // Three ZQZ files to start with: the live writer's, the killed writer's and a foreign one
    // named outside the writers' form.
    const std::unique_ptr<fixtures::KilledWriter> live = StartWriter(QStringLiteral("scratch"), folder.path());
    StartWriter(QStringLiteral("scratch"), folder.path())->Kill();
    QFile other(folder.filePath(QStringLiteral("ZQZ-someone-else.tmp")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_EQ(Hidden(folder.path(), "ZQZ*.tmp").size(), 3);

    QString error;
    {
        const std::optional<platform::TScratchFile> scratch =
            platform::TScratchFile::Create(folder.path(), "ZQZ", ".tmp", error);
        ASSERT_TRUE(scratch) << error.toStdString();
        EXPECT_EQ(Hidden(folder.path(), "ZQZ*.tmp").size(), 3) << "the live one, the foreign one and the new one";
        EXPECT_TRUE(QFile::exists(scratch->Path()));
    }
    // The scratch file went when it left scope; the killed writer's file had already been swept by
    // its creation.
    EXPECT_EQ(Hidden(folder.path(), "ZQZ*.tmp").size(), 2);
    live->Kill();
    // The optional made here is destroyed at the end of the statement, so its file goes again and
    // only the foreign file remains.
    ASSERT_TRUE(platform::TScratchFile::Create(folder.path(), "ZQZ", ".tmp", error));
    EXPECT_EQ(Hidden(folder.path(), "ZQZ*.tmp"), QStringList({"ZQZ-someone-else.tmp"}));
}

// Lists directories, hidden ones included, without '.' and '..', sorted by name.
QStringList Folders(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A run's scratch folder goes with its content when the run ends; one that
// a killed run left is swept, with its content, by the next run in the same
// place, while a live run's folder and folders of other forms stay.
TEST(KilledRun, AScratchFolderRemovesTheStaleOnesOfItsFormWithTheirContent)
{
    QTemporaryDir folder;
    const std::unique_ptr<fixtures::KilledWriter> live = StartWriter(QStringLiteral("scratch-folder"), folder.path());
    StartWriter(QStringLiteral("scratch-folder"), folder.path())->Kill();
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("ZQF.someone-else/kept")));
    ASSERT_EQ(Folders(folder.path(), "ZQF.*").size(), 3);

    QString error;
    QString made;
    {
        const std::optional<platform::TScratchFolder> scratch =
            platform::TScratchFolder::Create(folder.path(), "ZQF.", error);
        ASSERT_TRUE(scratch) << error.toStdString();
        // The path is kept so that the folder's removal, inner files and all, can be checked after
        // the scope.
        made = scratch->Path();
        EXPECT_EQ(Folders(folder.path(), "ZQF.*").size(), 3) << "the live one, the foreign one and the new one";
        ASSERT_TRUE(QDir(made).mkpath(QStringLiteral("inner")));
        QFile file(made + QStringLiteral("/inner/export.reg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(Folders(folder.path(), "ZQF.*").size(), 2);
    live->Kill();
    // With the live writer dead, this creation sweeps its folder; the new folder itself goes at
    // the end of the statement, and the foreign folder keeps its content.
    ASSERT_TRUE(platform::TScratchFolder::Create(folder.path(), "ZQF.", error));
    EXPECT_EQ(Folders(folder.path(), "ZQF.*"), QStringList({"ZQF.someone-else"}));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("ZQF.someone-else/kept"))));
}

// The parent path names a plain file, so the folder cannot be made, and the error text must name
// that path.
TEST(TemporaryFiles, AScratchFolderThatCannotBeMadeSaysWhy)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Temp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    EXPECT_FALSE(platform::TScratchFolder::Create(file.fileName(), "ZQF.", error));
    EXPECT_TRUE(error.contains(file.fileName())) << error.toStdString();
}

// A library may end the process by exit() in the middle of a write (Qt
// does when the connection to the display breaks): the temporary files go
// all the same. During a run the process ends as the run says instead.
TEST(KilledRun, AnExitWhileWritingRemovesTheTemporaryFiles)
{
    struct Case
    {
        const char *mode;
        int status;
        QByteArray errorOutput;
    };
    // A plain exit ends with 1 and prints nothing; within a run, the run's message and code 6 take
    // its place.
    for (const Case &c : {Case{"exit", 1, ""}, Case{"exit-in-run", 6, "cut short\n"}}) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir folder;
        QProcess writer;
        writer.start(QStringLiteral(TEMPORARY_WRITER_PROCESS), {QString::fromLatin1(c.mode), folder.path()});
        ASSERT_TRUE(writer.waitForFinished(120000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), c.status);
        EXPECT_EQ(writer.readAllStandardError(), c.errorOutput);
        // Neither the half-written replacement of target nor the open scratch file is left behind.
        EXPECT_EQ(Hidden(folder.path(), "*"), QStringList());
    }
}

TEST(TemporaryFiles, RandomNamePartsAreTwelveHexDigits)
{
    for (int i = 0; i < 100; ++i) {
        const QByteArray part = platform::RandomNamePart();
        EXPECT_EQ(part.size(), 12);
        EXPECT_TRUE(platform::IsRandomNamePart(part)) << part.constData();
    }
    // Five strings not of that form are rejected, among them an empty one, a thirteen-digit one
    // and one holding G.
    for (const char *other : {"", "0123456789abc", "12G4", "ABCDEF", "zip"})
        EXPECT_FALSE(platform::IsRandomNamePart(other)) << other;
}

} // namespace
