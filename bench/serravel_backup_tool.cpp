// Backs up an Outlook profile of the current Wine prefix (WINEPREFIX) with
// the backup engine, as an automatic backup does: every category that holds
// data, ZIP level 1 unless given, followed by the CRC test of the backup
// (and the completeness test, as the wizard's defaults have it, when asked).
// Prints the seconds the run took, on the clock and of processor time
// (every thread's). For the whole-backup and wizard lines of
// the benchmark.
//
//   serravel_backup_tool [--zlib-only] [--complete-check] [-N] [-P password] PROFILE TARGETFOLDER
//
// With --open it only opens a backup file as the restore wizard and the
// viewer do and prints the reader's error state and the folders of its
// content tree, for the benchmark's line of wide content trees.
//
//   serravel_backup_tool --open FILE

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileCreator.h"
#include "backup/BackupFileStructure.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "backup/outlook/OutlookApplication.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "zip/ZipCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <ctime>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: serravel_backup_tool [--zlib-only] [--complete-check] [-0..-9] [-P password] PROFILE "
                         "TARGETFOLDER\n");
    return 2;
}

TAppProfile *ProfileNamed(TOutlookApplication &outlook, const QString &name)
{
    for (int i = 0; i < outlook.Profiles().GetCount(); ++i) {
        TAppProfile &profile = outlook.Profiles().GetProfile(i);
        if (profile.Name() == name) {
            profile.RecreateCategories();
            return &profile;
        }
    }
    return nullptr;
}

int Backup(const QStringList &arguments)
{
    int level = 1;
    QString password;
    bool completeCheck = false;
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--zlib-only"))
            zip::UseIsal(false);
        else if (argument == QLatin1String("--complete-check"))
            completeCheck = true;
        else if (argument == QLatin1String("-P") && i + 1 < arguments.size())
            password = arguments[++i];
        else if (argument.size() == 2 && argument[0] == QLatin1Char('-') && argument[1].isDigit())
            level = argument[1].digitValue();
        else
            rest.append(argument);
    }
    if (rest.size() != 2)
        return Usage();
    const auto outlook = TBackupTargetApplication::Create<TOutlookApplication>();
    TAppProfile *profile = ProfileNamed(*outlook, rest[0]);
    if (!profile) {
        std::fprintf(stderr, "no profile %s\n", qPrintable(rest[0]));
        return 1;
    }

    auto info = std::make_unique<TBackupCreationInfo>();
    info->TargetFolder = AddTrailingBackslash(platform::WindowsPath(rest[1]));
    info->TempFolder = info->TargetFolder;
    info->FileName = QStringLiteral("Outlook ") + DateTimeStamp() + QStringLiteral(".kel");
    info->Password = password;
    info->CompressionLevel = static_cast<quint8>(level);
    info->BasicInfo = {outlook->AppName(), outlook->AppID(), outlook->Version(),
                       TVersion::CreateFromText(QStringLiteral("2.1.0.25")), QStringLiteral("Kel"),
                       GetWindowsVersion(), platform::Now(), QStringLiteral("Benchmark")};
    info->SourceProfile = {profile->Name(), profile->ID(), profile->StoreRoot(), profile->IsDefault()};
    info->DoCRCCheck = true;
    info->DoCompleteCheck = completeCheck;
    for (int index = 0; index < profile->CategoryCount(); ++index) {
        TBackupCategory *category = profile->GetCategory(index);
        info->Categories.push_back(category && category->HasFiles() ? category : nullptr);
    }
    auto creator = TBackupFileProcessor::CreateWithInfo<TBackupFileCreator>(std::move(info));
    QElapsedTimer run;
    run.start();
    const std::clock_t cpuStart = std::clock();
    creator->Execute();
    const double seconds = double(run.nsecsElapsed()) / 1e9;
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const quint8 status = creator->GetStatus();
    std::printf("status %d, %lld files with a bad CRC\nrun seconds %.3f\nrun cpu seconds %.3f\n", status,
                static_cast<long long>(creator->BadCRCFiles().size()), seconds, cpuSeconds);
    return status == ProcessingStatus::Finished && creator->BadCRCFiles().isEmpty() ? 0 : 1;
}

int Open(const QString &file)
{
    TOLBackupFileReader reader;
    reader.Open(file);
    const TBackupFileStructure *tree = reader.Structure();
    std::printf("error state %d, %lld folders\n", reader.ErrorState(),
                tree ? static_cast<long long>(tree->GetSubDirectories(QString(), true, true).size()) : 0LL);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--open"))
        return Open(arguments[1]);
    return Backup(arguments);
}
