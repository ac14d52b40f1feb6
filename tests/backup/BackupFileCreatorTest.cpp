/*
 * Drives TBackupFileCreator from start to end with RunCategory categories, which log their steps,
 * and a ScriptedZipComponent. The component records what it is asked to write and can be scripted
 * to skip, lose, resize, fail or cancel. The fixture builds creation info with a password, a
 * description, both checks and a null slot among the categories. It hooks the status and
 * category-change callbacks, so each test can compare the status transitions, category events,
 * category steps, shown messages and files left in the target folder. Parameterised suites cover a
 * run's outcomes, a failing category, a failing write, the add-on states and the wait for a
 * running Wine server.
 */
#include "CreatorCategories.h"
#include "ScriptedZipComponent.h"
#include "TestTargetModel.h"

#include "backup/BackupFileCreator.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFindings.h"
#include "fixtures/FakeAddOn.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "fixtures/WineRunner.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Exception.h"
#include "platform/FileNameText.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipStream.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace testmodel;
using Outcome = FileScript::Outcome;
using FailAt = RunCategory::FailAt;

// A missing file reads as "<missing>", so it never compares equal to expected contents, not even
// to an empty archive.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class BackupFileCreator : public testing::Test
{
protected:
    BackupFileCreator()
    {
        m_application = TBackupTargetApplication::Create<TestApplication>(Machine{}, m_log);
        m_profile = TAppProfile::Create<TestProfile>(*m_application, "1", "key", "", m_log);
        // Ends in a slash so that m_target + file name is the archive's path.
        m_target = m_folder.path() + '/';
    }

    RunCategory &AddCategory(RunCategory::Options options)
    {
        // Every category appends to the one m_steps list, so the order of steps across categories
        // can be compared.
        m_categories.push_back(TBackupCategory::Create<RunCategory>(*m_profile, m_steps, std::move(options)));
        return *m_categories.back();
    }

    void AddMailAndNotes()
    {
        // The second file name holds non-ASCII letters, so encoding of names and comments is
        // exercised.
        AddCategory({"Mail", "Mail\\", {"C:\\m\\a.pst", "C:\\m\\Größe.pst"}});
        AddCategory({"Notes", "Notes\\", {"C:\\n\\c.txt"}});
    }

    std::unique_ptr<TBackupFileCreator> MakeCreator(bool checks = true)
    {
        auto zip = std::make_unique<ScriptedZipComponent>();
        // Kept as a raw pointer so tests can script and inspect the component after the creator
        // takes ownership.
        m_zip = zip.get();
        auto info = std::make_unique<TBackupCreationInfo>();
        info->TargetFolder = m_target;
        info->FileName = "backup.kel";
        info->Password = "geheim";
        info->BasicInfo.SourceAppName = "Outlook";
        info->BasicInfo.UserComment = "weekly";
        info->SourceProfile.Name = "Work";
        info->DoCRCCheck = checks;
        info->DoCompleteCheck = checks;
        for (const auto &category : m_categories)
            info->Categories.push_back(category.get());
        // Puts a null category after the first one; runs still succeed with it, so the creator
        // must pass over empty slots.
        info->Categories.insert(info->Categories.begin() + 1, nullptr);
        auto creator = TBackupFileProcessor::CreateWithInfo<TBackupFileCreator>(std::move(info), std::move(zip));
        // Each transition is recorded as "from>to", joined with spaces when compared.
        creator->OnStatusChange = [this](TBackupFileProcessor &, quint8 from, quint8 to) {
            m_statuses << QString("%1>%2").arg(from).arg(to);
        };
        creator->OnCategoryChange = [this](TBackupFileProcessor &, const QString &from, const QString &to) {
            m_events << from + ">" + to;
        };
        return creator;
    }

    // The target folder holds only these files.
    void ExpectFolderHolds(const QStringList &names)
    {
        // QDir::Hidden makes hidden leftovers count too; the list comes back sorted by name.
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), names);
    }

    QTemporaryDir m_folder;
    QString m_target;
    Log m_log;
    QStringList m_steps;
    std::unique_ptr<TestApplication> m_application;
    std::unique_ptr<TestProfile> m_profile;
    std::vector<std::unique_ptr<RunCategory>> m_categories;
    ScriptedZipComponent *m_zip = nullptr;
    QStringList m_statuses;
    QStringList m_events;
    fixtures::ScopedRecording m_recording;
};

