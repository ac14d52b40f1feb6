/*
 * Drives the backup processor base through TrialRun, whose Execute plans one record per category
 * file, hands the files to a zip component, tests the archive and checks that each planned entry
 * is present with its size. The fixture gives each run a fresh ScriptedZipComponent. It records
 * every status change as "from>to", and every category change or file progress event as text. Each
 * outcome case scripts the component before Execute, then compares the recorded statuses and
 * reports. Other tests cover a duplicate file, the allowed status set, cancelling, extraction of
 * planned records and the engine's real writer on disk.
 */
#include "ScriptedZipComponent.h"
#include "TestTargetModel.h"

#include "backup/BackupFileProcessor.h"
#include "fixtures/RecordingInteraction.h"
#include "platform/Exception.h"
#include "zip/ZipExceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace testmodel;
using Outcome = FileScript::Outcome;

// A backup run reduced to what the processor base provides: it plans the
// categories' files, lets the component write them, tests the archive and
// checks that every planned file arrived with its size.
class TrialRun final : public TBackupFileProcessor
{
public:
    // Status changes are checked against an allowed set; without AllowStatuses(CreatorStatuses)
    // this run could not set the statuses Execute uses, as a processor lacking the call is refused
    // several values in a later test.
    explicit TrialRun(std::unique_ptr<TBackupZipComponent> zip) : TBackupFileProcessor(std::move(zip))
    {
        AllowStatuses(ProcessingStatus::CreatorStatuses);
    }

    // Calling this on a run built without a request throws an assertion starting "ProcessingInfo
    // not set!", as the bare run in a later test shows.
    void Execute() override
    {
        TBackupFileProcessor::Execute();
        // Each category's files are planned in category order with size and index zero, then given
        // to the component in that same order, so the records line up one-to-one and in order with
        // the files the component zips.
        for (TBackupCategory *category : ProcessingInfo()->Categories) {
            const QStringList files = category->GetFileList();
            for (const QString &file : files)
                m_plannedFiles.push_back({file, category->GetArchivePath(file), category, 0, 0});
            Zip().AddFiles(files);
        }
        // Writing is set before compression; in the NotEnoughRoom and cancel cases the recorded
        // statuses end one step after it, with no testing or checking steps.
        SetStatus(ProcessingStatus::Writing);
        try {
            Zip().CompressFiles();
        } catch (const zip::EUserCanceled &) {
            return;
        } catch (const zip::EZipException &) {
            SetStatus(ProcessingStatus::ArchiveFailed);
            return;
        }
        SetStatus(ProcessingStatus::ArchiveDone);
        SetStatus(ProcessingStatus::TestingArchive);
        // m_testing is true only for the duration of TestAllEntries; errors starts as the negation
        // of its result, so a bad CRC, as in the CrcError case, already makes the run end in an
        // error status.
        m_testing = true;
        bool errors = !Zip().TestAllEntries();
        m_testing = false;
        SetStatus(ProcessingStatus::CheckingCompleteness);
        // For each record, the inner loop scans entries until the first whose full path equals the
        // record's archive path, leaving found at -1 if none does. No entry adds the source path
        // to missingAfterZip; an entry of another uncompressed size adds it to the size mismatch
        // list; either sets errors. Example: dropping "Notes\\c.txt" puts "C:\\n\\c.txt" in
        // missingAfterZip.
        for (const TZipInfo &record : m_plannedFiles) {
            int found = -1;
            for (int index = 0; index < Zip().EntryCount() && found < 0; ++index)
                found = Zip().EntryFullPath(index) == record.ArchivePath ? index : -1;
            if (found < 0 || Zip().EntryUncompressedSize(found) != record.Size) {
                (found < 0 ? missingAfterZip : m_sizeMismatchFiles) << record.SourcePath;
                errors = true;
            }
        }
        // ResultStatus(false) does not always give the same status: Success ends 6>7, while the
        // cases with a file missing before or during zipping, which fail no check here, end 6>13;
        // completeness or CRC errors end 6>8.
        SetStatus(ResultStatus(errors));
    }

