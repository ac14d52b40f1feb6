#pragma once

#include <QApplication>

#include <exception>

// The program's application object. No exception leaves an event handler:
// one that no handler caught is shown to the user, and the program goes on.
class TGuardedApplication : public QApplication
{
    Q_OBJECT

public:
    TGuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an exception that no handler caught: its class and its message (an
// assertion's message ends with its source file and line). An EAbort shows
// nothing: the user has been told why already.
void ShowUnhandledException(const std::exception_ptr &error);
