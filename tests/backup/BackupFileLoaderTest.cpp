/*
 * Runs the restore engine end to end against a real encrypted backup archive in a temporary
 * folder. Each test then checks what lands in the target folder and the trash, the loader's report
 * and the messages shown. The fixture writes the archive in its constructor. Each test builds
 * categories with Category() and calls Restore(), which opens the archive through a reader, hands
 * the categories and folders to a loader and executes it at once; the test then inspects the
 * loader, the categories and the recorded status changes. RestoreCategory lets a test inject a
 * failure at each hook of a category's restore and counts the hooks reached. Other tests tamper
 * with the archive bytes or swap in a scripted zip component to reach damaged-backup and
 * name-check paths.
 */
#include "BackupArchive.h"
#include "ScriptedZipComponent.h"
#include "TestTargetModel.h"

#include "backup/BackupFileFormat.h"
#include "backup/BackupFileLoader.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/ScopedEnvironment.h"
#include "functions/AnsiCodePage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace testmodel;

// A restore category over fixed archive paths with a chosen way of handling
// existing files; it can fail its post-processing and records the targets
// already assigned when it is asked for one.
class RestoreCategory final : public TBackupCategory
{
public:
    // The file list and existing-file mode are base members, so they are set in the body after the
    // base is built; finishErrors become the category's errors each time FinishRestore runs.
    RestoreCategory(ConstructionKey key, TAppProfile &profile, QString id, QStringList files, quint8 mode,
                    QStringList finishErrors = {})
        : TBackupCategory(key, profile), m_id(std::move(id)), m_finishErrors(std::move(finishErrors))
    {
        m_files = std::move(files);
        m_existingFileMode = mode;
    }

    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override
    {
        // Records the targets assigned before this call, joined with '|', so a test can see what
        // earlier categories took; the member is mutable because this override is const.
        seenAssigned << assignedTargets.join('|');
        // Throwing for the one chosen archive path makes target planning fail for this category
        // only, and the message becomes the category's report line.
        if (archivePath == refused)
            throw Exception("The place of \"" + archivePath + "\" lies outside the category's folders.");
        TBackupCategory::GetSystemPath(archivePath, assignedTargets, target);
    }

    bool BeforeRestore() override
    {
        // The hook may throw anything, even a value that is not an exception, to test how the
        // loader reports it.
        if (onBeforeRestore)
            onBeforeRestore();
        return true;
    }

    bool AfterRestore() override
    {
        // Counted before the hook can throw; the failure cases expect one call when the category
        // failed before extraction, which shows what it took for its restore is given back.
        ++afterCalls;
        if (onAfterRestore)
            onAfterRestore();
        return true;
    }

    bool FinishRestore() override
    {
        ++finishCalls;
        if (onFinishRestore)
            onFinishRestore();
        // The errors are copied from the constructor on every call, so FinishRestore fails exactly
        // when that list is non-empty; with {"a", "b"} the report line reads "a\r\nb".
        m_restoreErrors = m_finishErrors;
        return m_finishErrors.isEmpty();
    }

    // As when no folder of this computer was found for the category.
    void ForgetRestorePath() { m_restorePath.clear(); }

    // Set by a test to the one archive path whose target lookup throws.
    QString refused;
    std::function<void()> onBeforeRestore, onAfterRestore, onFinishRestore;
    mutable QStringList seenAssigned;
    // Both counters are raised before the test hooks run, so they count calls even when a hook
    // throws.
    int afterCalls = 0;
    int finishCalls = 0;

protected:
    void SetIdentity() override
    {
        m_categoryID = m_id;
        m_caption = m_id + " data";
        // The caption feeds the report heading, so "Notes" appears as "Notes data:"; the folder
        // ends in a backslash because archive paths use backslashes.
        m_archiveFolder = m_id + "\\";
    }
    // Nothing is prepared, so the tests see the loader's own behaviour without side effects from
    // the category.
    void InitForRestore() override {}
    void InitForBackup() override {}

private:
    QString m_id;
    QStringList m_finishErrors;
};

// The umlaut and sharp s encode differently in UTF-8 and in an ANSI code page, so the success test
// passes only if the loader turns the typed password into the same ANSI bytes the archive was
// written with.
const QString Password = QString::fromUtf8("Grüße");

