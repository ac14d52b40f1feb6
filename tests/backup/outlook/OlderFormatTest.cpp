/*
 * Tests how TOLBackupFileReader reads backups in the older format, where a content list named
 * "content.kec" stands in for the description that current backups carry. Each OlderFormat test
 * gets a fresh empty sample machine, a temporary folder and a reader. The test writes a backup
 * into that folder with WriteOlderBackup, testmodel::WriteBackup or fixtures::ArchiveBuilder, and
 * then calls Open, which must come before any query. For encrypted backups, SetPassword is called
 * after Open, and the reader's version, lines and profile change only once the right password is
 * given. OlderFormatRestore runs one full restore through TBackupFileLoader in SetUpTestSuite, and
 * its tests only inspect the files and registry values left on the machine.
 */
#include "OlderFormatBackup.h"
#include "OutlookBackup.h"

#include "../BackupArchive.h"
#include "zip/ArchiveBuilder.h"

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileLoader.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookProfileVx.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "samplemachine/SampleMachine.h"
#include "zip/ZipReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace olderformat;

// Accounts key of the empty machine's profile "Home"; the first imported account is expected in
// its subkey "00000000".
const QString HomeAccounts = QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging "
                                            "Subsystem\\Profiles\\Home\\9375CFF0413111d3B88A00104B2A6676\\");

// Maps the Windows path onto the host with platform::HostPath. An absent file returns "<missing>",
// so a failed comparison shows the file was never written rather than that it was empty.
QByteArray Read(const QString &windowsPath)
{
    QFile in(platform::HostPath(windowsPath));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

QString Top(const char *path)
{
    // Turns the const char* archive paths such as Nicknames or Accounts into QStrings, so they can
    // stand in QStringList and map comparisons.
    return QString::fromLatin1(path);
}

// Categories found in the older backup, by index.
std::map<int, QStringList> FilesByCategory(const TAppProfile &profile)
{
    // Only categories that report files get an entry, and null categories are skipped. The
    // expected maps therefore name just the filled indices.
    std::map<int, QStringList> files;
    for (int index = 0; index < profile.CategoryCount(); ++index)
        if (const TBackupCategory *category = profile.GetCategory(index); category && category->HasFiles())
            files[index] = category->Files();
    return files;
}

// Members are built in declaration order, so the sample machine exists before the folder and the
// reader, and it is destroyed after them.
class OlderFormat : public testing::Test
{
protected:
    // Every test writes and opens the backup at this one path inside the temporary folder.
    QString File() const { return m_folder.filePath(QStringLiteral("older.kel")); }

    fixtures::SampleMachine m_machine{samplemachine::MachineKind::Empty};
    QTemporaryDir m_folder;
    TOLBackupFileReader m_reader;
};

TEST_F(OlderFormat, OpensWithDefaultValuesAndTheOutlookVersionOfTheContentList)
{
    WriteOlderBackup(File());
    ASSERT_TRUE(m_reader.Open(File()));

    // With no description of its own, the reader falls back to fixed values: names "Outlook",
    // backup ID "Kel" and an empty backup version. The source version comes from the content
    // list's office line, 11.0.0.0.
    EXPECT_TRUE(m_reader.IsOldFormat());
    EXPECT_EQ(m_reader.SourceAppName(), "Outlook");
    EXPECT_EQ(m_reader.SourceAppID(), "Outlook");
    EXPECT_EQ(m_reader.BackupAppID(), "Kel");
    EXPECT_EQ(m_reader.BackupAppVersion(), TVersion());
    EXPECT_EQ(m_reader.SourceAppVersion(), TVersion(11, 0, 0, 0));
    TFileInfo info;
    // The older format is expected to report the backup file's own date, so the test compares
    // against the date read from the file system.
    GetFileInfo(File(), info);
    EXPECT_EQ(m_reader.BackupDate(), info.FileDate);
    EXPECT_TRUE(m_reader.UserComment().isEmpty());
    EXPECT_EQ(m_reader.Lines(), ContentLines());

    // An office line of 11.0 must produce the Outlook 2003 profile class, not just the version
    // number.
    const auto *profile = dynamic_cast<const TOutlookProfileVx *>(m_reader.Profile());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->OfficeVersion(), ov2003);
}

