/*
 * Checks how BackupReader opens backup archives and reads and rewrites the description stored as
 * the archive comment. Descriptions are built from a sample basic info, profile and category
 * section. They are written with WriteBackup or an ArchiveBuilder, then compared with golden bytes
 * or read back through BackupReader and a plain TZipReader. The cases cover the error state of
 * each kind of file, archives without a description, Windows version spellings, encrypted entries,
 * a stored clear-text password, wrapped comments of emoji, and rewrites that must leave the
 * entries alone or fail without a change.
 */
#include "BackupArchive.h"
#include "TestTargetModel.h"

#include "backup/BackupFileFormat.h"
#include "zip/ArchiveBuilder.h"
#include "zip/ZipReader.h"
#include "zip/ZipStream.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace testmodel;

// The description of a backup as the creator writes it, byte for byte: CR
// LF line ends, a blank line after each section, escapes, long values
// wrapped at 80 columns, the date in its stored form.
const char GoldenDescription[] =
    "[BasicInfos]\r\n"
    "\"SourceAppName:string\"=\"Outlook\"\r\n"
    "\"SourceAppID:string\"=\"Outlook\"\r\n"
    "\"SourceAppVersion:version\"=\"14.0.4760.1000\"\r\n"
    "\"BackupAppVersion:version\"=\"3.0.1.12\"\r\n"
    "\"BackupAppID:string\"=\"Kel\"\r\n"
    "\"WindowsVersion:string\"=\"wvWin7\"\r\n"
    "\"BackupDate:date\"=\"14.03.2026 09:26:53\"\r\n"
    "\"UserComment:string\"=\"Before the move: \\\"all\\\" mail in C:\\\\Mail\\\\,\\r\\nand the c\\\r\n"
    "  alendars of both offices, which takes a while to back up\"\r\n"
    "\r\n"
    "\r\n"
    "[SourceProfileInfos]\r\n"
    "\"Name:string\"=\"Office\"\r\n"
    "\"ID:string\"=\"0a0d020000000000c000000000000046\"\r\n"
    "\"StoreRoot:string\"=\"\"\r\n"
    "\r\n"
    "\r\n"
    "[CategoryInfos]\r\n"
    "\"OL_Nicknames_FileName:string\"=\"Outlook.NK2\"\r\n"
    "\r\n";

TBasicInfoComment SampleBasicInfo()
{
    TBasicInfoComment info;
    info.SourceAppName = "Outlook";
    info.SourceAppID = "Outlook";
    info.SourceAppVersion = TVersion::CreateFromText("14.0.4760.1000");
    info.BackupAppVersion = TVersion::CreateFromText("3.0.1.12");
    info.BackupAppID = "Kel";
    info.WindowsVersion = wvWin7;
    info.BackupDate = platform::EncodeDateTime(2026, 3, 14, 9, 26, 53);
    // The comment has two spaces at each end. The golden bytes and UserComment() show it trimmed;
    // its quotes, backslashes and CR LF are written as escapes; the long value breaks with a
    // backslash and continues after two spaces.
    info.UserComment = "  Before the move: \"all\" mail in C:\\Mail\\,\r\nand the calendars of both offices, "
                       "which takes a while to back up  ";
    return info;
}

TFileInfoIni SampleDescription()
{
    TFileInfoIni categoryInfos;
    categoryInfos.WriteString(BackupFormat::CategoryInfos, "OL_Nicknames_FileName", "Outlook.NK2", true);
    // The profile's last field is true, yet the golden text has no line for it and IsDefault reads
    // back false.
    return BuildContentDescription(SampleBasicInfo(), {"Office", "0a0d020000000000c000000000000046", "", true},
                                   categoryInfos);
}

class BackupFileReader : public testing::Test
{
protected:
    QString PathOf(const QString &name) const { return m_folder.filePath(name); }

    QString WriteSample(const QString &name, const QByteArray &password = {},
                        zip::TEncryptStrength strength = zip::esPKStandard)
    {
        const QString file = PathOf(name);
        // Two entries, a 5000-byte PST and a small signature, with the sample description as the
        // archive comment; a non-empty password encrypts them with the given strength.
        WriteBackup(file,
                    {{"Datafiles\\Outlook.pst", QByteArray(5000, 'p'), "[BasicInfos]\r\n"},
                     {"Signatures\\Work.htm", "<p>Regards</p>"}},
                    SampleDescription().SaveToText().toUtf8(), password, strength);
        return file;
    }

