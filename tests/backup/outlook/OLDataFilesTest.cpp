/*
 * Tests the data-files category of the Outlook backup: scanning a profile's stores and databases,
 * adding files by hand, writing them into a backup archive, stopping and restarting database
 * services around a backup, and restoring files with each restore action. Tests build a machine
 * with fixtures::SampleMachine and MachineWriter, find Outlook with FindOutlook and take category
 * 0 of a profile. The restore tests share one backup written in SetUpTestSuite. Each of them calls
 * OpenBackup, which must run before Restored or Home, then passes decisions to Restore, which runs
 * a TBackupFileLoader and returns it for checks on status, planned files, notes and errors.
 * ScopedServices and ScopedFakeOutlook swap in scripted services and a fake Outlook for the length
 * of a scope.
 */
#include "OutlookBackup.h"

#include "../BackupArchive.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileLoader.h"
#include "backup/outlook/OLDataFiles.h"
#include "fixtures/FakeOutlook.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/ScopedEnvironment.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "samplemachine/MachineWriter.h"
#include "samplemachine/SampleMachine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The entry comment of a data file recorded at the path.
QByteArray DataFileComment(const QString &systemPath)
{
    // Written in the INI form that a backup's entry comment uses, so the crafted backups below can
    // record any path, including ones a restore must refuse.
    TFileInfoIni ini;
    ini.WriteString("BasicInfos", "CategoryID", "OL_Datafiles", true);
    ini.WriteString("OLDataFilesInfos", "SystemPath", systemPath, true);
    return ini.SaveToText().toUtf8();
}

// Every file below the host folder.
std::set<QString> FilesBelow(const QString &folder)
{
    std::set<QString> files;
    // Hidden and system files are included, so no file a restore writes escapes the
    // before-and-after comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(it.next());
    return files;
}

using namespace outlooktest;
using platform::RootKey;

const QString Profiles = QString::fromUtf16(samplemachine::ProfilesKey);
const QString DefaultProfile = QString::fromUtf16(samplemachine::DefaultProfile);
const QString WorkProfile = QString::fromUtf16(samplemachine::WorkProfile);
const QString HomeProfile = QString::fromUtf16(samplemachine::EmptyProfile);

QString LocalOutlook() { return GetLocalAppDataFolder() + "Microsoft\\Outlook\\"; }
QString Bcm() { return GetLocalAppDataFolder() + "Microsoft\\Business Contact Manager\\"; }
QString OutlookFiles() { return GetMyDocumentsFolder() + "Outlook Files\\"; }