TEST_F(BackupFileCreator, WritesANewEncryptedArchiveWithTheDescriptionAndNamedCommentedEntries)
{
    AddMailAndNotes();
    {
        QFile old(m_target + "backup.kel");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old backup");
    }
    auto creator = MakeCreator();
    creator->Execute();

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>2 2>4 4>5 5>6 6>7");
    EXPECT_EQ(m_zip->zipAction, zip::zaReplace); // never freshened over the old entries
    EXPECT_TRUE(m_zip->storePaths);
    EXPECT_EQ(m_zip->password, "geheim");
    // AES-256 even though the info only sets a password: the creator chooses the strength.
    EXPECT_EQ(m_zip->encryptStrength, zip::esAES256);
    EXPECT_EQ(m_zip->zipped, (QStringList{"C:\\m\\a.pst", "C:\\m\\Größe.pst", "C:\\n\\c.txt"}));
    // Each entry name is the category's archive folder followed by the file name.
    EXPECT_EQ(creator->UsedEntryNames(), (QStringList{"Mail\\a.pst", "Mail\\Größe.pst", "Notes\\c.txt"}));

    // Each entry's comment is the category's file info text: category ID and original file name.
    const TFileInfoIni comment = TFileInfoIni::CreateFromText(QString::fromUtf8(m_zip->entryComments["Mail\\Größe.pst"]));
    EXPECT_EQ(comment.ReadString("BasicInfos", "CategoryID"), "Mail");
    EXPECT_EQ(comment.ReadString("BasicInfos", "OriginalFilename"), "C:\\m\\Größe.pst");

    const QString description = QString::fromUtf8(m_zip->archiveComment);
    TFileInfoIni categoryInfos;
    categoryInfos.WriteString("MailInfos", "Count", "2", true);
    categoryInfos.WriteString("NotesInfos", "Count", "1", true);
    // The archive comment is exactly the content description: basic info, source profile, and one
    // "<ID>Infos" section per category with its file count.
    EXPECT_EQ(description,
              BuildContentDescription(TBasicInfoComment{"Outlook", {}, {}, {}, {}, wvOther, 0, "weekly"},
                                      TSourceProfileComment{"Work", {}, {}, false}, categoryInfos)
                  .SaveToText());
    // The password never ends up in the readable description.
    EXPECT_FALSE(description.contains("geheim"));

    EXPECT_EQ(ReadAll(m_target + "backup.kel"), m_zip->archiveComment); // the new archive replaced the old
    ExpectFolderHolds({"backup.kel"});
    // All categories run BeforeBackup first; then each runs CleanUp and AfterBackup in turn.
    EXPECT_EQ(m_steps, (QStringList{"Mail.BeforeBackup", "Notes.BeforeBackup", "Mail.CleanUp", "Mail.AfterBackup",
                                    "Notes.CleanUp", "Notes.AfterBackup"}));
    // Two passes over the two categories; only in the second does an event carry the name of the
    // previous category.
    EXPECT_EQ(m_events, (QStringList{">Mail", ">Notes", ">Mail", "Mail>Notes"}));
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
}

// An archive path (ignoring case) is stored once: the same file listed again
// is dropped in silence, another file under that path is reported as skipped.
TEST_F(BackupFileCreator, StoresAnArchivePathOnceAndReportsEveryOtherFileUnderIt)
{
    AddCategory({"Mail", "Mail\\", {"C:\\one\\Outlook.pst", "C:\\two\\outlook.PST", "C:\\one\\b.pst"}});
    AddCategory({"Copy", "Mail\\", {"C:\\three\\OUTLOOK.pst", "C:\\one\\b.pst", "C:\\three\\c.pst"}});
    auto creator = MakeCreator();
    creator->Execute();

    QStringList planned;
    for (const TZipInfo &record : creator->PlannedFiles())
        planned << record.SourcePath + " -> " + record.ArchivePath;
    EXPECT_EQ(planned, (QStringList{"C:\\one\\Outlook.pst -> Mail\\Outlook.pst", "C:\\one\\b.pst -> Mail\\b.pst",
                                    "C:\\three\\c.pst -> Mail\\c.pst"}));
    EXPECT_EQ(m_zip->zipped, (QStringList{"C:\\one\\Outlook.pst", "C:\\one\\b.pst", "C:\\three\\c.pst"}));
    const QString skipped = "File \"%1\" was skipped: another file of the backup has the same name.";
    EXPECT_EQ(BackupFindings(*creator),
              (QStringList{skipped.arg("C:\\two\\outlook.PST"), skipped.arg("C:\\three\\OUTLOOK.pst")}));
    // Reported skips end the run as FinishedWithSkippedFiles rather than Finished.
    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::FinishedWithSkippedFiles);
}