    // The entry takes the archive path its record plans.
    void HandleStartZip(const QString &fileName, zip::TZipHeaderInfo &header, bool &skip) override
    {
        // The base handler runs first, then the header's directory and name are replaced from the
        // record at m_currentIndex. The split falls just after the last backslash: "Mail\\a.pst"
        // gives directory "Mail\\" and name "a.pst"; a path without a backslash gives split 0, an
        // empty directory and the whole path as name.
        TBackupFileProcessor::HandleStartZip(fileName, header, skip);
        const QString &path = m_plannedFiles[std::size_t(m_currentIndex)].ArchivePath;
        const qsizetype split = path.lastIndexOf(u'\\') + 1;
        header.SetEntryDirectory(path.left(split));
        header.SetEntryName(path.mid(split));
    }

    using TBackupFileProcessor::Zip;

    // A restore's plan: extraction targets, entry paths and entry indices.
    void Plan(TZipInfos records) { m_plannedFiles = std::move(records); }

    // Source paths of planned records that have no entry under their archive path after zipping;
    // only the completeness check in Execute fills it.
    QStringList missingAfterZip;
};

class BackupFileProcessor : public testing::Test
{
protected:
    // Mail holds two files under archive folder "Mail\\" and Notes one under "Notes\\"; these
    // three source paths are the ones the outcome cases script.
    BackupFileProcessor()
    {
        m_application = TBackupTargetApplication::Create<TestApplication>(Machine{}, m_log);
        m_profile = TAppProfile::Create<TestProfile>(*m_application, "1", "key", "", m_log);
        m_mail = TBackupCategory::Create<ListCategory>(*m_profile, m_log, "Mail", "Mail\\",
                                                        QStringList{"C:\\m\\a.pst", "C:\\m\\b.pst"});
        m_notes = TBackupCategory::Create<ListCategory>(*m_profile, m_log, "Notes", "Notes\\",
                                                         QStringList{"C:\\n\\c.txt"});
    }

    // Each call creates a fresh scripted component and keeps a raw pointer to it in m_zip; the run
    // owns the component, so m_zip is only usable while the returned run lives. The callbacks
    // append to the fixture's lists, which are not cleared between calls.
    std::unique_ptr<TrialRun> MakeRun()
    {
        auto zip = std::make_unique<ScriptedZipComponent>();
        m_zip = zip.get();
        auto info = std::make_unique<TBackupCreationInfo>();
        info->Categories = {m_mail.get(), m_notes.get()};
        auto run = TBackupFileProcessor::CreateWithInfo<TrialRun>(std::move(info), std::move(zip));
        run->OnStatusChange = [this](TBackupFileProcessor &, quint8 from, quint8 to) {
            m_statuses << QString("%1>%2").arg(from).arg(to);
        };
        run->OnCategoryChange = [this](TBackupFileProcessor &, const QString &from, const QString &to) {
            m_events << from + ">" + to;
        };
        run->OnFileProgress = [this](TBackupFileProcessor &, const QString &file, quint8 status,
                                     const QString &category) {
            m_events << QString("%1 %2 %3").arg(file).arg(status).arg(category);
        };
        return run;
    }

    Log m_log;
    std::unique_ptr<TestApplication> m_application;
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<ListCategory> m_mail;
    std::unique_ptr<ListCategory> m_notes;
    ScriptedZipComponent *m_zip = nullptr;
    QStringList m_statuses;
    QStringList m_events;
};

// One scripted outcome: the script adjusts the component or the run before Execute, the rest are
// the expected joined statuses and reports; members left out of an initializer stay empty, meaning
// no report is expected.
struct OutcomeCase
{
    const char *name;
    std::function<void(ScriptedZipComponent &, TrialRun &)> script;
    QString statuses;
    QStringList skippedReport;
    QStringList missingReport;
    QStringList badCrc;
    QStringList sizeMismatch;
    QStringList missingAfterZip;
};

class ProcessorOutcome : public BackupFileProcessor, public testing::WithParamInterface<OutcomeCase>
{
};

// Six transitions in call order; every other case differs from this string only in its tail.
const QString Success = "0>1 1>2 2>4 4>5 5>6 6>7";