// The categories find their files by the end of the path: the shallower of
// two nickname files, the navigation bar outside the signatures, the
// signatures below their German folder.
TEST_F(OlderFormat, ListsItsCategoriesWithTheFilesFoundBreadthFirst)
{
    WriteOlderBackup(File());
    ASSERT_TRUE(m_reader.Open(File()));
    const TAppProfile &profile = *m_reader.Profile();

    // Keys are category indices, and each list is in the order the files were found. For category
    // 9, the top-level Privat.htm under "Signaturen" comes before the deeper filelist.xml.
    const std::map<int, QStringList> expected{
        {1, {Top(Accounts)}},
        {9, {"Signaturen\\Privat.htm", Top(SignatureXml), "Signaturen\\Privat-Dateien\\filelist.xml"}},
        {10, {Top(Categories)}},
        {12, {Top(Nicknames)}},
        {14, {Top(Settings)}},
        {17, {Top(NavigationBar)}},
        {23, {Top(FirefoxBookmarks)}},
    };
    EXPECT_EQ(FilesByCategory(profile), expected);
    // Spot checks that these indices hold the categories that own the file kinds listed above.
    for (const auto &[index, id] : {std::pair{10, "OL_Categories"}, std::pair{12, "OL_Nicknames"},
                                    std::pair{14, "OL_Settings"}, std::pair{23, "Common_FirefoxBookmarks"}})
        EXPECT_EQ(profile.GetCategory(index)->CategoryID(), id) << index;
    // Archive folders are kept with their trailing backslash.
    EXPECT_EQ(profile.GetCategory(9)->ArchiveFolder(), "Signaturen\\");
    EXPECT_EQ(profile.GetCategory(23)->ArchiveFolder(), "Firefox\\");
    // Indices that the older format cannot fill hold the "Zq_EmptyCategory" placeholder instead of
    // a null pointer.
    for (int empty : {2, 3, 6, 18, 20, 25, 26, 27, 28, 29})
        EXPECT_EQ(profile.GetCategory(empty)->CategoryID(), "Zq_EmptyCategory") << empty;
}

// Describes one content list and the version and Office version that reading it should give.
struct ContentCase
{
    const char *name;
    QStringList lines; // none: no "content.kec"
    // Expected SourceAppVersion; TVersion() means none was taken from the list.
    TVersion version;
    TOfficeVersion office;
};

// Makes gtest print the case name instead of the bytes of the struct.
void PrintTo(const ContentCase &c, std::ostream *os)
{
    *os << c.name;
}

// The last office line decides: 9.0 is followed by 12.0.4518.1014, which gives ov2007. A single
// line joined by bare "\n" is still split, so office=10.0.2627.1 is found and gives ovXP. A
// version of 20000 nines must still open, with no version and ovUnknown.
const ContentCase ContentCases[] = {
    {"NoOfficeLine", {"name=C:\\mail.pst"}, TVersion(), ovUnknown},
    {"LastOfficeLineWins", {"office=9.0", "name=C:\\mail.pst", "office=12.0.4518.1014"}, TVersion(12, 0, 4518, 1014), ov2007},
    {"OfficeLineWithLoneLineFeeds", {"name=a\nzone=1\noffice=10.0.2627.1"}, TVersion(10, 0, 2627, 1), ovXP},
    {"AbsurdlyLongVersion", {"office=" + QString(20000, u'9')}, TVersion(), ovUnknown},
};

// Reuses OlderFormat's machine, folder and reader for each parameter.
class OlderFormatContent : public OlderFormat, public testing::WithParamInterface<ContentCase>
{
};

TEST_P(OlderFormatContent, TakesTheVersionOfTheLastOfficeLine)
{
    const ContentCase &c = GetParam();
    WriteOlderBackup(File(), c.lines);
    ASSERT_TRUE(m_reader.Open(File()));

    EXPECT_TRUE(m_reader.IsOldFormat());
    EXPECT_EQ(m_reader.SourceAppVersion(), c.version);
    // The reference cast throws std::bad_cast if the profile is not an Outlook profile, which
    // fails the test.
    EXPECT_EQ(dynamic_cast<const TOutlookProfile &>(*m_reader.Profile()).OfficeVersion(), c.office);
}

