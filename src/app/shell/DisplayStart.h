#pragma once

#include "platform/StandardErrorCapture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Prepares the display for the making of the application object and
// guards it. Started without a display (cron, a system timer), an automatic
// backup runs on Qt's offscreen platform, its messages on standard error.
// A display that cannot be opened (none set, no server, a server that
// refuses us, a platform this build lacks) makes Qt give up with a fatal
// message, which would abort the program; while this object lives, that
// failure writes one line to standard error instead and then starts an
// automatic backup anew without a display, or ends any other start with
// `failureStatus`; when `endRequested` gives a status (a signal asked the
// program to end meanwhile), the start ends with that instead of starting
// anew. Qt's other messages of the meantime, and what the X
// libraries write to standard error, are held back: passed on once the
// display is open, dropped with the failure, whose one line says it all.
class TDisplayStart
{
public:
    // What a request to end received so far makes of the start: the status
    // to end with (having said why), or none to go on.
    using TEndRequested = std::function<std::optional<int>()>;

    TDisplayStart(int argc, char **argv, bool automaticBackup, int failureStatus, TEndRequested endRequested);
    ~TDisplayStart();
    TDisplayStart(const TDisplayStart &) = delete;
    TDisplayStart &operator=(const TDisplayStart &) = delete;

private:
    struct THeldMessage
    {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    static void HandleQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    [[noreturn]] void Fail();

    static TDisplayStart *s_active;

    QList<QByteArray> m_commandLine;
    bool m_restartWithoutDisplay = false;
    int m_failureStatus;
    TEndRequested m_endRequested;
    QString m_failureLine;
    QList<THeldMessage> m_held;
    QtMessageHandler m_passedOn;
    platform::StandardErrorCapture m_libraryMessages;
};