// A missing file report holds the source path, then the archive path and the category each after a
// tab, then an empty line. A skipped file is also absent from the archive, so its case fails the
// completeness check as well.
const OutcomeCase OutcomeCases[] = {
    {"Success", [](ScriptedZipComponent &, TrialRun &) {}, Success},
    {"SkippedFile",
     [](ScriptedZipComponent &zip, TrialRun &) { zip.files["C:\\m\\b.pst"] = {Outcome::Skipped}; },
     "0>1 1>2 2>4 4>5 5>6 6>8", // the skipped file is missing from the archive too
     {"-1 - C:\\m\\b.pst", "srFileOpenError", ""}, {}, {}, {}, {"C:\\m\\b.pst"}},
    {"MissingBeforeRun",
     [](ScriptedZipComponent &zip, TrialRun &) { zip.files["C:\\m\\a.pst"] = {Outcome::MissingBeforeRun}; },
     "0>1 1>2 2>4 4>5 5>6 6>13", {}, {"C:\\m\\a.pst", "\tMail\\a.pst", "\tMail", ""}},
    {"VanishesWhileZipping",
     [](ScriptedZipComponent &zip, TrialRun &) {
         // a.pst disappears during zipping while the other two zip with sizes 200 and 300; the run
         // reports it exactly like a file missing before the run.
         zip.files["C:\\m\\a.pst"] = {Outcome::VanishesWhileZipping};
         zip.files["C:\\m\\b.pst"] = {Outcome::Zipped, 200};
         zip.files["C:\\n\\c.txt"] = {Outcome::Zipped, 300};
     },
     "0>1 1>2 2>4 4>5 5>6 6>13", {}, {"C:\\m\\a.pst", "\tMail\\a.pst", "\tMail", ""}},
    {"MissingAfterZip", [](ScriptedZipComponent &zip, TrialRun &) { zip.dropEntries = {"Notes\\c.txt"}; },
     "0>1 1>2 2>4 4>5 5>6 6>8", {}, {}, {}, {}, {"C:\\n\\c.txt"}},
    {"SizeMismatch",
     [](ScriptedZipComponent &zip, TrialRun &) { zip.files["C:\\m\\b.pst"] = {Outcome::Zipped, 100, 150}; },
     "0>1 1>2 2>4 4>5 5>6 6>8", {}, {}, {}, {"C:\\m\\b.pst"}},
    {"CrcError", [](ScriptedZipComponent &zip, TrialRun &) { zip.badCrcEntries = {"Mail\\b.pst"}; },
     "0>1 1>2 2>4 4>5 5>6 6>8", {}, {}, {"Mail\\b.pst"}},
    {"NotEnoughRoom",
     [](ScriptedZipComponent &zip, TrialRun &) {
         // The component throws after one file, the run's archive-error handler catches it, and
         // the statuses stop at 2>10.
         zip.failAfter = 1;
         zip.failure = [] { throw zip::ENotEnoughRoom("disk full"); };
     },
     "0>1 1>2 2>10"},
    {"CancelWhileWriting",
     [](ScriptedZipComponent &zip, TrialRun &run) {
         // At its second cancel point the component calls the run's Cancel from inside
         // compression, and the statuses stop at 2>9.
         zip.cancelAfter = 2;
         zip.onCancelPoint = [&run] { run.Cancel(); };
     },
     "0>1 1>2 2>9"},
};

TEST_P(ProcessorOutcome, EndsInItsStatusWithItsReports)
{
    // The script runs after MakeRun so m_zip points at this run's component.
    const OutcomeCase &outcome = GetParam();
    const auto run = MakeRun();
    outcome.script(*m_zip, *run);
    run->Execute();

    EXPECT_EQ(m_statuses.join(' '), outcome.statuses);
    EXPECT_EQ(run->GetSkippedFilesReport(), outcome.skippedReport);
    EXPECT_EQ(run->GetMissingFilesReport(), outcome.missingReport);
    EXPECT_EQ(run->BadCRCFiles(), outcome.badCrc);
    EXPECT_EQ(run->SizeMismatchFiles(), outcome.sizeMismatch);
    EXPECT_EQ(run->missingAfterZip, outcome.missingAfterZip);
    EXPECT_EQ(run->HasMissingFiles(), !outcome.missingReport.isEmpty());
    // Besides matching the reports, no record reported missing may remain among the planned files.
    for (const TZipInfo &missing : run->MissingFiles())
        for (const TZipInfo &planned : run->PlannedFiles())
            EXPECT_NE(planned.SourcePath, missing.SourcePath);
}