// One scripted run of the mail and notes categories: script shapes the component, checks switches
// both the CRC and the completeness check, and the remaining fields are the expected statuses,
// lists, reports and findings.
struct OutcomeCase
{
    const char *name;
    std::function<void(ScriptedZipComponent &)> script;
    bool checks;
    const char *statuses;
    // Expected contents of the creator's list of the same name, in order.
    QStringList missingAfterZip;
    QStringList sizeMismatch;
    QStringList badCrc;
    QStringList missingReport;
    // One line per finding, as an automatic run writes them to standard error.
    QStringList findings;
    // Files of the mail category besides its two.
    QStringList moreMail = {};
    // Expected GetUnstorableFilesReport: per file its name as shown, the category caption indented
    // by a tab, and an empty line.
    QStringList unstorableReport = {};
};

// A name as a Linux folder listing keeps it: a backslash or a byte that is no UTF-8.
QString Kept(const char *before, char16_t kept, const char *after)
{
    // Puts the given code unit as it is between the two ASCII parts, building names that no plain
    // literal here gives.
    return QString(before) + QChar(kept) + after;
}

// With checks off, the run passes straight from writing to its end; with checks on, it passes two
// more statuses first. The missing-files report lists per file its path, its archive path and its
// caption, each of the last two after a tab, then an empty line. A line break in a name shows as
// "\\n", as the line-break case expects.
const OutcomeCase OutcomeCases[] = {
    {"NoChecks", [](ScriptedZipComponent &) {}, false, "0>1 1>2 2>4 4>7", {}, {}, {}, {}, {}},
    {"Skipped", [](ScriptedZipComponent &zip) { zip.files["C:\\n\\c.txt"] = {Outcome::Skipped}; }, false,
     "0>1 1>2 2>4 4>13", {}, {}, {}, {},
     {"File \"C:\\n\\c.txt\" was skipped: it could not be read (it is locked, access to it is denied, or it changed "
      "while it was read)."}},
    {"VanishedWhileZipping",
     [](ScriptedZipComponent &zip) { zip.files["C:\\m\\a.pst"] = {Outcome::VanishesWhileZipping}; }, true,
     "0>1 1>2 2>4 4>5 5>6 6>13", {}, {}, {}, {"C:\\m\\a.pst", "\tMail\\a.pst", "\tMail caption", ""},
     {"File \"C:\\m\\a.pst\" of the data category \"Mail caption\" was not found."}},
    {"NameWithALineBreakVanished",
     [](ScriptedZipComponent &zip) { zip.files["C:\\m\\Neu\nJahr.pst"] = {Outcome::MissingBeforeRun}; }, true,
     "0>1 1>2 2>4 4>5 5>6 6>13", {}, {}, {}, {"C:\\m\\Neu\\nJahr.pst", "\tMail\\Neu\\nJahr.pst", "\tMail caption", ""},
     {"File \"C:\\m\\Neu\\nJahr.pst\" of the data category \"Mail caption\" was not found."},
     {"C:\\m\\Neu\nJahr.pst"}},
    {"NamesThatCannotBeStored", [](ScriptedZipComponent &) {}, true, "0>1 1>2 2>4 4>5 5>6 6>13", {}, {}, {}, {},
     {"File \"C:\\m\\back\\\\slash.pst\" of the data category \"Mail caption\" was not backed up: its name cannot be "
      "stored in a backup.",
      "File \"C:\\m\\bad\\xff.pst\" of the data category \"Mail caption\" was not backed up: its name cannot be stored "
      "in a backup."},
     {Kept("C:\\m\\back", 0xDC5C, "slash.pst"), Kept("C:\\m\\bad", 0xDCFF, ".pst")},
     {"C:\\m\\back\\\\slash.pst", "\tMail caption", "", "C:\\m\\bad\\xff.pst", "\tMail caption", ""}},
    {"MissingAfterZip", [](ScriptedZipComponent &zip) { zip.dropEntries = {"Notes\\c.txt"}; }, true,
     "0>1 1>2 2>4 4>5 5>6 6>8", {"C:\\n\\c.txt", "   Notes\\c.txt"}, {}, {}, {},
     {"File \"C:\\n\\c.txt\" is missing from the backup file."}},
    {"SizeChangedWhileZipping",
     [](ScriptedZipComponent &zip) { zip.files["C:\\m\\a.pst"] = {Outcome::Zipped, 100, 140}; }, true,
     "0>1 1>2 2>4 4>5 5>6 6>8", {}, {"C:\\m\\a.pst", "   Mail\\a.pst"}, {}, {},
     {"File \"C:\\m\\a.pst\" has another size in the backup file than on disk."}},
    {"BadCrc", [](ScriptedZipComponent &zip) { zip.badCrcEntries = {"Mail\\Größe.pst"}; }, true,
     "0>1 1>2 2>4 4>5 5>6 6>8", {}, {}, {"Mail\\Größe.pst"}, {},
     {"File \"Mail\\Größe.pst\" of the backup file failed its CRC test: its data differ from the original file."}},
};