QByteArray ReadFile(const QString &windowsPath)
{
    QFile file(platform::HostPath(windowsPath));
    // Returns "<missing>" instead of an empty array, so a missing file never equals expected empty
    // or short content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool Exists(const QString &windowsPath)
{
    return QFileInfo::exists(platform::HostPath(windowsPath));
}

TOLDataFiles &DataFilesOf(TAppProfile &profile)
{
    // Category 0 is the data-files category; the reference cast throws std::bad_cast if the
    // profile holds something else there.
    return dynamic_cast<TOLDataFiles &>(*profile.GetCategory(0));
}

const TOLDataFile &WithDisplayName(const TOLDataFileArray &dataFiles, const QString &name)
{
    for (const TOLDataFile &dataFile : dataFiles)
        if (dataFile.DisplayName == name)
            return dataFile;
    // Throws rather than returning a dangling reference, so a wrong display name fails the test
    // with the name in the message.
    throw std::runtime_error("no data file " + name.toStdString());
}

// The name the sample machine gives a profile's section.
QString SectionName(const QString &profile, const QString &role)
{
    // Hex MD5 of "profile/role", e.g. of "Default/pst" for the default profile's personal folders;
    // the scan's GUID2 is compared against its uppercase form.
    return QString::fromLatin1(QCryptographicHash::hash((profile + u'/' + role).toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList Sorted(QStringList list)
{
    // Sorted without regard to case, so path lists compare regardless of order and of case
    // differences in sorting.
    list.sort(Qt::CaseInsensitive);
    return list;
}

// Services of the local computer that run until they are stopped; some refuse to stop.
class ScriptedServices final : public platform::ServiceManager
{
public:
    // states and calls are references to members of ScopedServices, which must outlive this
    // manager.
    ScriptedServices(std::map<QString, int> &states, QStringList &calls, QStringList refusing)
        : m_states(states), m_calls(calls), m_refusing(std::move(refusing)) {}

    std::optional<platform::ServiceStatus> Query(const QString &name, const QString &) override
    {
        // A name missing from the map reports no status at all.
        if (!m_states.contains(name))
            return std::nullopt;
        return platform::ServiceStatus{m_states[name], 0};
    }
    bool RequestStart(const QString &name, const QString &) override
    {
        // Every start succeeds and marks the service Running.
        m_calls << "start " + name;
        m_states[name] = platform::service::Running;
        return true;
    }
    bool RequestStop(const QString &name, const QString &) override
    {
        // The call is recorded even when it is refused; a refusing service keeps its state and the
        // request returns false.
        m_calls << "stop " + name;
        if (m_refusing.contains(name))
            return false;
        m_states[name] = platform::service::Stopped;
        return true;
    }

private:
    std::map<QString, int> &m_states;
    QStringList &m_calls;
    QStringList m_refusing;
};

class ScopedServices
{
public:
    // Members are initialised in declaration order: states and calls come before m_previous, so
    // they already exist when ScriptedServices takes references to them.
    explicit ScopedServices(std::map<QString, int> running, QStringList refusing = {})
        : states(std::move(running)),
          m_previous(platform::SetServices(std::make_unique<ScriptedServices>(states, calls, std::move(refusing))))
    {
    }
    // Puts back the manager that SetServices returned when this one was installed.
    ~ScopedServices() { platform::SetServices(std::move(m_previous)); }

    std::map<QString, int> states;
    QStringList calls;

private:
    std::unique_ptr<platform::ServiceManager> m_previous;
};

constexpr int Running = platform::service::Running;

TEST(OLDataFilesScan, DefaultProfileListsEachStoreOnceAndTheDatabaseWithItsLog)
{
    fixtures::SampleMachine machine;
    const auto outlook = FindOutlook();
    const TOLDataFiles &category = DataFilesOf(ProfileNamed(*outlook, DefaultProfile));

    const TOLDataFileArray &dataFiles = category.DataFiles();
    // Four entries: personal folders, archive folders, an offline mailbox and a database.
    ASSERT_EQ(dataFiles.size(), 4u);
    const TOLDataFile &personal = WithDisplayName(dataFiles, "Personal Folders");
    EXPECT_EQ(personal.FileType, TOLDataFile::PersonalFolders);
    EXPECT_EQ(personal.SystemPath, LocalOutlook() + "Outlook.pst");
    EXPECT_EQ(personal.Paths, QStringList{LocalOutlook() + "Outlook.pst"});
    EXPECT_TRUE(personal.IsDefault);
    EXPECT_EQ(personal.Comment, "Comment on Personal Folders");
    EXPECT_EQ(personal.Description, "Description of Personal Folders");
    EXPECT_EQ(personal.GUID1, SectionName(DefaultProfile, "pst"));
    EXPECT_EQ(personal.GUID2, SectionName(DefaultProfile, "pst service uid").toUpper());

    const TOLDataFile &archive = WithDisplayName(dataFiles, "Archive Folders");
    EXPECT_EQ(archive.Paths, QStringList{OutlookFiles() + "Outlook.pst"});
    EXPECT_FALSE(archive.IsDefault);
    EXPECT_EQ(WithDisplayName(dataFiles, "Mailbox - John Doe").FileType, TOLDataFile::OfflineFolders);

    const TOLDataFile &database = WithDisplayName(dataFiles, "MSSmallBusiness");
    EXPECT_EQ(database.FileType, TOLDataFile::Database);
    // A database is shown as one entry whose SystemPath names both files in the short "x.mdf +
    // .ldf" form, while Paths lists the two real files.
    EXPECT_EQ(database.SystemPath, Bcm() + "MSSmallBusiness.mdf + .ldf");
    EXPECT_EQ(database.Paths, QStringList({Bcm() + "MSSmallBusiness.mdf", Bcm() + "MSSmallBusiness._log.ldf"}));
    EXPECT_EQ(database.Comment, "BCM Datenbank");

    QStringList paths;
    for (const TOLDataFile &dataFile : dataFiles)
        paths << dataFile.Paths;
    // Files() must be exactly the union of every entry's Paths.
    EXPECT_EQ(Sorted(category.Files()), Sorted(paths));
}

// "Work" holds a section of an older Outlook, with its texts in the ANSI
// code page, and a database whose log carries SQL Server's own name.
TEST(OLDataFilesScan, EightBitSectionsAreReadInTheAnsiCodePageAndSqlServerLogNamesCount)
{
    fixtures::SampleMachine machine;
    const auto outlook = FindOutlook();
    const TOLDataFiles &category = DataFilesOf(ProfileNamed(*outlook, WorkProfile));

    // The expected texts come from UTF-8 literals; reading the older section through the ANSI code
    // page must give the same characters.
    const QString archiveName = QString::fromUtf8("Ablage Müller – 2009");
    const TOLDataFile &archive = WithDisplayName(category.DataFiles(), archiveName);
    EXPECT_EQ(archive.SystemPath, OutlookFiles() + archiveName + ".pst");
    EXPECT_EQ(archive.Comment, "Comment on " + archiveName);
    EXPECT_EQ(archive.Description, "Description of " + archiveName);
    EXPECT_EQ(archive.FileType, TOLDataFile::PersonalFolders);

    const TOLDataFile &database = WithDisplayName(category.DataFiles(), "WorkContacts");
    // This log file is named with "_log", and it still pairs with its database.
    EXPECT_EQ(database.Paths, QStringList({Bcm() + "WorkContacts.mdf", Bcm() + "WorkContacts_log.ldf"}));
    EXPECT_EQ(category.DataFiles().size(), 3u);
}

TEST(OLDataFilesScan, AddDataFileTakesOnlyExistingDataFilesNotListedYet)
{
    fixtures::SampleMachine machine;
    samplemachine::MachineWriter writer;
    // Each file's content is simply its own name.
    for (const char *name : {"a.pst", "b.OST", "c.txt", "lonely.mdf", "sql.mdf", "sql_log.ldf", "old.mdf", "old.ldf"})
        ASSERT_TRUE(writer.File(QString("C:\\Extra\\") + name, name));
    ASSERT_TRUE(writer.Commit());
    const auto outlook = FindOutlook();
    TOLDataFiles &category = DataFilesOf(ProfileNamed(*outlook, DefaultProfile));
    const std::size_t before = category.DataFiles().size();

    struct Case
    {
        QString path;
        // An empty list means AddDataFile must leave the list unchanged.
        QStringList paths; // empty: ignored
        quint8 type = TOLDataFile::Unknown;
    };
    // The extension check ignores case, and an .mdf pairs with either "name_log.ldf" or
    // "name.ldf". A text file, an .mdf with no log, a missing file, a repeat of a.pst and an
    // already-listed file written in another case are all ignored.
    const Case cases[] = {
        {"C:\\Extra\\a.pst", {"C:\\Extra\\a.pst"}, TOLDataFile::PersonalFolders},
        {"C:\\Extra\\b.OST", {"C:\\Extra\\b.OST"}, TOLDataFile::OfflineFolders},
        {"C:\\Extra\\sql.mdf", {"C:\\Extra\\sql.mdf", "C:\\Extra\\sql_log.ldf"}, TOLDataFile::Database},
        {"C:\\Extra\\old.mdf", {"C:\\Extra\\old.mdf", "C:\\Extra\\old.ldf"}, TOLDataFile::Database},
        {"C:\\Extra\\c.txt", {}},
        {"C:\\Extra\\lonely.mdf", {}},
        {"C:\\Extra\\missing.pst", {}},
        {"C:\\Extra\\a.pst", {}},
        {LocalOutlook() + "OUTLOOK.PST", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::size_t count = category.DataFiles().size();
        category.AddDataFile(c.path);
        if (c.paths.isEmpty()) {
            EXPECT_EQ(category.DataFiles().size(), count);
            continue;
        }
        ASSERT_EQ(category.DataFiles().size(), count + 1);
        const TOLDataFile &added = category.DataFiles().back();
        EXPECT_EQ(added.Paths, c.paths);
        EXPECT_EQ(added.FileType, c.type);
        EXPECT_FALSE(added.IsDefault);
        for (const QString &path : c.paths)
            EXPECT_TRUE(category.Files().contains(path));
    }
    // Four entries are added: a.pst, b.OST, sql.mdf and old.mdf, in that order, so before + 2 is
    // sql.mdf.
    EXPECT_EQ(category.DataFiles().size(), before + 4);
    // Its display name is the file name without extension; its SystemPath uses the short form for
    // both files.
    EXPECT_EQ(category.DataFiles()[before + 2].SystemPath, "C:\\Extra\\sql.mdf + .ldf");
    EXPECT_EQ(category.DataFiles()[before + 2].DisplayName, "sql");
}

TEST(OLDataFilesBackup, SameNamesGetNumberedArchiveNamesAndDatabasesKeepTheirLogsReadable)
{
    QTemporaryDir folder;
    const QString defaultBackup = folder.filePath("default.kel");
    const QString workBackup = folder.filePath("work.kel");
    std::map<int, QStringList> defaultWritten;
    std::map<int, QStringList> workWritten;
    {
        fixtures::SampleMachine machine;
        samplemachine::MachineWriter writer;
        ASSERT_TRUE(writer.File("C:\\Third\\Outlook.pst", "third"));
        ASSERT_TRUE(writer.Commit());
        const auto outlook = FindOutlook();
        TAppProfile &profile = ProfileNamed(*outlook, DefaultProfile);
        // A third "Outlook.pst", from another folder, joins the two the default profile already
        // has.
        DataFilesOf(profile).AddDataFile("C:\\Third\\Outlook.pst");
        // WriteProfileBackup returns the archive names it wrote for each category index.
        defaultWritten = WriteProfileBackup(profile, {0}, defaultBackup);
        workWritten = WriteProfileBackup(ProfileNamed(*outlook, WorkProfile), {0}, workBackup);
    }
    // The three Outlook.pst files get "Outlook.pst", "(2)" and "(3)". The log
    // "MSSmallBusiness._log.ldf" is stored as "MSSmallBusiness.ldf", beside its database.
    EXPECT_EQ(Sorted(defaultWritten[0]),
              QStringList({"Datafiles\\john.doe@example.com.ost", "Datafiles\\MSSmallBusiness.ldf",
                           "Datafiles\\MSSmallBusiness.mdf", "Datafiles\\Outlook (2).pst", "Datafiles\\Outlook (3).pst",
                           "Datafiles\\Outlook.pst"}));
    // Work's log keeps its "_log" name in the archive.
    EXPECT_TRUE(workWritten[0].contains("Datafiles\\WorkContacts_log.ldf"));

    fixtures::SampleMachine target(samplemachine::MachineKind::Empty);
    OutlookBackupReader reader;
    ASSERT_TRUE(reader.Open(defaultBackup));
    const TOLDataFiles &restored = DataFilesOf(*reader.Profile());
    // Five entries: the four scanned ones plus the added third file.
    ASSERT_EQ(restored.DataFiles().size(), 5u);
    const TOLDataFile &personal = WithDisplayName(restored.DataFiles(), "Personal Folders");
    EXPECT_TRUE(personal.Name.startsWith("Datafiles\\Outlook")) << personal.Name.toStdString();
    EXPECT_TRUE(personal.IsDefault);
    EXPECT_EQ(personal.Comment, "Comment on Personal Folders");
    EXPECT_EQ(personal.GUID1, SectionName(DefaultProfile, "pst"));
    // The recorded size is the byte count of the sample's personal-folders file, line ending
    // included.
    EXPECT_EQ(personal.Size, QByteArray("Serravel sample machine: personal folders of Outlook\r\n").size());
    const TOLDataFile &third = WithDisplayName(restored.DataFiles(), "Outlook");
    // The file added last gets the "(3)" name.
    EXPECT_EQ(third.Paths, QStringList{"Datafiles\\Outlook (3).pst"});
    EXPECT_EQ(third.SystemPath, "C:\\Third\\Outlook.pst");
    const TOLDataFile &database = WithDisplayName(restored.DataFiles(), "MSSmallBusiness");
    EXPECT_EQ(database.FileType, TOLDataFile::Database);
    EXPECT_EQ(Sorted(database.Paths), QStringList({"Datafiles\\MSSmallBusiness.ldf", "Datafiles\\MSSmallBusiness.mdf"}));
    // Name joins the two archive names with "   +   ", and SystemPath keeps the short form.
    EXPECT_EQ(database.Name, "MSSmallBusiness.mdf   +   MSSmallBusiness.ldf");
    EXPECT_EQ(database.SystemPath.section('\\', -1), "MSSmallBusiness.mdf + .ldf");

    OutlookBackupReader work;
    ASSERT_TRUE(work.Open(workBackup));
    const TOLDataFile &workDatabase = WithDisplayName(DataFilesOf(*work.Profile()).DataFiles(), "WorkContacts");
    EXPECT_EQ(Sorted(workDatabase.Paths), QStringList({"Datafiles\\WorkContacts.mdf", "Datafiles\\WorkContacts_log.ldf"}));
    EXPECT_EQ(DataFilesOf(*work.Profile()).DataFiles().size(), 3u);
}

TEST(OLDataFilesServices, OnlyTheFirstSixCountAndStoppedOnesRunAgainInStopOrderWhateverHappens)
{
    fixtures::SampleMachine machine;
    fixtures::ScopedRecording recording;
    {
        // Three services run, and "MSSQLServerADHelper" refuses to stop.
        ScopedServices services({{"SQLBrowser", Running}, {"MSSQL$MSSMLBIZ", Running}, {"MSSQLServerADHelper", Running}},
                                {"MSSQLServerADHelper"});
        auto outlook = FindOutlook();
        TOLDataFiles &category = DataFilesOf(ProfileNamed(*outlook, DefaultProfile));
        EXPECT_TRUE(category.BeforeBackup());
        // Only services that actually stopped are listed, in stop order, and the refusal here
        // shows no message.
        EXPECT_EQ(category.StoppedServices(), QStringList({"MSSQL$MSSMLBIZ", "SQLBrowser"}));
        EXPECT_TRUE(recording.recorder().shownIds.isEmpty());
        // The run ends without its after-step: the services still run again.
        outlook.reset();
        // All three were asked to stop, in this order; only the two that stopped are started
        // again, in the same order in which they stopped.
        EXPECT_EQ(services.calls, QStringList({"stop MSSQL$MSSMLBIZ", "stop SQLBrowser", "stop MSSQLServerADHelper",
                                               "start MSSQL$MSSMLBIZ", "start SQLBrowser"}));
        EXPECT_EQ(services.states["SQLBrowser"], Running);
    }
    {
        // A single service that refuses to stop.
        ScopedServices services({{"SQLWrite", Running}}, {"SQLWrite"});
        const auto outlook = FindOutlook();
        TOLDataFiles &category = DataFilesOf(ProfileNamed(*outlook, DefaultProfile));
        EXPECT_TRUE(category.BeforeBackup());
        // Here the refusal shows message 22152 once, and BeforeBackup still returns true.
        ASSERT_EQ(recording.recorder().shownIds, QList<int>{22152});
        EXPECT_EQ(recording.recorder().boxes[0].text,
                  "The Business Contact Manager services have not shut down correctly. This has hindered the correct "
                  "backup of the BCM databank. If errors or problems are encountered in the backup, carry out the "
                  "backup process again.\r\n\r\nIf you happen to encounter the error repeatedly, please contact our "
                  "support team: support@varnholt-software.example. (Error 22152)");
        EXPECT_TRUE(category.AfterBackup());
    }
    {
        // Without a database in the selection nothing is stopped.
        ScopedServices services({{"MSSQL$MSSMLBIZ", Running}});
        const auto outlook = FindOutlook();
        TOLDataFiles &category = DataFilesOf(ProfileNamed(*outlook, DefaultProfile));
        const QStringList selection{LocalOutlook() + "Outlook.pst"};
        // The selection stays in scope until the end of the block, and it holds only a
        // personal-folders file.
        category.SetSelection(&selection);
        EXPECT_TRUE(category.BeforeBackup());
        // With no database selected, not even a query leads to a stop or start call.
        EXPECT_TRUE(services.calls.isEmpty());
    }
}

// The default profile of the sample machine is backed up once; each test
// restores it into "Home" of a fresh empty twin with its own decisions.
class OLDataFilesRestore : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        fixtures::SampleMachine machine;
        const auto outlook = FindOutlook();
        TAppProfile &profile = ProfileNamed(*outlook, DefaultProfile);
        const TOLDataFiles &category = DataFilesOf(profile);
        // Bytes of each source file are kept under the archive path that GetArchivePath gives it,
        // so restored files can later be checked against them.
        for (const QString &file : category.Files())
            s_sourceBytes[category.GetArchivePath(file)] = ReadFile(file);
        WriteProfileBackup(profile, {0}, BackupFile());
    }

    static void TearDownTestSuite() { s_folder.reset(); }

    static QString BackupFile() { return s_folder->filePath("default.kel"); }

    // The body runs after all members are built, so the empty target machine exists when Folder is
    // created on it.
    OLDataFilesRestore()
    {
        QDir().mkpath(platform::HostPath(Folder));
        QDir().mkpath(m_temp.path());
    }

    // Each call replaces the reader, the Outlook instance and "Home", so a test may reopen after
    // changing the machine.
    void OpenBackup(const QString &file = BackupFile())
    {
        m_reader = std::make_unique<OutlookBackupReader>();
        ASSERT_TRUE(m_reader->Open(file));
        m_outlook = FindOutlook();
        m_home = &ProfileNamed(*m_outlook, HomeProfile);
        Restored().SetRestoreTempPath(m_temp.path());
        // Links the restored category to "Home"'s live category 0.
        Restored().SetSystemCategory(*m_home->GetCategory(0));
    }

    TOLDataFiles &Restored() { return DataFilesOf(*m_reader->Profile()); }
    TOLDataFiles &Home() { return DataFilesOf(*m_home); }
    const TOLDataFile &Backed(const QString &displayName) { return WithDisplayName(Restored().DataFiles(), displayName); }
    const TOLDataFile &Entry(const QString &archivePath)
    {
        for (const TOLDataFile &dataFile : Restored().DataFiles())
            if (dataFile.Name == archivePath)
                return dataFile;
        throw std::runtime_error("no entry " + archivePath.toStdString());
    }

    // A decision as the restore-mapping table makes it: into the folder under
    // the file name of the recorded path, or over an existing data file.
    static TOlDataFileRestoreInfo Decision(const TOLDataFile &dataFile, TOLDatafileRestoreAction action,
                                           const QString &folder = Folder)
    {
        // The target is Folder plus the last segment of the recorded path: a recorded
        // "...\Outlook.pst" gives "C:\Restored\Outlook.pst".
        return {action, &dataFile, folder + dataFile.SystemPath.section('\\', -1)};
    }
    static TOlDataFileRestoreInfo Replace(const TOLDataFile &dataFile, const QString &existing)
    {
        // existing is the path of a data file already in the profile; for a database it uses the
        // short "x.mdf + .ldf" form.
        return {raReplaceExisting, &dataFile, existing};
    }

    std::unique_ptr<TBackupFileLoader> Restore(TOlDataFileRestoreInfos decisions, bool removeExistingPSTs = false)
    {
        // The decisions and the remove flag must be set on the category before the loader runs.
        Restored().SetRestoreInfos(std::move(decisions));
        Restored().SetRemoveExistingPSTs(removeExistingPSTs);
        auto info = std::make_unique<TBackupRestoreInfo>();
        info->Categories = {&Restored()};
        info->BackupReader = m_reader.get();
        info->TargetProfile = m_home;
        info->TempFolder = m_temp.path();
        // Temp and target folders both point into this test's own temporary folder.
        info->TargetFolder = m_temp.path();
        auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
        loader->Execute();
        return loader;
    }

    // Each planned file arrived at its target with the bytes it was backed up with.
    void ExpectRestoredBytes(const TBackupFileLoader &loader)
    {
        for (const TZipInfo &record : loader.PlannedFiles())
            EXPECT_EQ(ReadFile(record.SourcePath), s_sourceBytes.at(record.ArchivePath)) << record.SourcePath.toStdString();
    }

    QStringList Targets(const TBackupFileLoader &loader)
    {
        QStringList targets;
        for (const TZipInfo &record : loader.PlannedFiles())
            targets << record.SourcePath;
        return Sorted(targets);
    }

    // Gives "Home" data files of its own, as Outlook would have them: a
    // default personal-folders file, another one and a database.
    void GiveHomeDataFiles()
    {
        samplemachine::MachineWriter writer;
        const QString profile = Profiles + "\\" + HomeProfile;
        const auto store = [&](const QString &section, const QString &path, bool isDefault) {
            ASSERT_TRUE(writer.File(path, "old " + path.section('\\', -1).toUtf8()));
            // The path is written as UTF-16LE with a two-byte terminator.
            writer.Binary(RootKey::CurrentUser, profile + "\\" + section, "001f6700",
                          platform::Utf16LeBytes(path) + QByteArray(2, '\0'));
            // The first byte is 0x02 for the default store and 0 otherwise, padded to four bytes.
            writer.Binary(RootKey::CurrentUser, profile + "\\" + section, "00033009",
                          QByteArray(1, isDefault ? 0x02 : 0) + QByteArray(3, '\0'));
        };
        store("11111111111111111111111111111111", "C:\\Mail\\Home.pst", true);
        store("22222222222222222222222222222222", "C:\\Mail\\Other.pst", false);
        ASSERT_TRUE(writer.File(Bcm() + "HomeContacts.mdf", "old database"));
        ASSERT_TRUE(writer.File(Bcm() + "HomeContacts_log.ldf", "old log"));
        // The database section names only the base name "HomeContacts"; its two files were written
        // above.
        writer.Binary(RootKey::CurrentUser, profile + "\\33333333333333333333333333333333", "001f6602",
                      platform::Utf16LeBytes(QStringLiteral("HomeContacts")) + QByteArray(2, '\0'));
        ASSERT_TRUE(writer.Commit());
    }

    bool IsDefaultInHome(const QString &path)
    {
        // Rescans the registry each time, so changes the restore made to "Home" are seen.
        for (const TOLDataFile &dataFile : Home().ScanProfileDataFiles(Home().ProfileKey()))
            if (dataFile.SystemPath.compare(path, Qt::CaseInsensitive) == 0)
                return dataFile.IsDefault;
        // A path missing from the profile fails the test instead of reading as "not default".
        ADD_FAILURE() << "not in the profile: " << path.toStdString();
        return false;
    }

    QStringList StoresOfHome()
    {
        QStringList stores;
        for (const TOLDataFile &dataFile : Home().ScanProfileDataFiles(Home().ProfileKey()))
            if (dataFile.FileType != TOLDataFile::Database)
                stores << dataFile.SystemPath;
        return Sorted(stores);
    }

    // Folder ends in a backslash, so Decision can append a file name directly.
    static inline const QString Folder = "C:\\Restored\\";
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::map<QString, QByteArray> s_sourceBytes;

    // Declaration order matters: m_target comes before m_temp, and m_dataHome reads m_temp's path,
    // so it must come after it.
    fixtures::SampleMachine m_target{samplemachine::MachineKind::Empty};
    QTemporaryDir m_temp;
    fixtures::ScopedEnvironment m_dataHome{"XDG_DATA_HOME", m_temp.filePath("data").toUtf8()};
    fixtures::ScopedRecording m_recording;
    std::unique_ptr<OutlookBackupReader> m_reader;
    std::unique_ptr<TOutlookApplication> m_outlook;
    TAppProfile *m_home = nullptr;
};

// A database's two files take the same number, so that they still belong together.
TEST_F(OLDataFilesRestore, OnlyUnpackWritesEachChosenFileUnderAFreeNameAndNoRestoreWritesNothing)
{
    samplemachine::MachineWriter writer;
    // An existing "MSSmallBusiness.ldf" in Folder pushes both database files to "(2)", although
    // the .mdf name is free, so the pair keeps matching names.
    ASSERT_TRUE(writer.File(Folder + "MSSmallBusiness.ldf", "another log"));
    ASSERT_TRUE(writer.Commit());
    OpenBackup();
    const auto loader = Restore({Decision(Backed("Personal Folders"), raUnzip),
                                 Decision(Backed("Archive Folders"), raUnzip),
                                 Decision(Backed("MSSmallBusiness"), raUnzip)});

    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished);
    EXPECT_TRUE(loader->SizeMismatchFiles().isEmpty()) << loader->SizeMismatchFiles().join('\n').toStdString();
    // The two personal-folders files both came from "Outlook.pst", so the second one gets "(2)".
    EXPECT_EQ(Targets(*loader), Sorted({Folder + "MSSmallBusiness (2).ldf", Folder + "MSSmallBusiness (2).mdf",
                                        Folder + "Outlook (2).pst", Folder + "Outlook.pst"}));
    ExpectRestoredBytes(*loader);
    // The file already in the folder keeps its content.
    EXPECT_EQ(ReadFile(Folder + "MSSmallBusiness.ldf"), "another log");
    EXPECT_FALSE(Exists(Folder + "john.doe@example.com.ost"));
    // Unpacking only adds no store to the profile.
    EXPECT_TRUE(StoresOfHome().isEmpty());
    EXPECT_TRUE(Restored().StoresToAdd().isEmpty());
}

// Outlook cannot be reached from Linux: the files are restored, and the
// notes say where each one is and how to open it in Outlook. Nothing
// failed, so the restore succeeds.
TEST_F(OLDataFilesRestore, InsertWithoutOutlookRestoresTheFilesAndTellsTheUserToOpenThem)
{
    samplemachine::MachineWriter writer;
    // The occupied "Outlook.pst" makes the default store land on "Outlook (2).pst".
    ASSERT_TRUE(writer.File(Folder + "Outlook.pst", "someone else's file"));
    ASSERT_TRUE(writer.Commit());
    OpenBackup();
    const auto loader = Restore({Decision(Backed("Personal Folders"), raInsertAsDefault),
                                 Decision(Backed("Mailbox - John Doe"), raInsert),
                                 Decision(Backed("MSSmallBusiness"), raInsert)});

    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished) << loader->SizeMismatchFiles().join('\n').toStdString();
    ExpectRestoredBytes(*loader);
    EXPECT_EQ(Targets(*loader), Sorted({Folder + "MSSmallBusiness.ldf", Folder + "MSSmallBusiness.mdf",
                                        Folder + "Outlook (2).pst", Folder + "john.doe@example.com.ost"}));
    EXPECT_TRUE(Restored().RestoreErrors().isEmpty());
    const QStringList notes{
        "The data file \"Personal Folders\" was restored to \"" + Folder + "Outlook (2).pst\".",
        "The data file \"Mailbox - John Doe\" was restored to \"" + Folder + "john.doe@example.com.ost\".",
        "The data file \"MSSmallBusiness\" was restored to \"" + Folder + "MSSmallBusiness.ldf\".",
        "The data file \"MSSmallBusiness\" was restored to \"" + Folder + "MSSmallBusiness.mdf\".",
        "The data file \"" + Folder + "Outlook (2).pst\" was restored, but Outlook could not be asked to add it to the "
        "profile as its default data file. Open it in Outlook (File, Open, Outlook Data File), then make it the default "
        "under File, Account Settings, Data Files, Set as Default.",
        "The data file \"" + Folder + "john.doe@example.com.ost\" was restored, but Outlook could not be asked to add it "
        "to the profile. Open it in Outlook: File, Open, Outlook Data File."};
    EXPECT_EQ(Restored().RestoreNotes().join('\n').toStdString(), notes.join('\n').toStdString());
    // The loader reports the category's notes under a "Data files:" heading, followed by a closing
    // newline.
    EXPECT_EQ(loader->RestoreNotes().join('\n').toStdString(), ("Data files:\n" + notes.join('\n') + "\n").toStdString());
    EXPECT_TRUE(loader->SizeMismatchFiles().isEmpty());
    EXPECT_TRUE(StoresOfHome().isEmpty());
}

// Outlook that is there but refuses a store fails the restore of that store.
TEST_F(OLDataFilesRestore, AStoreOutlookRefusesIsAnError)
{
    fixtures::ScopedFakeOutlook outlook(Profiles + "\\" + HomeProfile);
    // The fake Outlook refuses exactly the path the personal folders will be restored to.
    outlook.state().refusedStores << Folder + "Outlook.pst";
    OpenBackup();
    const auto loader = Restore({Decision(Backed("Personal Folders"), raInsert)});

    // The refusal is an error and fails the restore, but the note that the file was restored is
    // kept.
    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::FinishedWithErrors);
    EXPECT_EQ(Restored().RestoreErrors(),
              QStringList{"The data file \"" + Folder + "Outlook.pst\" was restored, but Outlook could not be asked to "
                          "add it to the profile. Open it in Outlook: File, Open, Outlook Data File."});
    EXPECT_EQ(Restored().RestoreNotes(),
              QStringList{"The data file \"Personal Folders\" was restored to \"" + Folder + "Outlook.pst\"."});
}