class BackupFileLoader : public testing::Test
{
protected:
    BackupFileLoader()
    {
        // The application and profile take the log by reference, which is why m_log is declared
        // before them.
        m_application = TBackupTargetApplication::Create<TestApplication>(Machine{}, m_log);
        m_profile = TAppProfile::Create<TestProfile>(*m_application, "1", "key", "", m_log);
        // The target and temp folders exist before any test, so the loader has somewhere to write
        // and a test can check that temp is left empty.
        QDir(m_folder.path()).mkpath("target");
        QDir(m_folder.path()).mkpath("temp");
        // Three entries: a 3000-byte file, a Desktop.INI the restore must skip, and a small note;
        // the archive is encrypted with the ANSI form of Password.
        WriteBackup(PathOf("backup.kel"),
                    {{"Mail\\a.pst", QByteArray(3000, 'a')},
                     {"Mail\\Desktop.INI", "[.ShellClassInfo]"},
                     {"Notes\\n.txt", "note"}},
                    BuildContentDescription({}, {"Office", "id", "", false}, {}).SaveToText().toUtf8(),
                    ToAnsi(Password));
    }

    QString PathOf(const QString &name) const { return m_folder.filePath(name); }
    // The backup with these entries instead, under the same description and password.
    void RewriteBackup(const std::vector<BackupEntry> &entries)
    {
        // The old archive is removed so the writer starts from no file; a failed removal is a
        // fatal failure and skips the rewrite.
        ASSERT_TRUE(QFile::remove(PathOf("backup.kel")));
        WriteBackup(PathOf("backup.kel"), entries,
                    BuildContentDescription({}, {"Office", "id", "", false}, {}).SaveToText().toUtf8(),
                    ToAnsi(Password));
    }
    // Target paths use forward slashes, while archive paths use backslashes.
    QString TargetOf(const QString &name) const { return PathOf("target/" + name); }

    std::unique_ptr<RestoreCategory> Category(const QString &id, const QStringList &files, quint8 mode = 0,
                                              const QStringList &finishErrors = {})
    {
        auto category = TBackupCategory::Create<RestoreCategory>(*m_profile, id, files, mode, finishErrors);
        // Every category restores into the same folder, so its files land under target/<id>/, as
        // TargetOf("Mail/a.pst") expects.
        category->SetRestorePath(PathOf("target"));
        return category;
    }

    // Opens the backup with the password and restores the categories, with
    // the engine's component unless another is given.
    std::unique_ptr<TBackupFileLoader> Restore(const TBackupCategoryArray &categories,
                                               const QString &password = Password,
                                               std::unique_ptr<TBackupZipComponent> zip = {})
    {
        // The reader is kept in the fixture because the info holds only a raw pointer to it, so it
        // must outlive the loader handed back to the test.
        m_reader = std::make_unique<BackupReader>(m_log);
        EXPECT_TRUE(m_reader->Open(PathOf("backup.kel")));
        m_reader->SetPassword(password);
        auto info = std::make_unique<TBackupRestoreInfo>();
        info->Categories = categories;
        info->BackupReader = m_reader.get();
        info->TempFolder = PathOf("temp");
        info->TargetFolder = PathOf("target");
        auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info), std::move(zip));
        // Each transition is recorded as "from>to", so a whole run reads like "0>1 1>3 3>4 4>7"
        // and a test can compare the full sequence.
        loader->OnStatusChange = [this](TBackupFileProcessor &, quint8 from, quint8 to) {
            m_statuses << QString("%1>%2").arg(from).arg(to);
        };
        // Execute runs to completion before returning, which is why tests inspect files and
        // reports right after Restore.
        loader->Execute();
        return loader;
    }

    static QByteArray Read(const QString &file)
    {
        QFile in(file);
        // A file that cannot be opened reads as "<missing>", so a failed expectation shows that
        // instead of an empty array that could pass for empty content.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    static void Write(const QString &file, const QByteArray &data)
    {
        // Parent folders are created first so tests can place files deep in the target tree.
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
    }

    // Declared first: m_dataHome's initialiser reads m_folder's path, and members are built in
    // declaration order.
    QTemporaryDir m_folder;
    // Points the freedesktop trash at the test folder, so files moved to the trash appear under
    // data/Trash/files with their records in data/Trash/info.
    fixtures::ScopedEnvironment m_dataHome{"XDG_DATA_HOME", m_folder.filePath("data").toUtf8()};
    // Captures message boxes and shown message ids instead of displaying them.
    fixtures::ScopedRecording m_recording;
    Log m_log;
    std::unique_ptr<TestApplication> m_application;
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<BackupReader> m_reader;
    QStringList m_statuses;
};

