/*
 * Tests how the restore mapping model turns backed-up data files into rows grouped by kind,
 * presets each row's action, overwrite target and folder, checks the selection and produces the
 * restore decisions. Each MappingCase builds a backup array from BackedUp entries. SetData then
 * gets that array, existing files from the sample machine's default profile and a fixed default
 * folder. Optional user actions run next. The test then compares the rows of each group, the
 * CheckSelection message and the GetRestoreInfos decisions. Paths are written with placeholders
 * that Expand resolves, so expectations do not depend on the host's folders.
 */
#include "app/restore/ODRMModel.h"

#include "backup/AppProfile.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookApplication.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"
#include "samplemachine/SampleMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Passed to CheckSelection and expected back in MessageId by cases that leave a row without the
// existing file it should overwrite; consistent cases expect 0.
constexpr int IncompleteSelection = 22155;
// Expected for a typed folder that is relative, lies below C:\windows or is Z:\tmp\. The refusal
// comes only from CheckSelection, and GetRestoreInfos still returns targets in such folders.
constexpr int RefusedFolder = 22421;
// Rows whose original folder does not exist, or is refused, get this folder as their target
// folder.
const QString DefaultFolder = QStringLiteral("C:\\Restore\\");

// "{local}" is Outlook's folder below the local application data,
// "{docs}" the documents folder, both with a trailing backslash; a leading
// "~" writes the path in upper case with forward slashes.
QString Expand(QString path)
{
    // The other spelling lets a backed-up path differ from an existing file only in case and
    // separators, as PstOfTheProfileInOtherCaseAndSeparators needs.
    const bool otherSpelling = path.startsWith(QLatin1Char('~'));
    if (otherSpelling)
        path.remove(0, 1);
    path.replace(QLatin1String("{local}"), GetLocalAppDataFolder() + QStringLiteral("Microsoft\\Outlook\\"));
    path.replace(QLatin1String("{docs}"), GetMyDocumentsFolder());
    return otherSpelling ? path.toUpper().replace(QLatin1Char('\\'), QLatin1Char('/')) : path;
}

struct BackedUp
{
    // One of TOLDataFile's type constants; the types 0 and 4 in OtherFileTypesAreDropped produce
    // no rows.
    quint8 FileType;
    const char *SystemPath;
    // A default file with no existing counterpart is preset to raInsertAsDefault; one that exists
    // in the profile is preset to raReplaceExisting.
    bool IsDefault = false;
};

struct ExpectedRow
{
    // Group number as passed to Group: the cases put .pst rows in 1, .ost rows in 2 and database
    // rows in 3.
    int Kind;
    TOLDatafileRestoreAction Action;
    // The existing data file chosen, by its path; empty for the prompt.
    const char *Overwrites = "";
    // Empty skips the folder check for that row.
    const char *Folder = "";
};

struct ExpectedInfo
{
    TOLDatafileRestoreAction Action;
    const char *Target;
};

struct MappingCase
{
    const char *Name;
    std::vector<BackedUp> Backup;
    // Whether the target profile is the sample machine's "Outlook" profile
    // (.pst, archive, .ost and a database) or one with .pst files only.
    bool FullProfile;
    // Empty for cases that only check the presets.
    std::function<void(TODRMModel &)> UserActions;
    std::vector<ExpectedRow> Rows;
    int CheckMessage;
    std::vector<ExpectedInfo> Infos;
};

std::ostream &operator<<(std::ostream &stream, const MappingCase &mappingCase)
{
    return stream << mappingCase.Name;
}

// Existing files are matched by expanded path, and the target index is the file's position plus
// one, so index 0 never chooses an existing file.
void SelectExisting(TODRMModel &model, int kind, std::size_t row, const QString &path)
{
    TODRMGroupModel &group = *model.Group(kind);
    for (std::size_t i = 0; i < group.ExistingFiles().size(); ++i)
        if (group.ExistingFiles()[i].SystemPath == Expand(path))
            group.SetTargetFileIndex(row, int(i) + 1);
}

class ODRMModelTest : public testing::TestWithParam<MappingCase>
{
public:
    // Builds the sample machine once and keeps the data files of the default profile's first
    // category; the dynamic_cast to a reference throws std::bad_cast if that category is of
    // another type.
    static void SetUpTestSuite()
    {
        s_machine = std::make_unique<fixtures::SampleMachine>();
        const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>();
        for (int i = 0; i < outlook->Profiles().GetCount(); ++i) {
            TAppProfile &profile = outlook->Profiles().GetProfile(i);
            if (profile.Name() != QString::fromUtf16(samplemachine::DefaultProfile))
                continue;
            profile.RecreateCategories();
            s_profileFiles = dynamic_cast<TOLDataFiles &>(*profile.GetCategory(0)).DataFiles();
        }
    }
    static void TearDownTestSuite() { s_machine.reset(); }

protected:
    // A full profile offers all four data files, otherwise only the .pst ones, so cases can run
    // with no .ost or database file to overwrite.
    static TOLDataFileArray ExistingFiles(bool fullProfile)
    {
        TOLDataFileArray existing;
        for (const TOLDataFile &dataFile : s_profileFiles)
            if (fullProfile || dataFile.FileType == TOLDataFile::PersonalFolders)
                existing.push_back(dataFile);
        return existing;
    }

