/*
 * Runs Outlook profile backups on one sample machine and restores them into the empty profile of
 * another, then checks where OneNote notebooks and Outlook data files end up on disk. Each test
 * writes files and registry values on a source machine with a MachineWriter and writes the backup
 * to a .kel file. The source machine goes out of scope before the empty target machine is built.
 * The first test restores through RestoreIntoProfile with one decision per data file. The second
 * runs a TBackupFileLoader and reads the report it keeps of notebooks moved to another folder.
 */
#include "OutlookBackup.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileLoader.h"
#include "backup/BackupProcessingInfo.h"
#include "backup/outlook/OLDataFiles.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "samplemachine/MachineWriter.h"
#include "samplemachine/SampleMachine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace outlooktest;
using platform::RootKey;

// Category positions in the profile, shared by WriteProfileBackup, GetCategory and
// RestoreIntoProfile.
constexpr int DataFilesIndex = 0;
constexpr int OneNoteIndex = 28;

// Ends in a backslash so file names can be appended directly; chopped(1) drops it where the
// registry value needs the bare folder.
const QString Notebook = QStringLiteral("D:\\Notizen\\Team\\");
// The same name as the default profile's data file on C:.
const QString DataFile = QStringLiteral("D:\\Mail\\Outlook.pst");

// Gives the current prefix a drive D:, as Wine maps a second disk.
void AddDataDrive(fixtures::SampleMachine &machine)
{
    // A fatal assertion in a helper returns only from the helper, so the calling test goes on even
    // if the drive could not be made.
    ASSERT_TRUE(QDir().mkpath(machine.Prefix().HostPath(QStringLiteral("drive_d"))));
    // A relative target, resolved from dosdevices, so d: leads to the current prefix's drive_d.
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_d"), machine.Prefix().HostPath(QStringLiteral("dosdevices/d:"))));
}