class CreatorOutcome : public BackupFileCreator, public testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(CreatorOutcome, EndsInItsStatusWithItsReports)
{
    const OutcomeCase &c = GetParam();
    AddCategory({"Mail", "Mail\\", QStringList{"C:\\m\\a.pst", "C:\\m\\Größe.pst"} + c.moreMail});
    AddCategory({"Notes", "Notes\\", {"C:\\n\\c.txt"}});
    auto creator = MakeCreator(c.checks);
    // Scripted only after MakeCreator, because that is where m_zip is set.
    c.script(*m_zip);
    creator->Execute();

    EXPECT_EQ(m_statuses.join(' '), c.statuses);
    EXPECT_EQ(creator->MissingAfterZip(), c.missingAfterZip);
    EXPECT_EQ(creator->SizeMismatchFiles(), c.sizeMismatch);
    EXPECT_EQ(creator->BadCRCFiles(), c.badCrc);
    EXPECT_EQ(creator->GetMissingFilesReport(), c.missingReport);
    EXPECT_EQ(creator->GetUnstorableFilesReport(), c.unstorableReport);
    EXPECT_EQ(BackupFindings(*creator), c.findings);
    // No name that still holds kept bytes is ever handed to the writer.
    for (const QString &file : m_zip->zipped)
        EXPECT_FALSE(platform::HoldsKeptNameBytes(file)) << file.toStdString();
    // Findings of a run are only reported, never shown as messages.
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CreatorOutcome, testing::ValuesIn(OutcomeCases),
                         [](const testing::TestParamInfo<OutcomeCase> &info) { return info.param.name; });

// stage and file are the preparation step and the file index that the message must report; steps
// are the BeforeBackup steps expected before the clean-up.
struct CategoryFailureCase
{
    const char *name;
    FailAt failAt;
    QStringList files;
    const char *errorType;
    int stage;
    int file;
    QStringList steps;
};

// A category without files fails at step 1 before its BeforeBackup; the later failures happen
// after Broken.BeforeBackup ran. In the ArchivePath case the second file fails, so file is 1.
const CategoryFailureCase CategoryFailureCases[] = {
    {"NoFiles", FailAt::Nothing, {}, "Exception\rCategory does not exists: Broken caption", 1, 0,
     {"Notes.BeforeBackup"}},
    {"BeforeBackup", FailAt::BeforeBackup, {"C:\\b\\x.pst"}, "Exception\rservice would not stop", 3, 0,
     {"Broken.BeforeBackup", "Notes.BeforeBackup"}},
    {"CategoryInfos", FailAt::WriteCategoryInfos, {"C:\\b\\x.pst"}, "Exception\rno infos", 4, 0,
     {"Broken.BeforeBackup", "Notes.BeforeBackup"}},
    {"FileList", FailAt::GetFileList, {"C:\\b\\x.pst"}, "Exception\rexport failed", 5, 0,
     {"Broken.BeforeBackup", "Notes.BeforeBackup"}},
    {"ArchivePath", FailAt::SecondArchivePath, {"C:\\b\\c.txt", "C:\\b\\y.pst"}, "Exception\runmappable", 6, 1,
     {"Broken.BeforeBackup", "Notes.BeforeBackup"}},
};