    QTemporaryDir m_folder;
    Log m_log;
};

TEST_F(BackupFileReader, DescriptionMatchesItsGoldenBytesAndReadsBackIdentical)
{
    // Compared as UTF-8 bytes, so line ends and escapes count; the same bytes must come back from
    // the reader's parsed description and raw from the archive comment.
    const QString text = SampleDescription().SaveToText();
    EXPECT_EQ(text.toUtf8(), QByteArray(GoldenDescription)) << qPrintable(text);

    BackupReader reader(m_log);
    ASSERT_TRUE(reader.Open(WriteSample("golden.kel")));
    EXPECT_EQ(reader.Structure()->ContentDescription().SaveToText().toUtf8(), QByteArray(GoldenDescription));
    zip::TZipReader zip;
    zip.SetZipName(reader.FileName());
    EXPECT_EQ(zip.ArchiveComment(), QByteArray(GoldenDescription));
}

TEST_F(BackupFileReader, OpensEachKindOfFileWithItsErrorState)
{
    const QString notAZip = PathOf("text.kel");
    QFile file(notAZip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    file.close();
    const QString broken = PathOf("broken.kel");
    TFileInfoIni description = SampleDescription();
    // Only SourceAppID changes; the file is still a valid archive, yet it gets an error state of
    // its own.
    description.WriteString(BackupFormat::BasicInfos, BackupFormat::SourceAppID, "Broken", true);
    WriteBackup(broken, {{"a.txt", "a"}}, description.SaveToText().toUtf8());

    // A cut backup has lost its directory and its description: damaged, not older.
    const QString cut = WriteSample("cut.kel");
    // Cuts off the last 40 bytes.
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() - 40));

    // Stored Zip64 entries of 1 byte and of 2^63 - 1 bytes: no total of 64 bits holds both.
    const QString oversized = PathOf("oversized.kel");
    fixtures::ArchiveBuilder::Entry huge;
    huge.name = QStringLiteral("b");
    huge.data = "x";
    // One stored byte, with qint64's maximum declared as its size.
    huge.declaredSize = quint64(std::numeric_limits<qint64>::max());
    ASSERT_TRUE(
        fixtures::WriteFile(oversized, fixtures::ArchiveBuilder().Add(QStringLiteral("a"), "x").Add(huge).Build()));

    // A description that names the files a backup saved, over an archive
    // that holds no file (no entry, or folders only): the data is gone. One
    // that names no file may describe a backup of nothing, and other files,
    // also refused ones, keep a backup readable: these open.
    const auto holding = [](const QString &entry, const QByteArray &data) {
        return fixtures::ArchiveBuilder().Add(entry, data);
    };
    const auto archive = [this](const char *name, const TFileInfoIni &description,
                                fixtures::ArchiveBuilder entries = {}) {
        const QString file = PathOf(name);
        EXPECT_TRUE(fixtures::WriteFile(file, entries.Comment(description.SaveToText().toUtf8()).Build()));
        return file;
    };
    TFileInfoIni namesNoFile = SampleDescription();
    // Blanks as the nickname file name and a settings path count as naming no file, so this
    // description over an empty archive still opens.
    namesNoFile.WriteString(BackupFormat::CategoryInfos, "OL_Nicknames_FileName", "  ", true);
    namesNoFile.WriteString(BackupFormat::CategoryInfos, "Lookeen_SettingsPath", "C:\\Lookeen", true);
    const QString otherFiles = PathOf("otherfiles.kel");
    // Holds only the PST while the description also names Outlook.NK2, and still opens.
    WriteBackup(otherFiles, {{"Datafiles\\Outlook.pst", "p"}}, SampleDescription().SaveToText().toUtf8());

    const struct
    {
        QString file;
        quint8 errorState;
    } cases[] = {{PathOf("missing.kel"), 1},
                 {notAZip, 4},
                 {cut, 4},
                 {oversized, 4},
                 {broken, 3},
                 {WriteSample("good.kel"), 0},
                 {archive("emptied.kel", SampleDescription()), 4},
                 {archive("folders.kel", SampleDescription(), holding("Signatures\\", {})), 4},
                 {archive("nothing.kel", namesNoFile), 0},
                 {archive("refused.kel", SampleDescription(), holding("Signatures\\CON.htm", "x")), 0},
                 {otherFiles, 0}};
    for (const auto &entry : cases) {
        BackupReader reader(m_log);
        // Every fresh reader starts at state 5. Open succeeds exactly when the expected state is
        // 0, and only then is a profile built.
        EXPECT_EQ(reader.ErrorState(), 5);
        EXPECT_EQ(reader.Open(entry.file), entry.errorState == 0) << qPrintable(entry.file);
        EXPECT_EQ(reader.ErrorState(), entry.errorState) << qPrintable(entry.file);
        EXPECT_EQ(reader.Profile() != nullptr, entry.errorState == 0);
    }
}

