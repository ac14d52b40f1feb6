/*
 * Gives each Outlook file category its identity and, before a backup, the folder and files it
 * covers. SetIdentity calls the shared Identify with an ID, a caption string number and an archive
 * folder, and may name a fixed file or masks. InitForBackup then fills m_folder, and for
 * single-file kinds m_fileName. After that it either lets the base InitForBackup collect the files
 * or fills m_files itself. Several InitForBackup methods read the m_masks or m_fileName that
 * SetIdentity set.
 */
#include "backup/outlook/OutlookFileCategories.h"

#include "backup/outlook/MapiValues.h"
#include "backup/outlook/OutlookProfile.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqRegistryFunctions.h"
#include "zip/ZipLib.h"

namespace {

// The archive folder shared by the single-file categories.
const QString UserData = QStringLiteral("UserData\\");

QString OutlookFolder()
{
    return GetAppDataFolder() + QStringLiteral("Microsoft\\Outlook\\");
}

QString LocalOutlookFolder()
{
    return GetLocalAppDataFolder() + QStringLiteral("Microsoft\\Outlook\\");
}

// The matching files of one folder, with or without its sub-folders.
QStringList FilesIn(const QString &folder, const QStringList &masks, bool recurse)
{
    // Only FindFilesToBackUp's argument order differs; recurse decides whether sub-folders are
    // searched.
    return FindFilesToBackUp(masks, folder, recurse);
}

} // namespace

template <class Kind>
void TOLFileCategory<Kind>::Identify(const QString &categoryID, int captionID, const QString &archiveFolder)
{
    this->m_categoryID = categoryID;
    this->m_caption = GlobalString(captionID);
    this->m_archiveFolder = archiveFolder;
    // Every Outlook file category targets the application-data folders.
    this->m_isTargetAppData = true;
}

// Identify is defined only here, so both bases used by the categories are instantiated for the
// linker.
template class TOLFileCategory<TSingleFileCategory>;
template class TOLFileCategory<TCSMFFileCategory>;

void TOLRSSFeeds::SetIdentity()
{
    Identify(QStringLiteral("OL_RSSFeeds"), 10020, UserData);
    // m_storeFileName is set by the categories whose file name comes from the profile or the
    // registry rather than being fixed.
    m_storeFileName = true;
}

void TOLRSSFeeds::InitForBackup()
{
    m_folder = LocalOutlookFolder();
    // Example: a profile named "Outlook" gives "Outlook.sharing.xml.obi" in the local Outlook
    // folder.
    m_fileName = Profile().Name() + QStringLiteral(".sharing.xml.obi");
    // Called last, once the folder and the file name are set.
    TSingleFileCategory::InitForBackup();
}

void TOLSenderSettings::SetIdentity()
{
    Identify(QStringLiteral("OL_SenderSettings"), 22019, UserData);
    m_storeFileName = true;
}

void TOLSenderSettings::InitForBackup()
{
    m_folder = OutlookFolder();
    m_fileName = Profile().Name() + QStringLiteral(".srs");
    TSingleFileCategory::InitForBackup();
}

void TOLNicknames::SetIdentity()
{
    Identify(QStringLiteral("OL_Nicknames"), 22016, UserData);
    m_storeFileName = true;
}

void TOLNicknames::InitForBackup()
{
    m_folder = OutlookFolder();
    m_fileName = Profile().Name() + QStringLiteral(".NK2");
    TSingleFileCategory::InitForBackup();
}

void TOLForms::SetIdentity()
{
    Identify(QStringLiteral("OL_Forms"), 22011, UserData);
    // The name is fixed at identity, so InitForBackup only has to set the folder.
    m_fileName = QStringLiteral("FRMCACHE.DAT");
}

void TOLForms::InitForBackup()
{
    m_folder = GetLocalAppDataFolder() + QStringLiteral("Microsoft\\Forms\\");
    TSingleFileCategory::InitForBackup();
}

void TOLMenuBarSettings::SetIdentity()
{
    Identify(QStringLiteral("OL_MenuBar"), 22021, UserData);
    m_fileName = QStringLiteral("outcmd.dat");
}

void TOLMenuBarSettings::InitForBackup()
{
    m_folder = OutlookFolder();
    TSingleFileCategory::InitForBackup();
}

void TOLOutlookBar::SetIdentity()
{
    Identify(QStringLiteral("OL_OutlookBar"), 22022, UserData);
    m_storeFileName = true;
}

void TOLOutlookBar::InitForBackup()
{
    m_folder = OutlookFolder();
    const QString profileKey = Profile().RegistryKey();
    const QString property = QStringLiteral("001e023d");
    // Each subkey of the profile key is a section. The first section whose property names an
    // existing file in the Outlook folder wins, and that file is added directly without the base
    // InitForBackup.
    for (const QString &section : RegGetKeyNames(HKEY_CURRENT_USER, profileKey)) {
        const QString sectionKey = profileKey + section + u'\\';
        if (!RegValueExists(HKEY_CURRENT_USER, sectionKey, property))
            continue;
        m_fileName = MapiAnsiValue(sectionKey, property);
        if (!m_fileName.isEmpty() && FileExistsQuiet(m_folder + m_fileName)) {
            m_files << m_folder + m_fileName;
            return;
        }
        // Cleared so that a rejected name is not left behind. When no section matches, m_fileName
        // stays empty and no file is added.
        m_fileName.clear();
    }
}

void TOLNavBar::SetIdentity()
{
    Identify(QStringLiteral("OL_NaviBar"), 22020, UserData);
    m_storeFileName = true;
}

