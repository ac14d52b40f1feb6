/*
 * Starts the whole application on a temporary prefix, with the update information address in the
 * registry pointing at a local server. Each test writes its registry values before calling Start,
 * because the manager reads them at start. Start may be called more than once in a test to see a
 * fresh start over the same stored values. The tests check how the manager counts days since the
 * last recorded search, when it offers a search, what it records afterwards and which proxy
 * options it copies into its assistant.
 */
#include "app/shell/BackupAppMainForm.h"
#include "app/controls/Kel3ButtonUnit.h"
#include "app/options/KelOptionsFormUnit.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "app/update/UpdateAssistantFrameUnit.h"
#include "app/update/UpdateManager.h"

#include "fixtures/LocalHttpServer.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/DateTime.h"

#include <QLabel>
#include <QtNumeric>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fixtures::LocalHttpServer;
using platform::RegistryValue;
using platform::RootKey;

// Registry key under the current user where the program keeps its settings; the tests write and
// read its values directly.
const QString AppKey = QStringLiteral("\\Software\\Varnholt Software\\Serravel\\");
const QString InfoPath = QStringLiteral("/files/updateInfo/Kel.upd");
// Ids of the search offer and of the not-reached message, as the recording collects them.
constexpr int UpdateSearchOffer = 4025;
constexpr int ServerNotReached = 4026;

class UpdateManager : public testing::Test
{
protected:
    void SetUp() override
    {
        m_prefix.WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
        // The version is far ahead of any in use, so every accepted search finds an update and the
        // panel shows it.
        m_server.Serve(InfoPath, {200, "9.0.0.0\r\n01.02.2030\r\nminor"});
        RegWriteString(HKEY_CURRENT_USER, AppKey, QStringLiteral("UpdateInfoAddress"), m_server.Address(InfoPath));
    }

    std::unique_ptr<TBackupAppManager> Start()
    {
        // The command line holds only the program's own path, so no file is opened at start.
        return StartApplication(m_form, {m_prefix.HostPath("drive_c/Program Files/Serravel/serravel.exe")},
                                &m_options);
    }

    void LastSearchDaysAgo(double days)
    {
        // Stored as a date-time, a number of days before now. The fraction adds hours, and a
        // negative count puts the date in the future.
        RegWriteDateTime(HKEY_CURRENT_USER, AppKey, QStringLiteral("LastUpdateSearch"), platform::Now() - days);
    }

    TDateTime StoredLastSearch()
    {
        // Passes -1.0 as the value read back when nothing is stored.
        return RegReadDateTime(HKEY_CURRENT_USER, AppKey, QStringLiteral("LastUpdateSearch"), -1.0, false);
    }

    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    // m_recording is declared first, so it exists when this reference to its recorder is bound.
    fixtures::RecordingInteraction &m_user = m_recording.recorder();
    LocalHttpServer m_server;
    TBackupAppMainForm m_form;
    TKelOptionsForm m_options;
};

TEST_F(UpdateManager, TheFirstStartRecordsNowAndOffersNoSearch)
{
    const auto manager = Start();
    EXPECT_EQ(manager->UpdateManager()->DaysSinceLastSearch(), 0u);
    // Within an hour of now, so the first start wrote the current time.
    EXPECT_NEAR(StoredLastSearch(), platform::Now(), 1.0 / 24);
    EXPECT_FALSE(m_user.shownIds.contains(UpdateSearchOffer));
    EXPECT_EQ(m_server.requests.size(), 0);
}

TEST_F(UpdateManager, CountsWholeDaysEitherWay)
{
    // 90 days and 23 hours count as 90, because part days are dropped. A date 3.5 days ahead
    // counts as 3, so a future date is counted by its distance in the same way.
    LastSearchDaysAgo(90 + 23.0 / 24);
    EXPECT_EQ(Start()->UpdateManager()->DaysSinceLastSearch(), 90u);
    LastSearchDaysAgo(-3.5);
    EXPECT_EQ(Start()->UpdateManager()->DaysSinceLastSearch(), 3u);
}

// A stored value that holds no date reads as never searched: like the first
// start, the search is counted from now and recorded, so the offer comes
// again after the interval.
TEST_F(UpdateManager, AStoredValueThatIsNoDateCountsAsNeverSearched)
{
    // Values that no stored search time should hold: not a number, both infinities, and magnitudes
    // far out of range on both sides.
    const double noDates[] = {qQNaN(), qInf(), -qInf(), 1e20, -1e20, 3e6, -7e5};
    for (const double stored : noDates) {
        SCOPED_TRACE(stored);
        RegWriteDateTime(HKEY_CURRENT_USER, AppKey, QStringLiteral("LastUpdateSearch"), stored);
        // Cleared each round so that an offer from an earlier start cannot pass for this one.
        m_user.shownIds.clear();
        const auto manager = Start();
        EXPECT_EQ(manager->UpdateManager()->DaysSinceLastSearch(), 0u);
        EXPECT_NEAR(StoredLastSearch(), platform::Now(), 1.0 / 24);
        EXPECT_FALSE(m_user.shownIds.contains(UpdateSearchOffer));
    }
    EXPECT_EQ(m_server.requests.size(), 0);
}