// Uses each case's name as the test name suffix.
INSTANTIATE_TEST_SUITE_P(Lines, OlderFormatContent, testing::ValuesIn(ContentCases),
                         [](const testing::TestParamInfo<ContentCase> &info) { return std::string(info.param.name); });

// Without the description of current backups and without "content.kec" a
// file describes no backup: it is what is left of a damaged one, also when
// it is a readable archive.
TEST_F(OlderFormat, AFileThatDescribesNoBackupIsDamaged)
{
    // An archive with no entries at all.
    fixtures::ArchiveBuilder emptyArchive;
    fixtures::ArchiveBuilder withoutContentList;
    // "content.kec" exists only below "Daten\\", so there is no content list at the archive's top
    // level.
    withoutContentList.Add(Top(Nicknames), "nicknames").Add("Daten\\content.kec", "office=11.0.0.0\r\n");
    fixtures::ArchiveBuilder foreignComment;
    // An archive comment from another program, whose only section lacks the basic information of a
    // current backup.
    foreignComment.Add(Top(Nicknames), "nicknames").Comment("[Other]\r\nBackupAppVersion=1.2.0.0\r\n");
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"EmptyFile", {}},
                 {"EmptyArchive", emptyArchive.Build()},
                 {"ArchiveWithoutContentList", withoutContentList.Build()},
                 {"CommentWithoutBasicInfos", foreignComment.Build()}};
    // The same reader is reused, so each failed Open must leave ErrorState ArchiveFailed, a null
    // profile and the file name just tried.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::WriteFile(File(), c.bytes));
        EXPECT_FALSE(m_reader.Open(File()));
        EXPECT_EQ(m_reader.ErrorState(), TBackupFileReader::ArchiveFailed);
        EXPECT_EQ(m_reader.Profile(), nullptr);
        EXPECT_EQ(m_reader.FileName(), File());
    }
}

// The exact user comment the reader reports once the content list could not be read.
const QString ContentListDamagedComment =
    "The list of contents \"content.kec\" of this backup is damaged and could not be read, so the Outlook version "
    "of the backup is unknown. The rest of the backup can still be restored.";

// Flips the last stored byte of an entry's data: the CRC of a plain entry,
// the authentication code of an AES one.
void DamageEntry(const QString &file, const QString &entry)
{
    // Loads the central directory to find the entry's local header offset and compressed size.
    zip::TZipReader zip;
    zip.SetZipName(file);
    zip.LoadArchiveDirectory();
    int index = 0;
    // Searches entries in order by full path. ASSERT_LT stops the helper if no entry matches.
    while (index < zip.EntryCount() && zip.EntryFullPath(index) != entry)
        ++index;
    ASSERT_LT(index, zip.EntryCount());
    QFile archive(file);
    ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
    QByteArray bytes = archive.readAll();
    const qint64 local = zip.EntryInfo(index).GetLocalHeaderOffset();
    // A ZIP local header has 30 fixed bytes, followed by the name, whose length is at offset 26,
    // and the extra field, whose length is at offset 28. For a header at 0 with the 11-byte name
    // "content.kec" and no extra field, the data starts at 41.
    const qint64 dataStart = local + 30 + qFromLittleEndian<quint16>(bytes.constData() + local + 26) +
                             qFromLittleEndian<quint16>(bytes.constData() + local + 28);
    // XOR with 0x55 changes the byte whatever its value. The file keeps its length, so writing
    // from offset 0 replaces it in place.
    bytes[dataStart + zip.EntryCompressedSize(index) - 1] ^= 0x55;
    archive.seek(0);
    archive.write(bytes);
}