TEST_F(BackupFileLoader, RestoresEveryFileButDesktopIniWithTheAnsiPasswordAndReportsSuccess)
{
    const auto mail = Category("Mail", {"Mail\\a.pst", "Mail\\Desktop.INI"});
    const auto notes = Category("Notes", {"Notes\\n.txt"});
    // The null entry in the middle checks that the loader skips empty slots in the category array.
    const auto loader = Restore({mail.get(), nullptr, notes.get()});

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>7");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), QByteArray(3000, 'a'));
    EXPECT_EQ(Read(TargetOf("Notes/n.txt")), "note");
    // Desktop.INI is in the backup and in Mail's list but is still not written.
    EXPECT_FALSE(QFile::exists(TargetOf("Mail/Desktop.INI")));
    // Only a.pst counts as restored for Mail, and the category reports the same source path string
    // the loader planned.
    EXPECT_EQ(mail->RestoredFiles(), QStringList{loader->PlannedFiles()[0].SourcePath});
    EXPECT_EQ(notes->RestoredFiles().size(), 1);
    // The second category is told which target the first one took.
    EXPECT_EQ(notes->seenAssigned, QStringList{loader->PlannedFiles()[0].SourcePath});
    // Each category's post-processing ran exactly once.
    EXPECT_EQ(mail->finishCalls + notes->finishCalls, 2);
    EXPECT_TRUE(loader->SizeMismatchFiles().isEmpty());
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
}

TEST_F(BackupFileLoader, FileMissingInTheBackupStopsTheRestoreBeforeAnythingIsWritten)
{
    const auto mail = Category("Mail", {"Mail\\a.pst"});
    // gone.txt is listed by the category but is not in the archive.
    const auto notes = Category("Notes", {"Notes\\n.txt", "Notes\\gone.txt"});
    const auto loader = Restore({mail.get(), notes.get()});

    // The run stops after its first step with a single message box; the target stays empty even
    // for Mail, whose files were all present, so the check runs before any extraction.
    EXPECT_EQ(m_statuses.join(' '), "0>1 1>11");
    ASSERT_EQ(m_recording.recorder().boxes.size(), 1);
    EXPECT_EQ(m_recording.recorder().boxes[0].messageId, 10312);
    EXPECT_TRUE(m_recording.recorder().boxes[0].text.startsWith(
        "The following file is missing in the backup file. Nothing was restored.\r\n\r\nNotes\\gone.txt\r\n"));
    EXPECT_TRUE(QDir(PathOf("target")).isEmpty());
    EXPECT_EQ(mail->finishCalls, 0);
}

// How a category can fail while it is restored; each failure is its own.
struct CategoryFailureCase
{
    const char *name;
    std::function<void(RestoreCategory &)> arrange;
    // The exact text expected as the category's report line.
    QString reported;
    // The failure came before anything of the category was written.
    bool beforeExtraction;
};

// gtest prints parameters through this overload, so a failing case shows its name instead of the
// raw bytes of a struct holding a std::function.
void PrintTo(const CategoryFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class CategoryFailures : public BackupFileLoader, public testing::WithParamInterface<CategoryFailureCase>
{
};

TEST_P(CategoryFailures, FailOnlyTheirOwnCategory)
{
    const CategoryFailureCase &c = GetParam();
    // Notes comes first and fails; Mail after it must still be restored and finished, which shows
    // a failure does not stop later categories.
    const auto notes = Category("Notes", {"Notes\\n.txt"});
    const auto mail = Category("Mail", {"Mail\\a.pst"});
    c.arrange(*notes);
    const auto loader = Restore({notes.get(), mail.get()});

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>8");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), QByteArray(3000, 'a'));
    EXPECT_EQ(mail->finishCalls, 1);
    // The report holds the caption line, the message and a "\r\r" separator, for Notes only.
    EXPECT_EQ(loader->SizeMismatchFiles(), (QStringList{"Notes data:", c.reported, "\r\r"}));
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
    if (c.beforeExtraction) {
        EXPECT_FALSE(QFile::exists(TargetOf("Notes/n.txt")));
        // When the failure came before extraction, nothing of Notes was even staged in temp.
        EXPECT_TRUE(QDir(PathOf("temp")).isEmpty());
        EXPECT_EQ(notes->finishCalls, 0);
        // What the category took for its restore is given back.
        EXPECT_EQ(notes->afterCalls, 1);
    } else {
        EXPECT_EQ(Read(TargetOf("Notes/n.txt")), "note");
    }
}

// The cases are a refused target, a missing restore folder, a non-exception value thrown from
// BeforeRestore (reported as "Unknown error"), and two errors raised after the file was written,
// where the file stays in place even though the category failed.
INSTANTIATE_TEST_SUITE_P(
    BackupFileLoader, CategoryFailures,
    testing::Values(
        CategoryFailureCase{"RefusedTarget", [](RestoreCategory &notes) { notes.refused = "Notes\\n.txt"; },
                            "The place of \"Notes\\n.txt\" lies outside the category's folders.", true},
        CategoryFailureCase{"NoRestoreFolder", [](RestoreCategory &notes) { notes.ForgetRestorePath(); },
                            "The data category \"Notes data\" was not restored: there is no folder on this computer "
                            "to restore it into.",
                            true},
        CategoryFailureCase{"ForeignExceptionBeforeRestore",
                            [](RestoreCategory &notes) { notes.onBeforeRestore = [] { throw 42; }; },
                            "Unknown error", true},
        CategoryFailureCase{"ErrorAfterItsFilesAreOut",
                            [](RestoreCategory &notes) {
                                notes.onAfterRestore = [] { throw Exception("The service did not start."); };
                            },
                            "The service did not start.", false},
        CategoryFailureCase{"ErrorInItsPostProcessing",
                            [](RestoreCategory &notes) {
                                // A std::exception from post-processing is reported by its what()
                                // text.
                                notes.onFinishRestore = [] { throw std::runtime_error("Import failed."); };
                            },
                            "Import failed.", false}),
    [](const testing::TestParamInfo<CategoryFailureCase> &info) { return std::string(info.param.name); });

TEST_F(BackupFileLoader, RefusesAProcessingInfoThatIsNotARestoreRequest)
{
    // A creation info describes a backup, not a restore, so the loader's factory refuses it with
    // an assertion exception.
    EXPECT_THROW(TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::make_unique<TBackupCreationInfo>()),
                 EAssertionFailed);
}

