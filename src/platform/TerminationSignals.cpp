/*
 * Turns termination signals into Qt signals of this object through a self-pipe. The constructor
 * opens a nonblocking pipe, publishes its write end in g_writeEnd and installs Forward, which
 * writes each signal's number as one byte. The read end is drained in one of three ways: by the
 * QSocketNotifier that Listen sets up, which calls AnnounceReceived from the event loop; by a
 * direct call to AnnounceReceived; or by TakeReceived. The destructor puts back the earlier
 * handlers before it clears g_writeEnd and closes the pipe.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's write end for the handler; -1 while no object catches.
std::atomic<int> g_writeEnd{-1};

// Async-signal-safe: one write(2), errno kept for the code it interrupted.
void Forward(int signalNumber)
{
    const int savedErrno = errno;
    // Signal numbers fit in a byte, so each signal costs exactly one single-byte write.
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    if (const int fd = g_writeEnd.load(std::memory_order_relaxed); fd >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &number, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject *parent) : QObject(parent)
{
    int ends[2];
    // O_NONBLOCK keeps the handler's write from blocking when the pipe is full, and lets the read
    // loops stop at an empty pipe. O_CLOEXEC keeps both ends out of programs this one executes. If
    // pipe2 fails, no signal is caught and m_readEnd stays -1.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    g_writeEnd.store(m_writeEnd);
    if (QCoreApplication::instance())
        Listen();

    struct sigaction forward = {};
    forward.sa_handler = Forward;
    sigemptyset(&forward.sa_mask);
    // Interrupted system calls go on, so no code of the program sees EINTR.
    forward.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < kSignals.size(); ++index) {
        struct sigaction &previous = m_previous[index];
        // The current handler is read first, so a signal that was ignored at start is left alone.
        // m_caught marks only the signals actually replaced, and the destructor restores just
        // those.
        if (::sigaction(kSignals[index], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        m_caught[index] = ::sigaction(kSignals[index], &forward, nullptr) == 0;
    }
}

TTerminationSignals::~TTerminationSignals()
{
    for (std::size_t index = 0; index < kSignals.size(); ++index)
        if (m_caught[index])
            ::sigaction(kSignals[index], &m_previous[index], nullptr);
    g_writeEnd.store(-1);
    if (m_readEnd >= 0) {
        ::close(m_readEnd);
        ::close(m_writeEnd);
    }
}

QString TTerminationSignals::Name(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void TTerminationSignals::Listen()
{
    if (m_notifier || m_readEnd < 0)
        return;
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationSignals::AnnounceReceived);
}

std::optional<int> TTerminationSignals::TakeReceived()
{
    std::optional<int> first;
    unsigned char numbers[64];
    ssize_t count;
    // Reads until the pipe is empty, when read fails with EAGAIN. Only the first byte is kept. For
    // example, with SIGINT then SIGTERM queued, the result is SIGINT and both are consumed.
    while (m_readEnd >= 0 && (count = ::read(m_readEnd, numbers, sizeof numbers)) > 0)
        if (!first)
            first = numbers[0];
    return first;
}

void TTerminationSignals::AnnounceReceived()
{
    unsigned char numbers[64];
    ssize_t count;
    while (m_readEnd >= 0 && (count = ::read(m_readEnd, numbers, sizeof numbers)) > 0)
        for (ssize_t index = 0; index < count; ++index)
            emit Received(numbers[index]);
}

} // namespace platform
