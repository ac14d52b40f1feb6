/*
 * Tests the Firefox bookmarks category and the reading of profiles.ini. A table of ini texts
 * checks which profile names and folders ReadFirefoxProfilesIni returns. The backup tests lay out
 * a Firefox folder in a temporary prefix and check which files the live category picks for each
 * profile, along with their archive paths and comments. The restore tests back up two profiles
 * from one prefix, switch to a target prefix with two other profiles, and run the backup file
 * loader under different profile mappings, checking the resulting Firefox folder and what went to
 * the trash. One test covers an old log that can be neither trashed nor renamed, and the last one
 * makes a round trip between the sample machines.
 */
#include "../BackupArchive.h"
#include "../TestTargetModel.h"
#include "../outlook/OutlookBackup.h"

#include "backup/BackupFileFormat.h"
#include "backup/BackupFileLoader.h"
#include "backup/categories/FirefoxBookmarks.h"
#include "backup/categories/FirefoxProfilesIni.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/ScopedEnvironment.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "samplemachine/SampleMachine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace testmodel;
using Files = std::map<QString, QByteArray>;

// The index of this category, passed to the outlooktest helpers and to GetCategory.
const int FirefoxIndex = 23;

QString FirefoxFolder()
{
    // Evaluated on every call, so it follows whichever prefix is current; callers therefore create
    // their TemporaryPrefix first.
    return GetAppDataFolder() + QStringLiteral("Mozilla\\Firefox\\");
}

void WriteFile(const QString &windowsPath, const QByteArray &data)
{
    const QString host = platform::HostPath(windowsPath);
    // An ASSERT in a helper returns only from the helper, not from the calling test, though the
    // failure is still recorded.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(host).path())) << host.toStdString();
    QFile file(host);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << host.toStdString();
    file.write(data);
}

