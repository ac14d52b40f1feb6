/*
 * Gives the Windows contacts, address book, calendars, favorites and two browser registry-settings
 * categories their identities, and gathers their files or keys. SetIdentity sets each category's
 * ID, caption, archive folder and source folder. The Init methods fill the file list or registry
 * keys, either from this computer or from the backup's structure. The address book's restore
 * target is confined by ConfineRestoreTarget to the roots that RestoreRoots lists.
 */
#include "backup/categories/CommonDataCategories.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupFileStructure.h"
#include "backup/categories/RestoreConfinement.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "zip/ZipLib.h"

namespace {

// Both registry categories archive into this folder and are told apart by m_regFileName.
const QString RegistryFolder = QStringLiteral("Registry\\");
const QString ContactsFolder = QStringLiteral("%UserProfile%\\Contacts\\");
const QString CalendarsFolder =
    QStringLiteral("%UserProfile%\\AppData\\Local\\Microsoft\\Windows Calendar\\Calendars\\");
const QString CookieSettingsKey =
    QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\P3P\\");
const QString SiteSettingsKey =
    QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\");
const QString AddressBookKey = QStringLiteral("\\Software\\Microsoft\\WAB\\WAB4\\Wab File Name\\");

// ExpandPathPlaceholders changes its argument in place, so a copy is expanded and returned.
QString Expanded(QString path)
{
    ExpandPathPlaceholders(path);
    return path;
}

QString AddressBookRestoreFolder()
{
    // The folder name is appended with no separator of its own, so it relies on
    // GetMyDocumentsFolder ending with a backslash.
    return GetMyDocumentsFolder() + QStringLiteral("WAB-Restore\\");
}

} // namespace

void TBCWindowsContacts::SetIdentity()
{
    // The base identity comes first, so the fields set after it replace the base's values.
    TCSMFFileCategory::SetIdentity();
    m_categoryID = QStringLiteral("Common_WinContacts");
    m_caption = GlobalString(10029);
    m_archiveFolder = QStringLiteral("Addresses\\Contacts\\");
    m_folder = Expanded(ContactsFolder);
    m_masks = QStringList{QStringLiteral("*.contact")};
}

void TBCWindowsAddressBook::SetIdentity()
{
    m_categoryID = QStringLiteral("Common_WindowsAddressBook");
    m_caption = GlobalString(10025);
    m_archiveFolder = QStringLiteral("Addresses\\Windows Address Book\\");
    m_storeFileName = true;
}

void TBCWindowsAddressBook::InitForBackup()
{
    // The registry value holds the full path of the address book. When the value is missing, the
    // file name and folder come out empty.
    const QString file = RegReadString(HKEY_CURRENT_USER, AddressBookKey, QString(), QString());
    m_fileName = zip::ExtractFileName(file);
    m_folder = ExtractFilePath(file);
    TSingleFileCategory::InitForBackup();
}

QStringList TBCWindowsAddressBook::RestoreRoots() const
{
    // GetSystemPath always picks a target inside one of these two folders, and
    // ConfineRestoreTarget checks the target against this same list.
    return {SystemFileCategory().Folder(), AddressBookRestoreFolder()};
}

void TBCWindowsAddressBook::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    // For example, when the system category has no folder, an archived "x.wab" goes to
    // "WAB-Restore\x.wab" in the documents folder.
    const QString name = zip::ExtractFileName(archivePath);
    const QString folder = SystemFileCategory().Folder();
    QString wanted = AddTrailingBackslash(folder) + name;
    // Only an existing address book is replaced; otherwise the file is put aside.
    if (folder.isEmpty() || !FileExistsQuiet(wanted))
        wanted = AddressBookRestoreFolder() + name;
    target = ConfineRestoreTarget(wanted, RestoreRoots(), m_caption);
}

void TBCWinCalendars::SetIdentity()
{
    m_categoryID = QStringLiteral("Common_WinCalendars");
    m_caption = GlobalString(10041);
    m_archiveFolder = QStringLiteral("Calendars\\");
    m_folder = Expanded(CalendarsFolder);
}

void TBCWinCalendars::InitForBackup()
{
    // A computer without the calendars folder backs up no calendar files.
    if (zip::DirectoryExists(m_folder))
        m_files = FindFiles(m_folder, QStringLiteral("*.ics"), true, 1, false);
}

void TBCWinCalendars::InitForRestore()
{
    // Without a reader or a structure, the file list is left as it was.
    if (const TBackupFileReader *reader = Profile().Reader(); reader && reader->Structure())
        m_files = reader->Structure()->GetFiles(m_archiveFolder, false);
}

void TBCIEFavorites::SetIdentity()
{
    TCSMFFileCategory::SetIdentity();
    m_categoryID = QStringLiteral("Common_IEFavorites");
    m_caption = GlobalString(10002);
    m_archiveFolder = QStringLiteral("Browser\\IE Favorites\\");
    m_lockCheck = false;
    m_folder = GetFavoritesFolder();
    m_masks = QStringList{QStringLiteral("*.url")};
}

TRegistryKeys TIESettingsCategory::RestoreKeys() const
{
    TRegistryKeys keys;
    // The restore allows exactly the key that the backup stores.
    keys.Add(HKEY_CURRENT_USER, SettingsKey());
    return keys;
}

void TIESettingsCategory::InitForBackup()
{
    // A key is listed only when it exists, so a computer without it backs up no registry data.
    if (RegKeyExists(HKEY_CURRENT_USER, SettingsKey()))
        m_registryKeys.Add(HKEY_CURRENT_USER, SettingsKey());
}

void TBCIECookieSettings::SetIdentity()
{
    m_categoryID = QStringLiteral("Common_IECookieSettings");
    m_caption = GlobalString(10007);
    m_archiveFolder = RegistryFolder;
    m_regFileName = QStringLiteral("IECookieSettings.reg");
}

QString TBCIECookieSettings::SettingsKey() const
{
    // Each subclass supplies its own key, which both InitForBackup and RestoreKeys use.
    return CookieSettingsKey;
}

void TBCIESiteSettings::SetIdentity()
{
    m_categoryID = QStringLiteral("Common_IESiteSettings");
    m_caption = GlobalString(10008);
    m_archiveFolder = RegistryFolder;
    m_regFileName = QStringLiteral("IESiteSettings.reg");
}

QString TBCIESiteSettings::SettingsKey() const
{
    return SiteSettingsKey;
}
