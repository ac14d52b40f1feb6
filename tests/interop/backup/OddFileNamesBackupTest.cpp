// Files of the sample machine whose Linux names hold characters that Windows
// refuses and that wildcard patterns use. The creator backs each up under its
// own name; the peers list the names as they are.
#include "backup/outlook/OutlookBackup.h"
#include "interop/zip/PeerTools.h"

#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileCreator.h"
#include "backup/BackupFindings.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "fixtures/ScopedEnvironment.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "zip/ZipCrc32.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One odd file: the category that backs it up, its folder below the
// machine's user folders, its name and the archive path it must have.
struct OddFile
{
    const char *categoryID;
    QString folder;
    QString name;
    QString archivePath;
};

// "AD:" stands for the roaming application-data folder, "FAV:" for the favourites.
QString HostFolder(const QString &folder)
{
    QString windows = folder;
    windows.replace(QStringLiteral("AD:"), GetAppDataFolder()).replace(QStringLiteral("FAV:"), GetFavoritesFolder());
    return platform::HostPath(windows);
}

// Patterns would read each name as one of a set, any run or any character;
// "NotizA.oft" and "Notiz?.oft" are both what "Notiz*.oft" would match.
const std::vector<OddFile> OddFiles{
    {"OL_Templates", "AD:Microsoft\\Templates", "Notiz?.oft", "Templates\\Notiz?.oft"},
    {"OL_Templates", "AD:Microsoft\\Templates", "Notiz*.oft", "Templates\\Notiz*.oft"},
    {"OL_Templates", "AD:Microsoft\\Templates", "NotizA.oft", "Templates\\NotizA.oft"},
    {"OL_Templates", "AD:Microsoft\\Templates", "Akte <x>.oft", "Templates\\Akte <x>.oft"},
    {"OL_Templates", "AD:Microsoft\\Templates", "Akte [x].oft", "Templates\\Akte [x].oft"},
    {"OL_Signatures", "AD:Microsoft\\Signatures", "Gruß<Team>.htm", "Signatures\\Gruß<Team>.htm"},
    {"OL_Signatures", "AD:Microsoft\\Signatures", "Kurz?.txt", "Signatures\\Kurz?.txt"},
    {"OL_Signatures", "AD:Microsoft\\Signatures", "Büro[alt]*.rtf", "Signatures\\Büro[alt]*.rtf"},
    {"Common_IEFavorites", "FAV:", "Prüf<en>.url", "Browser\\IE Favorites\\Prüf<en>.url"},
    {"Common_IEFavorites", "FAV:", "Wer|Wo.url", "Browser\\IE Favorites\\Wer|Wo.url"},
    {"Common_IEFavorites", "FAV:Links", ">Start.url", "Browser\\IE Favorites\\Links\\>Start.url"},
    {"Common_IEFavorites", "FAV:Links", "[x]?.url", "Browser\\IE Favorites\\Links\\[x]?.url"},
};

// Distinct contents of distinct sizes, so a file stored under another's name shows.
QByteArray ContentOf(const OddFile &file)
{
    return (QStringLiteral("content of ") + file.name).toUtf8();
}

QString ZipName(const QString &archivePath)
{
    return QString(archivePath).replace(u'\\', u'/');
}

