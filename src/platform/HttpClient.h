#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// An HTTP proxy with optional Basic credentials.
struct HttpProxy
{
    QString Server;
    int Port = 0;
    QString UserName;
    QString Password;
};

struct HttpRequest
{
    QString Url;
    // Without a proxy the request goes directly to the server, whatever the
    // environment (http_proxy and the like) says.
    std::optional<HttpProxy> Proxy;
    int TimeoutMs = 10'000; // for the whole request, connection included
    qint64 MaxBytes = 64 * 1024;
};

struct HttpResponse
{
    enum class Outcome { Ok, Failed, TooLarge, Refused };
    Outcome Result = Outcome::Failed;
    int Status = 0; // the HTTP status code, 0 when none arrived
    QByteArray Body;
    QString Error; // why the request failed, for people

    bool Ok() const { return Result == Outcome::Ok; }
};

// Fetches an http or https address with GET. Other schemes are refused without
// a request. The call returns when the answer is complete, has failed or the
// time is up; meanwhile the calling thread's events are processed, so a window
// keeps painting. Callers guard against being entered again from those events.
HttpResponse HttpGet(const HttpRequest &request);

} // namespace platform
