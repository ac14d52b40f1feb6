#pragma once

// The signals by which the system or a person asks the program to end:
// SIGTERM (a service manager stopping it, `kill`), SIGINT (Ctrl+C) and SIGHUP
// (the terminal or the session closing). A signal arrives at any moment, in
// the middle of any code; here its handler only writes the signal's number
// to a pipe, and the thread that made the object reads it from its event
// loop and announces it there, where the program may do anything.

#include <QObject>
#include <QString>

#include <array>
#include <csignal>
#include <optional>

class QSocketNotifier;

namespace platform {

class TTerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the signals until the object goes, which restores what was
    // there before. A signal that was ignored when the program started (as
    // `nohup` and a shell's background jobs ask) stays ignored. One object
    // at a time. Made before the application object, it catches them all
    // the same; they wait for Listen or TakeReceived.
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals &) = delete;
    TTerminationSignals &operator=(const TTerminationSignals &) = delete;

    // From the event loop of this thread on, announces every signal, those
    // received before among them, through Received. Needs the application
    // object; made after it, the object listens from the start.
    void Listen();

    // The first of the signals received so far, all of them taken: for a
    // program that has no event loop to hear them from yet. None when no
    // signal came.
    std::optional<int> TakeReceived();

    // Announces the signals received so far through Received now, without
    // waiting for the event loop: for a decision that must not miss one.
    void AnnounceReceived();

    // "SIGTERM", "SIGINT", "SIGHUP", else "signal <number>".
    static QString Name(int signalNumber);

signals:
    void Received(int signalNumber);

private:
    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::array<struct sigaction, 3> m_previous{};
    std::array<bool, 3> m_caught{};
};

} // namespace platform
