/*
 * Round-trip and edge-case tests for the two registry categories and the file categories at
 * OneNoteIndex and LookeenIndex. OutlookSettingsRoundTrip backs up the default profile once and
 * takes snapshots of the empty twin's registry keys and drive files. It then restores with the
 * loader, and its tests compare archive paths, the absence of errors and messages, file bytes and
 * newly created files, and the values below the Office14 keys. OfficeVersionRewrite writes a
 * backup whose Settings.reg holds 12.0 keys and checks which keys the loader moves or refuses.
 * LookeenIndexSearch writes settings-file variants and checks which folder the category takes as
 * its index.
 */
#include "OutlookBackup.h"

#include "../BackupArchive.h"

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileLoader.h"
#include "backup/BackupFileStructure.h"
#include "backup/outlook/LookeenData.h"
#include "backup/outlook/OutlookProfile.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "samplemachine/MachineWriter.h"
#include "samplemachine/SampleMachine.h"

#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace outlooktest;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::RootKey;

constexpr int CategoriesIndex = 10;
constexpr int SettingsIndex = 14;
constexpr int OneNoteIndex = 28;
constexpr int LookeenIndex = 29;
// The order of this list is the order in which categories are written and handed to the loader.
const QList<int> Indices{CategoriesIndex, SettingsIndex, OneNoteIndex, LookeenIndex};

// The trailing backslash lets key names be appended without a separator.
const QString Office14 = QStringLiteral("Software\\Microsoft\\Office\\14.0\\");
// The keys the two registry categories own below the Office key.
const QStringList OfficeKeys{"Outlook\\Categories", "Common\\MailSettings", "Common\\Toolbars", "Outlook\\Options",
                             "Outlook\\Preferences", "Outlook\\Printing", "Outlook\\Search", "Outlook\\Security"};

// Every value below the key, by the case-folded path of its key.
using KeyValues = std::map<QString, std::map<QString, RegistryValue>>;

// Walks the key depth first under the current user. A missing key adds nothing, but an existing
// key with no values still gets an empty entry. Key paths and value names are case-folded, so
// later comparisons ignore case.
void CollectValues(const QString &key, KeyValues &into)
{
    RegistryStore &store = RegistryStore::Instance();
    if (!store.KeyExists(RootKey::CurrentUser, key))
        return;
    // Creating the entry before reading values is what makes value-less keys show up in AllKeys.
    auto &values = into[key.toCaseFolded()];
    for (const QString &name : store.ValueNames(RootKey::CurrentUser, key))
        values[name.toCaseFolded()] = *store.ReadValue(RootKey::CurrentUser, key, name);
    for (const QString &sub : store.SubkeyNames(RootKey::CurrentUser, key))
        CollectValues(key + u'\\' + sub, into);
}

// Snapshot of every value below the keys listed in OfficeKeys; the round trip compares two such
// snapshots for equality.
KeyValues OfficeValues()
{
    KeyValues values;
    for (const QString &key : OfficeKeys)
        CollectValues(Office14 + key, values);
    return values;
}

// Collects every key under the current user, starting from the root's subkeys, and keeps only the
// case-folded key paths.
std::set<QString> AllKeys()
{
    KeyValues all;
    for (const QString &top : RegistryStore::Instance().SubkeyNames(RootKey::CurrentUser, QString()))
        CollectValues(top, all);
    std::set<QString> keys;
    for (const auto &[key, values] : all)
        keys.insert(key);
    return keys;
}

