/*
 * Installs an application-wide event filter. When a modal dialog that is a window is shown, it
 * gets its own single-shot timer. If that timer fires while the dialog is still visible, the
 * dialog's enabled, visible default button is clicked, or the dialog is rejected when it has none.
 * The first such timeout sets m_nobodyAnswers, and from then on every modal dialog shown starts
 * its timer at zero. Hiding a dialog stops its timer, so the next show waits the full limit again.
 */
#include "app/shell/UnattendedRun.h"

#include "app/shell/TargetAppSelectionDlg.h"
#include "platform/Unattended.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The object name under which a dialog's timer is found again, so a dialog shown many times keeps
// one timer.
const QString TimerName = QStringLiteral("UnattendedTimeLimit");

// What Return would press: the dialog's enabled default button.
QPushButton *DefaultButton(const QDialog &dialog)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->isDefault() && button->isEnabled() && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

TUnattendedRun::TUnattendedRun(std::chrono::milliseconds timeLimit)
    : m_echo(&TTargetAppSelectionDlg::QuestionText), m_timeLimit(timeLimit)
{
    qApp->installEventFilter(this);
}

TUnattendedRun::~TUnattendedRun()
{
    qApp->removeEventFilter(this);
}

std::chrono::milliseconds TUnattendedRun::MessageTimeLimit()
{
    // The offscreen platform displays nothing, so a zero limit makes each modal dialog close as
    // soon as its timer is processed.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return std::chrono::milliseconds(0);
    return platform::UnattendedMessageTimeout();
}

bool TUnattendedRun::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    if (event->type() == QEvent::Show && dialog->isModal()) {
        CloseWhenUnanswered(*dialog);
    } else if (event->type() == QEvent::Hide) {
        // Answered in time: the limit starts again should it be shown again.
        if (auto *timer = dialog->findChild<QTimer *>(TimerName, Qt::FindDirectChildrenOnly))
            timer->stop();
    }
    return false;
}

void TUnattendedRun::CloseWhenUnanswered(QDialog &dialog)
{
    auto *timer = dialog.findChild<QTimer *>(TimerName, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(&dialog);
        timer->setObjectName(TimerName);
        timer->setSingleShot(true);
        // The timer is the dialog's child and the connection's context is the dialog, so the
        // lambda never outlives it. The run may be destroyed first, hence the QPointer check
        // before setting the flag.
        connect(timer, &QTimer::timeout, &dialog, [&dialog, run = QPointer<TUnattendedRun>(this)] {
            if (!dialog.isVisible())
                return;
            if (run)
                run->m_nobodyAnswers = true;
            if (QPushButton *button = DefaultButton(dialog))
                button->click();
            else
                dialog.reject();
        });
    }
    // Restarting a running timer resets it, so a repeated Show begins a fresh limit.
    timer->start(m_nobodyAnswers ? std::chrono::milliseconds(0) : m_timeLimit);
}