    static std::unique_ptr<fixtures::SampleMachine> s_machine;
    static TOLDataFileArray s_profileFiles;
};

std::unique_ptr<fixtures::SampleMachine> ODRMModelTest::s_machine;
TOLDataFileArray ODRMModelTest::s_profileFiles;

TEST_P(ODRMModelTest, RowsPresetsChecksAndDecisions)
{
    const MappingCase &mappingCase = GetParam();
    // Every case depends on this set, so the test stops when the sample profile differs.
    ASSERT_EQ(s_profileFiles.size(), 4u) << "the sample profile's .pst, archive, .ost and database";
    TOLDataFileArray backup;
    for (const BackedUp &file : mappingCase.Backup) {
        TOLDataFile dataFile;
        dataFile.FileType = file.FileType;
        dataFile.SystemPath = Expand(QString::fromUtf8(file.SystemPath));
        dataFile.DisplayName = dataFile.SystemPath.section(QLatin1Char('\\'), -1);
        dataFile.IsDefault = file.IsDefault;
        // For example D:\Gone\Mail.pst gets the display name Mail.pst and the path
        // Datafiles\Mail.pst.
        dataFile.Paths = {QStringLiteral("Datafiles\\") + dataFile.DisplayName};
        backup.push_back(dataFile);
    }

    TODRMModel model;
    model.SetData(backup, ExistingFiles(mappingCase.FullProfile), DefaultFolder);
    if (mappingCase.UserActions)
        mappingCase.UserActions(model);

    // Counts rows already matched per kind, so expected rows are compared in order within each
    // kind; kinds start at 1 and slot 0 stays unused.
    std::vector<int> rowsOfKind(4, 0);
    for (const ExpectedRow &expected : mappingCase.Rows) {
        const TODRMGroupModel *group = model.Group(expected.Kind);
        ASSERT_NE(group, nullptr) << "group " << expected.Kind;
        // The post-increment picks the next row of this kind and counts it in one step.
        const std::size_t index = std::size_t(rowsOfKind[std::size_t(expected.Kind)]++);
        ASSERT_LT(index, group->Rows().size());
        const TODRMRow &row = group->Rows()[index];
        SCOPED_TRACE(row.Datafile->SystemPath.toStdString());
        EXPECT_EQ(row.RestoreAction, expected.Action);
        const TOLDataFile *chosen = group->ChosenTargetFile(index);
        EXPECT_EQ(chosen ? chosen->SystemPath : QString(), Expand(QString::fromUtf8(expected.Overwrites)));
        if (*expected.Folder) {
            EXPECT_EQ(row.TargetFolder, Expand(QString::fromUtf8(expected.Folder)));
        }
    }
    // Each group must hold exactly as many rows as expected, and a group that Group does not
    // return counts as zero rows.
    for (int kind = 1; kind <= 3; ++kind) {
        const TODRMGroupModel *group = model.Group(kind);
        EXPECT_EQ(group ? int(group->Rows().size()) : 0, rowsOfKind[std::size_t(kind)]) << "rows of kind " << kind;
    }

    EXPECT_EQ(model.CheckSelection(IncompleteSelection).MessageId, mappingCase.CheckMessage);
    TOlDataFileRestoreInfos infos;
    model.GetRestoreInfos(infos);
    ASSERT_EQ(infos.size(), mappingCase.Infos.size());
    for (std::size_t i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(infos[i].RestoreAction, mappingCase.Infos[i].Action) << "decision " << i;
        EXPECT_EQ(infos[i].TargetPath, Expand(QString::fromUtf8(mappingCase.Infos[i].Target))) << "decision " << i;
        // Each decision's DataFile pointer must be the address of an element of backup, not of a
        // copy.
        EXPECT_TRUE(std::any_of(backup.begin(), backup.end(),
                                [&](const TOLDataFile &file) { return &file == infos[i].DataFile; }))
            << "decisions refer to the backup's data files";
    }
}

constexpr quint8 Pst = TOLDataFile::PersonalFolders;
constexpr quint8 Ost = TOLDataFile::OfflineFolders;
constexpr quint8 Bcm = TOLDataFile::Database;

