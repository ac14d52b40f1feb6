/*
 * Checks how the update assistant fetches and reads its update information over HTTP, using a
 * local server that records each request and connection. The parameterized suite serves one answer
 * per case and compares the result code, the request count and the parsed version, date, kind and
 * information text. The other tests cover a refused port, a silent server, a wait cut short from
 * another thread, a non-web address, an oversized answer and proxy handling. Each test builds its
 * own server and assistant, so no state crosses tests.
 */
#include "app/update/ZqUpdateAssistant.h"

#include "fixtures/LocalHttpServer.h"
#include "fixtures/ScopedEnvironment.h"
#include "platform/DateTime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fixtures::LocalHttpServer;

const QString InfoPath = QStringLiteral("/files/updateInfo/Kel.upd");
const QString TextPath = QStringLiteral("/news.txt");

// One answer to the information request and what reading it must give; requests counts every
// request the server saw, the second being the fetch of the information text.
struct AnswerCase
{
    const char *name;
    QByteArray firstAnswer; // "<info>" stands for the address of the information text
    int firstStatus;
    quint8 result;
    QString version;
    QDate date;
    bool isMajor;
    QString infoText; // "<info>" stands for the address of the information text
    int requests;
};

class UpdateAnswer : public testing::TestWithParam<AnswerCase>
{
};

TEST_P(UpdateAnswer, IsReadAsUpdateInformation)
{
    const AnswerCase &example = GetParam();
    LocalHttpServer server;
    // The text resource's address is known only once the server listens, so the placeholder is
    // swapped in here.
    QByteArray body = example.firstAnswer;
    body.replace("<info>", server.Address(TextPath).toLatin1());
    server.Serve(InfoPath, {example.firstStatus, body});
    server.Serve(TextPath, {200, "Whats new: everything."});

    TZqUpdateAssistant assistant;
    assistant.URL = server.Address(InfoPath);
    EXPECT_EQ(assistant.CheckForUpdate(), example.result);
    EXPECT_EQ(server.requests.size(), example.requests);
    // A failed read is judged only by its code and request count; the parsed fields are compared
    // only on success.
    if (example.result != TZqUpdateAssistant::crSuccess)
        return;
    EXPECT_EQ(assistant.UpdateInfo.Version.GetText(), example.version);
    EXPECT_EQ(platform::ToQDateTime(assistant.UpdateInfo.Date).date(), example.date);
    EXPECT_EQ(assistant.UpdateInfo.IsMajor, example.isMajor);
    // The expected text gets the same placeholder swap, so a case whose fetch fails can expect the
    // address itself.
    EXPECT_EQ(assistant.UpdateInfo.InfoText, QString(example.infoText).replace(QStringLiteral("<info>"), server.Address(TextPath)));
}

const QDate March15(2011, 3, 15);

