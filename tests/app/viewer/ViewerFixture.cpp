/*
 * Builds the backup files the viewer tests open. Description assembles a content description from
 * fixed program and source versions, a fixed backup date and the given comment, optionally adding
 * a clear-text password. The writers pass that description as the archive comment of each backup
 * they write through the test model. WriteBackupFolder lays out one folder with every kind of file
 * the viewer tests need. WriteRefusedEntriesBackup writes one entry for each refused category.
 */
#include "app/viewer/ViewerFixture.h"

#include "backup/BackupArchive.h"
#include "backup/BackupFileFormat.h"
#include "backup/outlook/OlderFormatBackup.h"
#include "functions/FileInfoIni.h"
#include "platform/DateTime.h"

#include <QFile>

#include <gtest/gtest.h>

namespace viewertest {

QByteArray Description(const QString &comment, const QString &clearPassword)
{
    TBasicInfoComment info;
    info.SourceAppName = "Outlook";
    info.SourceAppID = "Outlook";
    info.SourceAppVersion = TVersion::CreateFromText("14.0.7015.1000");
    info.BackupAppVersion = TVersion::CreateFromText("1.2.0.0");
    info.BackupAppID = "Kel";
    info.WindowsVersion = wvWin7;
    info.BackupDate = platform::EncodeDateTime(2026, 3, 14, 9, 26, 53);
    info.UserComment = comment;
    TFileInfoIni description = BuildContentDescription(info, {"Outlook", "Outlook", "", true}, TFileInfoIni());
    if (!clearPassword.isEmpty())
        description.WriteString(BackupFormat::BasicInfos, BackupFormat::Password, clearPassword, true);
    return description.SaveToText().toUtf8();
}

namespace {

const std::vector<testmodel::BackupEntry> Entries{
    {"Signatures\\Privat.htm", QByteArray(4000, 'h')},
    {"Registry\\Settings.reg", "Windows Registry Editor Version 5.00\r\n"},
    {"Templates\\Letter.oft", QByteArray(2000, 't')},
};

// Makes the stored CRC of the entry in the central directory wrong.
void DamageCrc(const QString &file, const QByteArray &entryName)
{
    QFile archive(file);
    ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
    QByteArray bytes = archive.readAll();
    // The name appears first in the local header and again in the central directory after the
    // data, so the last match is the central directory's copy.
    const qsizetype name = bytes.lastIndexOf(entryName);
    // Searching backwards from that name finds the central directory header that owns it.
    const qsizetype header = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4), name);
    ASSERT_GE(header, 0);
    // The CRC-32 starts 16 bytes after the central header's signature. XOR with a non-zero mask
    // always changes the byte, so the stored CRC no longer matches the data.
    bytes[header + 16] = char(bytes[header + 16] ^ 0x5a);
    archive.seek(0);
    // The same number of bytes is written back over the start, so the file keeps its length.
    archive.write(bytes);
}

} // namespace

void WriteRefusedEntriesBackup(const QString &file)
{
    std::vector<testmodel::BackupEntry> entries;
    for (const RefusedCategory &category : RefusedCategories) {
        TFileInfoIni comment;
        comment.WriteString(BackupFormat::BasicInfos, BackupFormat::CategoryID, category.id, true);
        // The '|' cannot stand in a Windows file name, which is what makes a restore refuse the
        // entry.
        const QString name = QString::fromLatin1(category.id) + QStringLiteral("\\a|b.dat");
        comment.WriteString(BackupFormat::BasicInfos, BackupFormat::OriginalFilename, "C:\\" + name, true);
        // Each entry's own comment names its category and original path, which is how the entry is
        // sorted into its category.
        entries.push_back({name, "refused", comment.SaveToText().toUtf8()});
    }
    testmodel::WriteBackup(file, entries, Description());
}

void WriteBackupFolder(const QString &folder)
{
    const QByteArray description = Description();
    testmodel::WriteBackup(folder + "/plain.kel", Entries, description);
    // The entries and the description stay the same; only the encryption and the password vary, so
    // any difference the viewer shows comes from those.
    testmodel::WriteBackup(folder + "/aes.kel", Entries, description, Password, zip::esAES256);
    testmodel::WriteBackup(folder + "/zip20.kel", Entries, description, Password, zip::esPKStandard);
    testmodel::WriteBackup(folder + "/recorded.kel", Entries, Description(Comment, RecordedPassword));
    testmodel::WriteBackup(folder + "/damaged.kel", Entries, description);
    // Written intact first, then its letter template's CRC altered, so the archive opens but the
    // check reports exactly that entry.
    DamageCrc(folder + "/damaged.kel", "Templates\\Letter.oft");
    olderformat::WriteOlderBackup(folder + "/older.KEL");
    // A .kel name over content that is no ZIP archive, so the file is listed by its name but
    // cannot be read.
    QFile notZip(folder + "/notzip.kel");
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("This is a text, not a ZIP archive.\n");
    QFile text(folder + "/readme.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a backup");
}

} // namespace viewertest
