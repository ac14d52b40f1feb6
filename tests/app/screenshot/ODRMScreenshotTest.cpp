/*
 * Screenshots the restore mapping table on an empty sample machine. It fills the table with five
 * sample backup data files and one file already present, shows it in a plain 640×400 window, and
 * sets the second row to no restoration through the keyboard before saving the picture. It then
 * opens the hint for the third backup file near the table and saves the hint's picture too.
 */
#include "ScreenshotSupport.h"

#include "app/restore/ODRMHint.h"
#include "app/restore/ODRMUnit.h"
#include "fixtures/SampleMachine.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TOLDataFile DataFile(quint8 type, const QString &systemPath, const QString &comment, bool isDefault = false)
{
    TOLDataFile dataFile;
    dataFile.FileType = type;
    dataFile.SystemPath = systemPath;
    // The display name is the part after the last backslash: C:\Mail\Archive 2011.pst becomes
    // Archive 2011.pst.
    dataFile.DisplayName = systemPath.section(QLatin1Char('\\'), -1);
    dataFile.Comment = comment;
    // 734003200 bytes is 700 × 1024 × 1024, matching the "700 MB" handed to the hint below.
    dataFile.Size = 734003200;
    dataFile.IsDefault = isDefault;
    return dataFile;
}

TEST(Screenshot, RestoreMappingTable)
{
    const fixtures::SampleMachine machine(samplemachine::MachineKind::Empty);
    const TOLDataFileArray backup = {
        DataFile(TOLDataFile::PersonalFolders, "C:\\Mail\\Outlook.pst", "Personal Folders", true),
        DataFile(TOLDataFile::PersonalFolders, "C:\\Mail\\Archive 2011.pst", "Archive Folders"),
        DataFile(TOLDataFile::PersonalFolders, "D:\\Old\\Projects and customers of the old office.pst", "Projects"),
        DataFile(TOLDataFile::OfflineFolders, "D:\\Exchange\\john.doe@example.com.ost", "Mailbox - John Doe"),
        DataFile(TOLDataFile::Database, "D:\\BCM\\MSSmallBusiness.mdf + .ldf", "BCM Datenbank")};
    TOLDataFileArray existing = {
        DataFile(TOLDataFile::PersonalFolders, "C:\\Mail\\Outlook.pst", "Personal Folders", true)};
    // The file already present is shown under a display name of its own rather than its file name.
    existing[0].DisplayName = QStringLiteral("Personal Folders");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Restore mapping"));
    window.resize(640, 400);
    TODRM table(&window);
    // The table fills the whole window, so the window's picture is the table's.
    table.setGeometry(0, 0, 640, 400);
    table.SetData(backup, existing, QStringLiteral("C:\\users\\john\\Documents\\Outlook Files\\"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The archive is left out: its row keeps its columns.
    auto *archiveAction = table.findChild<QWidget *>(QStringLiteral("DatafileSelectorGroup1"))
                              ->findChild<QWidget *>(QStringLiteral("DatafileSelector1"))
                              ->findChild<QComboBox *>(QStringLiteral("RestoreActionCB"));
    archiveAction->setFocus();
    // Home selects the combo box's first entry, which the next line expects to be no restoration.
    QTest::keyClick(archiveAction, Qt::Key_Home);
    ASSERT_EQ(archiveAction->currentText(), "No restoration");
    const QImage shot = Screenshot(window);
    SaveArtefact(shot, QStringLiteral("restore-mapping-table.png"));
    // The picture's pixel size is the window's size scaled by its device pixel ratio.
    EXPECT_EQ(shot.size(), window.size() * window.devicePixelRatio());

    TODRMHint hint(LoadODRMTexts(), backup[2].SystemPath, QStringLiteral("700 MB"), backup[2].Comment);
    hint.ShowAtMouse(window.mapToGlobal(QPoint(20, 120)));
    // The 200 ms wait lets the hint appear and paint before its form is grabbed.
    QTest::qWait(200);
    SaveArtefact(hint.Form().grab().toImage(), QStringLiteral("restore-mapping-hint.png"));
}

} // namespace
