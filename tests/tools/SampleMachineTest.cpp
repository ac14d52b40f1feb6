/*
 * Tests the sample Windows machine that the fixtures build: a versioned PE image, registry keys
 * and files for Outlook profiles, and the builder that writes a machine into a new folder. The
 * SampleMachine suite shares one fully populated machine, created before its first test and
 * destroyed after its last, and queries it through the registry and file helpers of the program
 * under test. The empty-machine test builds its own machine of the Empty kind. The new-folder test
 * calls BuildMachineInNewFolder directly on temporary folders and checks both what it writes and
 * what it refuses.
 */
#include "fixtures/SampleMachine.h"
#include "fixtures/ScopedEnvironment.h"
#include "functions/PeVersionInfo.h"
#include "functions/ZqRegistryFunctions.h"
#include "functions/ZqSystemFunctions.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "samplemachine/PeImageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::RegistryStore;
using platform::RegistryValue;
using platform::RootKey;
using samplemachine::MachineKind;

// The profiles key path and the name of each profile's accounts subkey, taken from the
// samplemachine namespace's UTF-16 constants.
const QString Profiles = QString::fromUtf16(samplemachine::ProfilesKey);
const QString Accounts = QString::fromUtf16(samplemachine::AccountsSection);

TEST(PeImageWriter, VersionResourceReadsBackAsWritten)
{
    // Each version's four parts pack into two 32-bit words, higher part first. 14.0.7015.1000
    // gives 14<<16|0 = 0x000E0000 and 7015<<16|1000 = 0x1B6703E8, and 65535 in every part fills
    // both words with ones.
    const struct
    {
        QString version;
        quint32 mostSignificant;
        quint32 leastSignificant;
    } cases[] = {
        {"14.0.7015.1000", 0x000E0000, 0x1B6703E8},
        {"15.0.4569.1506", 0x000F0000, 0x11D905E2},
        {"8.0.0.1", 0x00080000, 0x00000001},
        {"65535.65535.65535.65535", 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        const QByteArray image = samplemachine::MakeVersionedPeImage(c.version, "Microsoft Outlook", "Outlook.exe");
        // The image length must be a whole multiple of 0x200 bytes.
        EXPECT_EQ(image.size() % 0x200, 0);
        // The file version and the product version must both equal the single version string
        // written.
        const std::optional<TPeFixedVersion> fixed = ReadPeFixedVersion(image);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->FileVersionMS, c.mostSignificant);
        EXPECT_EQ(fixed->FileVersionLS, c.leastSignificant);
        EXPECT_EQ(fixed->ProductVersionMS, c.mostSignificant);
        EXPECT_EQ(fixed->ProductVersionLS, c.leastSignificant);
    }
}

// Maps a Windows path onto the host file system and is true only for an existing regular file, not
// for a folder.
bool HostFileExists(const QString &windowsPath)
{
    return QFileInfo(platform::HostPath(windowsPath)).isFile();
}

// Gives a UID value's raw bytes as lowercase hex, the name under which the linked section key is
// expected inside the profile.
QString SectionOf(const RegistryValue &uid)
{
    return QString::fromLatin1(uid.data.toHex());
}

class SampleMachine : public testing::Test
{
protected:
    // One machine serves all tests of the suite, so a test that changed it would affect the tests
    // after it.
    static void SetUpTestSuite() { s_machine = std::make_unique<fixtures::SampleMachine>(); }
    static void TearDownTestSuite() { s_machine.reset(); }

    static RegistryStore &Store() { return RegistryStore::Instance(); }

    static std::unique_ptr<fixtures::SampleMachine> s_machine;
};

std::unique_ptr<fixtures::SampleMachine> SampleMachine::s_machine;

TEST_F(SampleMachine, HoldsOutlook2010WithThreeProfiles)
{
    EXPECT_EQ(GetFileVersion(QString::fromUtf16(samplemachine::OutlookExePath)).GetText(), "14.0.7015.1000");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE",
                            QString(), QString()),
              QString::fromUtf16(samplemachine::OutlookExePath));
    // The subkey list is compared in the given order.
    EXPECT_EQ(Store().SubkeyNames(RootKey::CurrentUser, Profiles), QStringList({"AvastPst1", "Outlook", "Work"}));
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, Profiles, "DefaultProfile", QString()), "Outlook");
}