QByteArray ReadFile(const QString &windowsPath)
{
    QFile file(platform::HostPath(windowsPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the host folder by its path relative to it.
Files FilesBelow(const QString &hostFolder)
{
    Files files;
    QDirIterator it(hostFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // QDir::relativeFilePath uses '/' separators, which is why the keys in the mapping cases
        // use forward slashes. A file that cannot be opened shows up as "<unreadable>", so the
        // comparison fails visibly.
        files[QDir(hostFolder).relativeFilePath(path)] = file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>";
    }
    return files;
}

// Writes the Firefox folder of the current prefix: "profiles.ini" and the
// files by their paths below the Firefox folder.
void WriteFirefox(const QByteArray &profilesIni, const Files &files)
{
    // A null array writes no profiles.ini, which the test without one relies on. An empty but
    // non-null array would still write an empty file.
    if (!profilesIni.isNull())
        WriteFile(FirefoxFolder() + QStringLiteral("profiles.ini"), profilesIni);
    for (const auto &[path, data] : files)
        WriteFile(FirefoxFolder() + path, data);
}

struct IniCase
{
    const char *name;
    QByteArray text;
    // Listed in the order in which ReadFirefoxProfilesIni must return them.
    std::vector<std::pair<QString, QString>> profiles; // name and folder
};

// gtest uses PrintTo to show a parameter in failure messages, and only the case name is printed.
void PrintTo(const IniCase &c, std::ostream *os)
{
    *os << c.name;
}

// Relative profile paths are resolved against this folder, which ends in a backslash.
const QString Base = QStringLiteral("C:\\users\\me\\AppData\\Roaming\\Mozilla\\Firefox\\");

// Relative paths come back below Base with backslashes, and every folder ends in exactly one
// backslash. Any IsRelative other than 0 counts as relative. Only Profile sections with a Path
// count, even without a Name. The first of repeated values or sections wins, with section names
// compared ignoring case. A byte order mark, ';' and '#' lines, surrounding blanks, quotes and
// bare line feeds are all accepted.
const IniCase IniCases[] = {
    {"GeneralSectionRelativeAndAbsolutePaths",
     "[General]\r\nStartWithLastProfile=1\r\n\r\n"
     "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/k3v9x2q1.default\r\nDefault=1\r\n\r\n"
     "[Profile1]\r\nName=work\r\nIsRelative=0\r\nPath=D:\\Mozilla\\Work Profile\r\n",
     {{"default", Base + "Profiles\\k3v9x2q1.default\\"}, {"work", "D:\\Mozilla\\Work Profile\\"}}},
    {"RelativeUnlessIsRelativeIsZero",
     "[Profile0]\r\nName=a\r\nPath=Profiles/a\r\n"
     "[Profile1]\r\nName=b\r\nIsRelative=yes\r\nPath=Profiles/b\r\n"
     "[Profile2]\r\nName=c\r\nIsRelative=2\r\nPath=Profiles/c\r\n",
     {{"a", Base + "Profiles\\a\\"}, {"b", Base + "Profiles\\b\\"}, {"c", Base + "Profiles\\c\\"}}},
    {"OnlyProfileSectionsWithAPath",
     "[Install308046B0AF4A39CB]\r\nDefault=Profiles/x.install\r\n"
     "[BackgroundTasksProfiles]\r\nMozillaBackgroundTask-1=Profiles/x.task\r\n"
     "[Profile0]\r\nName=no path\r\n"
     "[Profile1]\r\nPath=Profiles/x.nameless\r\n",
     {{"", Base + "Profiles\\x.nameless\\"}}},
    {"RepeatedSectionsAndValuesCountWhereTheyFirstAppear",
     "[Profile0]\r\nName=first\r\nPath=one\r\nPath=two\r\n[profile0]\r\nName=second\r\nPath=three\r\n",
     {{"first", Base + "one\\"}}},
    {"ByteOrderMarkCommentsBlanksQuotesAndBareLineFeeds",
     "\xEF\xBB\xBF; written by hand\n[Profile0]\n  Name = \"J\xC3\xBCrgen's\"  \n# no value here\nPath = Profiles/j.j\xC3\xBCrgen/ \n",
     {{QString::fromUtf8("J\xC3\xBCrgen's"), Base + QString::fromUtf8("Profiles\\j.j\xC3\xBCrgen\\")}}},
};

class FirefoxProfilesIni : public testing::TestWithParam<IniCase>
{
};

TEST_P(FirefoxProfilesIni, NamesTheProfileFolders)
{
    std::vector<std::pair<QString, QString>> profiles;
    for (const TFirefoxProfileFolder &profile : ReadFirefoxProfilesIni(GetParam().text, Base))
        profiles.emplace_back(profile.Name, profile.Folder);
    EXPECT_EQ(profiles, GetParam().profiles);
}

// The case name becomes the test name, so each name must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Texts, FirefoxProfilesIni, testing::ValuesIn(IniCases),
                         [](const testing::TestParamInfo<IniCase> &info) { return std::string(info.param.name); });

class FirefoxBookmarks : public testing::Test
{
protected:
    FirefoxBookmarks()
    {
        m_application = TBackupTargetApplication::Create<TestApplication>(Machine{}, m_log);
        m_live = TAppProfile::Create<TestProfile>(*m_application, "1", "key", "", m_log);
    }

    // Each call builds a fresh category on the live profile, so it sees the Firefox files of the
    // prefix that is current at that moment.
    std::unique_ptr<TBCFirefoxBM> LiveCategory() { return TBackupCategory::Create<TBCFirefoxBM>(*m_live); }

    // Backs up the current prefix's bookmarks into a backup file.
    void BackUp()
    {
        const auto category = LiveCategory();
        std::vector<BackupEntry> entries;
        for (const QString &file : category->GetFileList()) {
            QString comment;
            category->GetFileInfoText(file, comment);
            // The same triple that a real backup writes: the archive path, the file data and the
            // category's comment.
            entries.push_back({category->GetArchivePath(file), ReadFile(file), comment.toUtf8()});
        }
        // The content description is built with a default basic info and no category infos.
        WriteBackup(BackupFile(), entries,
                    BuildContentDescription({}, {"Home", "1", "", true}, {}).SaveToText().toUtf8());
    }

    QString BackupFile() const { return m_folder.filePath("firefox.kel"); }

    QTemporaryDir m_folder;
    Log m_log;
    std::unique_ptr<TestApplication> m_application;
    std::unique_ptr<TestProfile> m_live;
};

// Profiles whose folder is missing or holds no bookmarks contribute nothing;
// a database brings the files beside it, and each profile has its own
// folder in the archive.
TEST_F(FirefoxBookmarks, BacksUpEachProfilesBookmarksFileWithTheDatabaseFilesBesideIt)
{
    // The "again" profile names the default folder in other letter case, so that folder must still
    // be listed only once.
    fixtures::TemporaryPrefix prefix;
    WriteFirefox("[General]\r\nStartWithLastProfile=1\r\n\r\n"
                 "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/aaaa1111.default\r\n\r\n"
                 "[Profile1]\r\nName=gone\r\nIsRelative=1\r\nPath=Profiles/bbbb2222.gone\r\n\r\n"
                 "[Profile2]\r\nName=empty\r\nIsRelative=1\r\nPath=Profiles/cccc3333.empty\r\n\r\n"
                 "[Profile3]\r\nName=elsewhere\r\nIsRelative=0\r\nPath=C:\\Firefox Data\\dddd4444.elsewhere\r\n\r\n"
                 "[Profile4]\r\nName=again\r\nIsRelative=1\r\nPath=profiles/AAAA1111.DEFAULT\r\n",
                 {{"Profiles\\aaaa1111.default\\places.sqlite", "places"},
                  {"Profiles\\aaaa1111.default\\places.sqlite-wal", "recent changes"},
                  {"Profiles\\aaaa1111.default\\Bookmarks.html", "old export"},
                  {"Profiles\\cccc3333.empty\\prefs.js", "prefs"}});
    WriteFile("C:\\Firefox Data\\dddd4444.elsewhere\\Bookmarks.html", "html");

    const auto category = LiveCategory();
    const QString profile = FirefoxFolder() + "Profiles\\aaaa1111.default\\";
    const QString elsewhere = "C:\\Firefox Data\\dddd4444.elsewhere\\Bookmarks.html";
    EXPECT_EQ(category->ProfilesIni(), FirefoxFolder() + "profiles.ini");
    // Only profiles that contribute files are named, in the order of profiles.ini.
    EXPECT_EQ(category->GetProfileNames(), QStringList({"default", "elsewhere"}));
    const QStringList files = category->GetFileList();
    // The default profile's Bookmarks.html is left out because its database is there; the -wal
    // file beside the database is taken along with it.
    ASSERT_EQ(files, QStringList({profile + "places.sqlite", profile + "places.sqlite-wal", elsewhere}));

    QStringList archivePaths;
    QStringList profileNames;
    for (const QString &file : files) {
        archivePaths << category->GetArchivePath(file);
        QString comment;
        category->GetFileInfoText(file, comment);
        const TFileInfoIni info = TFileInfoIni::CreateFromText(comment);
        EXPECT_EQ(info.ReadString("BasicInfos", "OriginalFilename"), file);
        profileNames << info.ReadString("FirefoxBMInfos", "ProfileName");
    }
    // The archive folders are numbered from 1 among the contributing profiles, not by their
    // section numbers in profiles.ini.
    EXPECT_EQ(archivePaths, QStringList({"Browser\\Firefox Bookmarks\\Profile1\\places.sqlite",
                                         "Browser\\Firefox Bookmarks\\Profile1\\places.sqlite-wal",
                                         "Browser\\Firefox Bookmarks\\Profile2\\Bookmarks.html"}));
    EXPECT_EQ(profileNames, QStringList({"default", "default", "elsewhere"}));
}

TEST_F(FirefoxBookmarks, WithoutProfilesIniTheProfileFoldersAreFoundByTheirNames)
{
    fixtures::TemporaryPrefix prefix;
    // Without profiles.ini, Profiles subfolders are chosen by the form of their names: "not a
    // profile" and "abc.def" are ignored, and the folder with nothing after the dot is named
    // "default".
    WriteFirefox(QByteArray(), {{"Profiles\\x1y2z3w4.dev edition\\places.sqlite", "dev"},
                                {"Profiles\\q9r8s7t6.\\Bookmarks.html", "unnamed"},
                                {"Profiles\\not a profile\\places.sqlite", "other"},
                                {"Profiles\\abc.def\\places.sqlite", "short"}});
    const auto category = LiveCategory();
    EXPECT_EQ(category->GetProfileNames(), QStringList({"default", "dev edition"}));
    // The file list follows the folder names in order, so the unnamed profile's HTML file comes
    // before the dev edition database.
    EXPECT_EQ(category->GetFileList(),
              QStringList({FirefoxFolder() + "Profiles\\q9r8s7t6.\\Bookmarks.html",
                           FirefoxFolder() + "Profiles\\x1y2z3w4.dev edition\\places.sqlite"}));
}

struct MappingCase
{
    const char *name;
    // One entry per backed-up profile, giving the index of the target profile it goes into, or -1
    // to skip it; an empty mapping keeps the default pairing.
    TSmallIntArray mapping;
    Files firefox;        // the target's Firefox folder afterwards
    QStringList trashed;  // the files of the target put into the trash
};

void PrintTo(const MappingCase &c, std::ostream *os)
{
    *os << c.name;
}

// The target's profiles.ini, which must be left as it is after every restore.
const QByteArray TargetIni = "[Profile0]\r\nName=x\r\nIsRelative=1\r\nPath=Profiles/xxxx0000.x\r\n\r\n"
                             "[Profile1]\r\nName=y\r\nIsRelative=1\r\nPath=Profiles/yyyy0000.y\r\n";

// In the first case, alpha's database replaces x's, and x's -wal and -shm go to the trash with the
// old database, while beta's HTML replaces y's. In the other two cases, a single profile goes into
// a profile that lacks that kind of file, so nothing is replaced or trashed.
const MappingCase MappingCases[] = {
    // A database restored without a log must not meet the old profile's log.
    {"EmptyMappingPairsTheProfilesInOrder",
     {},
     {{"profiles.ini", TargetIni},
      {"Profiles/xxxx0000.x/places.sqlite", "alpha places"},
      {"Profiles/yyyy0000.y/Bookmarks.html", "beta html"}},
     {"Bookmarks.html", "places.sqlite", "places.sqlite-shm", "places.sqlite-wal"}},
    {"FirstIntoTheSecondProfileAndSecondSkipped",
     {1, -1},
     {{"profiles.ini", TargetIni},
      {"Profiles/xxxx0000.x/places.sqlite", "x places"},
      {"Profiles/xxxx0000.x/places.sqlite-wal", "x log"},
      {"Profiles/xxxx0000.x/places.sqlite-shm", "x log index"},
      {"Profiles/yyyy0000.y/Bookmarks.html", "y html"},
      {"Profiles/yyyy0000.y/places.sqlite", "alpha places"}},
     {}},
    {"SecondIntoTheFirstProfile",
     {-1, 0},
     {{"profiles.ini", TargetIni},
      {"Profiles/xxxx0000.x/places.sqlite", "x places"},
      {"Profiles/xxxx0000.x/places.sqlite-wal", "x log"},
      {"Profiles/xxxx0000.x/places.sqlite-shm", "x log index"},
      {"Profiles/xxxx0000.x/Bookmarks.html", "beta html"},
      {"Profiles/yyyy0000.y/Bookmarks.html", "y html"}},
     {}},
};

// Two backed-up profiles ("alpha" with a database, "beta" with an HTML
// file) restored into a computer with the profiles "x" (a database with its
// log) and "y" (an HTML file).
class FirefoxRestore : public FirefoxBookmarks
{
protected:
    void SetUp() override
    {
        {
            fixtures::TemporaryPrefix source;
            WriteFirefox("[Profile0]\r\nName=alpha\r\nPath=Profiles/aaaa0000.alpha\r\n"
                         "[Profile1]\r\nName=beta\r\nPath=Profiles/bbbb0000.beta\r\n",
                         {{"Profiles\\aaaa0000.alpha\\places.sqlite", "alpha places"},
                          {"Profiles\\bbbb0000.beta\\Bookmarks.html", "beta html"}});
            BackUp();
        }
        // The target prefix is kept in a member so that it stays current for the whole test.
        m_target = std::make_unique<fixtures::TemporaryPrefix>();
        WriteFirefox(TargetIni, {{"Profiles\\xxxx0000.x\\places.sqlite", "x places"},
                                 {"Profiles\\xxxx0000.x\\places.sqlite-wal", "x log"},
                                 {"Profiles\\xxxx0000.x\\places.sqlite-shm", "x log index"},
                                 {"Profiles\\yyyy0000.y\\Bookmarks.html", "y html"}});
        m_reader = std::make_unique<BackupReader>(m_log);
        ASSERT_TRUE(m_reader->Open(BackupFile()));
        m_system = LiveCategory();
        m_restoring = TBackupCategory::Create<TBCFirefoxBM>(*m_reader->Profile());
        // The restoring category, built from the backup's profile, takes its target profiles from
        // the live category of the target prefix.
        m_restoring->SetSystemCategory(*m_system);
    }

    // The host folder where files put into the trash end up for the target prefix.
    QString TrashFolder() const { return m_target->DataHome() + "/Trash/files"; }

    fixtures::ScopedRecording m_recording;
    std::unique_ptr<fixtures::TemporaryPrefix> m_target;
    std::unique_ptr<BackupReader> m_reader;
    std::unique_ptr<TBCFirefoxBM> m_system;
    std::unique_ptr<TBCFirefoxBM> m_restoring;
};

class FirefoxProfileMapping : public FirefoxRestore, public testing::WithParamInterface<MappingCase>
{
};

TEST_P(FirefoxProfileMapping, EachBackedUpProfileGoesIntoTheProfileItIsMappedTo)
{
    const MappingCase &c = GetParam();
    EXPECT_EQ(m_restoring->GetProfileNames(), QStringList({"alpha", "beta"}));
    if (!c.mapping.empty())
        m_restoring->SetProfileMapping(c.mapping);

    // The loader takes ownership of the info, while the category it points to stays owned by the
    // fixture, which outlives the loader.
    auto info = std::make_unique<TBackupRestoreInfo>();
    info->Categories = {m_restoring.get()};
    info->BackupReader = m_reader.get();
    info->TempFolder = m_folder.path();
    info->TargetFolder = m_folder.path();
    const auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
    loader->Execute();

    // On failure, the message lists the files whose size did not match.
    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished) << loader->SizeMismatchFiles().join('\n').toStdString();
    Files expected;
    for (const auto &[path, data] : c.firefox)
        expected[path] = data;
    EXPECT_EQ(FilesBelow(platform::HostPath(FirefoxFolder())), expected);
    QStringList trashed = QDir(TrashFolder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(trashed, c.trashed);
}

INSTANTIATE_TEST_SUITE_P(Mappings, FirefoxProfileMapping, testing::ValuesIn(MappingCases),
                         [](const testing::TestParamInfo<MappingCase> &info) { return std::string(info.param.name); });

TEST_F(FirefoxRestore, AMappingThatDoesNotFitIsRefused)
{
    EXPECT_THROW(
        {
            try {
                // One mapping entry for two backed-up profiles is refused. The inner catch checks
                // the message and rethrows, so EXPECT_THROW still sees the exception.
                m_restoring->SetProfileMapping({0});
            } catch (const Exception &error) {
                EXPECT_EQ(error.Message(), "RestoreOrdner invalide!");
                throw;
            }
        },
        Exception);
    // Index 2 is accepted here although the target has only profiles 0 and 1. The file list then
    // holds only alpha's database, and the refusal comes only when a target path is asked for.
    m_restoring->SetProfileMapping({2, -1});
    EXPECT_EQ(m_restoring->GetFileList(), QStringList({"Browser\\Firefox Bookmarks\\Profile1\\places.sqlite"}));
    QString target;
    try {
        m_restoring->GetSystemPath("Browser\\Firefox Bookmarks\\Profile1\\places.sqlite", {}, target);
        ADD_FAILURE() << "a profile the computer does not have got the target " << target.toStdString();
    } catch (const EAssertionFailed &error) {
        EXPECT_TRUE(error.Message().startsWith("FirefoxBM GetSystemPath() error.")) << error.Message().toStdString();
    }
}

// The old log cannot be put aside: the restored database is there, and the
// category says which file must go before Firefox starts.
TEST_F(FirefoxRestore, AnOldLogThatCannotBePutAsideIsReported)
{
    const QString log = FirefoxFolder() + "Profiles\\xxxx0000.x\\places.sqlite-wal";
    WriteFile(FirefoxFolder() + "Profiles\\xxxx0000.x\\places.sqlite", "alpha places");
    // The database is written and reported as restored, the way the loader does it, so
    // FinishRestore must deal with the old log beside it.
    m_restoring->AddRestoredFile(FirefoxFolder() + "Profiles\\xxxx0000.x\\places.sqlite");
    // A folder in the place of the ".bak" name and a data folder that cannot
    // be made (a file is in its way) leave both ways closed.
    ASSERT_TRUE(QDir().mkpath(platform::HostPath(log) + ".bak"));
    QFile blocker(m_folder.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // XDG_DATA_HOME points below a plain file, so no trash folder can be made there.
    fixtures::ScopedEnvironment noTrash("XDG_DATA_HOME", m_folder.filePath("blocker/data").toUtf8());

    EXPECT_FALSE(m_restoring->FinishRestore());
    EXPECT_EQ(m_restoring->RestoreErrors(),
              QStringList({"The file \"" + log + "\" of the data category \"Firefox Bookmarks\" belongs to the bookmarks "
                           "that were replaced and could neither be moved to the trash nor renamed. Remove it before "
                           "Firefox is started, or Firefox may mix it into the restored bookmarks."}));
    // The old log keeps its contents, since both ways of putting it aside failed.
    EXPECT_EQ(ReadFile(log), "x log");
}

// The sample machine's default profile (a database with its log) goes into
// the one profile of the empty twin's Firefox; nothing else changes there.
TEST(FirefoxOnTheSampleMachines, RoundTripPutsTheDatabaseWithItsLogIntoTheTargetProfile)
{
    fixtures::ScopedRecording recording;
    QTemporaryDir folder;
    const QString file = folder.filePath("sample.kel");
    std::map<int, QStringList> written;
    // The bytes of the source's default profile files, compared later with what arrives on the
    // twin.
    Files backedUp;
    {
        fixtures::SampleMachine machine;
        const auto outlook = outlooktest::FindOutlook();
        TAppProfile &profile = outlooktest::ProfileNamed(*outlook, QString::fromUtf16(samplemachine::DefaultProfile));
        // Maps each category index to the archive paths written for it.
        written = outlooktest::WriteProfileBackup(profile, {FirefoxIndex}, file);
        for (const QString name : {"places.sqlite", "places.sqlite-wal", "places.sqlite-shm"})
            backedUp[name] = ReadFile(FirefoxFolder() + "Profiles\\k3v9x2q1.default\\" + name);
    }
    const QString archive = "Browser\\Firefox Bookmarks\\";
    // The database comes with both log files; Profile2 holds the second profile's HTML file.
    EXPECT_EQ(written[FirefoxIndex],
              QStringList({archive + "Profile1\\places.sqlite", archive + "Profile1\\places.sqlite-wal",
                           archive + "Profile1\\places.sqlite-shm", archive + "Profile2\\Bookmarks.html"}));

    fixtures::SampleMachine twin(samplemachine::MachineKind::Empty);
    // A canonical path, so that relative paths match both here and for the profile folder below,
    // even where the prefix path runs through a symbolic link.
    const QString drive = QFileInfo(twin.Prefix().HostPath("drive_c")).canonicalFilePath();
    // A snapshot of every file on the twin's drive C, so the test can show that nothing else
    // changes.
    const Files before = FilesBelow(drive);
    const auto outlook = outlooktest::FindOutlook();
    TAppProfile &home = outlooktest::ProfileNamed(*outlook, QString::fromUtf16(samplemachine::EmptyProfile));
    outlooktest::OutlookBackupReader reader;
    ASSERT_TRUE(reader.Open(file));
    auto &restoring = dynamic_cast<TBCFirefoxBM &>(*reader.Profile()->GetCategory(FirefoxIndex));
    EXPECT_EQ(restoring.GetProfileNames(), QStringList({"default", "work"}));
    // The default profile goes into the target's first profile, and "work" is skipped.
    restoring.SetProfileMapping({0, -1});
    outlooktest::RestoreIntoProfile(reader, home, {FirefoxIndex}, folder.path());

    Files expected = before;
    // Made canonical in the same way as drive, so that relativeFilePath gives a path inside
    // drive_c.
    const QString profile =
        QFileInfo(platform::HostPath(FirefoxFolder() + "Profiles\\q8r5t2w6.default-release")).canonicalFilePath();
    for (const auto &[name, data] : backedUp)
        expected[QDir(drive).relativeFilePath(profile + u'/' + name)] = data;
    EXPECT_EQ(FilesBelow(drive), expected);
}

} // namespace