// A content list that cannot be read costs the Outlook version only: the
// backup opens as the older format, its comment says what happened, and
// its files are still found. The reader shows no message of its own.
TEST_F(OlderFormat, OpensWithADamagedOrOversizedContentListAndSaysSo)
{
    // The "office=…name=" prefix puts the entry above MaxContentListSize, even though the run of
    // x's alone is exactly that size.
    const QByteArray oversized = "office=11.0.0.0\r\nname=" + QByteArray(int(TOLBackupFileReader::MaxContentListSize), 'x');
    enum Damage { BadCrc, Oversized, UnknownMethod };
    for (const Damage damage : {BadCrc, Oversized, UnknownMethod}) {
        SCOPED_TRACE(damage);
        fixtures::ArchiveBuilder builder;
        // Nicknames is the first entry and content.kec the second; the UnknownMethod branch relies
        // on that order.
        builder.Add(Top(Nicknames), "nicknames").Add("content.kec", damage == Oversized ? oversized : "office=11.0.0.0\r\n");
        QByteArray bytes = builder.Build();
        if (damage == BadCrc)
            bytes[bytes.indexOf("office=") + 7] = '9';
        if (damage == UnknownMethod) {
            // 12 is the ZIP method number for bzip2.
            constexpr quint16 Bzip2 = 12;
            // Searching from offset 1 skips the first local header at offset 0 and finds
            // content.kec's. Method is at offset 8 of a local header and offset 10 of a central
            // header. Both are changed so they agree.
            const qint64 local = bytes.indexOf(QByteArray("PK\x03\x04", 4), 1);
            qToLittleEndian(Bzip2, bytes.data() + local + 8);
            qToLittleEndian(Bzip2, bytes.data() + builder.CentralHeaderOffsets()[1] + 10);
        }
        ASSERT_TRUE(fixtures::WriteFile(File(), bytes));

        // Records every message and box shown during Open; the reader must show none.
        fixtures::ScopedRecording recording;
        ASSERT_TRUE(m_reader.Open(File()));
        EXPECT_TRUE(recording.messages().isEmpty()) << recording.messages().join('\n').toStdString();
        EXPECT_TRUE(recording.recorder().boxes.isEmpty());
        EXPECT_TRUE(m_reader.IsOldFormat());
        EXPECT_TRUE(m_reader.ContentListDamaged());
        EXPECT_EQ(m_reader.SourceAppVersion(), TVersion());
        EXPECT_TRUE(m_reader.Lines().isEmpty());
        EXPECT_EQ(m_reader.UserComment(), ContentListDamagedComment);
        // Damage to the list must not hide files: the nickname file is still found in category 12.
        EXPECT_EQ(FilesByCategory(*m_reader.Profile()), (std::map<int, QStringList>{{12, {Top(Nicknames)}}}));
    }

    // A second, intact file through the same reader shows that the damage flag and comment do not
    // carry over.
    const QString intact = m_folder.filePath(QStringLiteral("intact.kel"));
    WriteOlderBackup(intact);
    ASSERT_TRUE(m_reader.Open(intact));
    EXPECT_FALSE(m_reader.ContentListDamaged());
    EXPECT_TRUE(m_reader.UserComment().isEmpty());
}

// An encrypted content list that fails with a password that opens the
// backup's other entries is damaged, not locked: it says so as a plain one
// does. A wrong password leaves it locked for the next one.
TEST_F(OlderFormat, AnEncryptedContentListThatTheRightPasswordCannotReadIsDamaged)
{
    // The damage must be judged the same for AES and for the older standard zip encryption.
    for (const zip::TEncryptStrength cipher : {zip::esAES256, zip::esPKStandard}) {
        SCOPED_TRACE(int(cipher));
        // Clears the file left by the previous pass before writing a new one.
        QFile::remove(File());
        WriteOlderBackup(File(), ContentLines(), "geheim", cipher);
        DamageEntry(File(), QStringLiteral("content.kec"));
        ASSERT_TRUE(m_reader.Open(File()));

        // A wrong password cannot tell damage from locking, so the list counts as neither damaged
        // nor commented.
        m_reader.SetPassword(QStringLiteral("falsch"));
        EXPECT_FALSE(m_reader.ContentListDamaged());
        EXPECT_TRUE(m_reader.UserComment().isEmpty());

        m_reader.SetPassword(QStringLiteral("geheim"));
        // The right password opens the other entries, so the reader stays Opened, marks only the
        // list damaged and still finds the nickname file.
        EXPECT_EQ(m_reader.ErrorState(), TBackupFileReader::Opened);
        EXPECT_TRUE(m_reader.ContentListDamaged());
        EXPECT_EQ(m_reader.UserComment(), ContentListDamagedComment);
        EXPECT_EQ(m_reader.SourceAppVersion(), TVersion());
        EXPECT_TRUE(m_reader.Profile()->GetCategory(12)->HasFiles());
    }
}