TEST_F(SampleMachine, AccountsOfEachKindLinkToExistingSections)
{
    struct Counts
    {
        int mail = 0, exchange = 0, fax = 0, links = 0;
    };
    // An account counts as mail when its clsid text occurs in this string of two class IDs.
    const QString mailClasses = "{ED475411-B0D6-11D2-8C3B-00104B2A6676} {ED475412-B0D6-11D2-8C3B-00104B2A6676}";
    const auto count = [&](const QString &profile) {
        Counts counts;
        const QString accounts = Profiles + u'\\' + profile + u'\\' + Accounts;
        for (const QString &account : Store().SubkeyNames(RootKey::CurrentUser, accounts)) {
            const QString key = accounts + u'\\' + account;
            const QString classId = RegReadString(HKEY_CURRENT_USER, key, "clsid", QString());
            const int provider = RegReadInteger(HKEY_CURRENT_USER, key, "MAPI Provider", 0);
            // MAPI Provider 5 is counted as Exchange and 1 as fax. A missing value reads as 0 and
            // counts as neither.
            counts.mail += mailClasses.contains(classId);
            counts.exchange += provider == 5;
            counts.fax += provider == 1;
            // Each of these link values that exists must name, through SectionOf, a section key of
            // the same profile. Absent links are skipped and not counted.
            for (const QString link : {"Service UID", "XP Provider UID", "Preferences UID"}) {
                const auto uid = Store().ReadValue(RootKey::CurrentUser, key, link);
                if (!uid)
                    continue;
                ++counts.links;
                EXPECT_TRUE(Store().KeyExists(RootKey::CurrentUser, Profiles + u'\\' + profile + u'\\' + SectionOf(*uid)))
                    << (key + " " + link).toStdString();
            }
        }
        return counts;
    };
    const Counts outlook = count("Outlook");
    EXPECT_EQ(outlook.mail, 2);
    EXPECT_EQ(outlook.exchange, 1);
    EXPECT_EQ(outlook.fax, 1);
    // Ten links across the Outlook profile's accounts, each checked to point to an existing
    // section.
    EXPECT_EQ(outlook.links, 10);
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, Profiles + "\\Outlook\\" + Accounts, "NextAccountID", 0), 5);
    EXPECT_EQ(RegReadBinaryHex(HKEY_CURRENT_USER, Profiles + "\\Outlook\\" + Accounts,
                               "{ED475418-B0D6-11D2-8C3B-00104B2A6676}")
                  .toLower(),
              "01000000020000000300000004000000");
    // The Work profile holds a single mail account.
    EXPECT_EQ(count("Work").mail, 1);
}

TEST_F(SampleMachine, DataFileSectionsNameExistingFiles)
{
    struct DataFile
    {
        QString path;
        bool isDefault;
    };
    QList<DataFile> files;
    const QString profile = Profiles + "\\Outlook";
    // Every section of the Outlook profile is searched for a path under either tag, so a section
    // holding both tags would add two entries.
    for (const QString &section : Store().SubkeyNames(RootKey::CurrentUser, profile)) {
        for (const QString tag : {"001f6700", "001f6610"}) {
            const auto path = Store().ReadValue(RootKey::CurrentUser, profile + u'\\' + section, tag);
            // The flags value is read again for each tag. Bit 0x02 of its first byte marks the
            // file as default, and a missing flags value means not default.
            const auto flags = Store().ReadValue(RootKey::CurrentUser, profile + u'\\' + section, "00033009");
            if (path)
                files.append({platform::FromUtf16LeBytes(path->data).section(QChar(0), 0, 0),
                              flags && (flags->data.at(0) & 0x02)});
        }
    }
    // Exactly three data files must be found across all sections.
    ASSERT_EQ(files.size(), 3);
    QStringList names;
    int defaults = 0;
    for (const DataFile &file : files) {
        EXPECT_TRUE(HostFileExists(file.path)) << file.path.toStdString();
        // Only the last path component is compared, so two files both named Outlook.pst count
        // separately.
        names.append(file.path.section(u'\\', -1));
        defaults += file.isDefault;
    }
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, QStringList({"john.doe@example.com.ost", "Outlook.pst", "Outlook.pst"}));
    EXPECT_EQ(defaults, 1);
    const QString bcm = GetLocalAppDataFolder() + "Microsoft\\Business Contact Manager\\MSSmallBusiness";
    EXPECT_TRUE(HostFileExists(bcm + ".mdf"));
    EXPECT_TRUE(HostFileExists(bcm + "._log.ldf"));
}

