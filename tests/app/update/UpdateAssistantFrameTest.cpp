/*
 * Drives the update assistant frame against a local HTTP server. SetUp points the assistant at the
 * server's information address and hands it to the frame. Search then sets the version in use,
 * clears the display and clicks the search button. Each test reads the frame's labels, memo and
 * buttons, and the message ids the recording collected. The served information is a version, a
 * date, a kind, an empty extra line and the address of a second text, which the frame fetches and
 * shows.
 */
#include "app/update/ZqUpdateAssistant.h"
#include "app/update/UpdateAssistantFrameUnit.h"

#include "fixtures/LocalHttpServer.h"
#include "fixtures/RecordingInteraction.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using fixtures::LocalHttpServer;

const QString InfoPath = QStringLiteral("/files/updateInfo/Kel.upd");
const QString TextPath = QStringLiteral("/news.txt");
// Ids of the messages shown when the server cannot be reached and when its answer cannot be read,
// as the recording collects them.
constexpr int ServerNotReached = 4026;
constexpr int AnswerUnreadable = 4027;

class UpdateFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        // The last line is the address of the text resource, so a successful search makes a second
        // request and fills the memo with that text.
        m_server.Serve(InfoPath, {200, "2.5.0.0\r\n15.03.2011\r\nmajor\r\n\r\n" + m_server.Address(TextPath).toLatin1()});
        m_server.Serve(TextPath, {200, "<b>New:</b> faster backups"});
        m_assistant.URL = m_server.Address(InfoPath);
        m_frame.SetUpdateAssistant(&m_assistant);
    }

    void Search(const QString &versionInUse)
    {
        m_frame.SetCurrentVersion(TVersion::CreateFromText(versionInUse));
        // Cleared before each click, so the labels from one search in a loop never stand in for
        // the next.
        m_frame.ResetDisplay();
        QTest::mouseClick(m_frame.updateSearchBt, Qt::LeftButton);
    }

    LocalHttpServer m_server;
    TZqUpdateAssistant m_assistant;
    TUpdateAssistantFrame m_frame;
    fixtures::ScopedRecording m_recording;
};

TEST_F(UpdateFrame, ANewerVersionShowsItsInformationAsPlainTextAndOffersTheDownload)
{
    Search(QStringLiteral("2.4.9.9"));
    EXPECT_EQ(m_frame.CurrentVersionLb->text(), u"2.4.9.9");
    EXPECT_EQ(m_frame.ServerVersionLb->text(), u"2.5.0.0");
    EXPECT_EQ(m_frame.UpdateTypeLb->text(), u"Major");
    EXPECT_TRUE(m_frame.ServerVersionLb->isEnabled());
    // The markup comes back as written, so the memo shows the information as plain text rather
    // than rendering it.
    EXPECT_EQ(m_frame.UpdateInfoMemo->toPlainText(), u"<b>New:</b> faster backups");
    EXPECT_TRUE(m_frame.updateDownloadBt->isEnabled());
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
}

TEST_F(UpdateFrame, TheSameOrANewerVersionInUseSaysItIsTheLatest)
{
    // An equal and a newer version both count as the latest; the version in use is added to the
    // failure output to tell the two rounds apart.
    for (const QString &inUse : {QStringLiteral("2.5.0.0"), QStringLiteral("2.6.0.0")}) {
        Search(inUse);
        EXPECT_EQ(m_frame.UpdateInfoMemo->toPlainText(),
                  u"You already have the latest version installed on your system")
            << inUse.toStdString();
        EXPECT_FALSE(m_frame.updateDownloadBt->isEnabled());
    }
}

TEST_F(UpdateFrame, AFailedSearchSaysWhyAndLeavesTheEmptyState)
{
    // Two failing searches in a row: a server error, then a readable page that is no update
    // information; each adds its own message id, in that order.
    m_server.Serve(InfoPath, {500, "broken"});
    Search(QStringLiteral("2.4.9.9"));
    m_server.Serve(InfoPath, {200, "<html>not update information</html>"});
    Search(QStringLiteral("2.4.9.9"));
    EXPECT_EQ(m_recording.recorder().shownIds, (QList<int>{ServerNotReached, AnswerUnreadable}));
    EXPECT_EQ(m_frame.ServerVersionLb->text(), u"-");
    EXPECT_FALSE(m_frame.ServerVersionLb->isEnabled());
    EXPECT_FALSE(m_frame.UpdateInfoMemo->isEnabled());
    EXPECT_TRUE(m_frame.updateSearchBt->isEnabled());
    EXPECT_FALSE(m_frame.updateDownloadBt->isEnabled());
}

} // namespace