// An encrypted content list is read once the password opens it; the profile
// is then built for that Outlook version.
TEST_F(OlderFormat, ReadsAnEncryptedContentListWithTheRightPassword)
{
    WriteOlderBackup(File(), ContentLines(), "geheim");
    ASSERT_TRUE(m_reader.Open(File()));
    EXPECT_TRUE(m_reader.Encrypted());
    // Before any password, the encrypted list is unread, so no version is known.
    EXPECT_EQ(m_reader.SourceAppVersion(), TVersion());

    m_reader.SetPassword(QStringLiteral("falsch"));
    EXPECT_EQ(m_reader.SourceAppVersion(), TVersion());
    EXPECT_TRUE(m_reader.Lines().isEmpty());

    m_reader.SetPassword(QStringLiteral("geheim"));
    // Only the right password reads the list. The profile is then rebuilt for Office 2003 and
    // finds its files.
    EXPECT_EQ(m_reader.SourceAppVersion(), TVersion(11, 0, 0, 0));
    EXPECT_EQ(m_reader.Lines(), ContentLines());
    EXPECT_EQ(dynamic_cast<const TOutlookProfileVx &>(*m_reader.Profile()).OfficeVersion(), ov2003);
    EXPECT_TRUE(m_reader.Profile()->GetCategory(12)->HasFiles());
}

// Data files are found anywhere; their original paths come from the content
// list, which must name them plainly: a climbing, relative or overlong path
// is refused and the file is restored only where the user puts it.
TEST_F(OlderFormat, DataFilesTakeOnlyPlainOriginalPathsFromTheContentList)
{
    const QString longPath = QStringLiteral("C:\\") + QString(300, u'x') + QStringLiteral("\\mailbox.ost");
    // The last argument is an empty archive comment, so the backup is read as the older format.
    testmodel::WriteBackup(File(),
                           {{"Daten\\Outlook.pst", "personal"},
                            {"Archiv\\Alt\\archive.PST", "archive"},
                            {"Daten\\mailbox.ost", "offline"},
                            {"Daten\\notes.txt", "no data file"},
                            {"content.kec", "office=11.0.0.0\r\n"
                                            "Outlook.pst=C:\\Dokumente und Einstellungen\\Anna\\Outlook.pst\r\n"
                                            "archive.PST=..\\..\\evil\\archive.PST\r\n"
                                            "mailbox.ost=" + longPath.toLatin1() + "\r\n"}},
                           {});
    ASSERT_TRUE(m_reader.Open(File()));
    // Category 0 holds the data files, and the cast fails the test if it is of another class.
    const auto &dataFiles = dynamic_cast<const TOLDataFiles &>(*m_reader.Profile()->GetCategory(0));

    QStringList systemPaths;
    for (const TOLDataFile &dataFile : dataFiles.DataFiles())
        systemPaths << dataFile.Paths.join(u'|') + u'>' + dataFile.SystemPath;
    // notes.txt is not a data file. The climbing path to archive.PST and the path of over 300
    // characters to mailbox.ost are dropped. The Daten files come before the deeper Archiv\\Alt
    // one.
    EXPECT_EQ(systemPaths, (QStringList{"Daten\\Outlook.pst>C:\\Dokumente und Einstellungen\\Anna\\Outlook.pst",
                                        "Daten\\mailbox.ost>", "Archiv\\Alt\\archive.PST>"}));
}

