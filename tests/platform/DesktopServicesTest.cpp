/*
 * Tests the desktop helpers behind a temporary prefix whose drive_c folder stands for C:.
 * MoveToTrash must put files in the trash under the data folder or fail with the file left in
 * place, and the shell helpers must turn URLs, mail addresses and C: paths into targets for the
 * opener, reporting a missing target or a missing opener.
 */
#include "fixtures/ScopedEnvironment.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/Prefix.h"
#include "platform/RecycleBin.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RecycleBin, MovesToTheTrashOrFailsLeavingTheFile)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/old.pst", "data");
    QString error;
    ASSERT_TRUE(platform::MoveToTrash(prefix.HostPath("drive_c/old.pst"), &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(prefix.HostPath("drive_c/old.pst")));
    // The trash's files folder holds the moved file under its own name.
    EXPECT_EQ(QDir(prefix.DataHome() + "/Trash/files").entryList(QDir::Files), QStringList{"old.pst"});

    prefix.WithFile("drive_c/folder/inner.txt");
    EXPECT_TRUE(platform::MoveToTrash(prefix.HostPath("drive_c/folder/"))) << "a trailing slash is no obstacle";

    // A missing file fails, and the error names it.
    EXPECT_FALSE(platform::MoveToTrash(prefix.HostPath("drive_c/missing.pst"), &error));
    EXPECT_TRUE(error.contains("missing.pst"));
}

// Qt says it moved the file when it cannot make the trash folder, and puts
// the file below the working folder instead.
TEST(RecycleBin, WithoutATrashFolderTheFileStaysWhereItIs)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/old.pst", "data").WithFile("blocker");
    // XDG_DATA_HOME points below a regular file, so no trash folder can be made there.
    fixtures::ScopedEnvironment noTrash("XDG_DATA_HOME", prefix.HostPath("blocker/data").toUtf8());
    QTemporaryDir working;
    const QString previous = QDir::currentPath();
    // The working folder is swapped for an empty one to catch a file put below it, and restored
    // right after the call, before any assertion can return early.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    QString error;
    const bool moved = platform::MoveToTrash(prefix.HostPath("drive_c/old.pst"), &error);
    QDir::setCurrent(previous);

    EXPECT_FALSE(moved);
    EXPECT_TRUE(error.contains("old.pst")) << error.toStdString();
    EXPECT_EQ(prefix.ReadFile("drive_c/old.pst"), "data");
    // Nothing may appear in the working folder.
    EXPECT_TRUE(QDir(working.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(Shell, OpensThroughTheInstalledOpener)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/Help.chm");
    QStringList opened;
    // For its lifetime the opener records each target instead of launching anything.
    platform::ScopedShellOpener opener([&](const QString &target) {
        opened << target;
        return true;
    });
    using platform::ShellResult;
    EXPECT_EQ(platform::ShellOpen("https://example.org/update?x=1"), ShellResult::Opened);
    // The C: path matches drive_c/Help.chm despite the different case, and the host path is passed
    // on.
    EXPECT_EQ(platform::ShellOpen("C:\\HELP.CHM"), ShellResult::Opened);
    EXPECT_EQ(platform::SendMailTo("support@example.org"), ShellResult::Opened);
    EXPECT_EQ(platform::ShowHtmlHelp("C:\\help.chm", "options.htm"), ShellResult::Opened);
    // A missing help file never reaches the opener.
    EXPECT_EQ(platform::ShowHtmlHelp("C:\\missing.chm", "options.htm"), ShellResult::TargetMissing);
    EXPECT_EQ(opened, QStringList({"https://example.org/update?x=1", prefix.HostPath("drive_c/Help.chm"),
                                   "mailto:support@example.org", prefix.HostPath("drive_c/Help.chm")}));
}

TEST(Shell, SaysWhenTheDesktopsOpenerIsMissing)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithFile("drive_c/Help.chm");
    const QTemporaryDir emptyBin;
    // With PATH on an empty folder no opener program can be found.
    const fixtures::ScopedEnvironment path("PATH", QFile::encodeName(emptyBin.path()));
    using platform::ShellResult;
    EXPECT_EQ(platform::ShellOpen("https://example.org/"), ShellResult::NoOpener);
    EXPECT_EQ(platform::ShowHtmlHelp("C:\\help.chm", "index.html"), ShellResult::NoOpener);
    // A missing target is reported as such even when no opener exists.
    EXPECT_EQ(platform::ShowHtmlHelp("C:\\missing.chm", "index.html"), ShellResult::TargetMissing);
}

} // namespace