class CreatorCategoryFailure : public BackupFileCreator, public testing::WithParamInterface<CategoryFailureCase>
{
};

// Only the failing category is lost: its planned files go, the paths it had
// mapped stay free for the others, and the run goes on. Its message says
// where the preparation stopped, and the backup, written without it, does
// not end as complete.
TEST_P(CreatorCategoryFailure, CostsOnlyThatCategory)
{
    const CategoryFailureCase &c = GetParam();
    AddCategory({"Broken", "Notes\\", c.files, {}, c.failAt});
    AddCategory({"Notes", "Notes\\", {"C:\\n\\c.txt"}});
    auto creator = MakeCreator();
    creator->Execute();

    EXPECT_EQ(m_recording.recorder().shownIds, (QList<int>{10282}));
    ASSERT_EQ(m_recording.recorder().boxes.size(), 1);
    EXPECT_EQ(m_recording.recorder().boxes[0].text,
              QString("The data category \"Broken caption\" cannot be backed up and was left out of the "
                      "backup.\r\n\r\nError type: %1\rThis happened while the category was being prepared (step %2, "
                      "file %3). Please give these numbers when you report the problem.\r\n\r\n(Error 10282)")
                  .arg(c.errorType)
                  .arg(c.stage)
                  .arg(c.file));
    EXPECT_EQ(m_recording.messages(), QStringList{});
    EXPECT_EQ(m_zip->zipped, QStringList{"C:\\n\\c.txt"});
    ASSERT_EQ(creator->PlannedFiles().size(), 1u);
    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::FinishedWithSkippedFiles);
    // The finding takes the part of errorType after its first '\r': "Exception\rno infos" gives
    // "no infos".
    EXPECT_EQ(BackupFindings(*creator), QStringList{"Category \"Broken caption\" was left out of the backup: " +
                                                     QString(c.errorType).section(u'\r', 1)});
    QStringList cleanUp = c.steps;
    // The failed category still gets its CleanUp and AfterBackup, in category order.
    cleanUp << "Broken.CleanUp" << "Broken.AfterBackup" << "Notes.CleanUp" << "Notes.AfterBackup";
    EXPECT_EQ(m_steps, cleanUp);
}

INSTANTIATE_TEST_SUITE_P(Steps, CreatorCategoryFailure, testing::ValuesIn(CategoryFailureCases),
                         [](const testing::TestParamInfo<CategoryFailureCase> &info) { return info.param.name; });

struct WriteFailureCase
{
    const char *name;
    std::function<void()> failure;
    int messageId;
    const char *detail;
};

// Each kind of write failure has its own message id, except that an incomplete and a bad zip share
// one. The detail is text the shown box must contain: the archive name for the zip errors, or a
// numbered line with the exception's type and message for any other error.
const WriteFailureCase WriteFailureCases[] = {
    {"NotEnoughRoom", [] { throw zip::ENotEnoughRoom("disk full"); }, 10266, "backup.kel"},
    {"CreateError", [] { throw zip::EFCreateError("cannot create"); }, 10268, "backup.kel"},
    {"IncompleteZip", [] { throw zip::EIncompleteZip("incomplete"); }, 10269, "backup.kel"},
    {"BadZipFile", [] { throw zip::EBadZipFile("bad"); }, 10269, "backup.kel"},
    {"Other", [] { throw Exception("boom"); }, 10267, "2: Exception - boom"},
};

class CreatorWriteFailure : public BackupFileCreator, public testing::WithParamInterface<WriteFailureCase>
{
};