class OddFileNamesBackup : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const OddFile &file : OddFiles)
            WriteHostFile(HostFolder(file.folder) + u'/' + file.name, ContentOf(file));
    }

    static void WriteHostFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(content);
    }

    // Backs up the categories of the odd files from the default profile with both checks.
    std::unique_ptr<TBackupFileCreator> RunBackup()
    {
        m_outlook = outlooktest::FindOutlook();
        TAppProfile &profile =
            outlooktest::ProfileNamed(*m_outlook, QString::fromUtf16(samplemachine::DefaultProfile));
        auto info = std::make_unique<TBackupCreationInfo>();
        info->TargetFolder = AddTrailingBackslash(platform::WindowsPath(m_folder.path()));
        info->TempFolder = info->TargetFolder;
        info->FileName = QStringLiteral("Odd names.kel");
        info->BasicInfo = {m_outlook->AppName(), m_outlook->AppID(), m_outlook->Version(),
                           TVersion::CreateFromText(QStringLiteral("2.1.0.25")), QStringLiteral("Kel"),
                           GetWindowsVersion(), platform::Now(), QString()};
        info->SourceProfile = {profile.Name(), profile.ID(), profile.StoreRoot(), profile.IsDefault()};
        info->DoCRCCheck = true;
        info->DoCompleteCheck = true;
        for (int index = 0; index < profile.CategoryCount(); ++index) {
            TBackupCategory *category = profile.GetCategory(index);
            const bool selected = category && category->HasFiles()
                                  && std::any_of(OddFiles.begin(), OddFiles.end(), [&](const OddFile &file) {
                                         return category->CategoryID() == QLatin1String(file.categoryID);
                                     });
            info->Categories.push_back(selected ? category : nullptr);
        }
        auto creator = TBackupFileProcessor::CreateWithInfo<TBackupFileCreator>(std::move(info));
        creator->Execute();
        return creator;
    }

    QString Backup() const { return m_folder.filePath(QStringLiteral("Odd names.kel")); }

    fixtures::SampleMachine m_machine;
    // The peers print names beyond ASCII only in a UTF-8 locale.
    fixtures::ScopedEnvironment m_locale{"LC_ALL", QByteArray("C.UTF-8")};
    QTemporaryDir m_folder;
    fixtures::ScopedRecording m_recording;
    std::unique_ptr<TOutlookApplication> m_outlook;
};

TEST_F(OddFileNamesBackup, EachFileIsBackedUpUnderItsOwnNameAndThePeersListIt)
{
    const auto creator = RunBackup();

    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::Finished) << creator->GetMissingFilesReport().join(u'\n').toStdString();
    EXPECT_TRUE(m_recording.recorder().messages.isEmpty()) << m_recording.recorder().messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty());

    // Python's zipfile reads each entry by its exact name: size and CRC are those of its own file.
    std::map<QString, std::pair<qint64, quint32>> stored;
    for (const QJsonValue &entry : interop::PythonListing(Backup())[QStringLiteral("entries")].toArray()) {
        const QJsonObject fields = entry.toObject();
        stored[fields[QStringLiteral("name")].toString()] = {
            fields[QStringLiteral("size")].toInteger(), quint32(fields[QStringLiteral("crc")].toInteger())};
    }
    const QStringList unzipNames = QString::fromUtf8(interop::RunTool(
        QStringLiteral("."), QStringLiteral("unzip"), {QStringLiteral("-Z1"), Backup()})).split(u'\n');
    const QStringList sevenZipLines = QString::fromUtf8(interop::RunTool(
        QStringLiteral("."), QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), Backup()})).split(u'\n');
    for (const OddFile &file : OddFiles) {
        SCOPED_TRACE(file.archivePath.toStdString());
        const QString name = ZipName(file.archivePath);
        const QByteArray content = ContentOf(file);
        const auto entry = stored.find(name);
        ASSERT_NE(entry, stored.end());
        EXPECT_EQ(entry->second.first, content.size());
        EXPECT_EQ(entry->second.second,
                  zip::Crc32(0, {reinterpret_cast<const std::uint8_t *>(content.constData()), std::size_t(content.size())}));
        EXPECT_TRUE(unzipNames.contains(name));
        EXPECT_TRUE(sevenZipLines.contains(QStringLiteral("Path = ") + QString(file.archivePath).replace(u'\\', u'/')));
    }
}