TEST_F(BackupFileLoader, CancelHasNoEffect)
{
    auto info = std::make_unique<TBackupRestoreInfo>();
    // The loader is never executed; Cancel neither marks it canceled nor is it allowed.
    auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
    loader->Cancel();
    EXPECT_FALSE(loader->CancelAllowed());
    EXPECT_FALSE(loader->Canceled());
}

// Where the old file of a target ends up, by the category's mode and the
// names already taken.
struct ExistingFileCase
{
    const char *name;
    quint8 mode;
    QStringList taken; // besides the target itself, relative to the target folder
    QString keptAs;    // relative to the test folder
};

class ExistingFiles : public BackupFileLoader, public testing::WithParamInterface<ExistingFileCase>
{
};

TEST_P(ExistingFiles, TheOldFileStaysRecoverable)
{
    const ExistingFileCase &param = GetParam();
    // The old content differs from the backup's, so the test can tell which copy ended up where.
    Write(TargetOf("Mail/a.pst"), "old mail");
    for (const QString &taken : param.taken)
        Write(TargetOf(taken), "taken");
    // Per the cases below, modes 0 and 1 send the old file to the trash and mode 2 renames it
    // beside the target.
    const auto mail = Category("Mail", {"Mail\\a.pst"}, param.mode);
    const auto loader = Restore({mail.get()});

    EXPECT_EQ(m_statuses.last(), "4>7");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), QByteArray(3000, 'a'));
    EXPECT_EQ(Read(PathOf(param.keptAs)), "old mail");
    // Files already holding the names tried first are left untouched.
    for (const QString &taken : param.taken)
        EXPECT_EQ(Read(TargetOf(taken)), "taken");
}

// With a.pst.bak taken, the next name puts the number before the extension: a.pst (2).bak.
INSTANTIATE_TEST_SUITE_P(
    BackupFileLoader, ExistingFiles,
    testing::Values(ExistingFileCase{"OverwriteGoesToTheTrashFirst", 0, {}, "data/Trash/files/a.pst"},
                    ExistingFileCase{"RecycleBin", 1, {}, "data/Trash/files/a.pst"},
                    ExistingFileCase{"RenamedWithBak", 2, {}, "target/Mail/a.pst.bak"},
                    ExistingFileCase{"RenamedToAFreeNumberedName", 2, {"Mail/a.pst.bak"},
                                     "target/Mail/a.pst (2).bak"}),
    [](const testing::TestParamInfo<ExistingFileCase> &info) { return std::string(info.param.name); });

TEST_F(BackupFileLoader, OldFileThatCannotBeKeptIsNeitherOverwrittenNorReportedAsRestored)
{
    Write(TargetOf("Mail/a.pst"), "old mail");
    // A folder in the place of the ".bak" name makes the rename fail.
    QDir(PathOf("target")).mkpath("Mail/a.pst.bak");
    // Mode 2 asks for the rename that the folder blocks.
    const auto mail = Category("Mail", {"Mail\\a.pst"}, 2);
    const auto notes = Category("Notes", {"Notes\\n.txt"});
    const auto loader = Restore({mail.get(), notes.get()});

    // The run ends with errors, yet Notes is restored while a.pst keeps its old content and is
    // missing from Mail's restored files.
    EXPECT_EQ(m_statuses.last(), "4>8");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), "old mail");
    EXPECT_TRUE(mail->RestoredFiles().isEmpty());
    EXPECT_EQ(Read(TargetOf("Notes/n.txt")), "note");
    ASSERT_EQ(loader->SizeMismatchFiles().size(), 3);
    EXPECT_EQ(loader->SizeMismatchFiles()[0], "Mail data:");
    // The report names the planned source path of a.pst.
    EXPECT_EQ(loader->SizeMismatchFiles()[1],
              "The file \"" + loader->PlannedFiles()[0].SourcePath +
                  "\" was not restored: the existing file could neither be moved to the trash nor renamed, so "
                  "it was left as it is.");
}