TEST_F(BackupFileReader, ReadsTheDescriptionAndTheDescribedProfile)
{
    BackupReader reader(m_log);
    ASSERT_TRUE(reader.Open(WriteSample("good.kel")));
    EXPECT_EQ(reader.SourceAppName(), "Outlook");
    EXPECT_EQ(reader.SourceAppID(), "Outlook");
    EXPECT_EQ(reader.SourceAppVersion().GetText(), "14.0.4760.1000");
    EXPECT_EQ(reader.BackupAppVersion().GetText(), "3.0.1.12");
    EXPECT_EQ(reader.BackupAppID(), "Kel");
    EXPECT_EQ(reader.WindowsVersion(), wvWin7);
    EXPECT_DOUBLE_EQ(reader.BackupDate(), platform::EncodeDateTime(2026, 3, 14, 9, 26, 53));
    // The comment comes back trimmed of its two-space ends.
    EXPECT_EQ(reader.UserComment(), SampleBasicInfo().UserComment.trimmed());
    EXPECT_EQ(reader.Name(), "Office");
    EXPECT_EQ(reader.ID(), "0a0d020000000000c000000000000046");
    EXPECT_FALSE(reader.IsDefault()); // never written
    EXPECT_FALSE(reader.Encrypted());

    ASSERT_NE(reader.Profile(), nullptr);
    EXPECT_TRUE(reader.Profile()->FromBackupFile());
    EXPECT_EQ(reader.Profile()->Name(), "Office");
    EXPECT_EQ(reader.Profile()->AppVersion().GetText(), "14.0.4760.1000");
    ASSERT_EQ(reader.Profile()->CategoryCount(), TestProfile::Categories);
    EXPECT_EQ(reader.Profile()->GetCategory(0)->Mode(), 1);
    // Lookup ignores case: the entry written as "Datafiles\\Outlook.pst" is found in lower case.
    EXPECT_TRUE(reader.Structure()->FileExists("datafiles\\outlook.pst"));
}

TEST_F(BackupFileReader, AnArchiveWithoutDescriptionReadsAsAnOlderBackupOfTheFilesDate)
{
    const QString file = PathOf("plain.kel");
    // An empty description leaves every field at its default, and the date comes from the file's
    // modification time. The tolerance of 1.0 / 86400 is one second when the value counts days.
    WriteBackup(file, {{"content.kec", "x"}}, {});
    const QDateTime stamp(QDate(2025, 11, 2), QTime(18, 4, 10));
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(stamp, QFileDevice::FileModificationTime));
    touched.close();

    BackupReader reader(m_log);
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.SourceAppName(), "");
    EXPECT_EQ(reader.BackupAppVersion().GetText(), "0.0.0.0");
    EXPECT_EQ(reader.WindowsVersion(), wvOther);
    EXPECT_NEAR(reader.BackupDate(), platform::FromQDateTime(stamp), 1.0 / 86400);
}

TEST_F(BackupFileReader, ReadsWindowsVersionsWithoutRegardToCaseAndMissingDatesAsTheirDefaults)
{
    const struct
    {
        const char *text;
        TWindowsVersion version;
    } versions[] = {{"wvWin7", wvWin7}, {"WVWIN7", wvWin7}, {"wvxp", wvXP}, {"WV95", wv95},
                    {"wvVista", wvVista}, {"wv2003", wvOther}, {"", wvOther}};
    for (const auto &entry : versions) {
        TFileInfoIni description;
        // Only WindowsVersion is written, so BasicInfos exists without a date. The date then reads
        // 1.0, not the file time the previous test gets. Spellings match regardless of case; an
        // unknown one and the empty string give wvOther.
        description.WriteString(BackupFormat::BasicInfos, BackupFormat::WindowsVersion, entry.text, true);
        const QString file = PathOf(QString("v%1.kel").arg(entry.text));
        WriteBackup(file, {{"a.txt", "a"}}, description.SaveToText().toUtf8());
        BackupReader reader(m_log);
        ASSERT_TRUE(reader.Open(file));
        EXPECT_EQ(reader.WindowsVersion(), entry.version) << entry.text;
        EXPECT_DOUBLE_EQ(reader.BackupDate(), 1.0) << "the section is there, the date is not";
    }
}