TEST_F(UpdateManager, WithTheAutomaticSearchUntickedNoSearchIsOffered)
{
    RegWriteBool(HKEY_CURRENT_USER, AppKey, QStringLiteral("DoUpdateSearch"), false);
    // More days than 16 bits hold.
    LastSearchDaysAgo(65536 + 10);
    auto manager = Start();
    EXPECT_FALSE(m_user.shownIds.contains(UpdateSearchOffer));
    EXPECT_EQ(m_server.requests.size(), 0);

    // Ticked again, the same interval is offered, its days counted whole.
    RegWriteBool(HKEY_CURRENT_USER, AppKey, QStringLiteral("DoUpdateSearch"), true);
    manager = Start();
    ASSERT_TRUE(m_user.shownIds.contains(UpdateSearchOffer));
    // 65536 + 10 gives 65546 in the offer's text; a count cut to 16 bits would have shown 10.
    EXPECT_TRUE(std::any_of(m_user.boxes.begin(), m_user.boxes.end(),
                            [](const platform::MessageBoxRequest &box) { return box.text.contains(u"65546 days"); }));
}

TEST_F(UpdateManager, AnAcceptedOfferSearchesAndRecordsOnlyASuccess)
{
    LastSearchDaysAgo(100);
    auto manager = Start();
    // 100 days exceeds the interval, so the start offers a search. The panel showing the served
    // version proves the search ran.
    EXPECT_TRUE(m_user.shownIds.contains(UpdateSearchOffer));
    EXPECT_TRUE(m_form.UpdateAssistantPanel->isVisible());
    EXPECT_EQ(m_form.UpdateAssistantFrame->ServerVersionLb->text(), u"9.0.0.0");
    EXPECT_NEAR(StoredLastSearch(), platform::Now(), 1.0 / 24);

    // A failed search leaves the time of the last successful one.
    LastSearchDaysAgo(100);
    const TDateTime before = StoredLastSearch();
    // The server now answers 404, so the accepted search fails with the not-reached message.
    m_server.Serve(InfoPath, {404, "gone"});
    manager = Start();
    EXPECT_TRUE(m_user.shownIds.contains(ServerNotReached));
    // Still the value written 100 days back, because a failed search writes nothing.
    EXPECT_EQ(StoredLastSearch(), before);
}

TEST_F(UpdateManager, TheSearchButtonDoesNotRecordTheSearchAndBackReturnsToTheMenu)
{
    LastSearchDaysAgo(5);
    const TDateTime before = StoredLastSearch();
    const auto manager = Start();
    // The panel is opened directly and searched with its button, which, unlike an accepted offer,
    // records nothing.
    manager->UpdateManager()->ShowUpdatePanel();
    QTest::mouseClick(m_form.UpdateAssistantFrame->updateSearchBt, Qt::LeftButton);
    EXPECT_EQ(m_form.UpdateAssistantFrame->ServerVersionLb->text(), u"9.0.0.0");
    EXPECT_EQ(StoredLastSearch(), before);

    QTest::mouseClick(m_form.updateBackBt, Qt::LeftButton);
    EXPECT_FALSE(m_form.UpdateAssistantPanel->isVisible());
    EXPECT_TRUE(m_form.mainPanel->isVisible());
}

TEST_F(UpdateManager, TheProxyOptionsAreCopiedAtStart)
{
    RegWriteBool(HKEY_CURRENT_USER, AppKey, QStringLiteral("UseProxySettings"), true);
    RegWriteString(HKEY_CURRENT_USER, AppKey, QStringLiteral("ProxyName"), QStringLiteral("proxy.example"));
    RegWriteInteger(HKEY_CURRENT_USER, AppKey, QStringLiteral("ProxyPort"), 3128);
    const auto manager = Start();
    // The proxy values must already be in the assistant right after Start, without the options
    // form being opened.
    const TZqUpdateAssistant &assistant = manager->UpdateManager()->Assistant();
    EXPECT_TRUE(assistant.UseProxy);
    EXPECT_EQ(assistant.ProxyInfos.Server, u"proxy.example");
    EXPECT_EQ(assistant.ProxyInfos.Port, 3128);
}

} // namespace
