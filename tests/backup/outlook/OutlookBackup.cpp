/*
 * Test helpers that run the engine's own category and loader code. FindOutlook and ProfileNamed
 * give a profile of the current prefix with freshly built categories. WriteProfileBackup passes
 * chosen categories to testmodel::WriteBackup, together with each file's archive path and comment
 * and the categories' description values. OutlookBackupReader reopens such an archive.
 * RestoreIntoProfile pairs each reader category with the target's category of the same index and
 * then runs TBackupFileLoader.
 */
#include "OutlookBackup.h"

#include "../BackupArchive.h"

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileLoader.h"
#include "backup/BackupProcessingInfo.h"
#include "backup/outlook/OutlookProfile.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace outlooktest {

std::unique_ptr<TOutlookApplication> FindOutlook()
{
    return TBackupTargetApplication::Create<TOutlookApplication>();
}

TAppProfile &ProfileNamed(TOutlookApplication &outlook, const QString &name)
{
    for (int i = 0; i < outlook.Profiles().GetCount(); ++i) {
        TAppProfile &profile = outlook.Profiles().GetProfile(i);
        if (profile.Name() == name) {
            // Categories are rebuilt on every lookup, so they match the prefix as it stands at
            // this call.
            profile.RecreateCategories();
            return profile;
        }
    }
    // A reference cannot be empty, so a missing name throws instead of returning, and the test
    // fails with this text.
    throw std::runtime_error("no profile " + name.toStdString());
}

std::map<int, QStringList> WriteProfileBackup(TAppProfile &profile, const QList<int> &indices, const QString &file,
                                              const QString &appVersion)
{
    std::map<int, QStringList> written;
    std::vector<testmodel::BackupEntry> entries;
    TFileInfoIni categoryInfos;
    for (int index : indices) {
        TBackupCategory &category = *profile.GetCategory(index);
        // Every category adds its description values to this one shared ini. The ini becomes the
        // archive's content description.
        category.WriteCategoryInfos(categoryInfos);
        // The entry is created even when a category yields no files, so every requested index
        // appears in the result.
        QStringList &paths = written[index];
        category.SetBackupTempPath(GetTempFolder());
        for (const QString &source : category.GetFileList()) {
            QFile data(platform::HostPath(source));
            // An unreadable file fails the test but still gets an entry, with empty data, because
            // readAll on an unopened QFile returns nothing.
            EXPECT_TRUE(data.open(QIODevice::ReadOnly)) << source.toStdString();
            QString comment;
            category.GetFileInfoText(source, comment);
            paths << category.GetArchivePath(source);
            // paths.last() is the archive path just appended, so the entry name and the returned
            // list always agree.
            entries.push_back({paths.last(), data.readAll(), comment.toUtf8()});
        }
        category.CleanUpAfterBackup();
    }
    TBasicInfoComment info;
    info.SourceAppID = QStringLiteral("Outlook");
    info.SourceAppVersion = TVersion::CreateFromText(appVersion);
    testmodel::WriteBackup(file, entries,
                           BuildContentDescription(info, {profile.Name(), profile.ID(), QString(), profile.IsDefault()},
                                                   categoryInfos)
                               .SaveToText()
                               .toUtf8());
    return written;
}

QStringList RestoreIntoProfile(TBackupFileReader &reader, TAppProfile &target, const QList<int> &indices,
                               const QString &tempFolder)
{
    auto info = std::make_unique<TBackupRestoreInfo>();
    // Categories get the Windows form of the folder, while the info fields below keep the host
    // path as passed.
    const QString windowsTemp = platform::WindowsPath(tempFolder);
    for (int index : indices) {
        TBackupCategory *restored = reader.Profile()->GetCategory(index);
        restored->SetSystemCategory(*target.GetCategory(index));
        restored->SetRestoreTempPath(windowsTemp);
        info->Categories.push_back(restored);
    }
    info->TargetProfile = &target;
    info->BackupReader = &reader;
    info->TempFolder = tempFolder;
    info->TargetFolder = tempFolder;
    const auto loader = TBackupFileProcessor::CreateWithInfo<TBackupFileLoader>(std::move(info));
    loader->Execute();
    // On failure the message lists the files the loader reported.
    EXPECT_EQ(loader->GetStatus(), ProcessingStatus::Finished)
        << loader->SizeMismatchFiles().join(u'\n').toStdString();
    return loader->SizeMismatchFiles();
}

void OutlookBackupReader::CreateProfile()
{
    auto profile = TAppProfile::CreateFromReader<TOutlookProfile>(*this);
    // Categories are built before the profile is handed over, so Profile()->GetCategory finds
    // them.
    profile->RecreateCategories();
    SetProfile(std::move(profile));
}

} // namespace outlooktest
