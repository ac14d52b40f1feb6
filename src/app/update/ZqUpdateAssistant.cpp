#include "app/update/ZqUpdateAssistant.h"

#include "platform/HttpClient.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

platform::HttpRequest RequestFor(const TZqUpdateAssistant &assistant, const QString &url)
{
    platform::HttpRequest request;
    request.Url = url;
    request.TimeoutMs = assistant.TimeoutMs;
    if (assistant.UseProxy) {
        const TProxyInfos &proxy = assistant.ProxyInfos;
        request.Proxy = platform::HttpProxy{proxy.Server, proxy.Port, proxy.UserName, proxy.Password};
    }
    return request;
}

// Lines end at CR LF, LF or CR; they are not trimmed.
QStringList LinesOf(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineEnd);
}

// Update information starts with a version of up to four numbers; anything
// else (an error page, an empty answer) is not update information.
bool IsVersionLine(const QString &line)
{
    static const QRegularExpression version(QStringLiteral("^\\s*\\d{1,9}(\\.\\d{1,9}){0,3}\\s*$"));
    return version.match(line).hasMatch();
}

// "dd.MM.yyyy", a time may follow; the same whatever the user's locale.
bool ParseDate(const QString &line, TDateTime &date)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return false;
    const auto part = [&match](int index) { return match.captured(index).toInt(); };
    const TDateTime parsed = platform::EncodeDateTime(part(3), part(2), part(1), part(4), part(5), part(6));
    if (parsed == 0.0)
        return false;
    date = parsed;
    return true;
}

void ReadKind(const QString &line, bool &isMajor)
{
    const QString kind = line.toUpper();
    if (kind == u"MAJOR")
        isMajor = true;
    else if (kind == u"MINOR")
        isMajor = false;
}

} // namespace

quint8 TZqUpdateAssistant::CheckForUpdate()
{
    const platform::HttpResponse answer = platform::HttpGet(RequestFor(*this, URL));
    if (answer.Result == platform::HttpResponse::Outcome::TooLarge)
        return crUnreadable;
    if (!answer.Ok())
        return crNotReached;

    const QStringList lines = LinesOf(QString::fromUtf8(answer.Body));
    if (!IsVersionLine(lines.value(0)))
        return crUnreadable;
    UpdateInfo.Version.SetText(lines.at(0));
    if (lines.size() >= 2)
        ParseDate(lines.at(1), UpdateInfo.Date);
    if (lines.size() >= 3)
        ReadKind(lines.at(2), UpdateInfo.IsMajor);
    if (lines.size() >= 4)
        UpdateInfo.ExtraText = lines.at(3);
    if (lines.size() >= 5)
        UpdateInfo.InfoText = lines.at(4);

    if (lines.size() >= 5 && !UpdateInfo.InfoText.isEmpty()) {
        // A failed second request keeps the address in place of the text.
        const platform::HttpResponse info = platform::HttpGet(RequestFor(*this, UpdateInfo.InfoText));
        if (info.Ok())
            UpdateInfo.InfoText = QString::fromUtf8(info.Body);
    }
    return crSuccess;
}
