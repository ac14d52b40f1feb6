/*
 * Runs six common data categories through a backup archive and back. While the sample machine is
 * in place, each category is built on the live profile: it lists its files, archive paths and
 * comments and records its category infos, and the file data is read into memory and written into
 * a backup file. On the empty twin, each category is built twice: once from the backup's profile
 * to restore, and once from the live profile as its system counterpart. The test writes every file
 * where the category says, reports it, and lets FinishRestore complete the work, which for the
 * registry categories means importing the .reg files.
 */
#include "../BackupArchive.h"
#include "../TestTargetModel.h"

#include "backup/BackupFileFormat.h"
#include "backup/categories/CommonDataCategories.h"
#include "fixtures/SampleMachine.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/Prefix.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace testmodel;
using Maker = std::function<std::unique_ptr<TBackupCategory>(TAppProfile &)>;

// Gives a factory, so the same category type can be made for the live profile and again for the
// backup's profile.
template <class Category>
Maker MakerOf()
{
    return [](TAppProfile &profile) { return TBackupCategory::Create<Category>(profile); };
}

const std::vector<Maker> &Makers()
{
    // Built once; the backup loop and the restore loop both go through the categories in this
    // order.
    static const std::vector<Maker> makers{MakerOf<TBCWindowsContacts>(),  MakerOf<TBCWindowsAddressBook>(),
                                           MakerOf<TBCWinCalendars>(),     MakerOf<TBCIEFavorites>(),
                                           MakerOf<TBCIECookieSettings>(), MakerOf<TBCIESiteSettings>()};
    return makers;
}

