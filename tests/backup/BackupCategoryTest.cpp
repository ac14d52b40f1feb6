/*
 * Tests the base category through ScriptedCategory, a subclass whose file list, failure point and
 * step log the test chooses. The fixture builds a live application and profile inside a temporary
 * prefix. Each test then creates a category with TBackupCategory::Create, which runs SetIdentity
 * and then InitForBackup for a live profile or InitForRestore for one read from a backup file. The
 * tests check how paths map between disk and archive, the errors for unknown files and missing
 * folders, how categories are paired, and how a restore run is cleared.
 */
#include "TestTargetModel.h"

#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/FileInfoIni.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace testmodel;

// A category whose files and failure the test chooses; it records which of
// its steps ran.
class ScriptedCategory final : public TBackupCategory
{
public:
    // With failAfterFirst, filling throws right after the first file is added, so the category
    // keeps a partial list.
    ScriptedCategory(ConstructionKey key, TAppProfile &profile, QStringList files, bool failAfterFirst = false)
        : TBackupCategory(key, profile), m_script(std::move(files)), m_failAfterFirst(failAfterFirst)
    {
    }

    QStringList steps;

protected:
    // The archive folder is the prefix that GetArchivePath puts before the file name:
    // "c:\\a\\b\\X.TXT" becomes "Folder\\X.TXT".
    void SetIdentity() override
    {
        steps << "SetIdentity";
        m_categoryID = "Test_Files";
        m_caption = "Test files";
        m_archiveFolder = "Folder\\";
    }
    void InitForBackup() override { Fill("InitForBackup"); }
    void InitForRestore() override { Fill("InitForRestore"); }
    void Refresh() override { steps << "Refresh"; }

private:
    // Adds the scripted files one by one to m_files, so whatever was added before a throw stays in
    // the category.
    void Fill(const char *step)
    {
        steps << step;
        for (const QString &file : m_script) {
            m_files << file;
            if (m_failAfterFirst)
                throw std::runtime_error("search failed");
        }
    }

    QStringList m_script;
    bool m_failAfterFirst;
};

class BackupCategory : public testing::Test
{
protected:
    BackupCategory()
    {
        m_application = TBackupTargetApplication::Create<TestApplication>(Machine{}, m_log);
        m_profile = TAppProfile::Create<TestProfile>(*m_application, "1", "key", "", m_log);
    }

    // The default file sits under C:\\A\\B, which the path tests use as the one file the category
    // holds.
    std::unique_ptr<ScriptedCategory> Make(QStringList files = {"C:\\A\\B\\x.txt"})
    {
        return TBackupCategory::Create<ScriptedCategory>(*m_profile, std::move(files));
    }

    // Returns the message of a platform Exception thrown by action, or "no exception", so a
    // comparison with an expected message also fails when nothing was thrown. Exceptions of other
    // types pass through.
    static QString ErrorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Exception &error) {
            return error.Message();
        }
        return "no exception";
    }

    // Temporary prefix; HostPath gives host paths inside it, which the restore-folder test uses to
    // create a folder that a C: path can name.
    fixtures::TemporaryPrefix m_prefix;
    Log m_log;
    std::unique_ptr<TestApplication> m_application;
    std::unique_ptr<TestProfile> m_profile;
};

TEST_F(BackupCategory, ConstructionRunsIdentityThenTheInitialisationOfItsMode)
{
    const auto live = Make();
    EXPECT_EQ(live->steps, (QStringList{"SetIdentity", "InitForBackup"}));
    EXPECT_EQ(live->Mode(), 0);
    EXPECT_TRUE(live->LockCheck());
    EXPECT_EQ(live->ExistingFileMode(), 0);

    TestReader reader("Home", "7", false, "14.0.0.1");
    const auto described = TAppProfile::CreateFromReader<TestProfile>(reader, m_log);
    // The same class built on a profile read from a backup file runs InitForRestore instead and is
    // in mode 1.
    const auto restoring = TBackupCategory::Create<ScriptedCategory>(*described, QStringList{"Folder\\x.txt"});
    EXPECT_EQ(restoring->steps, (QStringList{"SetIdentity", "InitForRestore"}));
    EXPECT_EQ(restoring->Mode(), 1);
}

TEST_F(BackupCategory, AFailingInitialisationIsShownOnceAndKeepsWhatWasFound)
{
    // Records the messages that would be shown, instead of showing them.
    fixtures::ScopedRecording recording;
    const auto category =
        TBackupCategory::Create<ScriptedCategory>(*m_profile, QStringList{"C:\\one.txt", "C:\\two.txt"}, true);

    ASSERT_EQ(recording.recorder().shownIds, QList<int>{10284});
    // The error may be recorded as a message box or as a dialog; the test takes the text from
    // whichever holds it.
    const QString text = recording.recorder().boxes.isEmpty() ? recording.recorder().dialogs.first().text
                                                              : recording.recorder().boxes.first().text;
    EXPECT_EQ(text, "An error occurred while the data category \"Test files\" was being read. Its data may be "
                    "incomplete.\r\n\r\nError type: runtime_error\r\nsearch failed\r\n\r\n(Error 10284)");
    // Only the first file was added before the scripted throw, and it is kept.
    EXPECT_EQ(category->Files(), QStringList{"C:\\one.txt"});
    EXPECT_TRUE(category->HasFiles());
}