// Decisions follow group order 1, 2, 3, so the database file listed first comes last. Mail.pst and
// MAIL.pst restored into the same folder become Mail.pst and MAIL (2).pst, because names that
// differ only in case count as the same. A folder typed as " c:/Mail/New " is trimmed and comes
// back as C:\Mail\New\.
INSTANTIATE_TEST_SUITE_P(
    Mapping, ODRMModelTest,
    testing::Values(
        MappingCase{"OnlyOst",
                    {{Ost, "D:\\Exchange\\mailbox.ost"}},
                    true,
                    {},
                    {{2, raUnzip, "", "C:\\Restore\\"}},
                    0,
                    {{raUnzip, "C:\\Restore\\mailbox.ost"}}},
        MappingCase{"PstOfTheProfileOverwritesIt",
                    {{Pst, "{local}Outlook.pst", true}},
                    true,
                    {},
                    {{1, raReplaceExisting, "{local}Outlook.pst"}},
                    0,
                    {{raReplaceExisting, "{local}Outlook.pst"}}},
        MappingCase{"PstOfTheProfileInOtherCaseAndSeparators",
                    {{Pst, "~{local}Outlook.pst"}},
                    true,
                    {},
                    {{1, raReplaceExisting, "{local}Outlook.pst"}},
                    0,
                    {{raReplaceExisting, "{local}Outlook.pst"}}},
        MappingCase{"PstWhoseFolderExistsGoesBackThere",
                    {{Pst, "{docs}Outlook Files\\Old.pst"}},
                    true,
                    {},
                    {{1, raInsert, "", "{docs}Outlook Files\\"}},
                    0,
                    {{raInsert, "{docs}Outlook Files\\Old.pst"}}},
        MappingCase{"PstWhoseFolderIsMissingGoesToTheDefaultFolder",
                    {{Pst, "D:\\Gone\\Mail.pst"}},
                    true,
                    {},
                    {{1, raInsert, "", "C:\\Restore\\"}},
                    0,
                    {{raInsert, "C:\\Restore\\Mail.pst"}}},
        MappingCase{"DefaultPstIsInsertedAsDefault",
                    {{Pst, "D:\\Gone\\Main.pst", true}, {Pst, "D:\\Gone\\Other.pst"}},
                    true,
                    {},
                    {{1, raInsertAsDefault}, {1, raInsert}},
                    0,
                    {{raInsertAsDefault, "C:\\Restore\\Main.pst"}, {raInsert, "C:\\Restore\\Other.pst"}}},
        MappingCase{"SecondDefaultRowTurnsTheFirstBack",
                    {{Pst, "D:\\Gone\\Main.pst", true}, {Pst, "D:\\Gone\\Other.pst"}},
                    true,
                    [](TODRMModel &model) { model.Group(1)->SetRestoreAction(1, raInsertAsDefault); },
                    {{1, raInsert}, {1, raInsertAsDefault}},
                    0,
                    {{raInsert, "C:\\Restore\\Main.pst"}, {raInsertAsDefault, "C:\\Restore\\Other.pst"}}},
        MappingCase{"SameExistingFileChosenTwice",
                    {{Pst, "{local}Outlook.pst"}, {Pst, "D:\\Gone\\Other.pst"}},
                    true,
                    [](TODRMModel &model) {
                        // Row 1 is the second .pst. Pointing it at the existing file already
                        // preset for row 0 takes that file from row 0. Row 0 is left with no
                        // target, which makes the selection incomplete.
                        model.Group(1)->SetRestoreAction(1, raReplaceExisting);
                        SelectExisting(model, 1, 1, QStringLiteral("{local}Outlook.pst"));
                    },
                    {{1, raReplaceExisting, ""}, {1, raReplaceExisting, "{local}Outlook.pst"}},
                    IncompleteSelection,
                    {{raReplaceExisting, ""}, {raReplaceExisting, "{local}Outlook.pst"}}},
        MappingCase{"KindWithoutExistingFilesHasNothingToOverwrite",
                    {{Ost, "{local}john.doe@example.com.ost"}},
                    false,
                    [](TODRMModel &model) { model.SetAllActions(raReplaceExisting); },
                    {{2, raReplaceExisting, ""}},
                    IncompleteSelection,
                    {{raReplaceExisting, ""}}},
        MappingCase{"SetAllActionsOnOstRows",
                    {{Ost, "{local}john.doe@example.com.ost"}, {Ost, "D:\\Exchange\\old.ost"}, {Pst, "D:\\Gone\\A.pst"}},
                    true,
                    [](TODRMModel &model) {
                        model.SetAllActions(raInsert); // not an action for .ost rows: they stay as they are
                        // Row 1 of the .ost group is turned off, yet the next SetAllActions still
                        // changes it to raReplaceExisting, without an existing file to overwrite.
                        model.Group(2)->SetRestoreAction(1, raNoRestore);
                        model.SetAllActions(raReplaceExisting);
                    },
                    {{1, raReplaceExisting, ""},
                     {2, raReplaceExisting, "{local}john.doe@example.com.ost"},
                     {2, raReplaceExisting, ""}},
                    IncompleteSelection,
                    {{raReplaceExisting, ""}, {raReplaceExisting, "{local}john.doe@example.com.ost"}, {raReplaceExisting, ""}}},
        MappingCase{"OtherFileTypesAreDropped",
                    {{4, "C:\\Data\\notes.nsf"}, {0, "C:\\Data\\unknown.dat"}, {Pst, "D:\\Gone\\Mail.pst"}},
                    true,
                    {},
                    {{1, raInsert}},
                    0,
                    {{raInsert, "C:\\Restore\\Mail.pst"}}},
        MappingCase{"DecisionsInGroupOrderWithDistinctTargets",
                    {{Bcm, "D:\\BCM\\Contacts.mdf + .ldf"},
                     {Ost, "D:\\Exchange\\mailbox.ost"},
                     {Pst, "D:\\One\\Mail.pst"},
                     {Pst, "D:\\Two\\MAIL.pst"},
                     {Pst, "D:\\Three\\Skipped.pst"}},
                    true,
                    [](TODRMModel &model) { model.Group(1)->SetRestoreAction(2, raNoRestore); },
                    {{1, raInsert}, {1, raInsert}, {1, raNoRestore}, {2, raUnzip}, {3, raUnzip}},
                    0,
                    {{raInsert, "C:\\Restore\\Mail.pst"},
                     {raInsert, "C:\\Restore\\MAIL (2).pst"},
                     {raUnzip, "C:\\Restore\\mailbox.ost"},
                     {raUnzip, "C:\\Restore\\Contacts.mdf + .ldf"}}},
        MappingCase{"TypedFolderIsCheckedBeforeTheRun",
                    {{Pst, "D:\\Gone\\Mail.pst"}},
                    true,
                    [](TODRMModel &model) { model.Group(1)->SetTargetFolder(0, QStringLiteral("Restore\\Here")); },
                    {{1, raInsert, "", "Restore\\Here"}},
                    RefusedFolder,
                    {{raInsert, "Restore\\Here\\Mail.pst"}}},
        MappingCase{"FolderInTheWindowsFolderIsRefused",
                    {{Pst, "D:\\Gone\\Mail.pst"}},
                    true,
                    [](TODRMModel &model) { model.Group(1)->SetTargetFolder(0, QStringLiteral("C:\\windows\\Temp\\")); },
                    {{1, raInsert}},
                    RefusedFolder,
                    {{raInsert, "C:\\windows\\Temp\\Mail.pst"}}},
        MappingCase{"HostRootDriveIsRefused",
                    {{Pst, "D:\\Gone\\Mail.pst"}},
                    true,
                    [](TODRMModel &model) { model.Group(1)->SetTargetFolder(0, QStringLiteral("Z:\\tmp\\")); },
                    {{1, raInsert}},
                    RefusedFolder,
                    {{raInsert, "Z:\\tmp\\Mail.pst"}}},
        MappingCase{"FolderTypedWithSlashesIsTakenInWindowsForm",
                    {{Pst, "D:\\Gone\\Mail.pst"}},
                    true,
                    [](TODRMModel &model) { model.Group(1)->SetTargetFolder(0, QStringLiteral(" c:/Mail/New ")); },
                    {{1, raInsert}},
                    0,
                    {{raInsert, "C:\\Mail\\New\\Mail.pst"}}}),
    [](const testing::TestParamInfo<MappingCase> &info) { return std::string(info.param.Name); });

// An original folder the restore policy refuses is not proposed.
TEST_F(ODRMModelTest, OriginalFolderRefusedByThePolicyIsNotProposed)
{
    // The policy is set before SetData, so the preset already consults it: the original documents
    // folder exists but is refused, and the default folder is proposed instead.
    TOLDataFile archive;
    archive.FileType = TOLDataFile::PersonalFolders;
    archive.SystemPath = Expand(QStringLiteral("{docs}Outlook Files\\Old.pst"));
    const TOLDataFileArray backup = {archive};
    TODRMModel model;
    model.SetFolderPolicy([](const QString &folder) { return !folder.startsWith(GetMyDocumentsFolder()); });
    model.SetData(backup, {}, DefaultFolder);
    EXPECT_EQ(model.Group(1)->Rows().front().TargetFolder, DefaultFolder);
}

} // namespace
