/*
 * Tests the generic category kinds through small categories defined here: a folder scanned with
 * masks, one named file, a given selection of files, several numbered stores, and a set of
 * registry keys. The fixture provides a temporary prefix and helpers that make folders and files
 * on its drive C. It also provides OpenBackup, which writes a backup file of given entries and
 * opens it so that restoring categories can be built from its profile. Each test pairs a live
 * category built on the live profile with a restoring category built from a backup and given the
 * live one as its system category. It then checks file lists, archive paths, target paths and
 * restore reports.
 */
#include "../BackupArchive.h"
#include "../TestTargetModel.h"

#include "backup/BackupFileFormat.h"
#include "backup/categories/ZqCommonBackupCategories.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/FileInfoIni.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using namespace testmodel;
using platform::RegistryValue;
using platform::RootKey;

// Small categories of each kind, set up as a concrete category would.

class FolderFiles final : public TCSMFFileCategory
{
public:
    FolderFiles(ConstructionKey key, TAppProfile &profile, QString folder)
        : TCSMFFileCategory(key, profile), m_source(std::move(folder))
    {
    }

protected:
    // The base identity is set first and then overridden; m_excludeMasks keeps "*.tmp" out, which
    // the mask test relies on.
    void SetIdentity() override
    {
        TCSMFFileCategory::SetIdentity();
        m_categoryID = "Test_Folder";
        m_caption = "Folder files";
        m_archiveFolder = "Contacts\\";
        m_folder = m_source;
        m_excludeMasks = QStringList{"*.tmp"};
    }

private:
    QString m_source;
};

class OneFile final : public TSingleFileCategory
{
public:
    OneFile(ConstructionKey key, TAppProfile &profile, QString folder, QString fileName)
        : TSingleFileCategory(key, profile), m_source(std::move(folder)), m_name(std::move(fileName))
    {
    }

protected:
    void SetIdentity() override
    {
        m_categoryID = "Test_Single";
        m_caption = "One file";
        m_archiveFolder = "Single\\";
        m_folder = m_source;
        m_fileName = m_name;
        // m_storeFileName makes WriteCategoryInfos record the file name under
        // "Test_Single_FileName"; the restoring category reads the name back from the backup's
        // category infos.
        m_storeFileName = true;
    }

private:
    QString m_source;
    QString m_name;
};

class ChosenFiles final : public TSelectionFileCategory
{
public:
    ChosenFiles(ConstructionKey key, TAppProfile &profile, QStringList files)
        : TSelectionFileCategory(key, profile), m_given(std::move(files))
    {
    }

protected:
    // Both modes use the same given list, so the test can compare the selection against a Files
    // list that stays unchanged.
    void InitForBackup() override { m_files = m_given; }
    void InitForRestore() override { m_files = m_given; }

private:
    QStringList m_given;
};

class StoreFiles final : public TMSMFFilesCategory
{
public:
    StoreFiles(ConstructionKey key, TAppProfile &profile, QStringList storePaths)
        : TMSMFFilesCategory(key, profile), m_paths(std::move(storePaths))
    {
    }

protected:
    void SetIdentity() override
    {
        m_categoryID = "Test_Stores";
        m_caption = "Store files";
        m_archiveFolder = "Notes\\";
    }
    // Each path becomes a recursive store, in the order given, before the base InitForBackup runs;
    // the store numbers in the archive follow this order.
    void InitForBackup() override
    {
        for (const QString &path : m_paths)
            AddStore(path).Recursive = true;
        TMSMFFilesCategory::InitForBackup();
    }

private:
    QStringList m_paths;
};

const QString TestKey = "Software\\Serravel Test\\Settings";

class KeyFiles final : public TBasicRegistryCategory
{
public:
    using TBasicRegistryCategory::TBasicRegistryCategory;

    // The keys a restore may write; the refusal test shows that a sibling key whose name only
    // begins like this one ("SettingsX") is not covered.
    TRegistryKeys RestoreKeys() const override
    {
        TRegistryKeys keys;
        keys.Add(HKEY_CURRENT_USER, "\\" + TestKey + "\\");
        return keys;
    }

protected:
    void SetIdentity() override
    {
        m_categoryID = "Test_Keys";
        m_caption = "Test keys";
        m_archiveFolder = "Registry\\";
        m_regFileName = "TestKeys.reg";
    }
    void InitForBackup() override
    {
        // The key is backed up only if it exists, so a prefix without it gives a category with no
        // files.
        if (RegKeyExists(HKEY_CURRENT_USER, "\\" + TestKey))
            m_registryKeys.Add(HKEY_CURRENT_USER, "\\" + TestKey + "\\");
    }
};