// A failed writing keeps the old backup, leaves no temporary archive and
// still gives every category its clean-up.
TEST_P(CreatorWriteFailure, IsReportedByItsKindAndKeepsTheOldBackup)
{
    const WriteFailureCase &c = GetParam();
    AddMailAndNotes();
    {
        QFile old(m_target + "backup.kel");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old backup");
    }
    auto creator = MakeCreator();
    // The scripted failure is thrown while the archive is being written, after preparation ended.
    m_zip->failAfter = 1;
    m_zip->failure = c.failure;
    creator->Execute();

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>2 2>10");
    EXPECT_EQ(m_recording.recorder().shownIds, (QList<int>{c.messageId}));
    EXPECT_TRUE(m_recording.recorder().boxes.value(0).text.contains(c.detail));
    // The old archive is untouched and no temporary archive is left beside it.
    EXPECT_EQ(ReadAll(m_target + "backup.kel"), "old backup");
    ExpectFolderHolds({"backup.kel"});
    EXPECT_EQ(m_steps, (QStringList{"Mail.BeforeBackup", "Notes.BeforeBackup", "Mail.CleanUp", "Mail.AfterBackup",
                                    "Notes.CleanUp", "Notes.AfterBackup"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CreatorWriteFailure, testing::ValuesIn(WriteFailureCases),
                         [](const testing::TestParamInfo<WriteFailureCase> &info) { return info.param.name; });

TEST_F(BackupFileCreator, CancelWhileWritingKeepsTheOldBackupAndCleansUpSilently)
{
    AddMailAndNotes();
    auto creator = MakeCreator();
    m_zip->cancelAfter = 2;
    // The cancel comes from inside the writing, through the component's cancel point.
    m_zip->onCancelPoint = [&creator] { creator->Cancel(); };
    creator->Execute();

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>2 2>9");
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
    ExpectFolderHolds({});
    // All six category steps still run, so everything stopped for the backup is restarted.
    EXPECT_EQ(m_steps.size(), 6);
}

// Once the archive is complete and in place, its test and its check only
// report on it: a cancel then (a signal that asks the program to end; the
// wizard's Cancel button is disabled) is refused, and a run can be cancelled
// again when it is repeated.
TEST_F(BackupFileCreator, CancelOnceTheArchiveIsCompleteIsRefused)
{
    AddMailAndNotes();
    auto creator = MakeCreator();
    // Replaces the fixture's handler so that Cancel is requested on entering the archive test or
    // the completeness check.
    creator->OnStatusChange = [this, &creator](TBackupFileProcessor &, quint8 from, quint8 to) {
        m_statuses << QString("%1>%2").arg(from).arg(to);
        if (to == ProcessingStatus::TestingArchive || to == ProcessingStatus::CheckingCompleteness)
            creator->Cancel();
    };
    creator->Execute();

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>2 2>4 4>5 5>6 6>7");
    // The refused cancel leaves no mark: Canceled stays false and the run ends normally.
    EXPECT_FALSE(creator->Canceled());
    ExpectFolderHolds({"backup.kel"});

    // Repeating Execute on the same creator starts from the last status, and this time a cancel
    // during writing is honoured.
    m_statuses.clear();
    m_zip->cancelAfter = 2;
    m_zip->onCancelPoint = [&creator] { creator->Cancel(); };
    creator->Execute();
    EXPECT_EQ(m_statuses.join(' '), "7>1 1>2 2>9");
}

// Categories that already stopped something for the backup get it back
// when the run ends before writing; the others are not touched.
TEST_F(BackupFileCreator, CancelWhilePreparingWritesNothingAndRestoresWhatWasStopped)
{
    AddMailAndNotes();
    auto creator = MakeCreator();
    // Cancels at the first category change, while Mail is being prepared: only Mail ran
    // BeforeBackup, so only Mail gets CleanUp and AfterBackup.
    creator->OnCategoryChange = [&creator](TBackupFileProcessor &, const QString &, const QString &) {
        creator->Cancel();
    };
    creator->Execute();

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>9");
    EXPECT_TRUE(m_zip->zipped.isEmpty());
    ExpectFolderHolds({});
    EXPECT_EQ(m_steps, (QStringList{"Mail.BeforeBackup", "Mail.CleanUp", "Mail.AfterBackup"}));
}

// Outside the categories' traps, the run ends with status 11 before anything is written.
TEST_F(BackupFileCreator, AnErrorOutsideTheCategoriesEndsThePreparation)
{
    AddMailAndNotes();
    auto broken = std::make_unique<TBackupCreationInfo>();
    broken->Categories = {m_categories[0].get()};
    broken->TargetFolder = m_target;
    broken->FileName = "backup.kel";
    auto zip = std::make_unique<ScriptedZipComponent>();
    ScriptedZipComponent &scripted = *zip;
    auto failing = TBackupFileProcessor::CreateWithInfo<TBackupFileCreator>(std::move(broken), std::move(zip));
    failing->OnStatusChange = [this](TBackupFileProcessor &, quint8 from, quint8 to) {
        m_statuses << QString("%1>%2").arg(from).arg(to);
    };
    // The component fails during preparation, before any category step, which leads to status 11
    // and a box naming the exception type.
    scripted.onReset = [] { throw std::runtime_error("component failed"); };
    failing->Execute();
    EXPECT_EQ(m_statuses.join(' '), "0>1 1>11");
    EXPECT_EQ(m_recording.recorder().shownIds.last(), 10267);
    EXPECT_TRUE(m_recording.recorder().boxes.last().text.contains("1: runtime_error"));
    EXPECT_TRUE(m_steps.isEmpty());
    ExpectFolderHolds({});
}

TEST_F(BackupFileCreator, RefusesAnotherRequestAndAllowsItsOwnStatuses)
{
    // Built without creation info: restore info is refused by an assertion, creation info is
    // accepted.
    TBackupFileCreator creator(std::make_unique<ScriptedZipComponent>());
    EXPECT_THROW(creator.SetProcessingInfo(std::make_unique<TBackupRestoreInfo>()), EAssertionFailed);
    creator.SetProcessingInfo(std::make_unique<TBackupCreationInfo>());
    EXPECT_TRUE(creator.DoLockCheck());
    EXPECT_TRUE(creator.CancelAllowed());
}

struct AddOnCase
{
    const char *name;
    bool registered;
    bool runningBefore;
    bool doAutoRun;
    int starts;
    int stops;
    bool lockCheckAfter;
};

// DoLockCheck ends false exactly where the add-on was running while the archive was written. The
// run starts and stops the add-on only when it is registered, stopped and DoAutoRun is on.
const AddOnCase AddOnCases[] = {
    {"NotInstalled", false, false, true, 0, 0, true},
    {"StartedAndStoppedByTheRun", true, false, true, 1, 1, false},
    {"RunningBeforeKeepsRunning", true, true, true, 0, 0, false},
    {"RunningWithoutAutoRun", true, true, false, 0, 0, false},
    {"StoppedWithoutAutoRun", true, false, false, 0, 0, true},
};

class CreatorAddOn : public BackupFileCreator, public testing::WithParamInterface<AddOnCase>
{
};

TEST_P(CreatorAddOn, RunsAroundTheWritingAndReplacesTheLockTest)
{
    const AddOnCase &c = GetParam();
    fixtures::TemporaryPrefix prefix;
    fixtures::ScopedFakeAddOn addOn;
    if (c.registered)
        fixtures::RegisterFakeAddOn(true);
    addOn.state().running = c.runningBefore;
    AddMailAndNotes();
    auto creator = MakeCreator();
    auto &info = static_cast<TBackupCreationInfo &>(*creator->ProcessingInfo());
    info.DoAutoRun = c.doAutoRun;
    bool runningWhileWriting = false;
    // Samples the add-on's state at the moment writing begins.
    m_zip->beforeWriting = [&] { runningWhileWriting = addOn.state().running; };
    creator->Execute();

    EXPECT_EQ(addOn.state().starts, c.starts);
    EXPECT_EQ(addOn.state().stops, c.stops);
    EXPECT_EQ(runningWhileWriting, c.runningBefore || c.starts > 0);
    // Whatever the case, the add-on ends in the state it had before the run.
    EXPECT_EQ(addOn.state().running, c.runningBefore);
    EXPECT_EQ(creator->DoLockCheck(), c.lockCheckAfter);
    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::Finished);
}

INSTANTIATE_TEST_SUITE_P(States, CreatorAddOn, testing::ValuesIn(AddOnCases),
                         [](const testing::TestParamInfo<AddOnCase> &info) { return info.param.name; });

} // namespace

namespace {

// Stops the prefix's wineserver when the test ends, also on failure.
struct ServerGuard
{
    ~ServerGuard() { fixtures::WineRunner::StopServer(); }
};

struct WineServerCase
{
    const char *name;
    int answer;          // to the request to close the Windows programs
    int serverEndsAfter; // milliseconds; -1: it keeps running
    int waitMilliseconds;
    // Whether the two registry categories end up in the backup.
    bool registryBackedUp;
};

// The server is stopped after 300 ms within a 20 s wait; or it outlives a 400 ms wait; or the user
// cancels the request. Only the first case backs up the registry.
const WineServerCase WineServerCases[] = {
    {"ServerEndsWhileWaiting", mrOk, 300, 20000, true},
    {"ServerKeepsRunning", mrOk, -1, 400, false},
    {"UserDeclines", mrCancel, -1, 20000, false},
};

class CreatorWineServer : public BackupFileCreator, public testing::WithParamInterface<WineServerCase>
{
};

// Registry categories are read only once Wine has written its registry:
// the user is asked once to close the prefix's programs, and when the
// server does not end in time those categories fail and the rest is backed up.
TEST_P(CreatorWineServer, RegistryCategoriesWaitForTheServerToEnd)
{
    const WineServerCase &c = GetParam();
    fixtures::TemporaryPrefix prefix;
    const ServerGuard guard;
    // A running server is what makes the creator ask the user and wait.
    ASSERT_TRUE(fixtures::WineRunner::StartPersistentServer());
    AddCategory({"Settings", "Registry\\", {"C:\\r\\settings.reg"}, {}, FailAt::Nothing, true});
    AddCategory({"Notes", "Notes\\", {"C:\\n\\c.txt"}});
    AddCategory({"Accounts", "Registry\\", {"C:\\r\\accounts.reg"}, {}, FailAt::Nothing, true});
    auto creator = MakeCreator();
    // Shortened so the keeps-running case fails fast.
    creator->WineServerWait = std::chrono::milliseconds(c.waitMilliseconds);
    // Scripted answer to the request to close the prefix's programs.
    m_recording.recorder().answers = {{c.answer, false}};
    if (c.serverEndsAfter >= 0)
        QTimer::singleShot(c.serverEndsAfter, [] { fixtures::WineRunner::StopServer(); });
    QElapsedTimer timer;
    timer.start();
    creator->Execute();

    // Well under the 20 s allowed in the first case: the wait ends once the server is gone.
    EXPECT_LT(timer.elapsed(), 15000);
    // One failure box per registry category, after the single request.
    const QList<int> failures = c.registryBackedUp ? QList<int>{} : QList<int>{10282, 10282};
    EXPECT_EQ(m_recording.recorder().shownIds, QList<int>{10320} + failures);
    EXPECT_TRUE(m_recording.recorder().dialogs.value(0).text.contains(prefix.Path()));
    if (c.registryBackedUp) {
        EXPECT_EQ(m_zip->zipped, (QStringList{"C:\\r\\settings.reg", "C:\\n\\c.txt", "C:\\r\\accounts.reg"}));
        EXPECT_EQ(creator->GetStatus(), ProcessingStatus::Finished);
        return;
    }
    EXPECT_EQ(m_zip->zipped, QStringList{"C:\\n\\c.txt"});
    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::FinishedWithSkippedFiles);
    // The reason is message 10321 for this prefix with its whitespace collapsed, matching the
    // findings text.
    const QString why = GlobalStringFmt(10321, {prefix.Path()}).simplified();
    EXPECT_EQ(BackupFindings(*creator),
              (QStringList{"Category \"Settings caption\" was left out of the backup: " + why,
                           "Category \"Accounts caption\" was left out of the backup: " + why}));
    EXPECT_TRUE(m_recording.recorder().boxes.value(0).text.contains("\"Settings caption\""));
    EXPECT_TRUE(m_recording.recorder().boxes.value(0).text.contains(
        "cannot be backed up while its Windows programs are still running"));
    // The failed registry categories never ran BeforeBackup, so they had nothing to restart.
    EXPECT_EQ(m_steps.filter("BeforeBackup"), QStringList{"Notes.BeforeBackup"});
}

INSTANTIATE_TEST_SUITE_P(States, CreatorWineServer, testing::ValuesIn(WineServerCases),
                         [](const testing::TestParamInfo<WineServerCase> &info) { return info.param.name; });

// Without a server there is no request and no wait, and the registry category is read and stored
// at once.
TEST_F(BackupFileCreator, WithoutARunningServerRegistryCategoriesAreReadAtOnce)
{
    fixtures::TemporaryPrefix prefix;
    AddCategory({"Settings", "Registry\\", {"C:\\r\\settings.reg"}, {}, FailAt::Nothing, true});
    auto creator = MakeCreator();
    creator->Execute();
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
    EXPECT_EQ(m_zip->zipped, QStringList{"C:\\r\\settings.reg"});
}

} // namespace