// A description with any backup program version is the current format: its
// values stay, and its profile finds files through the entry comments.
TEST_F(OlderFormat, ABackupWithAProgramVersionIsReadAsTheCurrentFormat)
{
    TBasicInfoComment basic;
    basic.SourceAppName = QStringLiteral("Microsoft Outlook");
    basic.SourceAppID = QStringLiteral("Outlook");
    basic.BackupAppVersion = TVersion(0, 0, 0, 1);
    basic.BackupAppID = QStringLiteral("Kel");
    basic.UserComment = QStringLiteral("weekly");
    testmodel::WriteBackup(File(), {{Top(Nicknames), "nicknames"}, {"content.kec", "office=11.0.0.0\r\n"}},
                           BuildContentDescription(basic, {"Outlook", "Outlook", "", true}, {}).SaveToText().toUtf8());
    ASSERT_TRUE(m_reader.Open(File()));

    EXPECT_FALSE(m_reader.IsOldFormat());
    EXPECT_EQ(m_reader.SourceAppName(), "Microsoft Outlook");
    EXPECT_EQ(m_reader.UserComment(), "weekly");
    EXPECT_EQ(dynamic_cast<const TOutlookProfileVx *>(m_reader.Profile()), nullptr);
    // The nickname file is in the archive, but its entry has no entry comment, so the current
    // format's category finds nothing.
    EXPECT_FALSE(m_reader.Profile()->GetCategory(12)->HasFiles());
}

// Categories of several files keep the folders below the one their files
// share; custom dictionaries go into the proofing folder they came from.
struct AllFilesCase
{
    const char *name;
    int index;
    QStringList archivePaths;
    QStringList targets; // "AD:", "LAD:" and "FAV:" stand for the user's folders
};

void PrintTo(const AllFilesCase &c, std::ostream *os)
{
    *os << c.name;
}

// The "uproof" folder restores into "UProof", and the Links\\Sub structure under the favorites is
// kept. The offline address book files go to local app data, not roaming.
const AllFilesCase AllFilesCases[] = {
    {"OfflineAddressBook", 8, {"Daten\\OAB\\uanrdex.oab", "Daten\\OAB\\udetails.OAB"},
     {"LAD:Microsoft\\Outlook\\uanrdex.oab", "LAD:Microsoft\\Outlook\\udetails.OAB"}},
    {"Templates", 11, {"Vorlagen\\Antwort.oft"}, {"AD:Microsoft\\Templates\\Antwort.oft"}},
    {"Dictionary", 19, {"W\u00f6rterbuch\\CUSTOM.DIC", "W\u00f6rterbuch\\uproof\\Mine.dic"},
     {"AD:Microsoft\\Proof\\CUSTOM.DIC", "AD:Microsoft\\UProof\\Mine.dic"}},
    {"IEFavorites", 24, {"Favoriten\\b.URL", "Favoriten\\Links\\a.url", "Favoriten\\Links\\Sub\\c.url"},
     {"FAV:b.URL", "FAV:Links\\a.url", "FAV:Links\\Sub\\c.url"}},
};

class OlderFormatAllFiles : public OlderFormat, public testing::WithParamInterface<AllFilesCase>
{
};

TEST_P(OlderFormatAllFiles, RestoreBelowTheTargetsFolderWithTheirSharedStructure)
{
    const AllFilesCase &c = GetParam();
    // The content list only names the office version, so targets come from the categories alone.
    std::vector<testmodel::BackupEntry> entries{{"content.kec", "office=11.0.0.0\r\n"}};
    for (const QString &path : c.archivePaths)
        entries.push_back({path, "data"});
    testmodel::WriteBackup(File(), entries, {});
    ASSERT_TRUE(m_reader.Open(File()));
    const auto outlook = outlooktest::FindOutlook();
    TAppProfile &home = outlooktest::ProfileNamed(*outlook, QString::fromUtf16(samplemachine::EmptyProfile));
    TBackupCategory &older = *m_reader.Profile()->GetCategory(c.index);
    // Linking the older category to Home's category at the same index gives it the target folders
    // that GetSystemPath uses.
    older.SetSystemCategory(*home.GetCategory(c.index));

    QStringList targets;
    for (const QString &file : older.Files()) {
        QString target;
        older.GetSystemPath(file, {}, target);
        targets << target;
    }
    QStringList expected;
    for (QString target : c.targets)
        expected << target.replace(QStringLiteral("LAD:"), GetLocalAppDataFolder())
                        .replace(QStringLiteral("AD:"), GetAppDataFolder())
                        .replace(QStringLiteral("FAV:"), AddTrailingBackslash(GetFavoritesFolder()));
    EXPECT_EQ(older.Files(), c.archivePaths);
    EXPECT_EQ(targets, expected);
}

