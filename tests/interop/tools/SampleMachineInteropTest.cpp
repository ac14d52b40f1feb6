/*
 * Checks a sample machine prefix against real Wine. The suite builds one fixtures::SampleMachine
 * in SetUpTestSuite, shares it with both tests through s_machine, and destroys it in
 * TearDownTestSuite. Each test runs Wine's reg tool through WineRunner and skips itself when Wine
 * cannot start. The first test reads back the profiles, the Outlook app path and one account
 * value. The second measures the prefix with FolderSize before and after a query, to show that the
 * run leaves the prefix nearly as it was.
 */
#include "fixtures/SampleMachine.h"
#include "fixtures/WineRunner.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fixtures::WineRunner;

// reg query takes the short hive name, but its output names the hive in full, so the expected
// lines spell out HKEY_CURRENT_USER.
const QString Profiles = "HKCU\\" + QString::fromUtf16(samplemachine::ProfilesKey);

qint64 FolderSize(const QString &folder)
{
    qint64 size = 0;
    // Hidden and system files count as well, and subfolders are walked, so a file Wine adds
    // anywhere in the prefix shows in the total. A missing folder yields 0.
    for (QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         files.hasNext();)
        size += files.nextFileInfo().size();
    return size;
}

class SampleMachineInWine : public testing::Test
{
protected:
    // One machine serves the whole suite, built once before the first test.
    static void SetUpTestSuite() { s_machine = std::make_unique<fixtures::SampleMachine>(); }
    static void TearDownTestSuite() { s_machine.reset(); }

    // Valid only between SetUpTestSuite and TearDownTestSuite, while s_machine holds a machine.
    static QString PrefixPath() { return s_machine->Prefix().Path(); }

    static inline std::unique_ptr<fixtures::SampleMachine> s_machine;
};

// Real Wine reads the registry the builder wrote through our store.
TEST_F(SampleMachineInWine, RegQueryFindsTheProfilesAndOutlook)
{
    const WineRunner::Result listed = WineRunner::Wine({"reg", "query", Profiles});
    if (!listed.started)
        GTEST_SKIP() << "Wine cannot start here";
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    // Splitting on an optional carriage return lets the whole-line matches below work with both
    // CRLF and LF line ends.
    const QStringList lines = listed.output.split(QRegularExpression("\r?\n"));
    // Each profile must appear as an exact subkey line, not merely as part of some other line.
    for (const QString profile : {"\\Outlook", "\\Work", "\\AvastPst1"})
        EXPECT_TRUE(lines.contains("HKEY_CURRENT_USER\\" + QString::fromUtf16(samplemachine::ProfilesKey) + profile))
            << listed.output.toStdString();
    EXPECT_TRUE(listed.output.contains("DefaultProfile    REG_SZ    Outlook")) << listed.output.toStdString();

    // /ve asks for the key's default value, which must hold the executable path.
    const WineRunner::Result appPath = WineRunner::Wine(
        {"reg", "query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE", "/ve"});
    ASSERT_EQ(appPath.exitCode, 0) << appPath.output.toStdString();
    EXPECT_TRUE(appPath.output.contains(QString::fromUtf16(samplemachine::OutlookExePath))) << appPath.output.toStdString();

    const WineRunner::Result account = WineRunner::Wine(
        {"reg", "query", Profiles + "\\Outlook\\" + QString::fromUtf16(samplemachine::AccountsSection) + "\\00000003",
         "/v", "MAPI Provider"});
    // The account subkey's MAPI Provider value must come back as a DWORD of 5.
    EXPECT_TRUE(account.output.contains("REG_DWORD    0x5")) << account.output.toStdString();
}

// The README's check reads the machine as it is: Wine neither updates the
// prefix (which fills it with hundreds of megabytes of system files) nor
// complains about it; only its registry files gain Wine's own keys.
TEST_F(SampleMachineInWine, RegQueryLeavesTheMachineAsItWas)
{
    const qint64 before = FolderSize(PrefixPath());
    const WineRunner::Result listed = WineRunner::Wine({"reg", "query", Profiles});
    if (!listed.started)
        GTEST_SKIP() << "Wine cannot start here";
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    EXPECT_TRUE(listed.output.contains("HKEY_CURRENT_USER\\" + QString::fromUtf16(samplemachine::ProfilesKey)
                                       + "\\Outlook"))
        << listed.output.toStdString();
    EXPECT_FALSE(listed.output.contains("has been updated")) << listed.output.toStdString();

    const qint64 after = FolderSize(PrefixPath());
    // 256 KiB (262144 bytes) leaves room for the keys Wine adds to its registry files, far below
    // the growth of a prefix update.
    EXPECT_LT(after - before, 256 * 1024) << "from " << before << " to " << after << " bytes";
    // The stamp must still read disable after the run. A missing stamp fails the test outright.
    QFile stamp(PrefixPath() + "/.update-timestamp");
    ASSERT_TRUE(stamp.open(QIODevice::ReadOnly));
    EXPECT_EQ(stamp.readAll(), "disable\n");
}

} // namespace
