#pragma once

#include "platform/UserInteraction.h"

#include <QObject>

class QDialog;

#include <chrono>

// While it lives, nobody need be at the screen: every message shown is also
// written to standard error as one line, and every modal dialog closes by
// itself after the time limit as if its default button had been pressed
// (one without a default button is cancelled). Once one has closed so,
// nobody is there: the later ones close at once. A question that only a
// person can answer (where a program is installed) is not put; its text
// goes to standard error. An automatic backup runs under it, so a
// scheduler's run always ends, and a failing one within one time limit.
class TUnattendedRun : public QObject
{
    Q_OBJECT

public:
    explicit TUnattendedRun(std::chrono::milliseconds timeLimit);
    ~TUnattendedRun() override;

    // The time a message of an unattended run waits: none without a screen
    // to show it on (the offscreen platform), else the platform's limit.
    static std::chrono::milliseconds MessageTimeLimit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CloseWhenUnanswered(QDialog &dialog);

    platform::ScopedStandardErrorEcho m_echo;
    std::chrono::milliseconds m_timeLimit;
    bool m_nobodyAnswers = false;
};