INSTANTIATE_TEST_SUITE_P(Categories, OlderFormatAllFiles, testing::ValuesIn(AllFilesCases),
                         [](const testing::TestParamInfo<AllFilesCase> &info) { return std::string(info.param.name); });

// The restore into the empty machine's profile "Home", through the loader,
// of every category the older backup has. Its content list also names
// places outside every folder the categories own: nothing reaches them.
class OlderFormatRestore : public testing::Test
{
protected:
    // Runs once for the suite. It writes a backup whose content list also carries HostileLines,
    // and creates the temporary restore folder.
    static void SetUpTestSuite()
    {
        s_machine = std::make_unique<fixtures::SampleMachine>(samplemachine::MachineKind::Empty);
        s_folder = std::make_unique<QTemporaryDir>();
        const QString file = s_folder->filePath(QStringLiteral("older.kel"));
        WriteOlderBackup(file, ContentLines() + HostileLines(s_folder->path()));
        QDir(s_folder->path()).mkpath(QStringLiteral("temp"));

        // Recording starts before the reader opens, so messages from opening and restoring are
        // both caught.
        s_recording = std::make_unique<fixtures::ScopedRecording>();
        s_outlook = outlooktest::FindOutlook();
        TAppProfile &home = outlooktest::ProfileNamed(*s_outlook, QString::fromUtf16(samplemachine::EmptyProfile));
        s_reader = std::make_unique<TOLBackupFileReader>();
        ASSERT_TRUE(s_reader->Open(file));
        auto info = std::make_unique<TBackupRestoreInfo>();
        info->TargetProfile = &home;
        info->BackupReader = s_reader.get();
        info->TempFolder = s_folder->filePath(QStringLiteral("temp"));
        info->TargetFolder = info->TempFolder;
        TAppProfile &older = *s_reader->Profile();
        // Categories is indexed like the profile, with nullptr for empty ones, so each position
        // matches Home's category at the same index.
        for (int index = 0; index < older.CategoryCount(); ++index) {
            TBackupCategory *category = older.GetCategory(index);
            if (!category->HasFiles()) {
                info->Categories.push_back(nullptr);
                continue;
            }
            category->SetRestoreTempPath(info->TempFolder);
            category->SetSystemCategory(*home.GetCategory(index));
            info->Categories.push_back(category);
        }
        // The loader takes ownership of the info. Execute runs the restore once here, and the
        // tests below only look at its results.
        s_loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
        s_loader->Execute();
    }

    static void TearDownTestSuite()
    {
        // Released in reverse order of creation. The loader's info points at the reader and at
        // Home, which is owned by s_outlook, so both must outlive the loader.
        s_loader.reset();
        s_reader.reset();
        s_outlook.reset();
        s_recording.reset();
        s_folder.reset();
        s_machine.reset();
    }

    static QStringList HostileLines(const QString &folder)
    {
        // Four targets that no category owns: a climbing relative path, an absolute drive path, a
        // path into the test folder written with a forward slash, and a name made only of 4000
        // backslashes. Each target's file name starts with "evil".
        return {QStringLiteral("Outlook.NK2=..\\..\\..\\..\\evil.NK2"), QStringLiteral("Outlook.xml=C:\\evil.xml"),
                QStringLiteral("Privat.htm=") + folder + QStringLiteral("/evil.htm"),
                QStringLiteral("evil=") + QString(4000, u'\\')};
    }

    static inline std::unique_ptr<fixtures::SampleMachine> s_machine;
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<fixtures::ScopedRecording> s_recording;
    static inline std::unique_ptr<TOutlookApplication> s_outlook;
    static inline std::unique_ptr<TOLBackupFileReader> s_reader;
    static inline std::unique_ptr<TBackupFileLoader> s_loader;
};

