#pragma once

#include <QString>

// What names the product: its titles, registry key, web addresses and file types.
struct TProductIdentity
{
    QString AppName;
    QString ShortName;
    QString RegistryKey; // under HKEY_CURRENT_USER, with leading and trailing backslash
    QString WebPage;
    QString KnowledgeBase;
    QString HomePage;
    QString SupportMail;
    QString UpdateInfoAddress;
    QString CustomerPage;
    QString HelpFile;
    QString BackupFileExtension;
    QString BackupFileDescription;
    QString ParameterFileExtension;
    QString ParameterFileDescription;
};
