#pragma once

#include "functions/ZqCommonClasses.h"

#include <QString>

// The program's settings, in the groups the options dialog shows them in.
// Each field is stored under the application's registry key in a value of
// the field's name (the spellings are the stored names).

struct TGeneralOptions
{
    bool OpenInViewer = true; // a backup file given at start opens in the viewer, else in the restore wizard
    QString AppDataFolder;

    bool operator==(const TGeneralOptions &) const = default;
};

struct TBackupOptions
{
    QString DefaultBackupFolder;
    QString RecentBackupFolder;
    bool UseRecentBackupFolder = true;
    QString DefaultRestoreFolder;
    QString RecentRestoreFolder;
    bool UseRecentRestoreFolder = true;
    QString TempFolder;
    quint8 CompressionLevel = 1; // 0 none, 1 and 2 low
    bool DoEnctyption = false;
    bool DoCRCCheck = true;
    bool DoCompleteCheck = true;
    bool AllwaysDoManualBackup = false; // True: the quick-backup function is off

    bool operator==(const TBackupOptions &) const = default;
};

struct TAutoBackupOptions
{
    bool DoSilentBackup = true;
    bool DoDeleteCount = true;
    bool DoDeleteAge = true;
    int DeleteCount = 10;     // backups kept, 1 to 999
    quint16 DeleteAge = 30;   // days, 1 to 999

    bool operator==(const TAutoBackupOptions &) const = default;
};

struct TMessageOptions
{
    bool ShowAppActiveMsg = true;
    bool ShowOverrideBackupMsg = true;
    bool ShowOverrideExistingMsg = true;
    bool ShowConfirmCancelMsg = true;
    bool ShowParamfileInfoPage = true;

    bool operator==(const TMessageOptions &) const = default;
};

struct TAddOnOptions
{
    bool DoAutoRun = true;
    bool CloseOnlyWhenInactive = true;

    bool operator==(const TAddOnOptions &) const = default;
};

struct TUpdateSearchOptions
{
    bool DoUpdateSearch = true;
    quint16 SearchInterval = 90; // days, 1 to 259
    bool UseProxySettings = false;
    QString ProxyUsername;
    QString ProxyPassword;
    quint16 ProxyPort = 0;
    QString ProxyName;

    bool operator==(const TUpdateSearchOptions &) const = default;
};

// Every stored option.
struct TBackupAppOptions
{
    TGeneralOptions General;
    TBackupOptions Backup;
    TAutoBackupOptions AutoBackup;
    TMessageOptions Messages;
    TAddOnOptions AddOn;
    TUpdateSearchOptions UpdateSearch;

    bool operator==(const TBackupAppOptions &) const = default;
};

// What the open-file add-on reports; read at every load, never stored.
struct TAddOnState
{
    bool Installed = false;
    bool Running = false;
    TVersion Version;
};