void TOLNavBar::InitForBackup()
{
    m_folder = OutlookFolder();
    m_fileName = Profile().Name() + QStringLiteral(".xml");
    TSingleFileCategory::InitForBackup();
}

void TOLPrinterSettings::SetIdentity()
{
    Identify(QStringLiteral("OL_PrinterSettings"), 22014, UserData);
    m_fileName = QStringLiteral("OutlPrnt");
}

void TOLPrinterSettings::InitForBackup()
{
    m_folder = OutlookFolder();
    TSingleFileCategory::InitForBackup();
}

void TOLVBAProjects::SetIdentity()
{
    Identify(QStringLiteral("OL_VBAProjects"), 22013, QStringLiteral("VBA Projects\\"));
    m_fileName = QStringLiteral("VbaProject.OTM");
}

void TOLVBAProjects::InitForBackup()
{
    m_folder = OutlookFolder();
    TSingleFileCategory::InitForBackup();
}

void TOLOfflineAddressBook::SetIdentity()
{
    Identify(QStringLiteral("OL_OfflineAddressBook"), 22012, QStringLiteral("Offline Address Book\\"));
    m_masks = QStringList{QStringLiteral("*.oab")};
}

void TOLOfflineAddressBook::InitForBackup()
{
    m_folder = LocalOutlookFolder();
    // Only the folder itself is searched, not its sub-folders.
    m_files = FilesIn(m_folder, m_masks, false);
}

void TOLSignatures::SetIdentity()
{
    Identify(QStringLiteral("OL_Signatures"), 10021, QStringLiteral("Signatures\\"));
    m_masks = QStringList{QStringLiteral("*.htm"), QStringLiteral("*.rtf"), QStringLiteral("*.txt"),
                          QStringLiteral("*.xml"), QStringLiteral("*.thmx")};
}

void TOLSignatures::InitForBackup()
{
    const QString microsoft = GetAppDataFolder() + QStringLiteral("Microsoft\\");
    // Only an Outlook profile has an Office key; for any other profile, no named folder is read.
    const auto *outlook = dynamic_cast<const TOutlookProfile *>(&Profile());
    const QString officeKey = outlook ? outlook->OfficeKey() : QString();
    const QString named = officeKey.isEmpty() ? QString()
                                              : RegReadString(HKEY_CURRENT_USER, officeKey + QStringLiteral("Common\\General\\"),
                                                              QStringLiteral("Signatures"), QString());
    // An empty name would make the whole "Microsoft" folder the signatures folder.
    const QString defaultFolder = microsoft + QStringLiteral("Signatures\\");
    QStringList candidates;
    // Candidates in order of preference: the folder Office names, then "Signaturen", then
    // "Signatures".
    if (!named.isEmpty())
        candidates << microsoft + named + u'\\';
    candidates << microsoft + QStringLiteral("Signaturen\\") << defaultFolder;
    // When no candidate exists, m_folder stays on the named folder if Office gave one, else on the
    // default folder, and no files are collected.
    m_folder = named.isEmpty() ? defaultFolder : candidates.first();
    for (const QString &candidate : std::as_const(candidates))
        if (zip::DirectoryExists(candidate)) {
            m_folder = candidate;
            // The base collects the files of the first existing candidate only.
            TCSMFFileCategory::InitForBackup();
            return;
        }
}

void TOLTemplates::SetIdentity()
{
    Identify(QStringLiteral("OL_Templates"), 22015, QStringLiteral("Templates\\"));
    m_masks = QStringList{QStringLiteral("*.oft")};
}

void TOLTemplates::InitForBackup()
{
    m_folder = GetAppDataFolder() + QStringLiteral("Microsoft\\Templates\\");
    m_files = FilesIn(m_folder, m_masks, false);
}

void TOLDictionary::SetIdentity()
{
    Identify(QStringLiteral("OL_Dictionary"), 10036, QStringLiteral("Dictionary\\"));
}

void TOLDictionary::InitForBackup()
{
    m_folder = GetAppDataFolder() + QStringLiteral("Microsoft\\");
    // Proof gives only *.dic files, while UProof also gives *.lex files. m_folder is the parent of
    // both, so each file keeps its Proof or UProof folder in the archive.
    m_files = FilesIn(m_folder + QStringLiteral("Proof\\"), {QStringLiteral("*.dic")}, false)
              + FilesIn(m_folder + QStringLiteral("UProof\\"), {QStringLiteral("*.dic"), QStringLiteral("*.lex")}, false);
}

void TOLCorrectionLists::SetIdentity()
{
    Identify(QStringLiteral("OL_CorrectionLists"), 22025, QStringLiteral("Correction Lists\\"));
    m_masks = QStringList{QStringLiteral("*.acl"), QStringLiteral("*.pip")};
}

void TOLCorrectionLists::InitForBackup()
{
    m_folder = GetAppDataFolder() + QStringLiteral("Microsoft\\Office\\");
    // Only the Office folder itself is searched, for *.acl and *.pip files.
    m_files = FilesIn(m_folder, m_masks, false);
}

void TOLRibbons::SetIdentity()
{
    Identify(QStringLiteral("OL_Ribbons"), 22036, QStringLiteral("UserData\\Ribbons\\"));
    m_masks = QStringList{QStringLiteral("olk*.officeUI")};
}

void TOLRibbons::InitForBackup()
{
    m_folder = GetLocalAppDataFolder() + QStringLiteral("Microsoft\\Office\\");
    // The base collects the olk*.officeUI files of the local Office folder.
    TCSMFFileCategory::InitForBackup();
}
