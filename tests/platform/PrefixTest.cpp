/*
 * Tests for EnsurePrefix and IsPrefixSettingAbsolute, which check and create the Wine prefix.
 * TemporaryPrefix points the code at a temporary folder, and ScopedEnvironment sets or clears
 * WINEPREFIX for the length of a scope. A missing or empty folder is filled with a minimal prefix.
 * A folder that already has content is left alone. A WINEPREFIX that is not absolute is refused.
 */
#include "fixtures/ScopedEnvironment.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/Prefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixtures::TemporaryPrefix;

// What Wine needs of a prefix, and what the program's start reads from it.
void ExpectMinimalPrefix(const TemporaryPrefix &prefix)
{
    // c: has to link to drive_c and z: to the host root for the drive mapping to work.
    EXPECT_EQ(QFileInfo(prefix.HostPath("dosdevices/c:")).symLinkTarget(), QFileInfo(prefix.HostPath("drive_c")).absoluteFilePath());
    EXPECT_EQ(QFileInfo(prefix.HostPath("dosdevices/z:")).symLinkTarget(), "/");
    EXPECT_TRUE(QFileInfo(prefix.HostPath("drive_c/users/" + platform::LoginName() + "/Documents")).isDir());
    EXPECT_TRUE(prefix.ReadFile("user.reg").startsWith("WINE REGISTRY Version 2"));
    EXPECT_TRUE(prefix.ReadFile("system.reg").contains("\"ProductName\"=\"Microsoft Windows 7\""));
}

TEST(Prefix, AMissingOrEmptyFolderBecomesAMinimalPrefix)
{
    // Runs once with no folder at all and once with an empty folder; both must end up the same.
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "empty folder" : "missing folder");
        TemporaryPrefix prefix(TemporaryPrefix::Creation::Missing);
        if (folderExists)
            ASSERT_TRUE(QDir().mkpath(prefix.Path()));
        QString error;
        ASSERT_TRUE(platform::EnsurePrefix(&error)) << error.toStdString();
        ExpectMinimalPrefix(prefix);
    }
}

TEST(Prefix, AFolderWithContentIsLeftAsItIs)
{
    TemporaryPrefix prefix(TemporaryPrefix::Creation::Missing);
    prefix.WithFile("notes.txt", "mine");
    // Succeeds even though the folder holds no prefix files; it only has to add nothing.
    EXPECT_TRUE(platform::EnsurePrefix());
    EXPECT_EQ(QDir(prefix.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"notes.txt"});
}

TEST(Prefix, ARelativeOrEmptyWinePrefixIsRefusedAsWineRefusesIt)
{
    QTemporaryDir workingFolder;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workingFolder.path()));
    // "~/rel" counts as relative because the tilde is not expanded, and an empty setting is
    // refused too.
    for (const char *setting : {"rel", "./rel", "~/rel", ""}) {
        SCOPED_TRACE(setting);
        const fixtures::ScopedEnvironment variable("WINEPREFIX", QByteArray(setting));
        EXPECT_FALSE(platform::IsPrefixSettingAbsolute());
        QString error;
        EXPECT_FALSE(platform::EnsurePrefix(&error));
        EXPECT_TRUE(error.contains("not an absolute path")) << error.toStdString();
    }
    QDir::setCurrent(previous);
    // Checks that no refused setting made anything in the working folder, where a relative path
    // would have landed.
    EXPECT_TRUE(QDir(workingFolder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const fixtures::ScopedEnvironment unset("WINEPREFIX", std::nullopt);
    // With WINEPREFIX unset, the default location counts as absolute.
    EXPECT_TRUE(platform::IsPrefixSettingAbsolute()) << "without WINEPREFIX, ~/.wine is used";
}

} // namespace
