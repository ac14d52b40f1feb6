#pragma once

#include <QApplication>

// The program's application object. No exception leaves an event handler:
// one that no handler caught is shown to the user (its class and message; an
// assertion's message ends with its source file and line), and the program
// goes on. An EAbort shows nothing: the user has been told why already.
class TGuardedApplication : public QApplication
{
    Q_OBJECT

public:
    TGuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