TEST_F(OLDataFilesRestore, InsertAddsTheStoresThroughOutlookUnderFreeNames)
{
    fixtures::ScopedFakeOutlook outlook(Profiles + "\\" + HomeProfile);
    samplemachine::MachineWriter writer;
    ASSERT_TRUE(writer.File(Folder + "Outlook.pst", "someone else's file"));
    ASSERT_TRUE(writer.Commit());
    OpenBackup();
    const auto loader = Restore({Decision(Backed("Personal Folders"), raInsert),
                                 Decision(Backed("Archive Folders"), raInsert),
                                 Decision(Backed("Mailbox - John Doe"), raInsert)});

    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished) << loader->SizeMismatchFiles().join('\n').toStdString();
    ExpectRestoredBytes(*loader);
    // The file already there is untouched; the restored ones get "(2)" and "(3)".
    EXPECT_EQ(ReadFile(Folder + "Outlook.pst"), "someone else's file");
    const QStringList added{Folder + "Outlook (2).pst", Folder + "Outlook (3).pst", Folder + "john.doe@example.com.ost"};
    EXPECT_EQ(Sorted(outlook.state().addedStores), Sorted(added));
    EXPECT_EQ(StoresOfHome(), Sorted(added));
    EXPECT_EQ(outlook.state().commandBarRuns, 2);
}

