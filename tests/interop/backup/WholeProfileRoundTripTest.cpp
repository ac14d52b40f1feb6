#include "backup/outlook/OutlookBackup.h"
#include "interop/zip/PeerTools.h"

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileCreator.h"
#include "backup/BackupFileLoader.h"
#include "backup/ParameterFile.h"
#include "backup/categories/ZqCommonBackupCategories.h"
#include "backup/outlook/OLAccountRewrite.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "backup/outlook/OLDataFiles.h"
#include "fixtures/ParameterFileBytes.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "platform/RegFileImport.h"
#include "platform/RegistryStore.h"
#include "samplemachine/SampleMachine.h"
#include "zip/ZipStream.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using platform::RegistryStore;
using platform::RootKey;
using RegistryExportMap = std::map<QString, std::vector<platform::RegistryChange>>;

const QString Profiles = QString::fromUtf16(samplemachine::ProfilesKey) + u'\\';
const QString SourceProfile = QString::fromUtf16(samplemachine::DefaultProfile);
const QString TargetProfile = QString::fromUtf16(samplemachine::EmptyProfile);
const QString AccountsSection = QString::fromUtf16(samplemachine::AccountsSection);
const QString AccountList = QStringLiteral("{ED475418-B0D6-11D2-8C3B-00104B2A6676}");
const QStringList AccountLinks{QStringLiteral("Service UID"), QStringLiteral("XP Provider UID"),
                               QStringLiteral("Preferences UID")};

// One encryption setting of the parameter file and the creator.
struct EncryptionCase
{
    const char *name;
    QString password;
    zip::TEncryptStrength strength;
    // unzip knows ZIP 2.0 encryption, not WinZip AES.
    bool unzipReads;
};

const EncryptionCase EncryptionCases[] = {
    {"Aes256", QStringLiteral("Sommer 2024!"), zip::esAES256, false},
    {"Zip20", QStringLiteral("Sommer 2024!"), zip::esPKStandard, true},
    {"NoPassword", QString(), zip::esAES256, true},
};

void PrintTo(const EncryptionCase &c, std::ostream *os)
{
    *os << c.name;
}

// One line per item, for readable failures.
std::string Lines(const QStringList &list)
{
    return list.join(u'\n').toStdString();
}

// Where a category's files go on the empty machine when that is not the
// folder they came from. "AD:", "LAD:" and "DOC:" stand for the roaming and
// local application-data folders and the documents folder.
struct TargetRoot
{
    const char *categoryID;
    const char *sourceRoot;
    const char *targetRoot;
};

const TargetRoot TargetRoots[] = {
    // The empty machine names no address book, so the restored one waits in a folder of its own.
    {"Common_WindowsAddressBook", "AD:Microsoft\\Address Book\\", "DOC:WAB-Restore\\"},
    // A database log kept as "<name>._log.ldf" is stored and restored as "<name>.ldf".
    {"OL_Datafiles", "LAD:Microsoft\\Business Contact Manager\\MSSmallBusiness._log.ldf",
     "LAD:Microsoft\\Business Contact Manager\\MSSmallBusiness.ldf"},
    // Without Lookeen's settings the empty machine gets its data in a folder per profile.
    {"OL_LookeenData", "LAD:Axonic\\Lookeen\\", "LAD:Lookeen\\Home\\"},
    // Each Firefox profile goes into the target's profile of the same position.
    {"Common_FirefoxBookmarks", "AD:Mozilla\\Firefox\\Profiles\\k3v9x2q1.default\\",
     "AD:Mozilla\\Firefox\\Profiles\\x4h7c2n9.home\\"},
    {"Common_FirefoxBookmarks", "AD:Mozilla\\Firefox\\Profiles\\m7w2p4z8.work\\",
     "AD:Mozilla\\Firefox\\Profiles\\r8t3v6b1.travel\\"},
};

QString Expanded(QString path)
{
    return path.replace(QStringLiteral("LAD:"), GetLocalAppDataFolder())
        .replace(QStringLiteral("AD:"), GetAppDataFolder())
        .replace(QStringLiteral("DOC:"), GetMyDocumentsFolder());
}