// Cases are named by their name member, so a failure reads as
// Outcomes/ProcessorOutcome.EndsInItsStatusWithItsReports/SkippedFile.
INSTANTIATE_TEST_SUITE_P(Outcomes, ProcessorOutcome, testing::ValuesIn(OutcomeCases),
                         [](const testing::TestParamInfo<OutcomeCase> &info) { return info.param.name; });

TEST_F(BackupFileProcessor, AFileThatVanishesWhileZippingLeavesTheLaterRecordsTheirOwnSizesAndCategories)
{
    const auto run = MakeRun();
    m_zip->files["C:\\m\\a.pst"] = {Outcome::VanishesWhileZipping};
    m_zip->files["C:\\m\\b.pst"] = {Outcome::Zipped, 200};
    m_zip->files["C:\\n\\c.txt"] = {Outcome::Zipped, 300};
    run->Execute();

    // The vanished a.pst record leaves the plan; the two records left must carry the sizes 200 and
    // 300 of their own files. The events still show a progress event for a.pst, and one category
    // change per category.
    ASSERT_EQ(run->PlannedFiles().size(), 2u);
    EXPECT_EQ(run->PlannedFiles()[0].Size, 200);
    EXPECT_EQ(run->PlannedFiles()[1].Size, 300);
    EXPECT_EQ(m_events, (QStringList{">Mail", "C:\\m\\a.pst 2 Mail", "C:\\m\\b.pst 2 Mail", "Mail>Notes",
                                     "C:\\n\\c.txt 2 Notes"}));
}

TEST_F(BackupFileProcessor, TheSameFileListedTwiceGetsEachOfItsRecordsInTurn)
{
    // a.pst is listed once in Mail and once more in a third category.
    const auto twice = TBackupCategory::Create<ListCategory>(*m_profile, m_log, "Copy", "Copy\\",
                                                             QStringList{"C:\\m\\a.pst"});
    const auto run = MakeRun();
    // Added after MakeRun but before Execute, so Execute plans Copy after Mail and Notes.
    run->ProcessingInfo()->Categories.push_back(twice.get());
    m_zip->files["C:\\m\\a.pst"] = {Outcome::Zipped, 10};
    run->Execute();

    // Each category is entered once, in order, and the last record, Copy's, gets the 10 bytes of
    // its file.
    EXPECT_EQ(m_events.filter(">"), (QStringList{">Mail", "Mail>Notes", "Notes>Copy"}));
    EXPECT_EQ(run->PlannedFiles().back().Size, 10);
}

TEST_F(BackupFileProcessor, StatusesOutsideTheAllowedSetAreRefused)
{
    class Plain final : public TBackupFileProcessor
    {
    public:
        using TBackupFileProcessor::TBackupFileProcessor;
        using TBackupFileProcessor::SetStatus;
    };
    // Plain never calls AllowStatuses. Each refused value throws with the class name and value in
    // the message; each accepted value sets without an exception.
    Plain plain(std::make_unique<ScriptedZipComponent>());
    for (const int status : {2, 3, 5, 6, 9, 12, 16}) {
        try {
            plain.SetStatus(quint8(status));
            ADD_FAILURE() << "status " << status << " was accepted";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), QString("Invalid Status for Plain: %1").arg(status));
        }
    }
    for (const int status : {0, 1, 4, 7, 8, 10, 11, 13})
        EXPECT_NO_THROW(plain.SetStatus(quint8(status)));
}

TEST_F(BackupFileProcessor, CancelBeforeTheRunKeepsStatusZeroAndARunNeedsItsRequest)
{
    // Cancel before Execute leaves the status at Created and passes the request on to the
    // component.
    const auto run = MakeRun();
    run->Cancel();
    EXPECT_TRUE(run->Canceled());
    EXPECT_EQ(run->GetStatus(), ProcessingStatus::Created);
    EXPECT_TRUE(m_zip->cancelRequested);

    // Built directly, not through CreateWithInfo, this run has no request.
    TrialRun bare(std::make_unique<ScriptedZipComponent>());
    try {
        bare.Execute();
        ADD_FAILURE() << "ran without a request";
    } catch (const EAssertionFailed &error) {
        EXPECT_TRUE(error.Message().startsWith("ProcessingInfo not set!"));
    }
}