// Builds the INI comment stored with a backup entry from a map of section, then name, then value.
QByteArray EntryComment(const std::map<QString, std::map<QString, QString>> &sections)
{
    TFileInfoIni comment;
    for (const auto &[section, values] : sections)
        for (const auto &[name, value] : values)
            comment.WriteString(section, name, value, true);
    return comment.SaveToText().toUtf8();
}

QString Utf16Text(const QByteArray &bytes)
{
    // Skips the two-byte byte order mark and reads the rest as UTF-16 code units; the caller
    // checks first that the mark is there.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

QByteArray Utf16File(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    // Copies QString's UTF-16 code units after the mark, as they lie in memory.
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

class GenericKinds : public testing::Test
{
protected:
    GenericKinds()
    {
        m_application = TBackupTargetApplication::Create<TestApplication>(Machine{}, m_log);
        m_live = TAppProfile::Create<TestProfile>(*m_application, "1", "key", "", m_log);
    }

    // A Windows path on drive C: of the prefix, made as a folder.
    QString Folder(const QString &relative)
    {
        // The returned Windows path uses backslashes and ends in one: "Notes/Home" gives
        // "C:\Notes\Home\".
        EXPECT_TRUE(QDir().mkpath(m_prefix.HostPath("drive_c/" + relative)));
        return "C:\\" + QString(relative).replace('/', '\\') + "\\";
    }

    void File(const QString &relative, const QByteArray &data = "data")
    {
        m_prefix.WithFile("drive_c/" + relative, data);
    }

    // Opens a backup of the entries; its profile describes the backup.
    TAppProfile &OpenBackup(const std::vector<BackupEntry> &entries, const TFileInfoIni &categoryInfos = {})
    {
        TBasicInfoComment info;
        info.SourceAppID = "Test";
        info.SourceAppVersion = TVersion::CreateFromText("14.0.0.1");
        // Numbering the file by the count of readers so far gives each call its own backup file.
        const QString file = m_backups.filePath(QString("backup%1.kel").arg(m_readers.size()));
        WriteBackup(file, entries,
                    BuildContentDescription(info, {"Home", "1", "", true}, categoryInfos).SaveToText().toUtf8());
        // The reader is kept for the whole test, because the returned profile is reached through
        // it and must outlive the categories built on it.
        m_readers.push_back(std::make_unique<BackupReader>(m_log));
        EXPECT_TRUE(m_readers.back()->Open(file));
        return *m_readers.back()->Profile();
    }

    static QString SystemPathOf(const TBackupCategory &category, const QString &archivePath)
    {
        QString target;
        try {
            category.GetSystemPath(archivePath, {}, target);
        } catch (const Exception &error) {
            // A refused target comes back as text, so a map of targets can show refusals beside
            // ordinary paths.
            return "refused: " + error.Message();
        }
        return target;
    }

    // Declared first, so this prefix is current for everything built later and is removed last.
    fixtures::TemporaryPrefix m_prefix;
    QTemporaryDir m_backups;
    Log m_log;
    std::unique_ptr<TestApplication> m_application;
    std::unique_ptr<TestProfile> m_live;
    std::vector<std::unique_ptr<BackupReader>> m_readers;
};

// The empty category reports no files, whether it is built on the live profile or on a backup that
// has entries.
TEST_F(GenericKinds, EmptyCategoryHasNoFilesInEitherMode)
{
    const auto live = TBackupCategory::Create<TEmptyCategory>(*m_live);
    EXPECT_EQ(live->CategoryID(), "Zq_EmptyCategory");
    EXPECT_EQ(live->Caption(), "EmptyCategory");
    EXPECT_FALSE(live->HasFiles());
    const auto restoring = TBackupCategory::Create<TEmptyCategory>(OpenBackup({{"Any\\x.txt", "x"}}));
    EXPECT_FALSE(restoring->HasFiles());
}

TEST_F(GenericKinds, MaskCategoryKeepsTheFolderStructureIntoTheArchiveAndBack)
{
    const QString source = Folder("Data");
    File("Data/x.txt");
    File("Data/Sub/y.txt");
    File("Data/Sub/Deeper/z.contact");
    File("Data/Sub/scratch.tmp");
    // The archive path is "Contacts\" plus the path below the source folder, so C:\Data\Sub\y.txt
    // becomes Contacts\Sub\y.txt; scratch.tmp is dropped by the mask.
    const auto live = TBackupCategory::Create<FolderFiles>(*m_live, source);

    std::map<QString, QString> archivePaths;
    for (const QString &file : live->Files())
        archivePaths[file] = live->GetArchivePath(file);
    EXPECT_EQ(archivePaths, (std::map<QString, QString>{{"C:\\Data\\x.txt", "Contacts\\x.txt"},
                                                        {"C:\\Data\\Sub\\y.txt", "Contacts\\Sub\\y.txt"},
                                                        {"C:\\Data\\Sub\\Deeper\\z.contact",
                                                         "Contacts\\Sub\\Deeper\\z.contact"}}));

    // A folder that does not exist gives no files rather than an error.
    const auto missing = TBackupCategory::Create<FolderFiles>(*m_live, "C:\\Nowhere\\");
    EXPECT_FALSE(missing->HasFiles());

    const QString targetFolder = Folder("Target");
    const auto system = TBackupCategory::Create<FolderFiles>(*m_live, targetFolder);
    const auto restoring = TBackupCategory::Create<FolderFiles>(
        OpenBackup({{"Contacts\\x.txt", "x"}, {"Contacts\\Sub\\y.txt", "y"}, {"Other\\w.txt", "w"}}), source);
    restoring->SetSystemCategory(*system);
    // The restore path comes from the system category's folder, not from the source folder the
    // restoring category was built with.
    EXPECT_EQ(restoring->RestorePath(), targetFolder);
    std::map<QString, QString> targets;
    for (const QString &file : restoring->Files())
        targets[file] = SystemPathOf(*restoring, file);
    EXPECT_EQ(targets, (std::map<QString, QString>{{"Contacts\\x.txt", "C:\\Target\\x.txt"},
                                                   {"Contacts\\Sub\\y.txt", "C:\\Target\\Sub\\y.txt"}}));
}

TEST_F(GenericKinds, SingleFileCategoryFindsItsNameInTheBackupAndReturnsIntoTheTargetFolder)
{
    File("Book/Main.wab");
    const auto live = TBackupCategory::Create<OneFile>(*m_live, "C:\\Book\\", "Main.wab");
    ASSERT_EQ(live->Files(), QStringList{"C:\\Book\\Main.wab"});
    EXPECT_EQ(live->GetArchivePath("C:\\Book\\Main.wab"), "Single\\Main.wab");
    TFileInfoIni description;
    live->WriteCategoryInfos(description);
    EXPECT_EQ(description.ReadString(BackupFormat::CategoryInfos, "Test_Single_FileName"), "Main.wab");

    EXPECT_FALSE(TBackupCategory::Create<OneFile>(*m_live, "C:\\Book\\", "Other.wab")->HasFiles());

    // The system folder has no trailing backslash, yet the target still joins it with one: "C:\New
    // Book" and "Main.wab" give "C:\New Book\Main.wab".
    const auto system = TBackupCategory::Create<OneFile>(*m_live, "C:\\New Book", "");
    const auto named = TBackupCategory::Create<OneFile>(OpenBackup({{"Single\\Main.wab", "w"}}, description), "", "");
    EXPECT_EQ(named->FileName(), "Main.wab");
    ASSERT_EQ(named->Files(), QStringList{"Single\\Main.wab"});
    named->SetSystemCategory(*system);
    EXPECT_EQ(SystemPathOf(*named, "Single\\Main.wab"), "C:\\New Book\\Main.wab");

    // Without its name in the category infos, the restoring category cannot tell which file is its
    // own, so it lists none.
    const auto unnamed = TBackupCategory::Create<OneFile>(OpenBackup({{"Single\\Main.wab", "w"}}), "", "");
    EXPECT_FALSE(unnamed->HasFiles());
}

TEST_F(GenericKinds, SelectionNarrowsTheFileListInTheOrderOfTheFiles)
{
    const QStringList all{"C:\\a", "C:\\b", "C:\\c", "C:\\d", "C:\\e"};
    const auto category = TBackupCategory::Create<ChosenFiles>(*m_live, all);
    ISelectableFiles *selectable = category->QueryInterface<ISelectableFiles>();
    ASSERT_NE(selectable, nullptr);

    struct Case
    {
        std::optional<QStringList> selection;
        QStringList expected;
    };
    // No selection gives every file, and an empty selection gives none. "C:\D" and "c:\b" match
    // regardless of case and come back in the file list's order and spelling.
    const std::vector<Case> cases{{std::nullopt, all}, {QStringList{}, {}}, {QStringList{"C:\\D", "c:\\b"}, {"C:\\b", "C:\\d"}}};
    for (const Case &entry : cases) {
        category->SetSelection(entry.selection ? &*entry.selection : nullptr);
        EXPECT_EQ(selectable->GetSelectedFiles(), entry.expected);
    }
    // Selecting files leaves the full Files list unchanged.
    EXPECT_EQ(category->Files(), all);
}

TEST_F(GenericKinds, StoresGoIntoNumberedFoldersAndBackToTheirOriginalPlaces)
{
    const QString first = Folder("Notes/Home");
    const QString second = Folder("Notes/Work");
    const QString third = Folder("Notes/Old");
    File("Notes/Home/a.one");
    File("Notes/Work/Plan/b.one");
    File("Notes/Old/c.one");
    const auto live = TBackupCategory::Create<StoreFiles>(*m_live, QStringList{first, second, third});
    std::map<QString, QString> archivePaths;
    for (const QString &file : live->Files())
        archivePaths[file] = live->GetArchivePath(file);
    // Stores are numbered from 0 in the order given, and the path below each store folder is kept.
    EXPECT_EQ(archivePaths, (std::map<QString, QString>{{"C:\\Notes\\Home\\a.one", "Notes\\Store 0\\a.one"},
                                                        {"C:\\Notes\\Work\\Plan\\b.one", "Notes\\Store 1\\Plan\\b.one"},
                                                        {"C:\\Notes\\Old\\c.one", "Notes\\Store 2\\c.one"}}));
    QString comment;
    live->GetFileInfoText("C:\\Notes\\Work\\Plan\\b.one", comment);
    const TFileInfoIni parsed = TFileInfoIni::CreateFromText(comment);
    EXPECT_EQ(parsed.ReadString("BasicInfos", "CategoryID"), "Test_Stores");
    EXPECT_EQ(parsed.ReadString("MSMFFilesInfos", "OriginalPath"), second);
    // OriginalPath records the store folder, and the folder name stays empty here.
    EXPECT_EQ(parsed.ReadString("MSMFFilesInfos", "OriginalFolderName"), "");

    // The same folder twice: its files are written under the first store.
    const auto twice = TBackupCategory::Create<StoreFiles>(*m_live, QStringList{first, first});
    EXPECT_EQ(twice->GetArchivePath("C:\\Notes\\Home\\a.one"), "Notes\\Store 0\\a.one");
}

// A store goes back to its recorded folder where a restore may write, else
// into a folder of its name in the restore folder, and the report says so.
TEST_F(GenericKinds, StoresReturnToTheirRecordedFoldersOrIntoTheRestoreFolder)
{
    const QString home = Folder("Notes/Home");
    const auto store = [](const QString &originalPath, const QString &folderName = "x") {
        return EntryComment({{"BasicInfos", {{"CategoryID", "Test_Stores"}}},
                             {"MSMFFilesInfos", {{"OriginalPath", originalPath}, {"OriginalFolderName", folderName}}}});
    };
    // Store 0 points to a folder that exists, Store 1 to the Windows folder, Store 2 climbs out of
    // home into the Windows folder, and Store 3 is on drive Z:. Store 4 is a bare folder entry
    // without a comment, and Store 5 has a folder name that climbs upward.
    TAppProfile &backup = OpenBackup({{"Notes\\Store 0\\Plan\\a.one", "a", store(home)},
                                      {"Notes\\Store 1\\b.one", "b", store("C:\\Windows\\")},
                                      {"Notes\\Store 2\\c.one", "c", store(home + "..\\..\\Windows\\")},
                                      {"Notes\\Store 3\\d.one", "d", store("Z:\\tmp\\")},
                                      {"Notes\\Store 4\\", ""},
                                      {"Notes\\Store 5\\Sub\\e.one", "e", store("C:\\Program Files\\", "..\\..")}});
    const auto system = TBackupCategory::Create<StoreFiles>(*m_live, QStringList{home});
    const auto restoring = TBackupCategory::Create<StoreFiles>(backup, QStringList{});
    restoring->SetSystemCategory(*system);
    restoring->SetRestorePath(Folder("Restore"));
    // Store 4 has neither a file nor a comment, so only five stores are read from the backup.
    ASSERT_EQ(restoring->Stores().size(), 5u);
    EXPECT_EQ(restoring->Stores()[0]->OriginalPath, home);

    // BeforeRestore is called before any target is asked for, as the loader does it.
    restoring->BeforeRestore();
    std::map<QString, QString> targets;
    for (const QString &file : restoring->Files())
        targets[file] = SystemPathOf(*restoring, file);
    // A redirected store goes into a folder named after its OriginalFolderName in the restore
    // folder, with " (2)" and " (3)" for repeats. Store 5's "..\.." is not used, and the store's
    // own folder name takes its place.
    EXPECT_EQ(targets,
              (std::map<QString, QString>{{"Notes\\Store 0\\Plan\\a.one", "C:\\Notes\\Home\\Plan\\a.one"},
                                          {"Notes\\Store 1\\b.one", "C:\\Restore\\x\\b.one"},
                                          {"Notes\\Store 2\\c.one", "C:\\Restore\\x (2)\\c.one"},
                                          {"Notes\\Store 3\\d.one", "C:\\Restore\\x (3)\\d.one"},
                                          {"Notes\\Store 5\\Sub\\e.one", "C:\\Restore\\Store 5\\Sub\\e.one"}}));
    const QString redirected = "The files saved from \"%1\" in the data category \"Store files\" were restored to "
                               "\"%2\" instead: a restore writes only to the drives of this Windows installation, "
                               "outside the Windows folder, the program folders and the host's root drive.";
    // Every redirection is reported, so FinishRestore returns false although each file got a
    // target.
    EXPECT_FALSE(restoring->FinishRestore());
    EXPECT_EQ(restoring->RestoreErrors(),
              (QStringList{redirected.arg("C:\\Windows\\", "C:\\Restore\\x\\"),
                           redirected.arg(home + "..\\..\\Windows\\", "C:\\Restore\\x (2)\\"),
                           redirected.arg("Z:\\tmp\\", "C:\\Restore\\x (3)\\"),
                           redirected.arg("C:\\Program Files\\", "C:\\Restore\\Store 5\\")}));
}

class RegistryKinds : public GenericKinds
{
protected:
    // Restores the .reg text through a category of a backup into this
    // prefix, as the loader would after extracting it.
    std::unique_ptr<KeyFiles> Restore(const QByteArray &regFile, bool &finished)
    {
        // Does what the loader would: writes the .reg file to the category's target in the restore
        // temp folder, reports it, and lets FinishRestore import it, with finished receiving the
        // result.
        const auto system = TBackupCategory::Create<KeyFiles>(*m_live);
        auto restoring = TBackupCategory::Create<KeyFiles>(OpenBackup({{"Registry\\TestKeys.reg", regFile}}));
        restoring->SetSystemCategory(*system);
        restoring->SetRestoreTempPath(Folder("Temp/Restore"));
        EXPECT_TRUE(restoring->HasFiles());
        QString target;
        restoring->GetSystemPath("Registry\\TestKeys.reg", {}, target);
        EXPECT_EQ(target, "C:\\Temp\\Restore\\TestKeys.reg");
        QFile file(platform::HostPath(target));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(regFile);
        file.close();
        restoring->AddRestoredFile(target);
        finished = restoring->FinishRestore();
        return restoring;
    }

    static std::optional<RegistryValue> Read(RootKey root, const QString &key, const QString &name)
    {
        return platform::RegistryStore::Instance().ReadValue(root, key, name);
    }
};

TEST_F(RegistryKinds, ExportsOneVersion5FileAndImportsItIntoAnotherMachine)
{
    QByteArray exported;
    {
        // The values exist only in this inner prefix; after the block, m_prefix is current again
        // without them.
        fixtures::TemporaryPrefix source;
        source.WithValue(RootKey::CurrentUser, TestKey, "Name", RegistryValue::FromString("Zoë"))
            .WithValue(RootKey::CurrentUser, TestKey + "\\Deeper", "Count", RegistryValue::FromDword(7));
        const auto live = TBackupCategory::Create<KeyFiles>(*m_live);
        ASSERT_TRUE(live->HasFiles());
        // GetFileList writes the export into the temp folder, so the temp path is set first;
        // CleanUpAfterBackup then removes the export.
        live->SetBackupTempPath(GetTempFolder());
        const QStringList files = live->GetFileList();
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(live->GetArchivePath(files.first()), "Registry\\TestKeys.reg");
        QFile file(platform::HostPath(files.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        exported = file.readAll();
        file.close();
        live->CleanUpAfterBackup();
        EXPECT_FALSE(QFile::exists(platform::HostPath(files.first())));
    }
    // The export is UTF-16 with a byte order mark and the version 5 header.
    ASSERT_TRUE(exported.startsWith("\xFF\xFE"));
    EXPECT_TRUE(Utf16Text(exported).startsWith("Windows Registry Editor Version 5.00\r\n"));

    // Back on m_prefix the key does not exist, so there is nothing to back up.
    const auto unkeyed = TBackupCategory::Create<KeyFiles>(*m_live);
    EXPECT_FALSE(unkeyed->HasFiles());
    EXPECT_TRUE(unkeyed->GetFileList().isEmpty());

    bool finished = false;
    const auto restoring = Restore(exported, finished);
    EXPECT_TRUE(finished) << qPrintable(restoring->RestoreErrors().join('\n'));
    EXPECT_EQ(Read(RootKey::CurrentUser, TestKey, "Name"), RegistryValue::FromString("Zoë"));
    EXPECT_EQ(Read(RootKey::CurrentUser, TestKey + "\\Deeper", "Count"), RegistryValue::FromDword(7));
    // After a successful import, the .reg file is removed from the temp folder.
    EXPECT_FALSE(QFile::exists(m_prefix.HostPath("drive_c/Temp/Restore/TestKeys.reg")));
}

TEST_F(RegistryKinds, ImportsNoKeyOutsideItsOwnAndSaysWhichItRefused)
{
    const QString runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    m_prefix.WithValue(RootKey::CurrentUser, "Software\\Keep", "Value", RegistryValue::FromString("kept"));
    // One key inside TestKey and four outside it: another root, the Run key, a sibling whose name
    // starts like TestKey, and the deletion of an unrelated key.
    const QString hostile = "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\" + TestKey + "]\r\n\"Name\"=\"good\"\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Evil]\r\n\"Owned\"=dword:00000001\r\n\r\n"
                            "[HKEY_CURRENT_USER\\" + runKey + "]\r\n\"Start\"=\"C:\\\\evil.exe\"\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Serravel Test\\SettingsX]\r\n\"Near\"=\"miss\"\r\n\r\n"
                            "[-HKEY_CURRENT_USER\\Software\\Keep]\r\n\r\n";
    bool finished = true;
    const auto restoring = Restore(Utf16File(hostile), finished);

    EXPECT_FALSE(finished);
    // Only the key inside TestKey is written; the deletion is refused as well, so Software\Keep
    // keeps its value.
    EXPECT_EQ(Read(RootKey::CurrentUser, TestKey, "Name"), RegistryValue::FromString("good"));
    EXPECT_FALSE(Read(RootKey::LocalMachine, "Software\\Evil", "Owned"));
    EXPECT_FALSE(Read(RootKey::CurrentUser, runKey, "Start"));
    EXPECT_FALSE(Read(RootKey::CurrentUser, "Software\\Serravel Test\\SettingsX", "Near"));
    EXPECT_EQ(Read(RootKey::CurrentUser, "Software\\Keep", "Value"), RegistryValue::FromString("kept"));
    const QString refusal = "The registry key \"%1\" in the backup of the data category \"Test keys\" was not "
                            "imported: it lies outside the keys of that category.";
    // One refusal for each key, in the order the keys appear in the file, and the category counts
    // as failed.
    EXPECT_EQ(restoring->RestoreErrors(),
              (QStringList{refusal.arg("HKEY_LOCAL_MACHINE\\Software\\Evil"),
                           refusal.arg("HKEY_CURRENT_USER\\" + runKey),
                           refusal.arg("HKEY_CURRENT_USER\\Software\\Serravel Test\\SettingsX"),
                           refusal.arg("HKEY_CURRENT_USER\\Software\\Keep")}));
}

TEST_F(RegistryKinds, AFileThatCannotBeImportedStaysOnDiskAndFailsTheCategory)
{
    bool finished = true;
    // Text that is no registry file fails the import; the report names the file, which stays in
    // the temp folder.
    const auto restoring = Restore("this is no registry file", finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(restoring->RestoreErrors(), QStringList{"C:\\Temp\\Restore\\TestKeys.reg"});
    EXPECT_TRUE(QFile::exists(m_prefix.HostPath("drive_c/Temp/Restore/TestKeys.reg")));
}

} // namespace
