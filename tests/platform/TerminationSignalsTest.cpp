#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using platform::TTerminationSignals;

// The signals received while the event loop runs for `waitFor`, or until
// `expected` of them came.
QList<int> ReceiveFor(const TTerminationSignals &catcher, std::chrono::milliseconds waitFor, qsizetype expected)
{
    QList<int> received;
    const QMetaObject::Connection connection =
        QObject::connect(&catcher, &TTerminationSignals::Received, [&](int number) { received << number; });
    const QDeadlineTimer deadline(waitFor);
    while (received.size() < expected && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(connection);
    return received;
}

void (*HandlerOf(int number))(int)
{
    struct sigaction action = {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

TEST(TerminationSignals, EachSignalThatAsksToEndArrivesInTheEventLoopByName)
{
    const TTerminationSignals catcher;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ASSERT_EQ(::raise(number), 0) << "the process is still alive";

    EXPECT_EQ(ReceiveFor(catcher, std::chrono::seconds(30), 3), QList<int>({SIGTERM, SIGINT, SIGHUP}));
    EXPECT_EQ(TTerminationSignals::Name(SIGTERM), QStringLiteral("SIGTERM"));
    EXPECT_EQ(TTerminationSignals::Name(SIGINT), QStringLiteral("SIGINT"));
    EXPECT_EQ(TTerminationSignals::Name(SIGHUP), QStringLiteral("SIGHUP"));
}

// A decision that must not miss a signal hears those received so far at
// once, without the event loop, and each of them once.
TEST(TerminationSignals, ReceivedSignalsAreAnnouncedAtOnceWhenAsked)
{
    TTerminationSignals catcher;
    QList<int> received;
    QObject::connect(&catcher, &TTerminationSignals::Received, [&](int number) { received << number; });
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);

    catcher.AnnounceReceived();
    EXPECT_EQ(received, QList<int>({SIGINT, SIGTERM}));
    catcher.AnnounceReceived();
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QList<int>({SIGINT, SIGTERM}));
}

// `nohup` and a shell's background jobs start a program with SIGHUP or
// SIGINT ignored: it must not end on them all the same.
TEST(TerminationSignals, ASignalIgnoredAtTheStartStaysIgnoredAndTheOldHandlingComesBack)
{
    ASSERT_NE(::signal(SIGHUP, SIG_IGN), SIG_ERR);
    ASSERT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    {
        const TTerminationSignals catcher;
        EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_TRUE(ReceiveFor(catcher, std::chrono::milliseconds(300), 1).isEmpty());
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
}

} // namespace