TEST_F(OLDataFilesRestore, InsertAsDefaultMovesTheDefaultFlagToTheAddedStore)
{
    fixtures::ScopedFakeOutlook outlook(Profiles + "\\" + HomeProfile);
    GiveHomeDataFiles();
    OpenBackup();
    const auto loader = Restore({Decision(Backed("Archive Folders"), raInsert),
                                 Decision(Backed("Personal Folders"), raInsertAsDefault)});

    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished) << loader->SizeMismatchFiles().join('\n').toStdString();
    // Stores are added in decision order: the archive comes first and takes "Outlook.pst", so the
    // new default gets "(2)".
    EXPECT_EQ(Restored().StoresToAdd(), QStringList({Folder + "Outlook.pst", Folder + "Outlook (2).pst"}));
    EXPECT_TRUE(IsDefaultInHome(Folder + "Outlook (2).pst"));
    EXPECT_FALSE(IsDefaultInHome("C:\\Mail\\Home.pst"));
    EXPECT_FALSE(IsDefaultInHome(Folder + "Outlook.pst"));
}

// The old files stay recoverable under ".bak" names; the database's two
// files each replace their own counterpart while its services are stopped.
TEST_F(OLDataFilesRestore, ReplaceOverwritesTheChosenDataFilesAndKeepsTheOldOnes)
{
    // The database service must be stopped for the replace and started again afterwards.
    ScopedServices services({{"MSSQL$MSSMLBIZ", Running}});
    GiveHomeDataFiles();
    OpenBackup();
    const auto loader = Restore({Replace(Backed("Personal Folders"), "C:\\Mail\\Home.pst"),
                                 Replace(Backed("MSSmallBusiness"), Bcm() + "HomeContacts.mdf + .ldf")});

    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished) << loader->SizeMismatchFiles().join('\n').toStdString();
    ExpectRestoredBytes(*loader);
    // The database target "HomeContacts.mdf + .ldf" resolves to both real files, including the
    // "_log" log.
    EXPECT_EQ(Targets(*loader), Sorted({"C:\\Mail\\Home.pst", Bcm() + "HomeContacts.mdf", Bcm() + "HomeContacts_log.ldf"}));
    EXPECT_EQ(ReadFile("C:\\Mail\\Home.pst.bak"), "old Home.pst");
    EXPECT_EQ(ReadFile(Bcm() + "HomeContacts.mdf.bak"), "old database");
    EXPECT_EQ(ReadFile(Bcm() + "HomeContacts_log.ldf.bak"), "old log");
    // "%2" appears twice, and arg with two strings fills both places.
    const QString replaced = "The data file \"%1\" was restored to \"%2\"; the file it replaced is kept as \"%2.bak\".";
    EXPECT_EQ(Restored().RestoreNotes().join('\n').toStdString(),
              QStringList({replaced.arg("Personal Folders", "C:\\Mail\\Home.pst"),
                           replaced.arg("MSSmallBusiness", Bcm() + "HomeContacts_log.ldf"),
                           replaced.arg("MSSmallBusiness", Bcm() + "HomeContacts.mdf")})
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(services.calls, QStringList({"stop MSSQL$MSSMLBIZ", "start MSSQL$MSSMLBIZ"}));
    // Replacing a file leaves its store, and its default flag, where it was.
    EXPECT_TRUE(IsDefaultInHome("C:\\Mail\\Home.pst"));
}