QByteArray ReadHostFile(const QString &windowsPath)
{
    QFile file(platform::HostPath(windowsPath));
    // A missing or unreadable file yields empty data, so its entry is still written, just with
    // nothing in it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CommonDataCategories : public testing::Test
{
protected:
    CommonDataCategories()
    {
        // Both members are assigned in the body; m_live is declared after m_application, so it is
        // destroyed first.
        m_application = TBackupTargetApplication::Create<TestApplication>(Machine{}, m_log);
        m_live = TAppProfile::Create<TestProfile>(*m_application, "1", "key", "", m_log);
    }

    QTemporaryDir m_folder;
    Log m_log;
    std::unique_ptr<TestApplication> m_application;
    std::unique_ptr<TestProfile> m_live;
};

TEST_F(CommonDataCategories, BackUpTheSampleMachineAndRestoreIntoItsEmptyTwin)
{
    std::map<QString, QString> archivePaths; // by source file
    std::vector<BackupEntry> entries;
    TFileInfoIni categoryInfos;
    QString profile;
    {
        fixtures::SampleMachine machine;
        profile = platform::UserProfileWindowsPath();
        for (const Maker &make : Makers()) {
            const auto category = make(*m_live);
            category->WriteCategoryInfos(categoryInfos);
            // The temp folder is set before GetFileList, because the registry categories export
            // their .reg files there, as the expected archive paths under profile\Temp show.
            category->SetBackupTempPath(GetTempFolder());
            for (const QString &file : category->GetFileList()) {
                const QString archivePath = category->GetArchivePath(file);
                QString comment;
                category->GetFileInfoText(file, comment);
                // The keys carry the category ID, so the expected map also shows which category
                // claimed each file.
                archivePaths[category->CategoryID() + ": " + file] = archivePath;
                // The data is read here, before CleanUpAfterBackup, which can remove the exported
                // temporary files.
                entries.push_back({archivePath, ReadHostFile(file), comment.toUtf8()});
            }
            category->CleanUpAfterBackup();
        }
    }
    const QString login = platform::LoginName();
    const QString favorites = profile + "\\Favorites\\";
    const QString appData = profile + "\\AppData\\Roaming\\";
    EXPECT_EQ(archivePaths,
              (std::map<QString, QString>{
                  {"Common_WinContacts: " + profile + "\\Contacts\\Jane Roe.contact", "Addresses\\Contacts\\Jane Roe.contact"},
                  {"Common_WinContacts: " + profile + "\\Contacts\\Family\\Max Roe.contact",
                   "Addresses\\Contacts\\Family\\Max Roe.contact"},
                  {"Common_WindowsAddressBook: " + appData + "Microsoft\\Address Book\\" + login + ".wab",
                   "Addresses\\Windows Address Book\\" + login + ".wab"},
                  {"Common_WinCalendars: " + profile + "\\AppData\\Local\\Microsoft\\Windows Calendar\\Calendars\\Home.ics",
                   "Calendars\\Home.ics"},
                  {"Common_IEFavorites: " + favorites + "Wine HQ.url", "Browser\\IE Favorites\\Wine HQ.url"},
                  {"Common_IEFavorites: " + favorites + "Links\\Example.url", "Browser\\IE Favorites\\Links\\Example.url"},
                  {"Common_IECookieSettings: " + profile + "\\Temp\\IECookieSettings.reg", "Registry\\IECookieSettings.reg"},
                  {"Common_IESiteSettings: " + profile + "\\Temp\\IESiteSettings.reg", "Registry\\IESiteSettings.reg"},
              }));
    // The address book category records its file name in the category infos. These infos go into
    // the backup's content description below, where the restoring side reads them.
    EXPECT_EQ(categoryInfos.ReadString(BackupFormat::CategoryInfos, "Common_WindowsAddressBook_FileName"),
              login + ".wab");

    // The empty twin becomes the machine the categories restore into.
    fixtures::SampleMachine empty(samplemachine::MachineKind::Empty);
    TBasicInfoComment info;
    info.SourceAppID = "Test";
    const QString file = m_folder.filePath("sample.kel");
    WriteBackup(file, entries,
                BuildContentDescription(info, {"Home", "1", "", true}, categoryInfos).SaveToText().toUtf8());
    BackupReader reader(m_log);
    ASSERT_TRUE(reader.Open(file));
    // The Windows form of the test folder, with a trailing backslash, serves as the restore temp
    // folder; the expected .reg targets are this folder plus the file name.
    const QString temp = platform::WindowsPath(m_folder.path()) + "\\";

    std::map<QString, QString> targets; // by archive path
    for (const Maker &make : Makers()) {
        const auto system = make(*m_live);
        const auto restoring = make(*reader.Profile());
        // The restoring category takes its target locations from the system category built on the
        // live profile.
        restoring->SetSystemCategory(*system);
        restoring->SetRestoreTempPath(temp);
        for (const QString &archivePath : restoring->GetFileList()) {
            QString target;
            restoring->GetSystemPath(archivePath, {}, target);
            targets[archivePath] = target;
            // The data comes from the in-memory entries, not from the archive. The ASSERT stops
            // the test if a category lists an archive path that was never backed up.
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const BackupEntry &each) { return each.path == archivePath; });
            ASSERT_NE(entry, entries.end());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(platform::HostPath(target)).path()));
            QFile out(platform::HostPath(target));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(entry->data);
            out.close();
            // Reporting the written file is what lets FinishRestore act on it; for the registry
            // categories that action is the import checked below.
            restoring->AddRestoredFile(target);
        }
        EXPECT_TRUE(restoring->FinishRestore()) << qPrintable(restoring->RestoreErrors().join('\n'));
    }
    // Most files return to where they were. The address book goes into a WAB-Restore folder under
    // Documents, and the .reg files go into the restore temp folder.
    EXPECT_EQ(targets,
              (std::map<QString, QString>{
                  {"Addresses\\Contacts\\Jane Roe.contact", profile + "\\Contacts\\Jane Roe.contact"},
                  {"Addresses\\Contacts\\Family\\Max Roe.contact", profile + "\\Contacts\\Family\\Max Roe.contact"},
                  {"Addresses\\Windows Address Book\\" + login + ".wab",
                   profile + "\\Documents\\WAB-Restore\\" + login + ".wab"},
                  {"Calendars\\Home.ics",
                   profile + "\\AppData\\Local\\Microsoft\\Windows Calendar\\Calendars\\Home.ics"},
                  {"Browser\\IE Favorites\\Wine HQ.url", favorites + "Wine HQ.url"},
                  {"Browser\\IE Favorites\\Links\\Example.url", favorites + "Links\\Example.url"},
                  {"Registry\\IECookieSettings.reg", temp + "IECookieSettings.reg"},
                  {"Registry\\IESiteSettings.reg", temp + "IESiteSettings.reg"},
              }));
    // These values can reach the empty twin only through the import of the restored .reg files.
    auto &store = platform::RegistryStore::Instance();
    const QString internet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";
    EXPECT_EQ(store.ReadValue(platform::RootKey::CurrentUser, internet + "P3P\\History\\example.com", ""),
              platform::RegistryValue::FromDword(1));
    EXPECT_EQ(store.ReadValue(platform::RootKey::CurrentUser, internet + "ZoneMap\\Domains\\example.com", "https"),
              platform::RegistryValue::FromDword(2));
}

} // namespace