// The place a backed-up file must have on the empty machine.
QString ExpectedTarget(const QString &categoryID, const QString &source)
{
    for (const TargetRoot &root : TargetRoots) {
        const QString sourceRoot = Expanded(QString::fromLatin1(root.sourceRoot));
        if (categoryID == QLatin1String(root.categoryID) && source.startsWith(sourceRoot, Qt::CaseInsensitive))
            return Expanded(QString::fromLatin1(root.targetRoot)) + source.mid(sourceRoot.size());
    }
    return source;
}

void WriteFile(const QString &windowsPath, const QByteArray &bytes)
{
    const QString hostPath = platform::HostPath(windowsPath);
    QDir().mkpath(QFileInfo(hostPath).path());
    QFile file(hostPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << hostPath.toStdString();
    file.write(bytes);
}

// Firefox set up on the empty machine with two profiles of its own, whose
// bookmarks the restore replaces.
void AddFirefoxProfiles()
{
    const QString firefox = GetAppDataFolder() + QStringLiteral("Mozilla\\Firefox\\");
    WriteFile(firefox + QStringLiteral("profiles.ini"),
              "[General]\r\nStartWithLastProfile=1\r\n\r\n"
              "[Profile0]\r\nName=home\r\nIsRelative=1\r\nPath=Profiles/x4h7c2n9.home\r\nDefault=1\r\n\r\n"
              "[Profile1]\r\nName=travel\r\nIsRelative=1\r\nPath=Profiles/r8t3v6b1.travel\r\n");
    WriteFile(firefox + QStringLiteral("Profiles\\x4h7c2n9.home\\places.sqlite"), "bookmarks of home");
    WriteFile(firefox + QStringLiteral("Profiles\\r8t3v6b1.travel\\Bookmarks.html"), "bookmarks of travel");
}

QByteArray ReadFile(const QString &windowsPath)
{
    QFile file(platform::HostPath(windowsPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The restore-mapping table's choice for an empty profile: every data file
// added at the place it came from, the default one as the default again.
// Returns the places of the stores Outlook is to open.
QStringList InsertEveryDataFile(TOLDataFiles &dataFiles)
{
    TOlDataFileRestoreInfos decisions;
    QStringList stores;
    for (const TOLDataFile &dataFile : dataFiles.DataFiles()) {
        decisions.push_back({dataFile.IsDefault ? raInsertAsDefault : raInsert, &dataFile, dataFile.SystemPath});
        if (dataFile.FileType != TOLDataFile::Database)
            stores << dataFile.SystemPath;
    }
    dataFiles.SetRestoreInfos(decisions);
    return stores;
}

// Every file below the folder (host paths) with its bytes.
std::map<QString, QByteArray> FilesBelow(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        files[file.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

// The files that are new or changed since the first listing.
QStringList ChangedFiles(const std::map<QString, QByteArray> &before, const std::map<QString, QByteArray> &after)
{
    QStringList changed;
    for (const auto &[file, bytes] : after) {
        const auto old = before.find(file);
        if (old == before.end() || old->second != bytes)
            changed << file;
    }
    return changed;
}

bool IsAccountCategory(const QString &categoryID)
{
    return categoryID.endsWith(QLatin1String("Account"));
}

// The profile of the account key "...\Profiles\<profile>\<section>\<number>", or an empty match.
QRegularExpressionMatch MatchAccountKey(const QString &path)
{
    static const QRegularExpression pattern(
        QStringLiteral("^%1([^\\\\]+)\\\\%2\\\\([0-9a-f]{8})$")
            .arg(QRegularExpression::escape(Profiles), AccountsSection),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(path);
}

QString AccountsKey(const QString &profile)
{
    return Profiles + profile + u'\\' + AccountsSection;
}

// The numbered account keys of the profile by their "Account Name".
std::map<QString, QString> AccountKeysByName(const QString &profile)
{
    RegistryStore &store = RegistryStore::Instance();
    std::map<QString, QString> keys;
    for (const QString &number : store.SubkeyNames(RootKey::CurrentUser, AccountsKey(profile))) {
        const QString key = AccountsKey(profile) + u'\\' + number;
        const auto name = store.ReadValue(RootKey::CurrentUser, key, QStringLiteral("Account Name"));
        if (name)
            keys[platform::FromUtf16LeBytes(name->data)] = key;
    }
    return keys;
}

// The "Account Name" an export gives the account key.
QString AccountNameOf(const std::vector<platform::RegistryChange> &changes, const QString &accountKey)
{
    for (const platform::RegistryChange &change : changes)
        if (change.path == accountKey && platform::SameRegistryName(change.name, QStringLiteral("Account Name")))
            return platform::FromUtf16LeBytes(change.value.data);
    return {};
}

// What a backup run left behind, taken while the sample machine was current.
struct BackupRun
{
    QString file;
    quint8 status = 0;
    QStringList messages;
    QStringList badCRCFiles, missingAfterZip, sizeMismatchFiles, missingFiles;
    // Per archive path: the category, the source and the bytes it had.
    struct Planned
    {
        QString categoryID;
        QString source;
        // A registry export, made for the backup and gone after it.
        bool registry = false;
        QByteArray bytes;
    };
    std::map<QString, Planned> planned;
};

// The sample machine is shared by the runs; each run restores into a fresh
// empty machine of its own.
class WholeProfileRoundTrip : public testing::TestWithParam<EncryptionCase>
{
protected:
    static void SetUpTestSuite() { s_sampleMachine = std::make_unique<fixtures::SampleMachine>(); }
    static void TearDownTestSuite() { s_sampleMachine.reset(); }

    QString Folder(const QString &name) const
    {
        QDir(m_folder.path()).mkpath(name);
        return platform::WindowsPath(m_folder.filePath(name));
    }

    // A parameter file for the sample machine's default profile with every
    // category, in the form the program writes, with the case's password.
    QString WriteParameterFile() const
    {
        fixtures::kep::Layout layout;
        layout.profileID = fixtures::kep::Wide(SourceProfile);
        layout.backupFileName = fixtures::kep::Wide(QStringLiteral("Outlook"));
        layout.targetFolder = fixtures::kep::Wide(Folder(QStringLiteral("Backups")));
        layout.userComment = fixtures::kep::Wide(QStringLiteral("Automatic backup"));
        layout.encrypt = fixtures::kep::Bool(!GetParam().password.isEmpty());
        layout.password = fixtures::kep::Wide(GetParam().password);
        const QString file = m_folder.filePath(QStringLiteral("Outlook.kep"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(layout.Bytes());
        return file;
    }

    // Does what an automatic backup does with the parameter file: the
    // profile it names, the categories it selects that hold data, the file
    // name with the time appended, the password, and both checks.
    BackupRun Backup(const QString &parameterFile)
    {
        const auto outlook = outlooktest::FindOutlook();
        const TVersion programVersion = TVersion::CreateFromText(QStringLiteral("2.1.0.25"));
        TParameterFile parameters(TParameterFileOwner::Of(*outlook, programVersion, QStringLiteral(".kep")));
        parameters.LoadFromFile(parameterFile, true);
        EXPECT_EQ(parameters.LoadResult(), plrLoaded);
        const TBasicBackupInfo &settings = parameters.Settings();
        TAppProfile &profile = outlooktest::ProfileNamed(*outlook, settings.ProfileID);

        auto info = std::make_unique<TBackupCreationInfo>();
        info->TargetFolder = AddTrailingBackslash(settings.TargetFolder);
        info->TempFolder = Folder(QStringLiteral("Temp"));
        info->FileName = settings.BackupFileName + u' ' + DateTimeStamp() + QStringLiteral(".kel");
        info->Password = settings.EncryptBackup ? settings.Password : QString();
        info->EncryptStrength = GetParam().strength;
        info->BasicInfo = {outlook->AppName(), outlook->AppID(), outlook->Version(),
                           TVersion::CreateFromText(parameters.BackupProgramVersion()), QStringLiteral("Kel"),
                           GetWindowsVersion(), platform::Now(), settings.UserComment.trimmed()};
        info->SourceProfile = {profile.Name(), profile.ID(), profile.StoreRoot(), profile.IsDefault()};
        info->DoCRCCheck = true;
        info->DoCompleteCheck = true;
        const TBoolArray &selection = parameters.CategorySelection();
        for (int index = 0; index < profile.CategoryCount(); ++index) {
            TBackupCategory *category = profile.GetCategory(index);
            const bool selected =
            std::size_t(index) < selection.size() && selection[std::size_t(index)] && category && category->HasFiles();
            info->Categories.push_back(selected ? category : nullptr);
        }

        BackupRun run;
        run.file = info->TargetFolder + info->FileName;
        auto creator = TBackupFileProcessor::CreateWithInfo<TBackupFileCreator>(std::move(info));
        creator->Execute();
        run.status = creator->GetStatus();
        run.messages = Shown();
        run.badCRCFiles = creator->BadCRCFiles();
        run.missingAfterZip = creator->MissingAfterZip();
        run.sizeMismatchFiles = creator->SizeMismatchFiles();
        run.missingFiles = creator->GetMissingFilesReport();
        for (const TZipInfo &record : creator->PlannedFiles()) {
            const bool registry = dynamic_cast<const TBasicRegistryCategory *>(record.Category) != nullptr;
            run.planned[record.ArchivePath] = {record.Category->CategoryID(), record.SourcePath, registry,
                                               registry ? QByteArray() : ReadFile(record.SourcePath)};
        }
        return run;
    }

    // Every message, box and dialog shown since the last call.
    QStringList Shown()
    {
        fixtures::RecordingInteraction &recorder = m_recording.recorder();
        QStringList shown = recorder.messages;
        for (const platform::MessageBoxRequest &box : recorder.boxes)
            shown << box.text;
        for (const platform::MessageDialogRequest &dialog : recorder.dialogs)
            shown << dialog.text;
        recorder.messages.clear();
        recorder.boxes.clear();
        recorder.dialogs.clear();
        return shown;
    }

    // The registry exports in the backup, each read back into its changes.
    static RegistryExportMap RegistryExports(TOLBackupFileReader &reader)
    {
        RegistryExportMap exports;
        TAppProfile &profile = *reader.Profile();
        for (int index = 0; index < profile.CategoryCount(); ++index) {
            const auto *category = dynamic_cast<const TBasicRegistryCategory *>(profile.GetCategory(index));
            if (!category)
                continue;
            for (const QString &file : category->Files()) {
                zip::TMemoryStream stream;
                EXPECT_EQ(reader.Structure()->ExtractToStream(stream, file), 1) << file.toStdString();
                QString error;
                const auto changes = platform::ParseRegFile(stream.Bytes(), &error);
                EXPECT_TRUE(changes.has_value()) << file.toStdString() << ": " << error.toStdString();
                if (changes)
                    exports[category->CategoryID()] = *changes;
            }
        }
        return exports;
    }

    static inline std::unique_ptr<fixtures::SampleMachine> s_sampleMachine;
    QTemporaryDir m_folder;
    fixtures::ScopedRecording m_recording;
};

// The peers test the backup with their own readers.
void ExpectPeersPassTheBackup(const QString &backup, const EncryptionCase &c)
{
    const QString archive = platform::HostPath(backup);
    QStringList sevenZip{QStringLiteral("t")};
    if (!c.password.isEmpty())
        sevenZip << QStringLiteral("-p") + c.password;
    interop::RunTool(QStringLiteral("."), QStringLiteral("7z"), sevenZip << archive);
    if (!c.unzipReads)
        return;
    QStringList unzip{QStringLiteral("-t")};
    if (!c.password.isEmpty())
        unzip << QStringLiteral("-P") << c.password;
    interop::RunTool(QStringLiteral("."), QStringLiteral("unzip"), unzip << archive);
}

// Every registry value of an export must be in the source registry as it
// was backed up, and under the target's keys after the restore; accounts
// move to fresh numbers, so they are found by their names.
void ExpectValuesUnder(const RegistryExportMap &exports,
                       const QString &fromProfile, const QString &toProfile)
{
    RegistryStore &store = RegistryStore::Instance();
    const std::map<QString, QString> accounts = AccountKeysByName(toProfile);
    for (const auto &[categoryID, changes] : exports) {
        for (const platform::RegistryChange &change : changes) {
            if (change.kind != platform::RegistryChange::Kind::SetValue)
                continue;
            QString path = change.path;
            if (IsAccountCategory(categoryID) && fromProfile != toProfile) {
                if (MatchAccountKey(path).hasMatch()) {
                    const QString name = AccountNameOf(changes, path);
                    const auto found = accounts.find(name);
                    if (found == accounts.end()) {
                        ADD_FAILURE() << categoryID.toStdString() << ": no account named " << name.toStdString();
                        continue;
                    }
                    path = found->second;
                }
                path.replace(Profiles + fromProfile + u'\\', Profiles + toProfile + u'\\', Qt::CaseInsensitive);
            }
            const auto value = store.ReadValue(change.root, path, change.name);
            EXPECT_TRUE(value && *value == change.value)
                << categoryID.toStdString() << ": " << path.toStdString() << " \"" << change.name.toStdString() << "\"";
        }
    }
}

// The restored accounts are listed, counted on from the highest number and
// find every section their links name below the profile.
void ExpectAccountLinksConsistent(const QString &profile, int expectedAccounts)
{
    RegistryStore &store = RegistryStore::Instance();
    QList<quint32> numbers;
    for (const QString &key : store.SubkeyNames(RootKey::CurrentUser, AccountsKey(profile))) {
        bool ok = false;
        const quint32 number = key.toUInt(&ok, 16);
        if (!ok || key.size() != 8)
            continue;
        numbers << number;
        for (const QString &link : AccountLinks) {
            const auto section = store.ReadValue(RootKey::CurrentUser, AccountsKey(profile) + u'\\' + key, link);
            if (section) {
                EXPECT_TRUE(store.KeyExists(RootKey::CurrentUser, Profiles + profile + u'\\' +
                                                                      QString::fromLatin1(section->data.toHex())))
                    << "account " << key.toStdString() << ", " << link.toStdString();
            }
        }
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.size(), expectedAccounts);
    const auto list = store.ReadValue(RootKey::CurrentUser, AccountsKey(profile), AccountList);
    ASSERT_TRUE(list);
    QList<quint32> listed = AccountNumbersOf(list->data);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, numbers);
    const auto next = store.ReadValue(RootKey::CurrentUser, AccountsKey(profile), QStringLiteral("NextAccountID"));
    ASSERT_TRUE(next && next->ToDword());
    EXPECT_GT(*next->ToDword(), numbers.isEmpty() ? 0u : numbers.last());
}

TEST_P(WholeProfileRoundTrip, RestoresEveryCategoryOfAnAutomaticBackupIntoTheEmptyMachine)
{
    const EncryptionCase &c = GetParam();

    // The automatic backup on the sample machine, tested by the creator and the peers.
    const BackupRun run = Backup(WriteParameterFile());
    EXPECT_EQ(run.status, ProcessingStatus::Finished) << Lines(run.missingFiles);
    EXPECT_EQ(Lines(run.messages), "");
    EXPECT_EQ(Lines(run.badCRCFiles), "");
    EXPECT_EQ(Lines(run.missingAfterZip), "");
    EXPECT_EQ(Lines(run.sizeMismatchFiles), "");
    ASSERT_FALSE(run.planned.empty());
    ExpectPeersPassTheBackup(run.file, c);

    RegistryExportMap exports;
    int sourceAccounts = 0;
    {
        TOLBackupFileReader reader;
        ASSERT_TRUE(reader.Open(run.file));
        reader.SetPassword(c.password);
        EXPECT_EQ(reader.Encrypted(), !c.password.isEmpty());
        exports = RegistryExports(reader);
        ExpectValuesUnder(exports, SourceProfile, SourceProfile);
        sourceAccounts = int(AccountKeysByName(SourceProfile).size());
    }

    // The restore into "Home" of the empty machine, as the restore wizard runs it.
    fixtures::SampleMachine target(samplemachine::MachineKind::Empty);
    AddFirefoxProfiles();
    const auto outlook = outlooktest::FindOutlook();
    TAppProfile &home = outlooktest::ProfileNamed(*outlook, TargetProfile);
    TOLBackupFileReader reader;
    ASSERT_TRUE(reader.Open(run.file));
    reader.SetPassword(c.password);
    ASSERT_EQ(reader.Name(), SourceProfile);
    TAppProfile &backedUp = *reader.Profile();
    const QString temp = AddTrailingBackslash(Folder(QStringLiteral("RestoreTemp")));
    auto info = std::make_unique<TBackupRestoreInfo>();
    info->TargetFolder = ExtractFilePath(run.file);
    info->FileName = run.file.mid(info->TargetFolder.size());
    info->TempFolder = temp;
    info->TargetProfile = &home;
    info->BackupReader = &reader;
    QStringList restoredPaths;
    QString dataFilesCaption;
    QStringList stores;
    for (int index = 0; index < backedUp.CategoryCount(); ++index) {
        TBackupCategory *category = backedUp.GetCategory(index);
        const bool selected = category && category->HasFiles();
        if (selected) {
            category->SetRestoreTempPath(temp);
            if (auto *dataFiles = dynamic_cast<TOLDataFiles *>(category)) {
                dataFilesCaption = dataFiles->Caption();
                stores = InsertEveryDataFile(*dataFiles);
            }
            category->SetSystemCategory(*home.GetCategory(index));
            restoredPaths << category->Files();
        }
        info->Categories.push_back(selected ? category : nullptr);
    }
    QStringList backedUpPaths;
    for (const auto &[archivePath, planned] : run.planned)
        backedUpPaths << archivePath;
    restoredPaths.sort(Qt::CaseInsensitive);
    backedUpPaths.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Lines(restoredPaths), Lines(backedUpPaths)) << "every backed-up file is offered for the restore";

    const QString drive = target.Prefix().HostPath(QStringLiteral("drive_c"));
    const std::map<QString, QByteArray> before = FilesBelow(drive);
    auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
    loader->Execute();
    // Outlook cannot be asked to open the restored stores here: the run
    // succeeds, and the data files' notes say what the user has to do.
    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished) << Lines(loader->SizeMismatchFiles());
    const QStringList notes = loader->RestoreNotes();
    if (!stores.isEmpty()) {
        ASSERT_FALSE(notes.isEmpty());
        EXPECT_EQ(notes[0], dataFilesCaption + u':');
        for (const QString &store : stores)
            EXPECT_TRUE(notes.join(u'\n').contains("\"" + store + "\" was restored, but Outlook could not be asked"))
                << store.toStdString() << "\n" << Lines(notes);
    }
    EXPECT_EQ(Lines(Shown()), "");

    // Every file at its place with its bytes and nothing else written;
    // every registry value under "Home".
    QStringList expectedNew;
    for (const auto &[archivePath, planned] : run.planned) {
        if (!planned.registry)
            expectedNew << platform::HostPath(ExpectedTarget(planned.categoryID, planned.source));
    }
    expectedNew.sort();
    EXPECT_EQ(Lines(ChangedFiles(before, FilesBelow(drive))), Lines(expectedNew));
    for (const auto &[archivePath, planned] : run.planned) {
        const TContentFile *entry = nullptr;
        ASSERT_TRUE(reader.Structure()->FindFile(archivePath, entry)) << archivePath.toStdString();
        const QString source =
            entry->Comment.ReadString(QStringLiteral("BasicInfos"), QStringLiteral("OriginalFilename"));
        EXPECT_EQ(source.toStdString(), planned.source.toStdString());
        if (planned.registry)
            continue;
        const QByteArray restored = ReadFile(ExpectedTarget(planned.categoryID, planned.source));
        EXPECT_EQ(restored.toStdString(), planned.bytes.toStdString())
            << planned.categoryID.toStdString() << ": " << planned.source.toStdString();
    }
    ExpectValuesUnder(exports, SourceProfile, TargetProfile);
    ExpectAccountLinksConsistent(TargetProfile, sourceAccounts);
}

INSTANTIATE_TEST_SUITE_P(Encryptions, WholeProfileRoundTrip, testing::ValuesIn(EncryptionCases),
                         [](const testing::TestParamInfo<EncryptionCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