TEST_F(OLDataFilesRestore, RemovingOtherPersonalFoldersLeavesTheRestoredStoreAsTheDefault)
{
    {
        fixtures::ScopedFakeOutlook outlook(Profiles + "\\" + HomeProfile);
        GiveHomeDataFiles();
        OpenBackup();
        // true asks the restore to remove the profile's other personal-folders stores.
        const auto loader = Restore({Decision(Backed("Personal Folders"), raInsert)}, true);

        EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished) << loader->SizeMismatchFiles().join('\n').toStdString();
        EXPECT_EQ(Sorted(outlook.state().removedStores), QStringList({"C:\\Mail\\Home.pst", "C:\\Mail\\Other.pst"}));
        EXPECT_EQ(StoresOfHome(), QStringList{Folder + "Outlook.pst"});
        EXPECT_TRUE(Exists("C:\\Mail\\Home.pst")) << "a removed store keeps its file";
    }
    {
        // A fresh empty machine without a fake Outlook, so removal cannot be asked for; Folder
        // must be created again on it.
        fixtures::SampleMachine target(samplemachine::MachineKind::Empty);
        QDir().mkpath(platform::HostPath(Folder));
        GiveHomeDataFiles();
        OpenBackup();
        const auto loader = Restore({Decision(Backed("Personal Folders"), raInsert)}, true);

        EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished);
        EXPECT_TRUE(Restored().RestoreErrors().isEmpty());
        // Four notes: the restored file, the store that could not be added, and one for each of
        // the two stores that could not be removed.
        EXPECT_EQ(Restored().RestoreNotes().size(), 4);
        EXPECT_TRUE(Restored().RestoreNotes().contains(
            "The data file \"C:\\Mail\\Other.pst\" is still part of the profile: Outlook could not be asked to remove "
            "it. Remove it in Outlook under File, Account Settings, Data Files; the file itself stays on the disk."));
        EXPECT_EQ(StoresOfHome(), QStringList({"C:\\Mail\\Home.pst", "C:\\Mail\\Other.pst"}));
    }
}