// The files of the prefix's drive C, as host paths.
std::set<QString> DriveFiles()
{
    std::set<QString> files;
    for (QDirIterator it(platform::HostPath(QStringLiteral("C:\\")), QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files.insert(it.next());
    return files;
}

QByteArray ReadHostFile(const QString &windowsPath)
{
    QFile file(platform::HostPath(windowsPath));
    // A missing file yields a marker instead of empty data, so an absent target never compares
    // equal to an empty source file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteHostFile(const QString &windowsPath, const QByteArray &data)
{
    const QString host = platform::HostPath(windowsPath);
    // QFile does not create folders, so the parent path is made first. The write counts as failed
    // when fewer bytes than given were written.
    QDir().mkpath(QFileInfo(host).path());
    QFile file(host);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// "AD:", "LAD:" and "DOC:" stand for the user's application-data, local
// application-data and documents folders of the current prefix.
QString Expanded(QString path)
{
    // LAD: is replaced before AD: for the same reason as the marker order above; DOC: overlaps
    // neither.
    return path.replace(QStringLiteral("LAD:"), GetLocalAppDataFolder())
        .replace(QStringLiteral("AD:"), GetAppDataFolder())
        .replace(QStringLiteral("DOC:"), GetMyDocumentsFolder());
}

// Restores those categories of the opened backup into the profile with the
// loader and the engine's ZIP reader; returns the loader's report.
QStringList Restore(OutlookBackupReader &reader, TAppProfile &target, const QList<int> &indices,
                    const QString &tempFolder, quint8 *status = nullptr)
{
    // Unlike RestoreIntoProfile, the temp folder goes to the categories unchanged and the status
    // is not asserted here; callers check it through the optional pointer.
    TBackupCategoryArray categories;
    for (int index : indices) {
        TBackupCategory &restored = *reader.Profile()->GetCategory(index);
        restored.SetSystemCategory(*target.GetCategory(index));
        restored.SetRestoreTempPath(tempFolder);
        categories.push_back(&restored);
    }
    auto info = std::make_unique<TBackupRestoreInfo>();
    info->Categories = categories;
    info->BackupReader = &reader;
    info->TargetProfile = &target;
    info->TempFolder = tempFolder;
    info->TargetFolder = tempFolder;
    auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
    loader->Execute();
    // The status is written only when the caller passes a place for it.
    if (status)
        *status = loader->GetStatus();
    return loader->SizeMismatchFiles();
}

// The sample machine's default profile is backed up once with the two
// registry categories, OneNote and Lookeen, and restored with the loader into
// "Home" of the empty twin.
class OutlookSettingsRoundTrip : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        const QString file = s_folder->filePath(QStringLiteral("outlook.kel"));
        {
            fixtures::SampleMachine machine;
            const auto outlook = FindOutlook();
            TAppProfile &profile = ProfileNamed(*outlook, QString::fromUtf16(samplemachine::DefaultProfile));
            // Source bytes are read by archive path before the backup, so the restore test can
            // compare them byte for byte after the default machine is gone.
            for (int index : {OneNoteIndex, LookeenIndex}) {
                TBackupCategory &category = *profile.GetCategory(index);
                for (const QString &source : category.GetFileList())
                    s_sourceData[category.GetArchivePath(source)] = ReadHostFile(source);
            }
            s_backedUpValues = OfficeValues();
            // Computed while the default machine is current, so the path matches the one the
            // category wrote into the description.
            s_lookeenSettings = GetLocalAppDataFolder() + QStringLiteral("Axonic\\Lookeen\\");
            s_written = WriteProfileBackup(profile, Indices, file);
        }
        s_emptyTwin = std::make_unique<fixtures::SampleMachine>(samplemachine::MachineKind::Empty);
        // Both snapshots are taken right after the empty twin is built and before the restore, so
        // later diffs show what was added since.
        s_keysBefore = AllKeys();
        s_filesBefore = DriveFiles();
        s_outlook = FindOutlook();
        TAppProfile &home = ProfileNamed(*s_outlook, QString::fromUtf16(samplemachine::EmptyProfile));
        s_reader = std::make_unique<OutlookBackupReader>();
        ASSERT_TRUE(s_reader->Open(file));
        // The loader's temp folder lies inside the suite folder; a test later requires it to be
        // empty after the restore.
        QDir(s_folder->path()).mkpath(QStringLiteral("temp"));
        // Messages are recorded only while the restore runs; the restore test requires none.
        fixtures::ScopedRecording messages;
        s_report = Restore(*s_reader, home, Indices, s_folder->filePath(QStringLiteral("temp")), &s_status);
        s_messages = messages.messages();
    }

    static void TearDownTestSuite()
    {
        s_reader.reset();
        s_outlook.reset();
        s_emptyTwin.reset();
        s_folder.reset();
    }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<fixtures::SampleMachine> s_emptyTwin;
    static inline std::unique_ptr<TOutlookApplication> s_outlook;
    static inline std::unique_ptr<OutlookBackupReader> s_reader;
    static inline std::map<int, QStringList> s_written;
    static inline std::map<QString, QByteArray> s_sourceData;
    static inline KeyValues s_backedUpValues;
    static inline QString s_lookeenSettings;
    static inline std::set<QString> s_keysBefore;
    static inline std::set<QString> s_filesBefore;
    static inline QStringList s_report;
    static inline QStringList s_messages;
    // Stays 0 unless Restore reaches the point of writing the loader's status.
    static inline quint8 s_status = 0;
};

QStringList Sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

TEST_F(OutlookSettingsRoundTrip, WritesEachCategorysArchivePaths)
{
    // Each registry category writes exactly one .reg file.
    EXPECT_EQ(s_written[CategoriesIndex], QStringList{"Registry\\Categories.reg"});
    EXPECT_EQ(s_written[SettingsIndex], QStringList{"Registry\\Settings.reg"});
    // The absolute and the relative notebook, each its own store.
    EXPECT_EQ(Sorted(s_written[OneNoteIndex]),
              Sorted({"OneNote\\Store 0\\Open Notebook.onetoc2", "OneNote\\Store 0\\General.one",
                      "OneNote\\Store 1\\Meetings.one", "OneNote\\Store 1\\Projects\\Plan.one"}));
    // The index folder lies inside the settings folder; its files are stored once, as the index.
    EXPECT_EQ(Sorted(s_written[LookeenIndex]),
              Sorted({"Lookeen\\Settings\\lookeensettings.xml", "Lookeen\\Index\\LookeenIndexProperty.bin",
                      "Lookeen\\Index\\segments.bin", "Lookeen\\Index\\Attachments\\a0001.bin",
                      "Lookeen\\Index\\Readings\\r0002.dat", "Lookeen\\Index\\Reading\\r0001.dat"}));
    // The description read back is the ini that WriteProfileBackup filled from the categories'
    // values.
    const TFileInfoIni &description = s_reader->Structure()->ContentDescription();
    EXPECT_EQ(description.ReadString(BackupFormat::CategoryInfos, "OL_LookeenData_SettingsPath"), s_lookeenSettings);
    // The index path is the settings path followed by "Index\".
    EXPECT_EQ(description.ReadString(BackupFormat::CategoryInfos, "OL_LookeenData_IndexPath"),
              s_lookeenSettings + "Index\\");
}

TEST_F(OutlookSettingsRoundTrip, RestoresWithoutErrors)
{
    EXPECT_EQ(s_status, ProcessingStatus::Finished) << qPrintable(s_report.join('\n'));
    EXPECT_TRUE(s_messages.isEmpty()) << qPrintable(s_messages.join('\n'));
}

TEST_F(OutlookSettingsRoundTrip, PutsEveryFileByteEqualInTheTargetsFoldersAndNowhereElse)
{
    const std::map<QString, QString> targets{
        {"OneNote\\Store 0\\Open Notebook.onetoc2", "DOC:OneNote Notebooks\\Personal\\Open Notebook.onetoc2"},
        {"OneNote\\Store 0\\General.one", "DOC:OneNote Notebooks\\Personal\\General.one"},
        {"OneNote\\Store 1\\Meetings.one", "DOC:OneNote Notebooks\\Work Notes\\Meetings.one"},
        {"OneNote\\Store 1\\Projects\\Plan.one", "DOC:OneNote Notebooks\\Work Notes\\Projects\\Plan.one"},
        // Lookeen is not installed on the target: below its folder for the profile.
        {"Lookeen\\Settings\\lookeensettings.xml", "LAD:Lookeen\\Home\\lookeensettings.xml"},
        {"Lookeen\\Index\\LookeenIndexProperty.bin", "LAD:Lookeen\\Home\\Index\\LookeenIndexProperty.bin"},
        {"Lookeen\\Index\\segments.bin", "LAD:Lookeen\\Home\\Index\\segments.bin"},
        {"Lookeen\\Index\\Attachments\\a0001.bin", "LAD:Lookeen\\Home\\Index\\Attachments\\a0001.bin"},
        {"Lookeen\\Index\\Readings\\r0002.dat", "LAD:Lookeen\\Home\\Index\\Readings\\r0002.dat"},
        {"Lookeen\\Index\\Reading\\r0001.dat", "LAD:Lookeen\\Home\\Index\\Reading\\r0001.dat"},
    };
    // The source data covers only the OneNote and Lookeen categories, so the sizes match only if
    // those categories wrote exactly these ten files.
    ASSERT_EQ(s_sourceData.size(), targets.size());
    std::set<QString> expectedNew;
    for (const auto &[archivePath, target] : targets) {
        ASSERT_TRUE(s_sourceData.count(archivePath)) << archivePath.toStdString();
        EXPECT_EQ(ReadHostFile(Expanded(target)), s_sourceData.at(archivePath)) << target.toStdString();
        // Stored as host paths because DriveFiles returns host paths.
        expectedNew.insert(platform::HostPath(Expanded(target)));
    }
    std::set<QString> added;
    for (const QString &file : DriveFiles())
        if (!s_filesBefore.count(file))
            added.insert(file);
    // A target that already existed before the restore would be missing from the added set.
    // Equality therefore requires every target to be new, and no other file to appear on drive C.
    EXPECT_EQ(added, expectedNew);
    // The .reg files were imported and removed.
    EXPECT_TRUE(QDir(s_folder->filePath("temp")).isEmpty());
}

TEST_F(OutlookSettingsRoundTrip, ImportsEverySettingBelowTheTargetsOfficeKeysOnly)
{
    // Guards against a vacuous pass when both snapshots came out empty.
    ASSERT_FALSE(s_backedUpValues.empty());
    // Whole-map equality means no value below the owned keys is missing, extra or different.
    EXPECT_EQ(OfficeValues(), s_backedUpValues);
    const QString categories = (Office14 + "Outlook\\Categories").toCaseFolded();
    // The categories key held exactly one value on the source machine.
    EXPECT_EQ(s_backedUpValues.at(categories).size(), 1u);
    // Keys are case-folded paths, because AllKeys folds them; keys present before the restore are
    // skipped.
    for (const QString &key : AllKeys()) {
        if (s_keysBefore.count(key))
            continue;
        const bool owned = std::any_of(OfficeKeys.begin(), OfficeKeys.end(), [&](const QString &officeKey) {
            const QString allowed = (Office14 + officeKey).toCaseFolded();
            // Matching on the key plus a backslash keeps a sibling such as "...\outlook\optionsx"
            // from counting as owned by "...\outlook\options".
            return key == allowed || key.startsWith(allowed + u'\\');
        });
        // Parent keys on the way to an owned key are created by the import as well.
        const bool parent = std::any_of(OfficeKeys.begin(), OfficeKeys.end(), [&](const QString &officeKey) {
            // Example: a new "software\microsoft\office\14.0\outlook" is not owned, but
            // "...\14.0\outlook\options" starts with it plus a backslash, so it counts as a
            // parent.
            return (Office14 + officeKey).toCaseFolded().startsWith(key + u'\\');
        });
        EXPECT_TRUE(owned || parent) << key.toStdString();
    }
}

// Settings.reg as Outlook 2007 leaves it: Office 12.0 keys of the category,
// a 12.0 key the category does not own, and a key of another program.
QByteArray Office2007SettingsReg()
{
    // CRLF line ends and the header line follow the registry editor's version 5.00 export format.
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0\\Common\\MailSettings]\r\n"
        "\"NewSignature\"=\"Work\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0\\Outlook\\Options\\Mail]\r\n"
        "\"EditorPreference\"=dword:00020001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0\\Excel\\Options]\r\n"
        "\"Zoom\"=dword:00000064\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Example Vendor\\Tool]\r\n"
        "\"Kept\"=\"as it was\"\r\n\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // That format is UTF-16 little-endian with a byte-order mark, so the mark is prepended to the
    // encoded text.
    return QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(text));
}