TEST_F(OlderFormatRestore, EndsSuccessfullyWithoutAMessage)
{
    EXPECT_EQ(s_loader->GetStatus(), 7);
    // The restored sizes must match those stored in the archive.
    EXPECT_TRUE(s_loader->SizeMismatchFiles().isEmpty()) << s_loader->SizeMismatchFiles().join('\n').toStdString();
    EXPECT_TRUE(s_recording->messages().isEmpty()) << s_recording->messages().join('\n').toStdString();
}

TEST_F(OlderFormatRestore, PutsTheFilesWhereHomesCategoriesKeepThem)
{
    const QString outlook = GetAppDataFolder() + QStringLiteral("Microsoft\\Outlook\\");
    const QString signatures = GetAppDataFolder() + QStringLiteral("Microsoft\\Signatures\\");
    EXPECT_EQ(Read(outlook + QStringLiteral("outlook.nk2")), "nicknames");
    EXPECT_EQ(Read(outlook + QStringLiteral("Outlook.xml")), "<navigation/>");
    // The literal is split after "\xdf" so that "e" is not read as a further hex digit; the
    // non-ASCII bytes must arrive unchanged.
    EXPECT_EQ(Read(signatures + QStringLiteral("Privat.htm")), QByteArray("<html>Gr\xfc\xdf" "e</html>"));
    EXPECT_EQ(Read(signatures + QStringLiteral("Privat.xml")), "<signature/>");
    EXPECT_EQ(Read(signatures + QStringLiteral("Privat-Dateien\\filelist.xml")), "<xml/>");
}

// The backed-up Firefox profile replaces the bookmarks of Home's only one.
TEST_F(OlderFormatRestore, ReplacesTheBookmarksOfTheFirefoxProfile)
{
    // The sample machine's single Firefox profile folder.
    const QString profile = GetAppDataFolder() + QStringLiteral("Mozilla\\Firefox\\Profiles\\q8r5t2w6.default-release\\");
    EXPECT_EQ(Read(profile + QStringLiteral("places.sqlite")), FirefoxBookmarksData);
}

// Outlook 2003 kept its settings under Office "11.0": they arrive under the
// Office 2010 keys of the machine, and no key of the old version appears.
TEST_F(OlderFormatRestore, ImportsTheOutlook2003SettingsUnderTheInstalledOfficeVersion)
{
    const QString outlook = QStringLiteral("Software\\Microsoft\\Office\\14.0\\Outlook\\");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // MasterList is a binary value, so the expected categories are encoded as UTF-16LE bytes.
    const QByteArray masterList = utf16.encode(QString::fromUtf16(MasterCategories));
    auto &store = platform::RegistryStore::Instance();
    EXPECT_EQ(store.ReadValue(platform::RootKey::CurrentUser, outlook + QStringLiteral("Categories"), QStringLiteral("MasterList")),
              platform::RegistryValue::FromBinary(masterList));
    EXPECT_EQ(store.ReadValue(platform::RootKey::CurrentUser, outlook + QStringLiteral("Options\\Mail"),
                              QStringLiteral("EditorPreference")),
              platform::RegistryValue::FromDword(EditorPreference));
    // The whole Office 11.0 key must be absent, not just empty.
    EXPECT_FALSE(store.KeyExists(platform::RootKey::CurrentUser, QStringLiteral("Software\\Microsoft\\Office\\11.0")));
}

// The backed-up profile's account moves into "Home" with Home's first number.
TEST_F(OlderFormatRestore, ImportsTheAccountIntoHome)
{
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, HomeAccounts + QStringLiteral("00000000"), QStringLiteral("Account Name"), QString()),
              QString::fromLatin1(AccountName));
    // After one account, NextAccountID must be 1; the default of -1 shows a missing value.
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, HomeAccounts, QStringLiteral("NextAccountID"), -1), 1);
}

TEST_F(OlderFormatRestore, WritesNothingWhereTheContentListPoints)
{
    QStringList evil;
    // Searches both the machine's prefix and the test folder recursively for any file starting
    // with "evil".
    for (const QString &root : {s_machine->Prefix().Path(), s_folder->path()}) {
        QDirIterator files(root, {QStringLiteral("evil*")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            evil << files.next();
    }
    EXPECT_TRUE(evil.isEmpty()) << evil.join('\n').toStdString();
}

} // namespace
