#pragma once

#include "functions/ZqCommonClasses.h"
#include "platform/DateTime.h"

#include <QString>

// The proxy of the update search, as the options hold it.
struct TProxyInfos
{
    QString UserName;
    QString Password;
    QString Server;
    qint32 Port = 0;
};

// What the update server offers.
struct TZqUpdateInfo
{
    TVersion Version;
    bool IsMajor = false;
    TDateTime Date = 0.0;
    QString ExtraText;
    QString InfoText; // the address of the information text, then the text itself
};

// Asks the maker's web server for the latest version. One assistant serves the
// whole run: values a shorter answer does not give stay from the last search.
class TZqUpdateAssistant
{
public:
    enum TCheckResult : quint8 { crSuccess = 0, crNotReached = 1, crUnreadable = 2 };

    // 0: the answer was read; 1: the server could not be reached or refused
    // the request; 2: the answer is not update information.
    quint8 CheckForUpdate();

    QString URL;
    bool UseProxy = false;
    TProxyInfos ProxyInfos;
    TZqUpdateInfo UpdateInfo;
    int TimeoutMs = 10'000;
};