// An entry that cannot be extracted leaves the file it was to replace in
// its place, whichever way the old file was kept aside.
struct FailedReplacementCase
{
    const char *name;
    quint8 mode;
    // Damages the entry's data instead of giving a wrong password.
    bool damaged;
};

void PrintTo(const FailedReplacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailedReplacements : public BackupFileLoader, public testing::WithParamInterface<FailedReplacementCase>
{
};

TEST_P(FailedReplacements, PutTheOldFileBack)
{
    const FailedReplacementCase &c = GetParam();
    // A damaged case uses an archive written without a password, so only the flipped bytes can
    // break extraction.
    if (c.damaged) {
        ASSERT_TRUE(QFile::remove(PathOf("backup.kel")));
        WriteBackup(PathOf("backup.kel"), {{"Mail\\a.pst", QByteArray(3000, 'a')}, {"Notes\\n.txt", "note"}},
                    BuildContentDescription({}, {"Office", "id", "", false}, {}).SaveToText().toUtf8());
        QFile archive(PathOf("backup.kel"));
        ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
        QByteArray bytes = archive.readAll();
        // The first entry's data follows its local header, its name and its extra field.
        const auto field = [&](int at) { return qsizetype(quint8(bytes[at])) | qsizetype(quint8(bytes[at + 1])) << 8; };
        // A ZIP local header is 30 bytes, with the little-endian name length at offset 26 and the
        // extra field length at 28; a 10-byte name and no extra field would put the data at 40.
        const qsizetype data = 30 + field(26) + field(28);
        // XOR with 0x5A alters the first four bytes of the entry's stored data.
        for (qsizetype at = data; at < data + 4; ++at)
            bytes[at] = char(bytes[at] ^ 0x5A);
        // The byte count is unchanged, so writing from the start overwrites the file in place.
        archive.seek(0);
        archive.write(bytes);
    }
    Write(TargetOf("Mail/a.pst"), "old mail");
    const auto mail = Category("Mail", {"Mail\\a.pst"}, c.mode);
    // An undamaged archive gets a wrong password instead, so its entry cannot be decrypted.
    const auto loader = Restore({mail.get()}, c.damaged ? QString() : QString("wrong"));

    EXPECT_EQ(m_statuses.last(), "4>8");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), "old mail");
    EXPECT_TRUE(mail->RestoredFiles().isEmpty());
    // Neither a .bak copy nor anything in the trash remains, so the old file was moved back rather
    // than copied.
    EXPECT_FALSE(QFile::exists(TargetOf("Mail/a.pst.bak")));
    EXPECT_TRUE(QDir(PathOf("data/Trash/files")).isEmpty());
    EXPECT_TRUE(QDir(PathOf("data/Trash/info")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    BackupFileLoader, FailedReplacements,
    testing::Values(FailedReplacementCase{"WrongPasswordAfterTheOldFileWentToTheTrash", 0, false},
                    FailedReplacementCase{"WrongPasswordAfterTheOldFileWasRenamed", 2, false},
                    FailedReplacementCase{"DamagedDataAfterTheOldFileWentToTheTrash", 0, true},
                    FailedReplacementCase{"DamagedDataAfterTheOldFileWasRenamed", 2, true}),
    [](const testing::TestParamInfo<FailedReplacementCase> &info) { return std::string(info.param.name); });

TEST_F(BackupFileLoader, FailedPostProcessingIsReportedAndTheOtherCategoriesStillFinish)
{
    // Two post-processing errors end up on one report line, joined with "\r\n".
    const auto mail = Category("Mail", {"Mail\\a.pst"}, 0, {"Outlook could not add the store.", "Second."});
    const auto notes = Category("Notes", {"Notes\\n.txt"});
    const auto loader = Restore({mail.get(), notes.get()});

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>8");
    // Mail's failure does not keep Notes from finishing.
    EXPECT_EQ(notes->finishCalls, 1);
    EXPECT_EQ(loader->SizeMismatchFiles(),
              (QStringList{"Mail data:", "Outlook could not add the store.\r\nSecond.", "\r\r"}));
}

TEST_F(BackupFileLoader, EntriesThatCannotBeDecryptedFailTheirCategories)
{
    const auto mail = Category("Mail", {"Mail\\a.pst"});
    const auto notes = Category("Notes", {"Notes\\n.txt"});
    // With the wrong password no entry decrypts, so both categories are reported; only the
    // headings are checked, not the lines under them.
    const auto loader = Restore({mail.get(), notes.get()}, "wrong");

    EXPECT_EQ(m_statuses.last(), "4>8");
    EXPECT_FALSE(QFile::exists(TargetOf("Mail/a.pst")));
    EXPECT_TRUE(mail->RestoredFiles().isEmpty());
    const QStringList report = loader->SizeMismatchFiles();
    EXPECT_TRUE(report.contains("Mail data:"));
    EXPECT_TRUE(report.contains("Notes data:"));
}

// An entry comment that names the category.
QByteArray CommentOf(const QString &categoryID)
{
    TFileInfoIni comment;
    // Naming the category in the entry's comment ties the entry to it even when its path starts
    // elsewhere, as "..\\escape.pst" does below.
    comment.WriteString(BackupFormat::BasicInfos, BackupFormat::CategoryID, categoryID, true);
    return comment.SaveToText().toUtf8();
}

// The report's line for entries whose names cannot be used.
QString Refusal(const QString &entries)
{
    return "These entries of the backup were not restored: their names would lead out of the restore's folders or "
           "cannot be used on this computer.\r\n" + entries;
}

// Entries whose names cannot be used are never written; the report names
// them once, under the category they belong to.
TEST_F(BackupFileLoader, EntriesWithUnusableNamesAreNamedInTheirCategorysReport)
{
    // Two Mail entries climb out with "..", one tied by its path and one by its comment; the Notes
    // one goes unreported because Notes is not in the restore.
    RewriteBackup({{"Mail\\a.pst", QByteArray(3000, 'a')},
                   {"Mail\\..\\..\\evil.pst", "evil"},
                   {"..\\escape.pst", "escape", CommentOf("Mail")},
                   {"Notes\\..\\..\\note.txt", "note"}});
    const auto mail = Category("Mail", {"Mail\\a.pst"});
    const auto loader = Restore({mail.get()});

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>8");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), QByteArray(3000, 'a'));
    // Both Mail refusals share one block, in archive order.
    EXPECT_EQ(loader->SizeMismatchFiles(),
              (QStringList{"Mail data:", Refusal("Mail\\..\\..\\evil.pst\r\n..\\escape.pst"), "\r\r"}));
    EXPECT_FALSE(QFile::exists(PathOf("evil.pst")));
    // escape.pst would have landed beside the test folder.
    EXPECT_FALSE(QFile::exists(m_folder.filePath("../escape.pst")));
}

// A category whose entries are all refused goes the same road: the report
// names each of them once, the category itself is left out of the restore,
// and the run ends with errors.
TEST_F(BackupFileLoader, ACategoryOfRefusedEntriesOnlyIsReportedAndLeftOut)
{
    // The climbing name is reported with backslashes, and the two drive paths that differ only in
    // slash direction are named once.
    RewriteBackup({{"Mail\\a.pst", QByteArray(3000, 'a')},
                   {"Notes/../../../evil.txt", "climbs"},
                   {"C:/Windows/evil.txt", "drive", CommentOf("Notes")},
                   {"C:\\Windows\\evil.txt", "the same with backslashes", CommentOf("Notes")}});
    const auto mail = Category("Mail", {"Mail\\a.pst"});
    // Notes plans no files, so its only entries are refused ones.
    const auto notes = Category("Notes", {});
    const auto loader = Restore({mail.get(), notes.get()});

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>8");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), QByteArray(3000, 'a'));
    EXPECT_EQ(loader->SizeMismatchFiles(),
              (QStringList{"Notes data:", Refusal("Notes\\..\\..\\..\\evil.txt\r\nC:\\Windows\\evil.txt"),
                           "\r\r"}));
    // Neither hook ran for Notes, so it was left out entirely rather than failed partway.
    EXPECT_EQ(notes->finishCalls, 0);
    EXPECT_EQ(notes->afterCalls, 0);
    EXPECT_TRUE(notes->RestoredFiles().isEmpty());
}

// The report's line for a planned file that did not arrive.
QString NotRestored(const QString &file)
{
    return "The file \"" + file + "\" was not restored: its data in the backup could not be read or written.";
}

// An entry the engine leaves out without a word (its count then differs
// from the plan) is named in the report as one that failed, and the restore
// ends with errors instead of as a success.
TEST_F(BackupFileLoader, AFileTheEngineLeavesOutIsNamedAndTheRestoreEndsWithErrors)
{
    auto zip = std::make_unique<ScriptedZipComponent>();
    // Each entry is listed with its size: 17 is the length of "[.ShellClassInfo]" and 4 the length
    // of "note".
    zip->entries = {{"Mail\\a.pst", 3000}, {"Mail\\Desktop.INI", 17}, {"Notes\\n.txt", 4}};
    // Only index 0 is listed for extraction, so the Notes file never comes out although the plan
    // expects it.
    zip->extraction = std::vector<int>{0};
    const auto mail = Category("Mail", {"Mail\\a.pst"});
    const auto notes = Category("Notes", {"Notes\\n.txt"});
    const auto loader = Restore({mail.get(), notes.get()}, Password, std::move(zip));

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>8");
    EXPECT_EQ(mail->RestoredFiles().size(), 1);
    EXPECT_TRUE(notes->RestoredFiles().isEmpty());
    // Two planned files, because Desktop.INI is not planned.
    ASSERT_EQ(loader->PlannedFiles().size(), 2u);
    EXPECT_EQ(loader->SizeMismatchFiles(),
              (QStringList{"Notes data:", NotRestored(loader->PlannedFiles()[1].SourcePath), "\r\r"}));
    EXPECT_EQ(m_recording.recorder().shownIds, QList<int>{10311});
}

// The files below the test folder, relative to it.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files count too, so a stray dot file fails the comparison; sorting makes the order
    // independent of the file system.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Windows holds one of two names that differ only in letter case: the first
// entry is restored, the other is named with the one it clashes with and
// never written over it, and the restore ends with errors.
TEST_F(BackupFileLoader, NamesThatDifferOnlyInLetterCaseAreNamedAsAClash)
{
    // Our writer refuses such twins; other tools write them.
    RewriteBackup({{"Favorites\\Case.url", "first"},
                   {"Favorites\\CASX.url", "second"},
                   {"Favorites\\Links\\a.url", "third"},
                   {"Favorites\\LINKX\\B.URL", "fourth"},
                   {"Favorites\\Other.url", "other"}});
    // Each replacement keeps the same length, so every offset and size stays valid;
    // QByteArray::replace changes the name wherever it occurs in the archive, stored with forward
    // slashes.
    Write(PathOf("backup.kel"), Read(PathOf("backup.kel"))
                                    .replace("Favorites/CASX.url", "Favorites/CASE.url")
                                    .replace("Favorites/LINKX/B.URL", "Favorites/LINKS/A.URL"));
    // The category lists both spellings, so only the loader's name check can refuse the twins.
    const auto favorites = Category("Favorites", {"Favorites\\Case.url", "Favorites\\CASE.url",
                                                  "Favorites\\Links\\a.url", "Favorites\\LINKS\\A.URL",
                                                  "Favorites\\Other.url"});
    const auto loader = Restore({favorites.get()});

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>8");
    // Five entries, two refused, leave three planned files.
    EXPECT_EQ(loader->PlannedFiles().size(), 3u);
    const QString clash = "The file \"%1\" was not restored: its name differs from \"%2\" only in letter case, and "
                          "Windows cannot hold both names side by side in one folder.";
    // Report paths are built on the category's restore path.
    const QString root = favorites->RestorePath();
    EXPECT_EQ(loader->SizeMismatchFiles(),
              (QStringList{"Favorites data:",
                           clash.arg(root + "Favorites\\CASE.url", root + "Favorites\\Case.url") + "\r\n" +
                               clash.arg(root + "Favorites\\LINKS\\A.URL", root + "Favorites\\Links\\a.url"),
                           "\r\r"}));
    EXPECT_EQ(Read(TargetOf("Favorites/Case.url")), "first");
    EXPECT_EQ(Read(TargetOf("Favorites/Links/a.url")), "third");
    EXPECT_EQ(Read(TargetOf("Favorites/Other.url")), "other");
    // Nothing else is under target, so neither second spelling was written over the first.
    EXPECT_EQ(FilesBelow(PathOf("target")),
              (QStringList{"Favorites/Case.url", "Favorites/Links/a.url", "Favorites/Other.url"}));
    EXPECT_EQ(m_recording.recorder().shownIds, QList<int>{}) << m_recording.messages().join('\n').toStdString();
}

// Names Windows cannot hold, in a file name or a folder name: none is
// written, each is named once under its category, and the restore ends
// with errors. Names that come close are restored.
TEST_F(BackupFileLoader, NamesWindowsCannotHoldAreNamedInTheReportAndNeverWritten)
{
    // Each hex escape is closed with a string split, since e and b are hex digits and "\x01ebot"
    // would parse as one escape; "\x01" "ebot" keeps the control character apart from "ebot".
    const QStringList templates = {"Templates\\Ang\x01" "ebot.oft", "Templates\\R\tueck.oft", "Templates\\B\x07" "ell.oft",
                                   "Templates\\E\x1b" "sc.oft", "Templates\\U\x1f" "s.oft", "Templates\\V\vt.oft",
                                   "Templates\\*", "Templates\\x|y.oft", "Templates\\\"q\".oft"};
    const QStringList signatures = {"Signatures\\Gesch\nftlich.htm", "Signatures\\Gesch\rftlich.rtf",
                                    "Signatures\\Gesch\nftlich\\logo.png"};
    // Each favorite holds a reserved device name, a trailing dot, or one of ?, < or >, in either a
    // file or a folder name.
    const QStringList favorites = {"Favorites\\COM1.url",
                                   "Favorites\\Justizportal.url.",
                                   "Favorites\\We?ter.url",
                                   QString::fromUtf8("Favorites\\Büro\\Fristen\\Fristen<rechner>.url"),
                                   "Favorites\\lpt2\\Drucker.url",
                                   "Favorites\\Akten \\a>b.url"};
    // These two come close to refused names but are valid and must be restored.
    std::vector<BackupEntry> entries{{"Templates\\Angebot.oft", "offer"},
                                     {"Favorites\\COM10 [alt].url", "near miss"}};
    for (const QString &name : templates + signatures + favorites)
        entries.push_back({name, "refused"});
    RewriteBackup(entries);
    const auto templatesCategory = Category("Templates", {"Templates\\Angebot.oft"});
    // Signatures plans nothing; its three entries are all refused.
    const auto signaturesCategory = Category("Signatures", {});
    const auto favoritesCategory = Category("Favorites", {"Favorites\\COM10 [alt].url"});
    const auto loader = Restore({templatesCategory.get(), signaturesCategory.get(), favoritesCategory.get()});

    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>4 4>8");
    // Each name on a line of its own, its control characters escaped.
    const QStringList shownTemplates = {"Templates\\Ang\\x01ebot.oft", "Templates\\R\\tueck.oft",
                                        "Templates\\B\\x07ell.oft", "Templates\\E\\x1bsc.oft",
                                        "Templates\\U\\x1fs.oft", "Templates\\V\\x0bt.oft",
                                        "Templates\\*", "Templates\\x|y.oft", "Templates\\\"q\".oft"};
    // Tab, line feed and carriage return show as \t, \n and \r, other control characters as \x
    // with two hex digits, so a vertical tab reads \x0b.
    const QStringList shownSignatures = {"Signatures\\Gesch\\nftlich.htm", "Signatures\\Gesch\\rftlich.rtf",
                                         "Signatures\\Gesch\\nftlich\\logo.png"};
    const QString lineBreak = "\r\n";
    // One block per category, in the order given to Restore; the favorites need no escaping, so
    // their raw names are expected.
    EXPECT_EQ(loader->SizeMismatchFiles(),
              (QStringList{"Templates data:", Refusal(shownTemplates.join(lineBreak)), "\r\r", "Signatures data:",
                           Refusal(shownSignatures.join(lineBreak)), "\r\r", "Favorites data:",
                           Refusal(favorites.join(lineBreak)), "\r\r"}));
    // No file for a refused name was written anywhere under the test folder.
    EXPECT_EQ(FilesBelow(m_folder.path()),
              (QStringList{"backup.kel", "target/Favorites/COM10 [alt].url", "target/Templates/Angebot.oft"}));
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());
}

