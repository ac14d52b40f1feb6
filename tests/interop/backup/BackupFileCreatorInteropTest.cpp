/*
 * Drives the backup creator over a test tree laid out by CreatorRun and checks its status, its
 * reports, the dialogs it showed and which files are left in the target folder. Each archive is
 * then tested with the external unzip and 7z tools, and in some tests also opened with the
 * project's own reader. The cases cover a file that vanishes during the run, a password, a cancel
 * part-way, a child process killed by SIGKILL while it writes, and a file held open by another
 * process. The fixture gives each test its own prefix, an empty target folder and a recorder of
 * the dialogs shown.
 */
#include "CreatorRun.h"

#include "backup/BackupFileFormat.h"
#include "fixtures/FileHolder.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using creatorinterop::CreatorRun;

struct ToolResult
{
    // -1 stands for a timeout or a crashed tool.
    int exitCode = -1;
    QString output;
};

ToolResult RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Merging the channels puts error text into output for the failure messages; LC_ALL C.UTF-8
    // makes the tools print names such as "Überblick.txt" in UTF-8, which is how the output is
    // decoded.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // After 120 s the result stays at its defaults: exit code -1 with no output.
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which the tests reject before using it as the
    // previous backup.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BackupFileCreatorInterop : public testing::Test
{
protected:
    BackupFileCreatorInterop() { m_target = m_folder.path() + '/'; }

    QString Backup() const { return m_target + "Backup.kel"; }
    // Hidden is included so that temporary files starting with a dot are counted too.
    QStringList FolderFiles() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }

    fixtures::TemporaryPrefix m_prefix;
    QTemporaryDir m_folder;
    QString m_target;
    fixtures::ScopedRecording m_recording;
};

// The tree holds two files named Outlook.pst in different folders (both kept,
// under their sub-folders), a flat copy whose entry name differs only in case
// (dropped) and a file that vanishes once preparation is over.
TEST_F(BackupFileCreatorInterop, ABackupOfTheTreePassesThePeerToolsAndOurReader)
{
    CreatorRun::WriteTree();
    CreatorRun run;
    auto creator = run.MakeCreator(m_target, {});
    // Removing gone.pst on status 2 lets it vanish after planning, so it must show up in the
    // missing-files report.
    creator->OnStatusChange = [](TBackupFileProcessor &, quint8, quint8 status) {
        if (status == 2)
            QFile::remove(platform::HostPath("C:\\Users\\me\\Mail\\Archive\\2019\\gone.pst"));
    };
    creator->Execute();

    // 13 here, with one file gone, against 7 in the clean runs below.
    EXPECT_EQ(creator->GetStatus(), 13);
    // One block per missing file: host path, tab-indented relative path, tab-indented category
    // caption, then an empty line.
    EXPECT_EQ(creator->GetMissingFilesReport(),
              (QStringList{"C:\\Users\\me\\Mail\\Archive\\2019\\gone.pst", "\tMail\\Archive\\2019\\gone.pst",
                           "\tMail caption", ""}));
    EXPECT_TRUE(creator->MissingAfterZip().isEmpty());
    EXPECT_TRUE(creator->SizeMismatchFiles().isEmpty());
    EXPECT_TRUE(creator->BadCRCFiles().isEmpty());
    // Only the finished archive stays; no temporary file is left beside it.
    EXPECT_EQ(FolderFiles(), QStringList{"Backup.kel"});
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());

    const ToolResult unzip = RunTool("unzip", {"-t", Backup()});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output.toStdString();
    const ToolResult sevenZip = RunTool("7z", {"t", Backup()});
    EXPECT_EQ(sevenZip.exitCode, 0) << sevenZip.output.toStdString();

    testmodel::Log log;
    testmodel::BackupReader reader(log);
    ASSERT_TRUE(reader.Open(Backup()));
    EXPECT_EQ(reader.SourceAppName(), "Outlook");
    EXPECT_EQ(reader.UserComment(), "Wöchentlich \"vor\" dem Urlaub");
    EXPECT_EQ(reader.BackupAppVersion(), (TVersion{4, 1, 0, 7}));
    EXPECT_EQ(reader.Name(), "Work");
    const TFileInfoIni &description = reader.Structure()->ContentDescription();
    // The stored content description must match one rebuilt from the creator's own info and
    // categories.
    EXPECT_EQ(description.SaveToText(), BuildContentDescription(static_cast<const TBackupCreationInfo &>(
                                                                    *creator->ProcessingInfo())
                                                                    .BasicInfo,
                                                                static_cast<const TBackupCreationInfo &>(
                                                                    *creator->ProcessingInfo())
                                                                    .SourceProfile,
                                                                creator->CategoryInfos())
                                            .SaveToText());

    const ToolResult listing = RunTool("unzip", {"-Z1", Backup()});
    QStringList names = listing.output.split('\n', Qt::SkipEmptyParts);
    // Sorted because the archive's entry order is not what is checked; gone.pst and the
    // case-differing flat copy must be absent.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Mail/Archive/2019/old.pst", "Mail/Archive/OUTLOOK.PST", "Mail/Outlook.pst",
                                  "Notes/Überblick.txt"}));
}