// The cases show that CR LF, LF and CR all split lines, that the kind is matched without regard to
// case, and that a date may carry a time of day. The information text is fetched only when a fifth
// line is present. A kind of "MAJOR " with a trailing blank keeps the previous kind, here not
// major. A failed fetch leaves the line itself as the text, and an address of another scheme is
// kept as text without a second request.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateAnswer,
    testing::Values(
        AnswerCase{"NewerMajorWithCrLf", "2.5.0.0\r\n15.03.2011\r\nmajor\r\nextra\r\n<info>", 200, 0, "2.5.0.0",
                   March15, true, "Whats new: everything.", 2},
        AnswerCase{"LineFeeds", "2.5.0.0\n15.03.2011\nMAJOR\nextra\n<info>\n", 200, 0, "2.5.0.0", March15, true,
                   "Whats new: everything.", 2},
        AnswerCase{"CarriageReturns", "2.5.0.0\r15.03.2011\rMinor\rextra\r<info>", 200, 0, "2.5.0.0", March15,
                   false, "Whats new: everything.", 2},
        AnswerCase{"DateWithTime", "3.0.1.7\n15.03.2011 14:30:10\nminor", 200, 0, "3.0.1.7", March15, false, "", 1},
        AnswerCase{"ThreeLinesMakeNoSecondRequest", "2.5.0.0\n15.03.2011\nmajor", 200, 0, "2.5.0.0", March15, true,
                   "", 1},
        AnswerCase{"KindWithBlankKeepsThePreviousKind", "2.5.0.0\n15.03.2011\nMAJOR \n", 200, 0, "2.5.0.0", March15,
                   false, "", 1},
        AnswerCase{"FailedSecondRequestKeepsTheAddress", "2.5.0.0\n15.03.2011\nmajor\n\n<info>missing", 200, 0,
                   "2.5.0.0", March15, true, "<info>missing", 2},
        AnswerCase{"NotFound", "gone", 404, 1, "", {}, false, "", 1},
        AnswerCase{"ServerError", "broken", 500, 1, "", {}, false, "", 1},
        AnswerCase{"EmptyAnswer", "", 200, 2, "", {}, false, "", 1},
        AnswerCase{"HtmlPage", "<!DOCTYPE html>\n<html><body>Welcome</body></html>", 200, 2, "", {}, false, "", 1},
        AnswerCase{"InformationTextOfAnotherScheme", "2.5.0.0\n15.03.2011\nmajor\n\nfile:///etc/passwd", 200, 0,
                   "2.5.0.0", March15, true, "file:///etc/passwd", 1}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST(UpdateAssistant, ASecondShorterAnswerKeepsTheValuesOfTheFirst)
{
    LocalHttpServer server;
    server.Serve(InfoPath, {200, "2.5.0.0\n15.03.2011\nmajor\nextra\n" + server.Address(TextPath).toLatin1()});
    server.Serve(TextPath, {200, "news"});
    TZqUpdateAssistant assistant;
    assistant.URL = server.Address(InfoPath);
    ASSERT_EQ(assistant.CheckForUpdate(), 0);

    // The second answer has only a version and a line that is no date. Every field it does not
    // supply keeps the first search's value, including the information text that was fetched then.
    server.Serve(InfoPath, {200, "2.6.0.0\nnot a date"});
    ASSERT_EQ(assistant.CheckForUpdate(), 0);
    EXPECT_EQ(assistant.UpdateInfo.Version.GetText(), u"2.6.0.0");
    EXPECT_EQ(platform::ToQDateTime(assistant.UpdateInfo.Date).date(), March15);
    EXPECT_TRUE(assistant.UpdateInfo.IsMajor);
    EXPECT_EQ(assistant.UpdateInfo.ExtraText, u"extra");
    EXPECT_EQ(assistant.UpdateInfo.InfoText, u"news");
}

TEST(UpdateAssistant, ARefusedConnectionIsAServerThatCannotBeReached)
{
    // Listening and closing again gives a local port with nothing listening on it, so the
    // connection is refused rather than left waiting.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    TZqUpdateAssistant assistant;
    assistant.URL = QStringLiteral("http://127.0.0.1:%1/files/updateInfo/Kel.upd").arg(port);
    EXPECT_EQ(assistant.CheckForUpdate(), TZqUpdateAssistant::crNotReached);
}

TEST(UpdateAssistant, AServerThatNeverAnswersTimesOut)
{
    LocalHttpServer server;
    // Served so that the connection is accepted and never answered. The 300 ms TimeoutMs ends the
    // wait, and the single connection shows that the assistant does not try again.
    server.Serve(InfoPath, {200, {}, true});
    TZqUpdateAssistant assistant;
    assistant.URL = server.Address(InfoPath);
    assistant.TimeoutMs = 300;
    EXPECT_EQ(assistant.CheckForUpdate(), TZqUpdateAssistant::crNotReached);
    EXPECT_EQ(server.connections, 1);
}

// The wait for an answer also ends when the program quits during a search;
// here the searching thread's loops are told to end, as quitting does.
TEST(UpdateAssistant, AnAnswerCutShortWhenTheWaitEndsIsAFailedSearch)
{
    LocalHttpServer server;
    // The last field makes the server stop partway through the answer and emit AnswerCut, which
    // this test uses to end the searching thread's loops.
    server.Serve(InfoPath, {200, "9.0.0.0\r\n01.02.2030\r\nminor\r\n", false, 12});
    TZqUpdateAssistant assistant;
    assistant.URL = server.Address(InfoPath);
    quint8 result = 255;
    const std::unique_ptr<QThread> search(QThread::create([&] { result = assistant.CheckForUpdate(); }));
    // Ending the search thread's event loop from outside stands in for the program quitting during
    // a search.
    QObject::connect(&server, &LocalHttpServer::AnswerCut, [&] { search->exit(); });
    search->start();
    // The local server runs on this thread, so it keeps processing events while it waits; a plain
    // wait would leave the request unanswered.
    while (!search->wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents();
    EXPECT_EQ(result, TZqUpdateAssistant::crNotReached);
    // Nothing from the partial answer is taken, so the version keeps its initial 0.0.0.0.
    EXPECT_EQ(assistant.UpdateInfo.Version.GetText(), u"0.0.0.0");
    EXPECT_EQ(server.requests.size(), 1);
}

TEST(UpdateAssistant, OnlyWebAddressesAreFetched)
{
    TZqUpdateAssistant assistant;
    assistant.URL = QStringLiteral("file:///etc/hostname");
    // A file address is refused before any read and reported as not reached.
    EXPECT_EQ(assistant.CheckForUpdate(), TZqUpdateAssistant::crNotReached);
}

TEST(UpdateAssistant, AnOversizedAnswerIsNotRead)
{
    LocalHttpServer server;
    // About 70 KiB follows the version line. The assistant rejects the whole answer as unreadable
    // and keeps none of it, not even the version that came first.
    server.Serve(InfoPath, {200, "2.5.0.0\n" + QByteArray(70 * 1024, 'x')});
    TZqUpdateAssistant assistant;
    assistant.URL = server.Address(InfoPath);
    EXPECT_EQ(assistant.CheckForUpdate(), TZqUpdateAssistant::crUnreadable);
    EXPECT_EQ(assistant.UpdateInfo.Version.GetText(), u"0.0.0.0");
}

TEST(UpdateAssistant, AProxyWithCredentialsIsAnsweredAfterItsChallenge)
{
    LocalHttpServer proxy;
    // The proxy demands these credentials. The password holds a colon and a non-ASCII letter,
    // which the Basic authorization must carry intact.
    proxy.ActAsProxy(QStringLiteral("anna"), QStringLiteral("s3cret:ä"));
    proxy.Serve(InfoPath, {200, "2.5.0.0\n15.03.2011\nmajor"});
    TZqUpdateAssistant assistant;
    // The .invalid domain never resolves, so success proves that the request went through the
    // proxy.
    assistant.URL = QStringLiteral("http://updates.invalid/files/updateInfo/Kel.upd");
    assistant.UseProxy = true;
    assistant.ProxyInfos = {QStringLiteral("anna"), QStringLiteral("s3cret:ä"), QStringLiteral("127.0.0.1"),
                            proxy.Port()};
    ASSERT_EQ(assistant.CheckForUpdate(), TZqUpdateAssistant::crSuccess);
    EXPECT_EQ(assistant.UpdateInfo.Version.GetText(), u"2.5.0.0");
    ASSERT_FALSE(proxy.requests.isEmpty());
    // The last request is the retry after the proxy's challenge and must carry the Basic
    // credentials.
    EXPECT_TRUE(proxy.requests.last().contains("Proxy-Authorization: Basic"));
}

TEST(UpdateAssistant, WithTheProxyOffNoRequestReachesTheEnvironmentsProxy)
{
    LocalHttpServer proxy;
    proxy.ActAsProxy({}, {});
    const QByteArray proxyAddress = proxy.Address({}).toLatin1();
    // Both spellings of the proxy variable point at a listening proxy and no_proxy is removed, so
    // an assistant that followed the environment would connect to it.
    const fixtures::ScopedEnvironment http("http_proxy", proxyAddress);
    const fixtures::ScopedEnvironment upper("HTTP_PROXY", proxyAddress);
    const fixtures::ScopedEnvironment noProxy("no_proxy", std::nullopt);
    LocalHttpServer server;
    server.Serve(InfoPath, {200, "2.5.0.0"});

    TZqUpdateAssistant assistant;
    assistant.URL = server.Address(InfoPath);
    // Proxy details are filled in, but UseProxy is left as constructed; the request must go
    // straight to the server, and the proxy sees no connection.
    assistant.ProxyInfos.Server = QStringLiteral("127.0.0.1");
    assistant.ProxyInfos.Port = proxy.Port();
    EXPECT_EQ(assistant.CheckForUpdate(), TZqUpdateAssistant::crSuccess);
    EXPECT_EQ(proxy.connections, 0);
    EXPECT_EQ(server.requests.size(), 1);
}

} // namespace