TEST_F(BackupFileReader, EncryptedBackupsTakeThePasswordForTheirExtractions)
{
    for (const zip::TEncryptStrength strength : {zip::esPKStandard, zip::esAES256}) {
        BackupReader reader(m_log);
        ASSERT_TRUE(reader.Open(WriteSample(QString("secret%1.kel").arg(int(strength)), "s3cret", strength)));
        EXPECT_TRUE(reader.Encrypted());
        TBackupFileStructure &tree = *reader.Structure();

        // A password of blanks is kept as empty. A wrong one makes the extraction return 0 with
        // one of the two failures; the right one returns 1, no failure and the stored bytes, for
        // both strengths.
        reader.SetPassword("   ");
        EXPECT_EQ(tree.Password(), "");
        reader.SetPassword("wrong");
        zip::TMemoryStream refused;
        TExtractFailure failure = TExtractFailure::None;
        EXPECT_EQ(tree.ExtractToStream(refused, "Signatures\\Work.htm", &failure), 0);
        // The salt or header is random: now and then a wrong password passes
        // the cipher's short check, and the data then fails its code, its CRC
        // or its deflate stream.
        EXPECT_TRUE(failure == TExtractFailure::WrongPassword || failure == TExtractFailure::Damaged)
            << int(failure);

        reader.SetPassword("s3cret");
        zip::TMemoryStream data;
        EXPECT_EQ(tree.ExtractToStream(data, "Signatures\\Work.htm", &failure), 1);
        EXPECT_EQ(failure, TExtractFailure::None);
        EXPECT_EQ(data.Bytes(), "<p>Regards</p>");
    }
}

// An old backup is guarded by a password in clear in its description,
// maybe in a second "BasicInfos" section too: it is checked, never handed on,
// and a changed comment leaves it in the file as it stood.
TEST_F(BackupFileReader, AStoredClearTextPasswordIsCheckedNeverHandedOnAndWrittenBackUnchanged)
{
    TFileInfoIni description = SampleDescription();
    // The first BasicInfos section gets one password; the appended second section holds another,
    // which never matches.
    description.WriteString(BackupFormat::BasicInfos, BackupFormat::Password, "Geheim-42", true);
    const QString second = "\r\n[BasicInfos]\r\n\"Password:string\"=\"Zweit-43\"\r\n\r\n";
    const QString file = PathOf("legacy.kel");
    WriteBackup(file, {{"a.txt", "a"}}, (description.SaveToText() + second).toUtf8());

    BackupReader reader(m_log);
    ASSERT_TRUE(reader.Open(file));
    EXPECT_TRUE(reader.Encrypted());
    EXPECT_TRUE(reader.HasStoredPassword());
    EXPECT_TRUE(reader.StoredPasswordMatches("Geheim-42"));
    // Matching is case-sensitive.
    EXPECT_FALSE(reader.StoredPasswordMatches("geheim-42"));
    EXPECT_FALSE(reader.StoredPasswordMatches("Zweit-43"));
    TFileInfoIni &inMemory = reader.Structure()->ContentDescription();
    // Neither password appears in the description the reader holds in memory.
    EXPECT_FALSE(inMemory.SaveToText().contains("Geheim-42"));
    EXPECT_FALSE(inMemory.SaveToText().contains("Zweit-43"));

    inMemory.WriteString(BackupFormat::BasicInfos, BackupFormat::UserComment, "after the move", true);
    // After rewriting with a changed comment, the stored password still matches.
    ASSERT_TRUE(reader.WriteContentDescription());
    EXPECT_TRUE(reader.StoredPasswordMatches("Geheim-42"));
    EXPECT_EQ(reader.UserComment(), "after the move");
    EXPECT_FALSE(reader.Structure()->ContentDescription().SaveToText().contains("Geheim-42"));

    // Expected: the original description with only the new comment, followed by the second section
    // as written, both passwords included.
    description.WriteString(BackupFormat::BasicInfos, BackupFormat::UserComment, "after the move", true);
    zip::TZipReader written;
    written.SetZipName(file);
    written.LoadArchiveDirectory();
    EXPECT_EQ(QString::fromUtf8(written.ArchiveComment()), description.SaveToText() + second);

    BackupReader reopened(m_log);
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_TRUE(reopened.StoredPasswordMatches("Geheim-42"));
}