class OfficeVersionRewrite : public testing::Test
{
protected:
    // Writes the Outlook 2007 backup of the settings and restores it into
    // the profile; returns the loader's report.
    QStringList RestoreOffice2007Settings(TAppProfile &target)
    {
        const QString file = m_folder.filePath("outlook2007.kel");
        TBasicInfoComment info;
        info.SourceAppID = QStringLiteral("Outlook");
        // The source version is 12.0, unlike the default used by WriteProfileBackup, so the
        // restore must rewrite the keys' version part.
        info.SourceAppVersion = TVersion::CreateFromText(QStringLiteral("12.0.6425.1000"));
        testmodel::WriteBackup(file, {{"Registry\\Settings.reg", Office2007SettingsReg()}},
                               BuildContentDescription(info, {"Outlook", "Outlook", QString(), true}, TFileInfoIni())
                                   .SaveToText()
                                   .toUtf8());
        OutlookBackupReader reader;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(reader.Open(file));
        QDir(m_folder.path()).mkpath("temp");
        // Messages are captured for the restore's duration and not examined; these tests check the
        // loader's report instead.
        fixtures::ScopedRecording messages;
        return Restore(reader, target, {SettingsIndex}, m_folder.filePath("temp"));
    }

    static bool KeyExists(const QString &key) { return RegistryStore::Instance().KeyExists(RootKey::CurrentUser, key); }

