/*
 * Performs one blocking GET. It checks the address, sets up a network manager with the proxy and a
 * redirect policy, then runs a local event loop until the reply finishes, the deadline fires or
 * the body grows past its limit. The outcome is picked in this order: too large, timed out, cut
 * short, network error, then success. Only Refused, TooLarge and Ok are set explicitly; the other
 * failures keep the response's default Result and give only an Error.
 */
#include "platform/HttpClient.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The host check turns away addresses such as "http:foo" that have the scheme but no host.
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QNetworkProxy ProxyOf(const std::optional<HttpProxy> &proxy)
{
    if (!proxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, proxy->Server, quint16(proxy->Port), proxy->UserName,
                         proxy->Password);
}

} // namespace

HttpResponse HttpGet(const HttpRequest &request)
{
    HttpResponse response;
    const QUrl url(request.Url);
    if (!IsWebAddress(url)) {
        response.Result = HttpResponse::Outcome::Refused;
        response.Error = QStringLiteral("Only http and https addresses are fetched: %1").arg(request.Url);
        return response;
    }

    QNetworkAccessManager manager;
    manager.setProxy(ProxyOf(request.Proxy));
    // Redirects may only lead to http and https addresses, never from https to http.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    // The proxy's challenge is answered once with its credentials; a second
    // challenge means they were refused.
    bool proxyAnswered = false;
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired,
                     [&](const QNetworkProxy &, QAuthenticator *authenticator) {
                         // When there are no credentials, the challenge goes unanswered and the
                         // request ends with a proxy error.
                         if (proxyAnswered || !request.Proxy || request.Proxy->UserName.isEmpty())
                             return;
                         proxyAnswered = true;
                         authenticator->setUser(request.Proxy->UserName);
                         authenticator->setPassword(request.Proxy->Password);
                     });

    QNetworkRequest networkRequest(url);
    // The transfer timeout ends a stall with no data, while the deadline timer below caps the
    // total time.
    networkRequest.setTransferTimeout(request.TimeoutMs);
    QNetworkReply *reply = manager.get(networkRequest); // a child of the manager

    bool tooLarge = false;
    bool timedOut = false;
    QByteArray body;
    const auto take = [&] {
        // The limit is checked before reading: with MaxBytes 1000, a body of 900 and 200 bytes
        // waiting, the reply is aborted unread. Aborting emits finished, which ends the loop.
        if (body.size() + reply->bytesAvailable() > request.MaxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        body += reply->readAll();
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(request.TimeoutMs);
    // Paint events go on; clicks wait until the answer is in.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // The loop also ends when the application quits: an answer that is not
    // complete by then is no answer.
    const bool cutShort = !reply->isFinished();
    if (cutShort)
        reply->abort();
    if (!cutShort && !tooLarge && !timedOut && reply->error() == QNetworkReply::NoError)
        take();

    // When no HTTP answer arrived, the attribute is empty and the status is 0.
    response.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        response.Result = HttpResponse::Outcome::TooLarge;
        response.Error = QStringLiteral("The answer is larger than %1 bytes").arg(request.MaxBytes);
    } else if (timedOut) {
        response.Error = QStringLiteral("No answer within %1 ms").arg(request.TimeoutMs);
    } else if (cutShort) {
        response.Error = QStringLiteral("The request ended before the answer was complete");
    } else if (reply->error() != QNetworkReply::NoError) {
        response.Error = reply->errorString();
    } else {
        response.Result = HttpResponse::Outcome::Ok;
        response.Body = body;
    }
    return response;
}

} // namespace platform
