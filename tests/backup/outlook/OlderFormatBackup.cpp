/*
 * Builds a test backup archive in the older Outlook 2003 layout. It uses a fixed list of entries
 * with small bodies and three registry export files generated here, each in a different text form.
 * An optional "content.kec" list is written as ANSI text. WriteOlderBackup gathers Entries(),
 * appends that list only when lines are given, and passes everything to testmodel::WriteBackup.
 */
#include "OlderFormatBackup.h"

#include "../BackupArchive.h"

#include "functions/AnsiCodePage.h"

#include <QStringEncoder>

namespace olderformat {

namespace {

// Outlook 2003 kept its accounts in the MAPI profile.
QByteArray AccountsRegFile()
{
    const QByteArray accounts = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows "
                                "Messaging Subsystem\\Profiles\\Outlook\\9375CFF0413111d3B88A00104B2A6676";
    // Two keys: the profile root, which holds NextAccountID 3, and its subkey 00000002, which
    // names the single account.
    return "REGEDIT4\r\n\r\n[" + accounts
           + "]\r\n"
             "\"{ED475418-B0D6-11D2-8C3B-00104B2A6676}\"=hex:02,00,00,00\r\n"
             "\"NextAccountID\"=dword:00000003\r\n\r\n["
           + accounts
           + "\\00000002]\r\n"
             "\"Account Name\"=\""
           + QByteArray(AccountName)
           + "\"\r\n"
             "\"POP3 Server\"=\"pop.example.org\"\r\n\r\n";
}

const QByteArray Office2003Key = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\11.0\\Outlook\\";

QByteArray CategoriesRegFile()
{
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // The list is stored as UTF-16LE bytes; toHex(',') then writes them as comma-separated pairs,
    // so "G" becomes "47,00".
    const QByteArray masterList = utf16.encode(QString::fromUtf16(MasterCategories));
    return "REGEDIT4\r\n\r\n[" + Office2003Key + "Categories]\r\n\"MasterList\"=hex:"
           + masterList.toHex(',') + "\r\n\r\n";
}

QByteArray SettingsRegFile()
{
    // The version 5.00 header marks a Unicode .reg file. The %1 argument pads EditorPreference to
    // eight hex digits, so 0x20000 becomes "00020000".
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[") + QString::fromLatin1(Office2003Key)
                         + QStringLiteral("Options\\Mail]\r\n\"EditorPreference\"=dword:%1\r\n\r\n")
                               .arg(EditorPreference, 8, 16, QLatin1Char('0'));
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // The FF FE byte-order mark is prepended by hand before the UTF-16LE text.
    return QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(text));
}

// The lines as ANSI text, each ended by CR LF.
QByteArray ContentList(const QStringList &lines)
{
    // A CR LF is added after the join so the last line is terminated too.
    return ToAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

std::vector<testmodel::BackupEntry> Entries()
{
    // The literal is split so that "e" is not read as part of the \xdf escape.
    return {{QStringLiteral("Signaturen\\Privat.htm"), "<html>Gr\xfc\xdf" "e</html>"},
            {QString::fromLatin1(DeepNicknames), "old nicknames"},
            {QString::fromLatin1(SignatureXml), "<signature/>"},
            {QStringLiteral("Signaturen\\Privat-Dateien\\filelist.xml"), "<xml/>"},
            {QString::fromLatin1(Nicknames), "nicknames"},
            {QString::fromLatin1(NavigationBar), "<navigation/>"},
            {QString::fromLatin1(Accounts), AccountsRegFile()},
            {QString::fromLatin1(Categories), CategoriesRegFile()},
            {QString::fromLatin1(Settings), SettingsRegFile()},
            {QString::fromLatin1(FirefoxBookmarks), FirefoxBookmarksData}};
}

} // namespace

QStringList ContentLines()
{
    return {QStringLiteral("office=11.0.0.0"),
            QStringLiteral("Outlook.NK2=C:\\Dokumente und Einstellungen\\Anna\\Anwendungsdaten\\Microsoft\\Outlook\\Outlook.NK2"),
            QStringLiteral("Outlook.xml=C:\\Dokumente und Einstellungen\\Anna\\Anwendungsdaten\\Microsoft\\Outlook\\Outlook.xml"),
            QString::fromUtf8("Privat.htm=C:\\Dokumente und Einstellungen\\J\u00fcrgen\\Anwendungsdaten\\Microsoft\\Signaturen\\Privat.htm")};
}

void WriteOlderBackup(const QString &file, const QStringList &contentLines, const QByteArray &password,
                      zip::TEncryptStrength cipher)
{
    std::vector<testmodel::BackupEntry> entries = Entries();
    // "content.kec" goes last, and only for a non-empty list, so an empty list yields an archive
    // without it.
    if (!contentLines.isEmpty())
        entries.push_back({QStringLiteral("content.kec"), ContentList(contentLines)});
    testmodel::WriteBackup(file, entries, {}, password, cipher);
}

} // namespace olderformat