QByteArray ReadFile(const QString &windowsPath)
{
    QFile file(platform::HostPath(windowsPath));
    // A missing file yields a marker instead of an empty array, so a file that was never written
    // cannot pass a comparison with empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Notebooks and data files kept on a second drive go back to their places
// on a machine that has that drive, next to the ones on C:.
TEST(DataDriveRestore, NotebooksAndDataFilesOnDReturnToTheirPlaces)
{
    QTemporaryDir folder;
    const QString backup = folder.filePath(QStringLiteral("outlook.kel"));
    {
        fixtures::SampleMachine source;
        AddDataDrive(source);
        samplemachine::MachineWriter writer;
        ASSERT_TRUE(writer.File(Notebook + QStringLiteral("Allgemein.one"), "section Allgemein"));
        ASSERT_TRUE(writer.File(Notebook + QStringLiteral("Open Notebook.onetoc2"), "notebook Team"));
        // Registers the notebook folder under the name Team, without its trailing backslash.
        writer.String(RootKey::CurrentUser, QString::fromUtf16(samplemachine::Office2010Key) + QStringLiteral("\\OneNote\\OpenNotebooks"),
                      QStringLiteral("Team"), Notebook.chopped(1));
        ASSERT_TRUE(writer.File(DataFile, "personal folders on D:"));
        // The binary value holds the data file's path as UTF-16LE bytes followed by a two-byte
        // zero terminator.
        writer.Binary(RootKey::CurrentUser,
                      QString::fromUtf16(samplemachine::ProfilesKey) + QStringLiteral("\\Outlook\\d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0"),
                      QStringLiteral("001f6700"), platform::Utf16LeBytes(DataFile) + QByteArray(2, '\0'));
        // The written files and values must be committed before the backup reads the machine.
        ASSERT_TRUE(writer.Commit());
        const auto outlook = FindOutlook();
        // Only the data file and OneNote categories go into the backup.
        WriteProfileBackup(ProfileNamed(*outlook, QString::fromUtf16(samplemachine::DefaultProfile)),
                           {DataFilesIndex, OneNoteIndex}, backup);
    }

    fixtures::SampleMachine target(samplemachine::MachineKind::Empty);
    // Drive links belong to a prefix, so the target machine needs D: added again before anything
    // can be restored there.
    AddDataDrive(target);
    const auto outlook = FindOutlook();
    TAppProfile &home = ProfileNamed(*outlook, QString::fromUtf16(samplemachine::EmptyProfile));
    OutlookBackupReader reader;
    ASSERT_TRUE(reader.Open(backup));
    // A reference dynamic_cast throws std::bad_cast if category 0 is not a TOLDataFiles.
    auto &dataFiles = dynamic_cast<TOLDataFiles &>(*reader.Profile()->GetCategory(DataFilesIndex));
    TOlDataFileRestoreInfos decisions;
    QStringList recorded;
    // Every data file is unzipped back to its recorded SystemPath. The decisions hold pointers
    // into dataFiles' list, which must not change before the restore. Database entries are left
    // out of the list of paths checked at the end.
    for (const TOLDataFile &dataFile : dataFiles.DataFiles()) {
        decisions.push_back({raUnzip, &dataFile, dataFile.SystemPath});
        if (dataFile.FileType != TOLDataFile::Database)
            recorded << dataFile.SystemPath;
    }
    dataFiles.SetRestoreInfos(decisions);
    // On failure the message lists every recorded path.
    ASSERT_TRUE(recorded.contains(DataFile)) << recorded.join(u'\n').toStdString();
    QTemporaryDir temp;
    const QStringList report = RestoreIntoProfile(reader, home, {DataFilesIndex, OneNoteIndex}, temp.path());

    // An empty report means no file was moved elsewhere or left unrestored.
    EXPECT_TRUE(report.isEmpty()) << report.join(u'\n').toStdString();
    EXPECT_EQ(ReadFile(Notebook + QStringLiteral("Allgemein.one")), "section Allgemein");
    EXPECT_EQ(ReadFile(Notebook + QStringLiteral("Open Notebook.onetoc2")), "notebook Team");
    // The sample machine's own notebook in Documents must also arrive, so notebooks on D: restore
    // next to those on C:.
    EXPECT_EQ(ReadFile(GetMyDocumentsFolder() + QStringLiteral("OneNote Notebooks\\Work Notes\\Projects\\Plan.one")),
              "Serravel sample machine: OneNote section Plan\r\n");
    EXPECT_EQ(ReadFile(DataFile), "personal folders on D:");
    // The data file on D: has the same name as the default one on C:, so both must exist for
    // neither to have replaced the other.
    for (const QString &path : recorded)
        EXPECT_TRUE(QFile::exists(platform::HostPath(path))) << path.toStdString();
}

// Notebooks recorded in the Windows folder or on the host's root drive go
// into Documents\OneNote Notebooks instead, and the report says so.
TEST(DataDriveRestore, NotebooksRecordedWhereARestoreMayNotWriteGoToTheDocumentsFolder)
{
    QTemporaryDir folder;
    QTemporaryDir host;
    const QString backup = folder.filePath(QStringLiteral("outlook.kel"));
    const QString system = QStringLiteral("C:\\windows\\system32\\Evil\\");
    // A host folder seen through its Windows path, so the notebook is recorded on the drive that
    // reaches the host.
    const QString onHost = platform::WindowsPath(host.path()) + QStringLiteral("\\Host\\");
    {
        fixtures::SampleMachine source;
        samplemachine::MachineWriter writer;
        const QString notebooks = QString::fromUtf16(samplemachine::Office2010Key) + QStringLiteral("\\OneNote\\OpenNotebooks");
        ASSERT_TRUE(writer.File(system + QStringLiteral("Evil.one"), "into the system folder"));
        ASSERT_TRUE(writer.File(onHost + QStringLiteral("Host.one"), "onto the host"));
        writer.String(RootKey::CurrentUser, notebooks, QStringLiteral("Evil"), system);
        writer.String(RootKey::CurrentUser, notebooks, QStringLiteral("Host"), onHost);
        ASSERT_TRUE(writer.Commit());
        const auto outlook = FindOutlook();
        WriteProfileBackup(ProfileNamed(*outlook, QString::fromUtf16(samplemachine::DefaultProfile)), {OneNoteIndex},
                           backup);
    }
    // The host copy is removed after the backup, so the last check can tell whether the restore
    // wrote onto the host.
    QFile::remove(platform::HostPath(onHost + QStringLiteral("Host.one")));

    fixtures::SampleMachine target(samplemachine::MachineKind::Empty);
    const QDir systemFolder(target.Prefix().HostPath(QStringLiteral("drive_c/windows/system32")));
    // A listing of system32 taken before the restore, compared with the one taken afterwards to
    // show that nothing was added there.
    const QStringList systemFiles = systemFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const auto outlook = FindOutlook();
    TAppProfile &home = ProfileNamed(*outlook, QString::fromUtf16(samplemachine::EmptyProfile));
    OutlookBackupReader reader;
    ASSERT_TRUE(reader.Open(backup));
    auto info = std::make_unique<TBackupRestoreInfo>();
    TBackupCategory &notebooks = *reader.Profile()->GetCategory(OneNoteIndex);
    // Pairs the backup's category with the target profile's matching category before loading.
    notebooks.SetSystemCategory(*home.GetCategory(OneNoteIndex));
    info->Categories.push_back(&notebooks);
    info->TargetProfile = &home;
    info->BackupReader = &reader;
    info->TempFolder = folder.path();
    info->TargetFolder = folder.path();
    // Takes ownership of info; after the move only loader holds it.
    const auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
    loader->Execute();

    const QString documents = GetMyDocumentsFolder() + QStringLiteral("OneNote Notebooks\\");
    // The redirections leave the loader in FinishedWithErrors even though every notebook is
    // written.
    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::FinishedWithErrors);
    EXPECT_EQ(ReadFile(documents + QStringLiteral("Evil\\Evil.one")), "into the system folder");
    EXPECT_EQ(ReadFile(documents + QStringLiteral("Host\\Host.one")), "onto the host");
    // The target's own default notebook comes from the sample machine and is expected alongside
    // the redirected ones.
    EXPECT_EQ(ReadFile(documents + QStringLiteral("Personal\\General.one")), "Serravel sample machine: OneNote section General\r\n");
    // The messages about redirected folders are taken from SizeMismatchFiles.
    const QString report = loader->SizeMismatchFiles().join(u'\n');
    // Each recorded folder must be reported with the folder it went to, Evil or Host below
    // Documents\OneNote Notebooks, ending in a backslash.
    for (const auto &[recorded, restored] : {std::pair{system, QStringLiteral("Evil")}, std::pair{onHost, QStringLiteral("Host")}})
        EXPECT_TRUE(report.contains(QStringLiteral("The files saved from \"%1\" in the data category \"OneNote Notebooks\" were "
                                                   "restored to \"%2\" instead")
                                        .arg(recorded, documents + restored + u'\\')))
            << report.toStdString();
    // Comparing the listings shows that nothing was written into system32.
    EXPECT_EQ(systemFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), systemFiles);
    EXPECT_FALSE(QFile::exists(host.filePath(QStringLiteral("Host/Host.one"))));
}

} // namespace
