/*
 * Tests for the quick backup helpers: the QuickBackups folder under the AppData folder, the
 * numbering of new quick backup files, the listing of saved ones, and the text that lists missing
 * files. Save writes a parameter file with the details from Owner, and FindQuickBackups is given
 * the same owner to read them back.
 */
#include "app/backup/QuickBackups.h"
#include "fixtures/TemporaryPrefix.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

const QString AppData = QStringLiteral("C:\\users\\me\\AppData\\Serravel");

TParameterFileOwner Owner()
{
    return {TVersion::CreateFromText(QStringLiteral("1.0.0.0")), QStringLiteral("Outlook"), 3, QStringLiteral(".kep")};
}

void Save(const QString &path, const QString &quickBackupName)
{
    TBasicBackupInfo settings;
    settings.ProfileID = QStringLiteral("Outlook");
    settings.BackupFileName = QStringLiteral("Outlook");
    settings.QuickBackupName = quickBackupName;
    TParameterFile(Owner()).SaveToFile(path, settings, {}, TBoolArray{true, true, false});
}

TEST(QuickBackupsTest, NewQuickBackupsAreNumberedFromTwoOn)
{
    fixtures::TemporaryPrefix prefix;
    const QString folder = AppData + QStringLiteral("\\QuickBackups\\");
    // Given the AppData folder with a trailing backslash, the result is the QuickBackups
    // subfolder, ending in a backslash.
    EXPECT_EQ(QuickBackupFolder(AppData + u'\\'), folder);

    QStringList names;
    // Each path is saved before the next is asked for, so every call finds the earlier names
    // taken: first no number, then _2, then _3.
    for (int made = 0; made < 3; ++made) {
        const QString path = NewQuickBackupPath(AppData, QStringLiteral(".kep"));
        names << path.mid(folder.size());
        Save(path, QStringLiteral("Quick %1").arg(made));
    }
    EXPECT_EQ(names, (QStringList{"QuickBackup.kep", "QuickBackup_2.kep", "QuickBackup_3.kep"}));
}

TEST(QuickBackupsTest, OnlyNamedParameterFilesThatLoadAreListed)
{
    fixtures::TemporaryPrefix prefix;
    const QString folder = QuickBackupFolder(AppData);
    Save(folder + QStringLiteral("QuickBackup.kep"), QStringLiteral("Mails of Monday"));
    // A parameter file without a quick backup name is not listed.
    Save(folder + QStringLiteral("Nightly.kep"), QString());
    // This file does not load as a parameter file, so it is left out.
    prefix.WithFile(QStringLiteral("drive_c/users/me/AppData/Serravel/QuickBackups/Damaged.kep"), "\x06\x03no");

    const QList<TQuickBackupItem> items = FindQuickBackups(AppData, Owner());

    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().Name, QStringLiteral("Mails of Monday"));
    EXPECT_EQ(items.front().FilePath, folder + QStringLiteral("QuickBackup.kep"));
}

TEST(QuickBackupsTest, MissingFilesAreListedUpToFive)
{
    EXPECT_EQ(MissingFilesList({"C:\\a.pst", "C:\\b.pst"}), "C:\\a.pst\r\nC:\\b.pst");
    EXPECT_EQ(MissingFilesList({"1", "2", "3", "4", "5"}), "1\r\n2\r\n3\r\n4\r\n5");
    // Of seven names only the first five are joined with CR LF, and "..." stands for the rest.
    EXPECT_EQ(MissingFilesList({"1", "2", "3", "4", "5", "6", "7"}), "1\r\n2\r\n3\r\n4\r\n5\r\n...");
}

} // namespace