TEST_F(BackupCategory, PathsOfAFileAndTheTextsForFilesItDoesNotHold)
{
    const auto category = Make();
    // The file is matched regardless of case, and the archive path keeps the case of the argument.
    EXPECT_EQ(category->GetArchivePath("c:\\a\\b\\X.TXT"), "Folder\\X.TXT");
    EXPECT_EQ(ErrorOf([&] { category->GetArchivePath("C:\\other.txt"); }),
              "File does not exist in this Category: \rTest files != C:\\other.txt");

    QString target;
    // GetSystemPath takes the original system path, so an archive path such as "Folder\\x.txt" is
    // rejected as unknown.
    EXPECT_EQ(ErrorOf([&] { category->GetSystemPath("Folder\\x.txt", {}, target); }),
              "File does not exist in this Category: \rTest files != Folder\\x.txt");
    // Without a restore path there is no place to restore to.
    EXPECT_EQ(ErrorOf([&] { category->GetSystemPath("C:\\A\\B\\x.txt", {}, target); }),
              "The data category \"Test files\" was not restored: there is no folder on this computer to restore it "
              "into.");

    QString comment;
    EXPECT_EQ(ErrorOf([&] { category->GetFileInfoText("C:\\other.txt", comment); }),
              "File does not exist this Category: \rC:\\other.txt");
    category->GetFileInfoText("C:\\A\\B\\x.txt", comment);
    const TFileInfoIni parsed = TFileInfoIni::CreateFromText(comment);
    EXPECT_EQ(parsed.GetSectionCount(), 1);
    EXPECT_EQ(parsed.ReadString("BasicInfos", "CategoryID"), "Test_Files");
    EXPECT_EQ(parsed.ReadString("BasicInfos", "OriginalFilename"), "C:\\A\\B\\x.txt");
    EXPECT_LT(comment.indexOf("CategoryID"), comment.indexOf("OriginalFilename"));
}

TEST_F(BackupCategory, RestoreFoldersMustExistAndGetATrailingBackslash)
{
    const auto category = Make();
    // Creates the folder inside the prefix so that its Windows form names an existing folder.
    ASSERT_TRUE(QDir().mkpath(m_prefix.HostPath("drive_c/Restore")));
    const QString folder = platform::WindowsPath(m_prefix.HostPath("drive_c/Restore"));
    category->SetRestorePath(folder);
    EXPECT_EQ(category->RestorePath(), folder + "\\");
    // A path that already ends in a backslash keeps exactly one.
    category->SetRestoreTempPath(folder + "\\");
    EXPECT_EQ(category->RestoreTempPath(), folder + "\\");

    EXPECT_EQ(ErrorOf([&] { category->SetRestorePath("C:\\missing"); }),
              "RestorePath does not exists!\r\rC:\\missing");
    // A rejected path leaves the previous restore path in place.
    EXPECT_EQ(category->RestorePath(), folder + "\\");
    EXPECT_EQ(ErrorOf([&] { category->SetRestoreTempPath("C:\\missing"); }), "RestoreTempPath does not exists!");

    QString target;
    category->GetSystemPath("C:\\A\\B\\x.txt", {}, target);
    // The target is the restore folder followed by the whole original path, drive included: folder
    // + "\\C:\\A\\B\\x.txt".
    EXPECT_EQ(target, folder + "\\C:\\A\\B\\x.txt");
}

TEST_F(BackupCategory, PairingNeedsTheSameCategoryID)
{
    const auto category = Make();
    const auto same = Make();
    // A category with the same category ID is accepted as the paired system category.
    category->SetSystemCategory(*same);
    EXPECT_EQ(category->SystemCategory(), same.get());

    // Different category ID; Refresh is not overridden here.
    class Other final : public TBackupCategory
    {
    public:
        Other(ConstructionKey key, TAppProfile &profile) : TBackupCategory(key, profile) {}

    protected:
        void SetIdentity() override { m_categoryID = "Other_ID"; }
        void InitForBackup() override {}
        void InitForRestore() override {}
    };
    const auto other = TBackupCategory::Create<Other>(*m_profile);
    EXPECT_EQ(ErrorOf([&] { category->SetSystemCategory(*other); }), "Category classes missmatch!\rTest_Files <> Other_ID");
    // The rejected pairing keeps the earlier one.
    EXPECT_EQ(category->SystemCategory(), same.get());
}

TEST_F(BackupCategory, FileListIsARefreshedCopyAndFinishRestoreClearsTheRun)
{
    const auto category = Make({"C:\\a.txt", "C:\\b.txt"});
    // GetFileList runs Refresh and returns a copy: removing an entry from the copy leaves the
    // category with two files.
    QStringList copy = category->GetFileList();
    EXPECT_EQ(category->steps.last(), "Refresh");
    copy.removeFirst();
    EXPECT_EQ(category->GetFileCount(), 2);
    // ContainsFile ignores case.
    EXPECT_TRUE(category->ContainsFile("c:\\A.TXT"));

    category->AddRestoredFile("C:\\restored\\a.txt");
    EXPECT_EQ(category->RestoredFiles(), QStringList{"C:\\restored\\a.txt"});
    // After FinishRestore returns true, the lists of restored files and restore errors are both
    // empty.
    EXPECT_TRUE(category->FinishRestore());
    EXPECT_TRUE(category->RestoredFiles().isEmpty());
    EXPECT_TRUE(category->RestoreErrors().isEmpty());
}

} // namespace
