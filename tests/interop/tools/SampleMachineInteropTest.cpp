#include "fixtures/SampleMachine.h"
#include "fixtures/WineRunner.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using fixtures::WineRunner;

// Real Wine reads the registry the builder wrote through our store.
TEST(SampleMachineInWine, RegQueryFindsTheProfilesAndOutlook)
{
    fixtures::SampleMachine machine;
    const QString profiles = "HKCU\\" + QString::fromUtf16(samplemachine::ProfilesKey);
    const WineRunner::Result listed = WineRunner::Wine({"reg", "query", profiles});
    if (!listed.started)
        GTEST_SKIP() << "Wine cannot start here";
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    const QStringList lines = listed.output.split(QRegularExpression("\r?\n"));
    for (const QString profile : {"\\Outlook", "\\Work", "\\AvastPst1"})
        EXPECT_TRUE(lines.contains("HKEY_CURRENT_USER\\" + QString::fromUtf16(samplemachine::ProfilesKey) + profile))
            << listed.output.toStdString();
    EXPECT_TRUE(listed.output.contains("DefaultProfile    REG_SZ    Outlook")) << listed.output.toStdString();

    const WineRunner::Result appPath = WineRunner::Wine(
        {"reg", "query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE", "/ve"});
    ASSERT_EQ(appPath.exitCode, 0) << appPath.output.toStdString();
    EXPECT_TRUE(appPath.output.contains(QString::fromUtf16(samplemachine::OutlookExePath))) << appPath.output.toStdString();

    const WineRunner::Result account = WineRunner::Wine(
        {"reg", "query", profiles + "\\Outlook\\" + QString::fromUtf16(samplemachine::AccountsSection) + "\\00000003",
         "/v", "MAPI Provider"});
    EXPECT_TRUE(account.output.contains("REG_DWORD    0x5")) << account.output.toStdString();
}

} // namespace