// Recorded paths and entry names of a backup are outside input: a target
// they would move out of the chosen place is refused before anything of the
// category is written.
TEST_F(OLDataFilesRestore, HostileBackupWritesNothingOutsideTheChosenPlaces)
{
    const QString file = m_temp.filePath("hostile.kel");
    TBasicInfoComment info;
    info.SourceAppID = "Outlook";
    info.SourceAppVersion = TVersion::CreateFromText("14.0.7015.1000");
    testmodel::WriteBackup(file,
                           {{"Datafiles\\up.pst", "up", DataFileComment("C:\\Users\\Public\\..")},
                            {"Datafiles\\stream.pst", "stream", DataFileComment("C:\\Mail\\evil:stream.pst")},
                            {"Datafiles\\..\\..\\evil.pst", "evil", DataFileComment("C:\\evil.pst")}},
                           BuildContentDescription(info, {"Outlook", "Outlook", QString(), true}, {}).SaveToText().toUtf8());
    GiveHomeDataFiles();
    OpenBackup(file);
    // Only the two entries that stay inside the archive folder are listed.
    EXPECT_EQ(Restored().DataFiles().size(), 2u) << "the entry that climbs out is never listed";
    EXPECT_EQ(m_reader->Structure()->UnusableEntries(), QStringList{"Datafiles\\..\\..\\evil.pst"});

    struct Case
    {
        const char *name;
        TOlDataFileRestoreInfo decision;
        QString refused;
    };
    const Case cases[] = {
        {"RecordedNameClimbsUp", Decision(Entry("Datafiles\\up.pst"), raUnzip), "The file \"C:\\Restored\\..\""},
        {"RecordedNameHoldsAStream", Decision(Entry("Datafiles\\stream.pst"), raInsert), "evil:stream.pst"},
        {"ReplacesNoDataFileOfTheProfile", Replace(Entry("Datafiles\\up.pst"), "C:\\windows\\win.ini"),
         "The data file \"C:\\windows\\win.ini\" of the data category \"Data files\" was not restored"},
    };
    // Each case is restored on its own; each must fail and report the refused target among
    // SizeMismatchFiles.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto loader = Restore({c.decision});
        EXPECT_EQ(loader->GetStatus(), ProcessingStatus::FinishedWithErrors);
        ASSERT_FALSE(loader->SizeMismatchFiles().isEmpty());
        EXPECT_TRUE(loader->SizeMismatchFiles().join('\n').contains(c.refused))
            << loader->SizeMismatchFiles().join('\n').toStdString();
    }
    // After all three cases Folder is still empty and the profile's file is unchanged.
    EXPECT_TRUE(QDir(platform::HostPath(Folder)).isEmpty());
    EXPECT_FALSE(Exists("C:\\Users\\up.pst"));
    EXPECT_FALSE(Exists("C:\\evil.pst"));
    EXPECT_EQ(ReadFile("C:\\Mail\\Home.pst"), "old Home.pst");
}

