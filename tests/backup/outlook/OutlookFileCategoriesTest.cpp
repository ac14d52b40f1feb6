/*
 * Parameterized checks on the file-based categories of the sample machine's default profile. Each
 * must write the expected archive paths, and once the backup is opened on the empty twin, it must
 * map each path to the expected folder of that machine's profile. The suite setup writes one
 * backup covering every FileCases index, opens it with OutlookBackupReader and pairs each category
 * with the empty twin's profile. It then records archive paths and resolved targets, so each test
 * instance only compares recorded lists with its case. A separate test checks category 16 against
 * two profiles whose registry names its file in different value forms.
 */
#include "OutlookBackup.h"

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileFormat.h"
#include "backup/categories/ZqCommonBackupCategories.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"
#include "samplemachine/SampleMachine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace outlooktest;

// Archive paths a category writes from the sample machine's default profile,
// and where a restore into "Home" of the empty twin puts them. "AD:" and
// "LAD:" stand for the user's roaming and local application-data folders.
struct FileCase
{
    const char *name;
    // Position of the category in the profile, as passed to GetCategory and to WriteProfileBackup.
    int index;
    // Archive paths the category must write and the reopened backup must list; compared without
    // regard to order.
    QStringList archivePaths;
    // One expected target per archive path, still carrying the AD: and LAD: markers that Expanded
    // resolves on the current prefix.
    QStringList targets;
};

// Lets gtest show a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.name;
}

const FileCase FileCases[] = {
    {"RSSFeeds", 4, {"UserData\\Outlook.sharing.xml.obi"}, {"LAD:Microsoft\\Outlook\\Outlook.sharing.xml.obi"}},
    {"SenderSettings", 5, {"UserData\\Outlook.srs"}, {"AD:Microsoft\\Outlook\\Outlook.srs"}},
    {"OfflineAddressBook", 8,
     {"Offline Address Book\\uanrdex.oab", "Offline Address Book\\udetails.oab"},
     {"LAD:Microsoft\\Outlook\\uanrdex.oab", "LAD:Microsoft\\Outlook\\udetails.oab"}},
    // The empty twin names no signatures folder: they go to the default one.
    {"Signatures", 9,
     {"Signatures\\Work.htm", "Signatures\\Work.rtf", "Signatures\\Work.txt", "Signatures\\Work_files\\filelist.xml",
      "Signatures\\Work_files\\themedata.thmx"},
     {"AD:Microsoft\\Signatures\\Work.htm", "AD:Microsoft\\Signatures\\Work.rtf", "AD:Microsoft\\Signatures\\Work.txt",
      "AD:Microsoft\\Signatures\\Work_files\\filelist.xml", "AD:Microsoft\\Signatures\\Work_files\\themedata.thmx"}},
    {"Templates", 11, {"Templates\\Meeting Follow-up.oft"}, {"AD:Microsoft\\Templates\\Meeting Follow-up.oft"}},
    {"Nicknames", 12, {"UserData\\Outlook.NK2"}, {"AD:Microsoft\\Outlook\\Outlook.NK2"}},
    {"Forms", 13, {"UserData\\FRMCACHE.DAT"}, {"LAD:Microsoft\\Forms\\FRMCACHE.DAT"}},
    {"MenuBar", 15, {"UserData\\outcmd.dat"}, {"AD:Microsoft\\Outlook\\outcmd.dat"}},
    {"OutlookBar", 16, {"UserData\\Outlook.fav"}, {"AD:Microsoft\\Outlook\\Outlook.fav"}},
    {"NavBar", 17, {"UserData\\Outlook.xml"}, {"AD:Microsoft\\Outlook\\Outlook.xml"}},
    {"Dictionary", 19,
     {"Dictionary\\Proof\\CUSTOM.DIC", "Dictionary\\UProof\\CUSTOM.DIC", "Dictionary\\UProof\\ExcludeDictionaryEN0409.lex"},
     {"AD:Microsoft\\Proof\\CUSTOM.DIC", "AD:Microsoft\\UProof\\CUSTOM.DIC",
      "AD:Microsoft\\UProof\\ExcludeDictionaryEN0409.lex"}},
    {"CorrectionLists", 20,
     {"Correction Lists\\MSO1033.acl", "Correction Lists\\Outlook.pip"},
     {"AD:Microsoft\\Office\\MSO1033.acl", "AD:Microsoft\\Office\\Outlook.pip"}},
    {"PrinterSettings", 21, {"UserData\\OutlPrnt"}, {"AD:Microsoft\\Outlook\\OutlPrnt"}},
    {"VBAProjects", 22, {"VBA Projects\\VbaProject.OTM"}, {"AD:Microsoft\\Outlook\\VbaProject.OTM"}},
    {"Ribbons", 27,
     {"UserData\\Ribbons\\olkexplorer.officeUI", "UserData\\Ribbons\\olkmailread.officeUI"},
     {"LAD:Microsoft\\Office\\olkexplorer.officeUI", "LAD:Microsoft\\Office\\olkmailread.officeUI"}},
};

