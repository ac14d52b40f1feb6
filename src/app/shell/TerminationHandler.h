#pragma once

#include "platform/TerminationSignals.h"
#include "platform/UserInteraction.h"

#include <QObject>
#include <QTimer>

#include <optional>

class TBackupAppManager;

// Ends the program when the system or a person asks it to by a signal
// (SIGTERM, SIGINT, SIGHUP): a backup under way is cancelled as its Cancel
// button does, without the question; a restoration, which cannot be
// cancelled, is left to complete; a backup that has not started yet never
// starts. Once no run is under way any more, the program ends; an automatic
// backup that had not ended counts as cancelled.
// From the request on nobody answers: no message waits, and only errors and
// warnings still reach standard error.
class TTerminationHandler : public QObject
{
    Q_OBJECT

public:
    // Hears the signals through `caught` when given (caught since the
    // program's start, those received meanwhile among them), else through
    // signals of its own.
    explicit TTerminationHandler(TBackupAppManager &owner, platform::TTerminationSignals *caught = nullptr);
    ~TTerminationHandler() override;

    // What a received signal does; `signalNumber` names it in the messages.
    void Request(int signalNumber);

    // Whether a signal asked the program to end. One received but not yet
    // heard from the event loop counts, so nothing starts after it.
    bool EndRequested();

    // The automatic backup ended as cancelled: when a signal asked the
    // program to end, the one line says so.
    void AutomaticBackupCancelled();

    // The one line that tells that a signal cancelled the automatic backup.
    static QString BackupCancelledLine(int signalNumber);

private:
    // The one line that tells that the backup was cancelled.
    void SayBackupCancelled();
    bool RunUnderWay() const;
    // Ends the program once the runs are over.
    void EndWhenIdle();

    TBackupAppManager &m_owner;
    std::optional<platform::TTerminationSignals> m_ownSignals;
    platform::TTerminationSignals *m_signals;
    QTimer m_idleCheck;
    std::optional<int> m_signal;
    bool m_saidCancelled = false;
    std::optional<platform::ScopedInteraction> m_nobodyAnswers;
};