// A data file recorded in the Windows folder, a program folder or on the
// host's root drive goes into Documents\Outlook Files instead, and the
// report says so; nothing is written where it was recorded.
TEST_F(OLDataFilesRestore, RecordedPlacesARestoreMayNotWriteToGiveWayToTheDefaultFolder)
{
    QTemporaryDir host;
    const QString hostFolder = platform::WindowsPath(host.path()) + "\\";
    // The host's temporary folder is reached through the Z: drive, so its recorded path lies on
    // the host's root drive.
    ASSERT_TRUE(hostFolder.startsWith("Z:\\")) << hostFolder.toStdString();
    const QString file = m_temp.filePath("crafted.kel");
    const QStringList recorded{"C:\\Windows\\System32\\evil.pst",
                               "C:\\Program Files\\Microsoft Office\\Office14\\program.pst",
                               hostFolder + "host.pst"};
    TBasicInfoComment info;
    info.SourceAppID = "Outlook";
    info.SourceAppVersion = TVersion::CreateFromText("14.0.7015.1000");
    // The first entry holds 3 << 20 = 3,145,728 bytes.
    testmodel::WriteBackup(file,
                           {{"Datafiles\\evil.pst", QByteArray(3 << 20, 'e'), DataFileComment(recorded[0])},
                            {"Datafiles\\program.pst", "program", DataFileComment(recorded[1])},
                            {"Datafiles\\host.pst", "host", DataFileComment(recorded[2])}},
                           BuildContentDescription(info, {"Outlook", "Outlook", QString(), true}, {}).SaveToText().toUtf8());
    // Snapshot of the Windows drive before the restore, so every file written afterwards can be
    // found.
    const QString drive = m_target.Prefix().HostPath("drive_c");
    QDir().mkpath(drive + "/windows/system32");
    const auto before = FilesBelow(drive);
    OpenBackup(file);
    TOlDataFileRestoreInfos decisions;
    for (const TOLDataFile &dataFile : Restored().DataFiles())
        decisions.push_back({raUnzip, &dataFile, dataFile.SystemPath});
    const auto loader = Restore(decisions);

    const QString outlookFiles = GetMyDocumentsFolder() + "Outlook Files\\";
    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::FinishedWithErrors);
    EXPECT_EQ(Targets(*loader), Sorted({outlookFiles + "evil.pst", outlookFiles + "program.pst", outlookFiles + "host.pst"}));
    EXPECT_EQ(ReadFile(outlookFiles + "evil.pst"), QByteArray(3 << 20, 'e'));
    EXPECT_EQ(ReadFile(outlookFiles + "host.pst"), "host");
    ASSERT_EQ(loader->SizeMismatchFiles().size(), 3);
    // All three redirection messages are in the second reported entry.
    for (const QString &path : recorded)
        EXPECT_TRUE(loader->SizeMismatchFiles()[1].contains("The files saved from \"" + path + "\" in the data category \"Data files\" were restored to \"" + outlookFiles + "\" instead"))
            << loader->SizeMismatchFiles()[1].toStdString();
    QStringList written;
    for (const QString &path : FilesBelow(drive))
        if (!before.count(path))
            written << platform::WindowsPath(path);
    // The only new files on the drive are the planned targets.
    EXPECT_EQ(Sorted(written), Targets(*loader));
    // Nothing is written into the host folder.
    EXPECT_TRUE(QDir(host.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Entries of an older backup carry no description of their own; the
// content entry's lines (8-bit text) name their recorded paths.
TEST_F(OLDataFilesRestore, EntryWithoutDescriptionTakesItsPathFromTheContentEntry)
{
    const QString file = m_temp.filePath("older.kel");
    TBasicInfoComment info;
    info.SourceAppID = "Outlook";
    info.SourceAppVersion = TVersion::CreateFromText("14.0.7015.1000");
    // The content entry is written in the ANSI code page, windows-1252 here.
    QStringEncoder ansi("windows-1252");
    testmodel::WriteBackup(
        file,
        {{"content.kec", ansi(QString::fromUtf8("Grüße.pst=C:\\First line\\is not read.pst\r\noffice=11.0\r\n"
                                                "Archiv.pst=C:\\Alt\\Archiv.pst\r\nGrüße.pst=C:\\Alt\\Grüße.pst\r\n"))},
         {"Datafiles\\Grüße.pst", "greetings"},
         {"Datafiles\\Archiv.pst", "archive"}},
        BuildContentDescription(info, {"Outlook", "Outlook", QString(), true}, {}).SaveToText().toUtf8());
    OpenBackup(file);

    EXPECT_EQ(Entry(QString::fromUtf8("Datafiles\\Grüße.pst")).SystemPath, QString::fromUtf8("C:\\Alt\\Grüße.pst"));
    EXPECT_EQ(Entry("Datafiles\\Archiv.pst").SystemPath, "C:\\Alt\\Archiv.pst");
    // With no description, the display name is the entry's file name.
    EXPECT_EQ(Entry("Datafiles\\Archiv.pst").DisplayName, "Archiv.pst");
}

} // namespace