    QTemporaryDir m_folder;
};

TEST_F(OfficeVersionRewrite, SettingsOfOffice2007LandUnderTheOffice2010KeysOfTheTarget)
{
    fixtures::SampleMachine target(samplemachine::MachineKind::Empty);
    const auto outlook = FindOutlook();
    const QStringList report =
        RestoreOffice2007Settings(ProfileNamed(*outlook, QString::fromUtf16(samplemachine::EmptyProfile)));

    auto &store = RegistryStore::Instance();
    // The 12.0 value arrives under the Office14 key of the same relative path.
    EXPECT_EQ(store.ReadValue(RootKey::CurrentUser, Office14 + "Common\\MailSettings", "NewSignature"),
              RegistryValue::FromString("Work"));
    EXPECT_EQ(store.ReadValue(RootKey::CurrentUser, Office14 + "Outlook\\Options\\Mail", "EditorPreference"),
              RegistryValue::FromDword(0x20001));
    // Neither the 12.0 key nor the refused keys may exist afterwards.
    EXPECT_FALSE(KeyExists("Software\\Microsoft\\Office\\12.0"));
    EXPECT_FALSE(KeyExists(Office14 + "Excel"));
    EXPECT_FALSE(KeyExists("Software\\Example Vendor"));
    const QString refused = "The registry key \"%1\" in the backup of the data category \"Settings\" was not "
                            "imported: it lies outside the keys of that category.";
    // The refused Excel key is reported under its 14.0 path, so the version rewrite happens before
    // the ownership check.
    EXPECT_TRUE(report.join('\n').contains(refused.arg("HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\14.0\\Excel\\Options")))
        << qPrintable(report.join('\n'));
    EXPECT_TRUE(report.join('\n').contains(refused.arg("HKEY_CURRENT_USER\\Software\\Example Vendor\\Tool")))
        << qPrintable(report.join('\n'));
}