TEST_F(BackupFileProcessor, ExtractionFollowsThePlannedRecordsAndClosesEachCategory)
{
    const auto run = MakeRun();
    m_zip->entries = {{"Mail\\a.pst", 1}, {"Stray.txt", 1}, {"Mail\\b.pst", 1}, {"Notes\\c.txt", 1}};
    // Records carry source path, archive path, category, size and entry index; the indices 0, 2
    // and 3 leave entry 1, "Stray.txt", without a record.
    run->Plan({{"C:\\t\\a.pst", "Mail\\a.pst", m_mail.get(), 0, 0},
               {"C:\\t\\b.pst", "Mail\\b.pst", m_mail.get(), 0, 2},
               {"C:\\t\\c.txt", "Notes\\c.txt", m_notes.get(), 0, 3}});
    // Steps logged while building the fixture are dropped, so only the extraction's steps are
    // compared.
    m_log.steps.clear();
    m_zip->PlayExtraction({0, 1, 2, 3});

    // Every entry, the stray one included, counts as extracted. Only planned entries change
    // category, each category gets one AfterRestore step in plan order, and Notes stays current.
    EXPECT_EQ(run->ExtractedFiles(), (QStringList{"Mail\\a.pst", "Stray.txt", "Mail\\b.pst", "Notes\\c.txt"}));
    EXPECT_EQ(m_events, (QStringList{">Mail", "Mail>Notes"})); // the stray entry fires nothing
    EXPECT_EQ(m_log.steps, (QStringList{"Mail.AfterRestore", "Notes.AfterRestore"}));
    EXPECT_EQ(run->CurrentCategory(), m_notes.get());
}

TEST_F(BackupFileProcessor, TheEnginesWriterRunsBehindTheSameInterface)
{
    QTemporaryDir folder;
    const auto write = [&folder](const QString &name, const QByteArray &data) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    // Real files: 70000 bytes of 'a', the six bytes "second", and a path that is never written.
    const QString first = write("first.pst", QByteArray(70000, 'a'));
    const QString second = write("second.txt", "second");
    const QString vanished = folder.filePath("vanished.pst");
    const auto mail = TBackupCategory::Create<ListCategory>(*m_profile, m_log, "Mail", "Mail\\",
                                                            QStringList{first, vanished});
    const auto notes =
        TBackupCategory::Create<ListCategory>(*m_profile, m_log, "Notes", "Notes\\", QStringList{second});
    auto info = std::make_unique<TBackupCreationInfo>();
    info->Categories = {mail.get(), notes.get()};
    // The component from CreateBackupZipComponent takes the scripted one's place; the same
    // TrialRun drives it.
    auto run = TBackupFileProcessor::CreateWithInfo<TrialRun>(std::move(info), CreateBackupZipComponent());
    run->OnStatusChange = [this](TBackupFileProcessor &, quint8 from, quint8 to) {
        m_statuses << QString("%1>%2").arg(from).arg(to);
    };
    QList<int> percents;
    run->OnProgress = [&percents](TBackupFileProcessor &, int percent) { percents << percent; };
    // Collects messages and shown ids while it lives; both must stay empty for a run whose only
    // problem is a missing file.
    fixtures::ScopedRecording recording;
    run->Zip().SetZipName(folder.filePath("backup.kel"));
    run->Execute();

    // The never-written file ends the run at 6>13 as in the scripted cases; the records hold the
    // files' real sizes, and progress ends at 100.
    EXPECT_EQ(m_statuses.join(' '), "0>1 1>2 2>4 4>5 5>6 6>13");
    EXPECT_EQ(run->GetMissingFilesReport(), (QStringList{vanished, "\tMail\\vanished.pst", "\tMail", ""}));
    ASSERT_EQ(run->PlannedFiles().size(), 2u);
    EXPECT_EQ(run->PlannedFiles()[0].Size, 70000);
    EXPECT_EQ(run->PlannedFiles()[1].Size, 6);
    EXPECT_EQ(run->ExtractedFiles(), (QStringList{"Mail\\first.pst", "Notes\\second.txt"}));
    EXPECT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(recording.messages().isEmpty());
    EXPECT_TRUE(recording.recorder().shownIds.isEmpty());
}

} // namespace