// A backslash separates folders in every path of the program, and a name
// that is no UTF-8 has no form in a backup: such files of the signature
// folder are named under a heading of their own, each name shown so that it
// can be found, and left out. Dangling links whose names hold a line break
// or a control character are not found; the report shows those characters
// escaped, so that each name stays on its line. Everything else is backed up.
TEST_F(OddFileNamesBackup, NamesThatCannotBeStoredAndFilesNotFoundAreNamedVisibly)
{
    const QByteArray signatures = QFile::encodeName(HostFolder(QStringLiteral("AD:Microsoft\\Signatures"))) + '/';
    for (const QByteArray name : {QByteArray("back\\slash.txt"), QByteArray("Gr\xfc\xdf.htm")}) {
        const int file = ::open((signatures + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0) << name.constData();
        ::close(file);
    }
    for (const QByteArray name : {QByteArray("line\nbreak.txt"), QByteArray("Ang\x01" "ebot.txt")})
        ASSERT_EQ(::symlink("gone.txt", (signatures + name).constData()), 0) << name.constData();

    const auto creator = RunBackup();

    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::FinishedWithSkippedFiles);
    const QString folder = GetAppDataFolder() + QStringLiteral("Microsoft\\Signatures\\");
    EXPECT_EQ(creator->GetUnstorableFilesReport(),
              (QStringList{folder + "Gr\\xfc\\xdf.htm", "\tSignatures", "",
                           folder + "back\\\\slash.txt", "\tSignatures", ""}));
    EXPECT_EQ(creator->GetMissingFilesReport(),
              (QStringList{folder + "Ang\\x01ebot.txt", "\tSignatures\\Ang\\x01ebot.txt", "\tSignatures", "",
                           folder + "line\\nbreak.txt", "\tSignatures\\line\\nbreak.txt", "\tSignatures", ""}));
    EXPECT_TRUE(creator->MissingAfterZip().isEmpty());
    EXPECT_TRUE(creator->BadCRCFiles().isEmpty());
    const QString notFound = "File \"%1\" of the data category \"Signatures\" was not found.";
    const QString notStored =
        "File \"%1\" of the data category \"Signatures\" was not backed up: its name cannot be stored in a backup.";
    EXPECT_EQ(BackupFindings(*creator),
              (QStringList{notFound.arg(folder + "Ang\\x01ebot.txt"), notFound.arg(folder + "line\\nbreak.txt"),
                           notStored.arg(folder + "Gr\\xfc\\xdf.htm"), notStored.arg(folder + "back\\\\slash.txt")}));
    QStringList entries;
    for (const QJsonValue &entry : interop::PythonListing(Backup())[QStringLiteral("entries")].toArray())
        entries << entry.toObject()[QStringLiteral("name")].toString();
    for (const OddFile &file : OddFiles)
        EXPECT_TRUE(entries.contains(ZipName(file.archivePath))) << file.archivePath.toStdString();
    EXPECT_TRUE(entries.filter(QStringLiteral("slash")).isEmpty()) << entries.join(u'\n').toStdString();
}

// Linux can hold two names that differ only in letter case, a backup (and
// Windows) cannot: the first is backed up, the other is named as skipped and
// the run ends with a warning, never in silence.
TEST_F(OddFileNamesBackup, ANameThatDiffersOnlyInLetterCaseIsReportedAsSkipped)
{
    const QString signatures = HostFolder(QStringLiteral("AD:Microsoft\\Signatures"));
    const std::map<QString, QByteArray> twins{{QStringLiteral("Team.htm"), "lower case"},
                                              {QStringLiteral("TEAM.htm"), "UPPER"}};
    for (const auto &[name, content] : twins)
        WriteHostFile(signatures + u'/' + name, content);

    const auto creator = RunBackup();

    EXPECT_EQ(creator->GetStatus(), ProcessingStatus::FinishedWithSkippedFiles);
    QStringList entries;
    std::map<QString, qint64> twinSizes;
    for (const QJsonValue &entry : interop::PythonListing(Backup())[QStringLiteral("entries")].toArray()) {
        const QString name = entry.toObject()[QStringLiteral("name")].toString();
        entries << name;
        if (name.compare(QLatin1String("Signatures/Team.htm"), Qt::CaseInsensitive) == 0)
            twinSizes[name.section(u'/', -1)] = entry.toObject()[QStringLiteral("size")].toInteger();
    }
    ASSERT_EQ(twinSizes.size(), 1u) << entries.join(u'\n').toStdString();
    const auto &[storedName, storedSize] = *twinSizes.begin();
    EXPECT_EQ(storedSize, twins.at(storedName).size()) << "stored under the other file's name";
    const QString skipped = storedName == QLatin1String("Team.htm") ? QStringLiteral("TEAM.htm")
                                                                     : QStringLiteral("Team.htm");
    const QString folder = GetAppDataFolder() + QStringLiteral("Microsoft\\Signatures\\");
    EXPECT_EQ(BackupFindings(*creator),
              QStringList(QStringLiteral("File \"%1\" was skipped: another file of the backup has the same name.")
                              .arg(folder + skipped)));
    for (const OddFile &file : OddFiles)
        EXPECT_TRUE(entries.contains(ZipName(file.archivePath))) << file.archivePath.toStdString();
}

} // namespace
