#include "app/shell/TerminationHandler.h"

#include "app/backup/BackupManager.h"
#include "app/restore/RestoreManager.h"
#include "app/shell/BackupAppManager.h"
#include "backup/BackupFileProcessor.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/StandardOutput.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>

#include <utility>

namespace {

constexpr int BackupCancelledBySignal = 22820;
constexpr int RestoreCompletesBeforeEnd = 22821;

// How often the handler looks whether the run it waits for is over.
constexpr int IdleCheckMilliseconds = 50;

// Nobody is at the program any more: every message takes its default answer
// at once. The errors and warnings that are not questions still go to
// standard error, one line each; hints (the cancelled run's own note among
// them) tell nobody anything.
class TNobodyAnswers final : public platform::UserInteraction
{
public:
    void ShowMessage(const QString &text) override { Write(text); }

    int ShowMessageBox(const platform::MessageBoxRequest &request) override
    {
        if (!request.withCancel && Matters(request.icon))
            Write(request.text);
        return 1;
    }

    platform::MessageDialogAnswer ShowMessageDialog(const platform::MessageDialogRequest &request) override
    {
        if (request.buttons.size() <= 1 && Matters(request.icon))
            Write(request.text);
        const bool hasDefault = request.defaultButton >= 0 && request.defaultButton < request.buttons.size();
        return {hasDefault ? request.buttons[request.defaultButton].modalResult : 0, false};
    }

private:
    static bool Matters(platform::DialogIcon icon)
    {
        return icon == platform::DialogIcon::Error || icon == platform::DialogIcon::Warning;
    }

    static void Write(const QString &text) { qWarning().noquote() << platform::OneLine(text); }
};

// The dialogs that wait for an answer now get none.
void CloseOpenDialogs()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
}

} // namespace

TTerminationHandler::TTerminationHandler(TBackupAppManager &owner, platform::TTerminationSignals *caught)
    : m_owner(owner), m_signals(caught ? caught : &m_ownSignals.emplace())
{
    connect(m_signals, &platform::TTerminationSignals::Received, this, &TTerminationHandler::Request);
    m_signals->Listen();
    m_idleCheck.setInterval(IdleCheckMilliseconds);
    connect(&m_idleCheck, &QTimer::timeout, this, &TTerminationHandler::EndWhenIdle);
}

TTerminationHandler::~TTerminationHandler() = default;

void TTerminationHandler::Request(int signalNumber)
{
    if (m_signal)
        return;
    m_signal = signalNumber;
    m_nobodyAnswers.emplace(std::make_unique<TNobodyAnswers>());
    const QString signalName = platform::TTerminationSignals::Name(signalNumber);
    if (TBackupManager *backup = m_owner.BackupManager(); backup && backup->Busy()) {
        // Refused once the archive is complete: the run then ends as it would.
        backup->Processor()->Cancel();
        if (backup->Processor()->GetStatus() == ProcessingStatus::Canceled)
            SayBackupCancelled();
    }
    if (TRestoreManager *restore = m_owner.RestoreManager(); restore && restore->Busy())
        qWarning().noquote() << GlobalStringFmt(RestoreCompletesBeforeEnd, FormatArgs{signalName});
    CloseOpenDialogs();
    // A run returns only once this handler has returned: the end follows
    // from the event loop.
    m_idleCheck.start();
}

bool TTerminationHandler::EndRequested()
{
    m_signals->AnnounceReceived();
    return m_signal.has_value();
}

void TTerminationHandler::AutomaticBackupCancelled()
{
    if (m_signal)
        SayBackupCancelled();
}

void TTerminationHandler::SayBackupCancelled()
{
    if (std::exchange(m_saidCancelled, true))
        return;
    qWarning().noquote() << BackupCancelledLine(*m_signal);
}

QString TTerminationHandler::BackupCancelledLine(int signalNumber)
{
    return GlobalStringFmt(BackupCancelledBySignal, FormatArgs{platform::TTerminationSignals::Name(signalNumber)});
}

bool TTerminationHandler::RunUnderWay() const
{
    const TBackupManager *backup = m_owner.BackupManager();
    const TRestoreManager *restore = m_owner.RestoreManager();
    return (backup && backup->Busy()) || (restore && restore->Busy());
}

void TTerminationHandler::EndWhenIdle()
{
    if (RunUnderWay())
        return;
    m_idleCheck.stop();
    if (m_owner.StartedAutomaticBackup() && !m_owner.AutomaticRunStatus()) {
        m_owner.SetAutomaticRunStatus(TAutomaticRunStatus::Cancelled);
        SayBackupCancelled();
    }
    CloseOpenDialogs();
    m_owner.EndProgram();
    QCoreApplication::quit();
}
