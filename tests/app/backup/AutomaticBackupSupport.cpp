/*
 * Test helpers that write, read and edit parameter files for the Outlook sample profile. Each
 * helper creates its own TOutlookApplication and builds the file owner from it, with the program
 * version and the .kep extension. Files written here therefore load with the same owner in
 * LoadParameterFile.
 */
#include "AutomaticBackupSupport.h"

#include "backup/AppProfile.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookCategories.h"
#include "backup/outlook/OutlookApplication.h"

#include <gtest/gtest.h>

namespace autobackup {

namespace {

const QString DataFileCategoryID = QStringLiteral("OL_Datafiles");

TParameterFileOwner OwnerFor(const TBackupTargetApplication &outlook)
{
    return TParameterFileOwner::Of(outlook, TVersion::CreateFromText(QStringLiteral(SERRAVEL_VERSION)),
                                   QStringLiteral(".kep"));
}

} // namespace

// Recreates the named profile's categories and collects the data file paths from category 0, when
// that category is a TOLDataFiles. A missing profile records a test failure and returns an empty
// list.
QStringList DataFilesOf(const QString &profileName)
{
    const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>();
    for (const TProfileName &name : outlook->GetProfileNames()) {
        if (name.Name != profileName || !name.Profile)
            continue;
        name.Profile->RecreateCategories();
        QStringList files;
        if (const auto *category = dynamic_cast<const TOLDataFiles *>(name.Profile->GetCategory(0)))
            for (const TOLDataFile &dataFile : category->DataFiles())
                files << dataFile.Paths;
        return files;
    }
    ADD_FAILURE() << "no profile " << profileName.toStdString();
    return {};
}

QString WriteParameterFile(const QString &path, const QString &profileID, const QString &targetFolder,
                           const QString &backupFileName, QStringList dataFiles, const QString &quickBackupName)
{
    const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>();
    // An empty list falls back to the data files of the Outlook profile.
    if (dataFiles.isEmpty())
        dataFiles = DataFilesOf(QStringLiteral("Outlook"));
    TBasicBackupInfo settings;
    settings.ProfileID = profileID;
    settings.BackupFileName = backupFileName;
    settings.TargetFolder = targetFolder;
    settings.UserComment = QStringLiteral("Nightly");
    settings.QuickBackupName = quickBackupName;
    // One selection for category 0, the data files, holding the count and the paths.
    const TFileSelections selections{{0, DataFileCategoryID, int(dataFiles.size()), dataFiles}};
    TParameterFile file(OwnerFor(*outlook));
    // Every category is switched on. The returned path is the one the file records after saving.
    file.SaveToFile(path, settings, selections, TBoolArray(std::size_t(outlook->GetCategoryCount()), true));
    return file.FilePath();
}

TParameterFile LoadParameterFile(const QString &path)
{
    const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>();
    TParameterFile file(OwnerFor(*outlook));
    file.LoadFromFile(path, false);
    return file;
}

void SelectOnlyCategories(const QString &path, const QStringList &categoryIDs)
{
    TParameterFile file = LoadParameterFile(path);
    TBoolArray categories;
    // Rebuilds the category flags in OutlookCategoryID order, true only for listed IDs; settings
    // and file selections are saved unchanged.
    for (int index = 0; index < OutlookCategoryCount; ++index)
        categories.push_back(categoryIDs.contains(OutlookCategoryID(index)));
    file.SaveToFile(path, file.Settings(), file.FileSelections(), categories);
}

} // namespace autobackup