TEST_F(BackupFileReader, ARewrittenDescriptionReadsBackIdenticalAndLeavesTheEntriesAlone)
{
    const QString file = WriteSample("viewer.kel");
    // Captures each entry's path, CRC, compressed size and comment, so a rewrite that touched any
    // entry would change the list.
    auto entriesOf = [](const QString &path) {
        zip::TZipReader zip;
        zip.SetZipName(path);
        zip.LoadArchiveDirectory();
        QStringList entries;
        for (int index = 0; index < zip.EntryCount(); ++index)
            entries << QString("%1 %2 %3 %4")
                           .arg(zip.EntryFullPath(index))
                           .arg(zip.EntryCrc32(index))
                           .arg(zip.EntryCompressedSize(index))
                           .arg(QString::fromUtf8(zip.EntryComment(index)));
        return entries;
    };
    const QStringList before = entriesOf(file);

    BackupReader reader(m_log);
    ASSERT_TRUE(reader.Open(file));
    // Quotes, a backslash and CR LF must survive escaping, both for the reader that wrote them and
    // for a fresh one.
    const QString comment = "Quotes \"here\", a back\\slash,\r\nand a second line";
    reader.Structure()->ContentDescription().WriteString(BackupFormat::BasicInfos, BackupFormat::UserComment,
                                                         comment, true);
    ASSERT_TRUE(reader.WriteContentDescription());
    EXPECT_EQ(reader.UserComment(), comment);

    BackupReader again(m_log);
    ASSERT_TRUE(again.Open(file));
    EXPECT_EQ(again.UserComment(), comment);
    EXPECT_EQ(again.Structure()->ContentDescription().SaveToText(),
              reader.Structure()->ContentDescription().SaveToText());
    EXPECT_EQ(entriesOf(file), before);
}

// A comment of characters outside the basic plane reads back whole wherever
// the description's 80-column wrap meets them.
TEST_F(BackupFileReader, ACommentOfEmojiReadsBackWhereverTheWrapFallsInIt)
{
    // Each lead of 52 to 56 x's shifts the three emoji, two UTF-16 units each, one column against
    // the 80-column wrap, so the break meets them at different points.
    for (const int lead : {52, 53, 54, 55, 56}) {
        SCOPED_TRACE(lead);
        const QString comment = QString(lead, u'x') + QStringLiteral("\U0001F600\U0001F600\U0001F600");
        TFileInfoIni description = SampleDescription();
        description.WriteString(BackupFormat::BasicInfos, BackupFormat::UserComment, comment, true);
        const QString file = PathOf(QStringLiteral("emoji%1.kel").arg(lead));
        WriteBackup(file, {{"Signatures\\Work.htm", "<p>Regards</p>"}}, description.SaveToText().toUtf8());

        BackupReader reader(m_log);
        ASSERT_TRUE(reader.Open(file));
        EXPECT_EQ(reader.UserComment(), comment);
    }
}

TEST_F(BackupFileReader, ARewriteThatCannotHappenIsReportedAndChangesNothing)
{
    BackupReader closed(m_log);
    // A reader that never opened a file refuses the rewrite.
    EXPECT_FALSE(closed.WriteContentDescription());

    const QString file = WriteSample("gone.kel");
    BackupReader reader(m_log);
    ASSERT_TRUE(reader.Open(file));
    QFile replaced(file);
    // The file is replaced after Open; the rewrite must fail and leave the replacement's bytes
    // exactly as they were.
    ASSERT_TRUE(replaced.open(QIODevice::WriteOnly | QIODevice::Truncate));
    replaced.write("no longer an archive");
    replaced.close();
    EXPECT_FALSE(reader.WriteContentDescription());
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "no longer an archive");
}

} // namespace