// A backup whose end record counts fewer entries than its directory holds
// is damaged: the restore extracts what it can read and then says so, as
// for a backup cut short.
TEST_F(BackupFileLoader, AnInconsistentBackupRestoresWhatCanBeReadAndSaysItIsDamaged)
{
    // The end of central directory record is the last "PK\x05\x06"; its 16-bit counts of entries
    // on this disk and in total sit at offsets 8 and 10.
    QByteArray bytes = Read(PathOf("backup.kel"));
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(end, 0);
    // The backup holds three entries, so claiming two leaves one directory record unaccounted for.
    qToLittleEndian<quint16>(2, bytes.data() + end + 8);
    qToLittleEndian<quint16>(2, bytes.data() + end + 10);
    Write(PathOf("backup.kel"), bytes);
    const auto mail = Category("Mail", {"Mail\\a.pst"});
    const auto loader = Restore({mail.get()});

    // The status sequence leaves the usual path after 3, yet a.pst is still restored before the
    // damage is reported.
    EXPECT_EQ(m_statuses.join(' '), "0>1 1>3 3>10");
    EXPECT_EQ(Read(TargetOf("Mail/a.pst")), QByteArray(3000, 'a'));
    ASSERT_EQ(m_recording.recorder().boxes.size(), 1);
    EXPECT_EQ(m_recording.recorder().boxes[0].messageId, 10309);
    EXPECT_TRUE(m_recording.recorder().boxes[0].text.startsWith("The backup file is incomplete or damaged:"));
}

} // namespace