// A profile of an Outlook whose Office version is not known here has no key
// to take the settings: nothing is written, least of all below "Office\".
TEST_F(OfficeVersionRewrite, ATargetWithoutAKnownOfficeVersionImportsNothingAndSaysWhy)
{
    fixtures::SampleMachine target(samplemachine::MachineKind::Empty);
    {
        samplemachine::MachineWriter machine;
        // The executable is rewritten with this version, for which the profile's OfficeKey comes
        // out empty, as the assertion below confirms.
        ASSERT_TRUE(samplemachine::WriteOutlookExecutable(machine, QString::fromUtf16(samplemachine::OutlookExePath),
                                                          "16.0.4266.1001"));
        ASSERT_TRUE(machine.Commit());
    }
    const auto outlook = FindOutlook();
    const auto home = TAppProfile::Create<TOutlookProfile>(
        *outlook, QString(), outlook->ProfilesKey() + QString::fromUtf16(samplemachine::EmptyProfile) + u'\\', QString());
    // Built directly from the profile's key under ProfilesKey, so RecreateCategories is called by
    // hand, as ProfileNamed would do.
    home->RecreateCategories();
    ASSERT_TRUE(home->OfficeKey().isEmpty());
    const QStringList report = RestoreOffice2007Settings(*home);

    // The checked keys include the ones directly below "Office\" that an empty version part would
    // produce, the 12.0 key, the 16.0 key and the other vendor's key.
    for (const char *key : {"Software\\Microsoft\\Office\\12.0", "Software\\Microsoft\\Office\\Common",
                            "Software\\Microsoft\\Office\\Outlook", "Software\\Microsoft\\Office\\16.0",
                            "Software\\Example Vendor"})
        EXPECT_FALSE(KeyExists(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(report.join('\n').contains(
        "were not imported: no Office version was found on this computer whose keys they could go into."))
        << qPrintable(report.join('\n'));
}

// Where the Lookeen category finds the index: the settings file is read for
// folder paths, and the first that holds "Reading" and the property file wins.
struct LookeenCase
{
    const char *name;
    // Files to write, relative to the settings folder "SP:"; "INDEX" in a
    // content stands for the index folder's Windows path.
    std::vector<std::pair<QString, QByteArray>> files;
    // Files deleted from the settings folder before the case's files are written, relative to SP:.
    QStringList removed;
    // Expected settings folder, relative to SP:; empty means the settings folder itself.
    const char *settingsPath; // below SP:
    // Whether the category should settle on the index folder. When false, IndexPath and Files must
    // both be empty.
    bool indexFound;
};

void PrintTo(const LookeenCase &c, std::ostream *os)
{
    *os << c.name;
}

// Built on its own because a literal containing a zero byte, converted from const char*, would end
// at that byte.
const QByteArray Nul(1, '\0');

const LookeenCase LookeenCases[] = {
    {"FirstQualifyingFolderOfSeveral",
     {{"Old\\LookeenIndexProperty.bin", "old"},
      {"Other\\Reading\\r.dat", "no property file"},
      {"lookeensettings.xml", "<s><A>SP:Old\\</A><B> SP:Other\\ </B><C>INDEX</C><D>SP:Old\\</D></s>"}},
     {},
     "",
     true},
    {"BinarySettingsDropTwoCharactersBeforeTheNul",
     {{"lookeensettings.bin", "\x01\x02" "INDEX\x07\x08" + Nul + "\x03"}},
     {"lookeensettings.xml"},
     "",
     true},
    {"PathWithoutTerminator", {{"lookeensettings.xml", "<s><IndexPath>INDEX"}}, {}, "", true},
    {"SettingsInTheProfilesFolder",
     {{"Outlook\\lookeensettings.xml", "<IndexPath>INDEX</IndexPath>"}},
     {"lookeensettings.xml"},
     "Outlook\\",
     true},
    {"IndexWithoutReadingFolder",
     {{"Old\\LookeenIndexProperty.bin", "old"},
      {"Old\\Readings\\r.dat", "old layout"},
      {"lookeensettings.xml", "<IndexPath>SP:Old\\</IndexPath>"}},
     {},
     "",
     false},
};

class LookeenIndexSearch : public testing::TestWithParam<LookeenCase>
{
};

TEST_P(LookeenIndexSearch, TakesTheFirstFolderThatHoldsALookeenIndex)
{
    const LookeenCase &c = GetParam();
    fixtures::SampleMachine machine;
    const QString settings = GetLocalAppDataFolder() + "Axonic\\Lookeen\\";
    const QString index = settings + "Index\\";
    for (const QString &name : c.removed)
        ASSERT_TRUE(QFile::remove(platform::HostPath(settings + name)));
    for (const auto &[name, content] : c.files) {
        QByteArray data = content;
        // Paths are converted with toLatin1, so case contents are bytes with the markers replaced
        // by the current prefix's folders.
        data.replace("INDEX", index.toLatin1()).replace("SP:", settings.toLatin1());
        ASSERT_TRUE(WriteHostFile(settings + name, data));
    }

    const auto outlook = FindOutlook();
    // dynamic_cast to a reference throws std::bad_cast if the category at LookeenIndex is not a
    // TLookeenData.
    const auto &lookeen = dynamic_cast<const TLookeenData &>(
        *ProfileNamed(*outlook, QString::fromUtf16(samplemachine::DefaultProfile)).GetCategory(LookeenIndex));
    EXPECT_EQ(lookeen.SettingsPath(), settings + c.settingsPath);
    EXPECT_EQ(lookeen.IndexPath(), c.indexFound ? index : QString());
    // When found, Files holds the index folder's whole content, so both Reading and Readings files
    // appear.
    EXPECT_EQ(lookeen.Files().contains(index + "Reading\\r0001.dat"), c.indexFound);
    EXPECT_EQ(lookeen.Files().contains(index + "Readings\\r0002.dat"), c.indexFound);
    if (!c.indexFound) {
        EXPECT_TRUE(lookeen.Files().isEmpty());
    }
}

// Each instance is named after its case, for example
// SettingsFiles/LookeenIndexSearch.TakesTheFirstFolderThatHoldsALookeenIndex/PathWithoutTerminator.
INSTANTIATE_TEST_SUITE_P(SettingsFiles, LookeenIndexSearch, testing::ValuesIn(LookeenCases),
                         [](const testing::TestParamInfo<LookeenCase> &info) { return std::string(info.param.name); });

} // namespace