// The files lie where the program's folder helpers look for them.
TEST_F(SampleMachine, DataOfOtherKindsLiesInTheUsersFolders)
{
    const QString appData = GetAppDataFolder();
    const QString localAppData = GetLocalAppDataFolder();
    const QString documents = GetMyDocumentsFolder();
    // Most paths come from the folder helpers. The last two come from registry values: the WAB
    // key's default value is a full file path, and the SP value is a folder to which the settings
    // file name is appended.
    const QStringList paths = {
        appData + "Microsoft\\Signatures\\Work.htm",
        appData + "Microsoft\\Outlook\\Work.NK2",
        appData + "Microsoft\\Outlook\\VbaProject.OTM",
        appData + "Microsoft\\UProof\\ExcludeDictionaryEN0409.lex",
        appData + "Mozilla\\Firefox\\profiles.ini",
        localAppData + "Microsoft\\Outlook\\Outlook.sharing.xml.obi",
        localAppData + "Microsoft\\Office\\olkexplorer.officeUI",
        documents + "OneNote Notebooks\\Work Notes\\Projects\\Plan.one",
        GetFavoritesFolder() + "Links\\Example.url",
        RegReadString(HKEY_CURRENT_USER, "Software\\Microsoft\\WAB\\WAB4\\Wab File Name", QString(), QString()),
        RegReadString(HKEY_CURRENT_USER, "Software\\Axonic\\L1", "SP", QString()) + "lookeensettings.xml",
    };
    for (const QString &path : paths)
        EXPECT_TRUE(HostFileExists(path)) << path.toStdString();
}

TEST(EmptyMachine, HoldsOutlook2010AndOneEmptyDefaultProfile)
{
    // A machine of the Empty kind, alive for this test only and apart from the suite's shared
    // machine.
    fixtures::SampleMachine machine(MachineKind::Empty);
    EXPECT_EQ(GetFileVersion(QString::fromUtf16(samplemachine::OutlookExePath)).GetText(), "14.0.7015.1000");
    RegistryStore &store = RegistryStore::Instance();
    // Exactly one profile, Home, which has no subkeys and is the default.
    EXPECT_EQ(store.SubkeyNames(RootKey::CurrentUser, Profiles), QStringList({"Home"}));
    EXPECT_TRUE(store.SubkeyNames(RootKey::CurrentUser, Profiles + "\\Home").isEmpty());
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, Profiles, "DefaultProfile", QString()), "Home");
}

TEST(MachineInNewFolder, IsWrittenOnlyWhereNothingExists)
{
    fixtures::ScopedEnvironment prefixVariable("WINEPREFIX", std::nullopt);
    // Three cases: a nested path that does not exist yet, an existing empty folder, and a folder
    // already holding one file.
    QTemporaryDir root;
    const QString missing = root.filePath("missing/prefix");
    const QString empty = root.filePath("empty");
    const QString used = root.filePath("used");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(used));
    QFile keep(used + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();

    // A missing path, even two levels deep, and an empty folder must both receive a complete
    // machine with the Outlook executable and user.reg.
    for (const QString &folder : {missing, empty}) {
        QString error;
        EXPECT_TRUE(samplemachine::BuildMachineInNewFolder(folder, MachineKind::Sample, &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(folder + "/drive_c/Program Files/Microsoft Office/Office14/OUTLOOK.EXE").isFile());
        EXPECT_TRUE(QFileInfo(folder + "/user.reg").isFile());
    }
    QString error;
    // A folder with any entry is refused with an error mentioning "not empty", and its contents
    // must stay exactly as they were.
    EXPECT_FALSE(samplemachine::BuildMachineInNewFolder(used, MachineKind::Empty, &error));
    EXPECT_TRUE(error.contains("not empty")) << error.toStdString();
    EXPECT_EQ(QDir(used).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"keep.txt"}));
}

} // namespace