TEST_F(BackupFileCreatorInterop, AnEncryptedBackupOpensOnlyWithItsPassword)
{
    CreatorRun::WriteTree();
    CreatorRun run;
    auto creator = run.MakeCreator(m_target, "Geheimnis 7");
    creator->Execute();
    ASSERT_EQ(creator->GetStatus(), 7);

    // The password with its space travels as one argument.
    const ToolResult right = RunTool("7z", {"t", "-pGeheimnis 7", Backup()});
    EXPECT_EQ(right.exitCode, 0) << right.output.toStdString();
    const ToolResult wrong = RunTool("7z", {"t", "-pfalsch", Backup()});
    EXPECT_NE(wrong.exitCode, 0);

    testmodel::Log log;
    testmodel::BackupReader reader(log);
    ASSERT_TRUE(reader.Open(Backup()));
    EXPECT_EQ(reader.UserComment(), "Wöchentlich \"vor\" dem Urlaub"); // the description stays readable
}

// A cancel half-way leaves the previous backup and no temporary file.
TEST_F(BackupFileCreatorInterop, ACanceledRunKeepsThePreviousBackupAndNoTemporaryFiles)
{
    CreatorRun::WriteTree();
    CreatorRun first;
    first.MakeCreator(m_target, {})->Execute();
    const QByteArray previous = ReadAll(Backup());
    ASSERT_FALSE(previous.isEmpty());

    // The second run backs up a different tree, so the equality check below shows that the first
    // archive survived.
    QFile::remove(platform::HostPath("C:\\Users\\me\\Notes\\Überblick.txt"));
    CreatorRun second;
    auto creator = second.MakeCreator(m_target, {});
    // Cancels from inside the progress callback once the run reaches old.pst, part-way through the
    // files.
    creator->OnFileProgress = [&creator](TBackupFileProcessor &, const QString &file, quint8, const QString &) {
        if (file.endsWith("old.pst"))
            creator->Cancel();
    };
    creator->Execute();

    // 9 is the status a canceled run reports here.
    EXPECT_EQ(creator->GetStatus(), 9);
    EXPECT_EQ(ReadAll(Backup()), previous);
    EXPECT_EQ(FolderFiles(), QStringList{"Backup.kel"});
    EXPECT_EQ(second.steps.filter("AfterBackup").size(), 3);
}

TEST_F(BackupFileCreatorInterop, AKilledRunLeavesThePreviousBackupAndTheNextRunNoTemporaryFile)
{
    // A 48 MiB tree keeps the child writing long enough for it to be killed part-way.
    CreatorRun::WriteTree(48 * 1024 * 1024);
    CreatorRun first;
    first.MakeCreator(m_target, {})->Execute();
    const QByteArray previous = ReadAll(Backup());
    ASSERT_FALSE(previous.isEmpty());

    QProcess child;
    child.start(SERRAVEL_CREATOR_CHILD, {m_target});
    ASSERT_TRUE(child.waitForStarted());
    bool writing = false;
    // Polls for up to 600 × 50 ms for the "status 2" line that the child prints from its
    // OnStatusChange.
    for (int wait = 0; wait < 600 && !writing && child.state() == QProcess::Running; ++wait) {
        child.waitForReadyRead(50);
        writing = child.readAllStandardOutput().contains("status 2") || writing;
        if (writing) {
            // Until the new archive has some bytes on disk.
            for (int grow = 0; grow < 200; ++grow) {
                qint64 written = 0;
                for (const QFileInfo &file : QDir(m_folder.path()).entryInfoList(QDir::Files | QDir::Hidden))
                    if (file.fileName() != "Backup.kel")
                        written += file.size();
                if (written > 100000)
                    break;
                QThread::msleep(10);
            }
        }
    }
    ASSERT_TRUE(writing) << "the child finished before it could be killed";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();
    // CrashExit shows that the kill, not the child's own finish, ended it.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child finished before it was killed";

    EXPECT_EQ(ReadAll(Backup()), previous);
    const ToolResult test = RunTool("unzip", {"-t", Backup()});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();

    // The next run removes what the killed one left.
    CreatorRun next;
    // Its run must clear the partial file left by the killed child, leaving only Backup.kel.
    next.MakeCreator(m_target, {})->Execute();
    EXPECT_EQ(FolderFiles(), QStringList{"Backup.kel"});
}

TEST_F(BackupFileCreatorInterop, AFileHeldByAnotherProgramAsksBeforeItIsZipped)
{
    CreatorRun::WriteTree();
    fixtures::FileHolder holder(platform::HostPath("C:\\Users\\me\\Mail\\Archive\\OUTLOOK.PST"));
    ASSERT_TRUE(holder.Holding());
    // Retry while it is still held, then Ignore: the file is zipped all the same.
    m_recording.recorder().answers = {{4, false}, {5, false}};
    CreatorRun run;
    auto creator = run.MakeCreator(m_target, {});
    creator->Execute();

    EXPECT_EQ(creator->GetStatus(), 7);
    // Dialog 10318 is shown once for each answer.
    EXPECT_EQ(m_recording.recorder().shownIds, (QList<int>{10318, 10318}));
    const QString text = m_recording.recorder().dialogs.value(0).text;
    EXPECT_TRUE(text.contains("C:\\Users\\me\\Mail\\Archive\\OUTLOOK.PST")) << text.toStdString();
    EXPECT_TRUE(text.contains("Mail caption")) << text.toStdString();
    EXPECT_TRUE(text.contains(creator->PlannedFiles()[0].Category->Profile().TargetApp().AppName()));
    EXPECT_EQ(RunTool("unzip", {"-t", Backup()}).exitCode, 0);
}

} // namespace