QStringList Sorted(QStringList list)
{
    // The sort ignores case only for ordering. QStringList equality afterwards still compares
    // case-sensitively.
    list.sort(Qt::CaseInsensitive);
    return list;
}

QStringList Expanded(const QStringList &paths)
{
    QStringList expanded;
    // LAD: must be replaced before AD:, since AD: is part of LAD:. The other order would turn
    // "LAD:Microsoft" into "L" followed by the roaming folder's path.
    for (QString path : paths)
        expanded << path.replace(QStringLiteral("LAD:"), GetLocalAppDataFolder()).replace(QStringLiteral("AD:"), GetAppDataFolder());
    return expanded;
}

// The sample machine's default profile is backed up once; the backup is
// then opened on the empty twin and each category paired with "Home".
class OutlookFileCategories : public testing::TestWithParam<FileCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        const QString file = s_folder->filePath(QStringLiteral("outlook.kel"));
        QList<int> indices;
        for (const FileCase &c : FileCases)
            indices << c.index;
        {
            // The block ends the default machine fixture before the empty twin is built, so the
            // two never exist at once.
            fixtures::SampleMachine machine;
            const auto outlook = FindOutlook();
            s_written = WriteProfileBackup(ProfileNamed(*outlook, QString::fromUtf16(samplemachine::DefaultProfile)),
                                           indices, file);
        }
        s_emptyTwin = std::make_unique<fixtures::SampleMachine>(samplemachine::MachineKind::Empty);
        s_outlook = FindOutlook();
        TAppProfile &home = ProfileNamed(*s_outlook, QString::fromUtf16(samplemachine::EmptyProfile));
        s_reader = std::make_unique<OutlookBackupReader>();
        // A failed open ends the setup here, and nothing is recorded for restored paths or
        // targets.
        ASSERT_TRUE(s_reader->Open(file));
        for (int index : indices) {
            TBackupCategory &restored = *s_reader->Profile()->GetCategory(index);
            restored.SetSystemCategory(*home.GetCategory(index));
            QStringList assigned;
            // The targets chosen so far for this category go into every GetSystemPath call, and
            // each result is appended, so the list follows the file-list order.
            for (const QString &archivePath : restored.GetFileList()) {
                s_restored[index] << archivePath;
                QString target;
                restored.GetSystemPath(archivePath, assigned, target);
                assigned << target;
            }
            s_targets[index] = assigned;
        }
    }

    static void TearDownTestSuite()
    {
        // Released in the reverse order of creation; the reader's categories were paired with
        // categories of s_outlook's profile.
        s_reader.reset();
        s_outlook.reset();
        s_emptyTwin.reset();
        s_folder.reset();
    }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<fixtures::SampleMachine> s_emptyTwin;
    static inline std::unique_ptr<TOutlookApplication> s_outlook;
    static inline std::unique_ptr<OutlookBackupReader> s_reader;
    // Archive paths per index, as WriteProfileBackup returned them from the default machine.
    static inline std::map<int, QStringList> s_written;
    // Archive paths per index, as the reopened backup lists them.
    static inline std::map<int, QStringList> s_restored;
    // Resolved target paths per index on the empty twin.
    static inline std::map<int, QStringList> s_targets;
};

TEST_P(OutlookFileCategories, WritesTheProfilesFilesAndRestoresThemIntoTheTargetsFolders)
{
    const FileCase &c = GetParam();
    EXPECT_EQ(Sorted(s_written[c.index]), Sorted(c.archivePaths));
    EXPECT_EQ(Sorted(s_restored[c.index]), Sorted(c.archivePaths));
    // Targets are expanded here while the empty twin is still the current prefix, so AD: and LAD:
    // take its folders.
    EXPECT_EQ(Sorted(s_targets[c.index]), Sorted(Expanded(c.targets)));
}

// Each instance is named after its case, for example
// Categories/OutlookFileCategories.WritesTheProfilesFilesAndRestoresThemIntoTheTargetsFolders/RSSFeeds.
INSTANTIATE_TEST_SUITE_P(Categories, OutlookFileCategories, testing::ValuesIn(FileCases),
                         [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// The sample machine names the default profile's bar file in a string
// value and the Work profile's in a binary one, as Outlook writes it.
TEST(OutlookBar, FindsItsFileNamedInEitherValueForm)
{
    fixtures::SampleMachine machine;
    const auto outlook = FindOutlook();
    const std::pair<QString, QString> cases[] = {{QString::fromUtf16(samplemachine::DefaultProfile), "Outlook.fav"},
                                                 {QString::fromUtf16(samplemachine::WorkProfile), "Work.fav"}};
    for (const auto &[profile, file] : cases) {
        // Index 16 is the category of the OutlookBar case above; the profiles' categories are
        // rebuilt for each lookup.
        const TBackupCategory &bar = *ProfileNamed(*outlook, profile).GetCategory(16);
        // Exactly one file is expected per profile, in the roaming folder's Microsoft\Outlook\,
        // named after the case's second member.
        EXPECT_EQ(bar.Files(), QStringList{GetAppDataFolder() + "Microsoft\\Outlook\\" + file}) << profile.toStdString();
    }
}

} // namespace
