#pragma once

#include "zip/ZipRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace olderformat {

// An Outlook 2003 backup of the older format: no archive comment and no
// entry comments, the Outlook version in "content.kec", German folder and
// file names. The folder "Signaturen" comes first, then the deeper of two
// nickname files, so that archive order and breadth-first order differ where
// it matters.
inline constexpr char DeepNicknames[] = "Daten\\Outlook\\Alt\\Outlook.NK2";
inline constexpr char Nicknames[] = "Daten\\outlook.nk2";
// An .xml of the signatures, met before the navigation-bar file breadth-first.
inline constexpr char SignatureXml[] = "Signaturen\\Privat.xml";
inline constexpr char NavigationBar[] = "Daten\\Outlook.xml";
inline constexpr char Accounts[] = "Konten\\email-konten.REG";
// Outlook 2003's registry settings, under its Office key "11.0": the master
// category list as ANSI text, the program settings as UTF-16 text.
inline constexpr char Categories[] = "Einstellungen\\Kategorien.reg";
inline constexpr char Settings[] = "Einstellungen\\Programmeinstellungen.reg";
inline constexpr char FirefoxBookmarks[] = "Firefox\\Profil1\\places.sqlite";

// The account the accounts file holds, as its only one.
inline constexpr char AccountName[] = "Privat (POP3)";
// The categories of the master category list, as Outlook keeps them there.
inline constexpr char16_t MasterCategories[] = u"Gesch\u00e4ftlich;Privat";
// The mail editor the settings choose.
inline constexpr quint32 EditorPreference = 0x20000;
inline constexpr char FirefoxBookmarksData[] = "bookmarks of Firefox 3";

// The lines of "content.kec": the Office version, then "name=path" lines.
QStringList ContentLines();

// Writes the backup, with `contentLines` in "content.kec" (none when empty),
// every entry encrypted with the cipher when a password is given.
void WriteOlderBackup(const QString &file, const QStringList &contentLines = ContentLines(),
                      const QByteArray &password = {}, zip::TEncryptStrength cipher = zip::esAES256);

} // namespace olderformat
