/*
 * Builds a sample Windows machine in the current Wine prefix. It writes a version-stamped
 * placeholder executable with its app-path entries, per-user settings, several MAPI profiles with
 * data-file sections and accounts, and placeholder files at the paths those settings name. The
 * public entry points go through Build, which ensures the prefix exists and creates one
 * MachineWriter. It then runs LetWineReadAsWritten and a fill function, and ends with Commit.
 * Files are written as soon as they are added, while registry values wait in the writer's queue
 * until Commit. Profile section names are hashes of profile and role, so the same inputs always
 * give the same keys.
 */
#include "samplemachine/SampleMachine.h"

#include "platform/Prefix.h"
#include "platform/SpecialFolders.h"
#include "samplemachine/PeImageWriter.h"
#include "samplemachine/WineAsWritten.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <functional>
#include <optional>

namespace samplemachine {

namespace {

using platform::RootKey;

// Shorthands for the two registry roots used here: per-user settings, and the machine-wide app
// path entries.
constexpr RootKey HKCU = RootKey::CurrentUser;
constexpr RootKey HKLM = RootKey::LocalMachine;

// Outlook's account classes.
const QString Pop3Account = QStringLiteral("{ED475411-B0D6-11D2-8C3B-00104B2A6676}");
const QString ImapAccount = QStringLiteral("{ED475412-B0D6-11D2-8C3B-00104B2A6676}");
const QString MapiAccount = QStringLiteral("{ED475414-B0D6-11D2-8C3B-00104B2A6676}");
const QString AccountList = QStringLiteral("{ED475418-B0D6-11D2-8C3B-00104B2A6676}");
// Written as the "MAPI Provider" DWORD of the accounts that are given one; accounts passed
// std::nullopt get no such value.
constexpr quint32 ExchangeProvider = 5;
constexpr quint32 FaxProvider = 1;
// Goes into the first of the four bytes of a data file's flags value, and only when that store is
// the profile's default.
constexpr char DefaultStoreFlag = 0x02;

QString Folder(int csidl)
{
    return platform::SpecialFolderPath(csidl);
}

QString AppData() { return Folder(platform::csidl::AppData); }
QString LocalAppData() { return Folder(platform::csidl::LocalAppData); }
QString Documents() { return Folder(platform::csidl::Personal); }

// The platform helper's UTF-16 bytes followed by two zero bytes as a terminator, the binary text
// form the profile sections use.
QByteArray Utf16Binary(const QString &text)
{
    return platform::Utf16LeBytes(text) + QByteArray(2, '\0');
}

// 8-bit text in the ANSI code page (Windows-1252), as older Outlook versions wrote it.
QByteArray AnsiBinary(const QString &text)
{
    QStringEncoder ansi("windows-1252");
    // One zero byte ends the 8-bit text, so "Work" becomes five bytes.
    return QByteArray(ansi(text)) + QByteArray(1, '\0');
}

// A path in the expandable string form, which Windows readers take like a plain string.
platform::RegistryValue ExpandableString(const QString &text)
{
    return platform::RegistryValue::FromString(text, platform::RegExpandSz);
}

// Each placeholder file holds a single UTF-8 line ending in CRLF that names what it stands for, so
// every file differs and can be identified when inspected.
QByteArray Sample(const QString &what)
{
    return QStringLiteral("Serravel sample machine: %1\r\n").arg(what).toUtf8();
}

// The 32-digit name of a profile section, stable per profile and role.
QString SectionName(const QString &profile, const QString &role)
{
    // MD5 of "profile/role" in UTF-8, written as 32 lowercase hex digits. The same profile and
    // role always give the same name, so the accounts' UID bytes and the sections they point at
    // agree.
    return QString::fromLatin1(
        QCryptographicHash::hash((profile + u'/' + role).toUtf8(), QCryptographicHash::Md5).toHex());
}

// Each number becomes four little-endian bytes, concatenated in order. {1, 2} gives 01 00 00 00 02
// 00 00 00, and an empty list gives an empty value.
QByteArray AccountNumbers(std::initializer_list<quint32> numbers)
{
    QByteArray bytes;
    for (quint32 number : numbers)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((number >> shift) & 0xFF));
    return bytes;
}

// One MAPI profile being written: its sections and its accounts.
class ProfileWriter
{
public:
    // The profile key is queued as soon as the writer exists, so a profile still appears when no
    // section is added to it.
    ProfileWriter(MachineWriter &machine, const QString &name)
        : m_machine(machine), m_name(name), m_key(QString::fromUtf16(ProfilesKey) + u'\\' + name)
    {
        m_machine.Key(HKCU, m_key);
    }

    QString Section(const QString &role, const QString &displayName)
    {
        // Also writes the display name under the section. The returned name is reused by callers
        // to build the section key, or through fromHex as a 16-byte UID pointing at it.
        const QString name = SectionName(m_name, role);
        m_machine.Binary(HKCU, SectionKey(name), QStringLiteral("001f3001"), Utf16Binary(displayName));
        return name;
    }

    // Outlook writes the path as binary UTF-16; `pathAsString` stores it as
    // a string value, which is read as well.
    void DataFile(const QString &role, const QString &propertyTag, const QString &path, const QString &displayName,
                  bool isDefault, bool pathAsString = false)
    {
        // Going through Section gives the section its UTF-16 display name before the path, flags
        // and texts are added.
        const QString key = SectionKey(Section(role, displayName));
        if (pathAsString)
            m_machine.String(HKCU, key, propertyTag, path);
        else
            m_machine.Binary(HKCU, key, propertyTag, Utf16Binary(path));
        // Four bytes, of which only the first varies: DefaultStoreFlag for the default store, zero
        // otherwise.
        m_machine.Binary(HKCU, key, QStringLiteral("00033009"), QByteArray(1, isDefault ? DefaultStoreFlag : 0) + QByteArray(3, '\0'));
        m_machine.Binary(HKCU, key, QStringLiteral("001f3004"), Utf16Binary(QStringLiteral("Comment on ") + displayName));
        m_machine.Binary(HKCU, key, QStringLiteral("001f3006"), Utf16Binary(QStringLiteral("Description of ") + displayName));
        // Derived by the same hash as section names, but for a role that no section here is
        // written for.
        m_machine.Binary(HKCU, key, QStringLiteral("01023d0c"), ServiceUid(role));
    }

    // A data file section as Outlook 2002 and older wrote it: 8-bit texts.
    void AnsiDataFile(const QString &role, const QString &path, const QString &displayName)
    {
        // Uses SectionName directly rather than Section, so this section gets no UTF-16 display
        // name, only the 8-bit one below.
        const QString key = SectionKey(SectionName(m_name, role));
        m_machine.Binary(HKCU, key, QStringLiteral("001e6700"), AnsiBinary(path));
        m_machine.Binary(HKCU, key, QStringLiteral("001e3001"), AnsiBinary(displayName));
        m_machine.Binary(HKCU, key, QStringLiteral("001e3004"), AnsiBinary(QStringLiteral("Comment on ") + displayName));
        m_machine.Binary(HKCU, key, QStringLiteral("001e3006"), AnsiBinary(QStringLiteral("Description of ") + displayName));
        // All four flag bytes are zero, so this data file is never marked as the default store.
        m_machine.Binary(HKCU, key, QStringLiteral("00033009"), QByteArray(4, '\0'));
        m_machine.Binary(HKCU, key, QStringLiteral("01023d0c"), ServiceUid(role));
    }

    void BcmDatabase(const QString &databaseName)
    {
        // The database name is stored as UTF-16 binary in the section that the role "bcm" names.
        m_machine.Binary(HKCU, SectionKey(Section(QStringLiteral("bcm"), QStringLiteral("Business Contact Manager"))),
                         QStringLiteral("001f6602"), Utf16Binary(databaseName));
    }

    // Outlook writes the bar's file name as 8-bit text in a binary value;
    // a string value of that name is read as well.
    void OutlookBarFile(const QString &fileName, bool asString)
    {
        const QString key = SectionKey(Section(QStringLiteral("outlook bar"), QStringLiteral("Outlook Bar")));
        // asString picks a plain string value; otherwise the name is 8-bit text with one trailing
        // zero byte.
        if (asString)
            m_machine.String(HKCU, key, QStringLiteral("001e023d"), fileName);
        else
            m_machine.Binary(HKCU, key, QStringLiteral("001e023d"), AnsiBinary(fileName));
    }


    // An account whose service, transport and preferences sections exist.
    void Account(quint32 number, const QString &classId, const QString &accountName,
                 std::optional<quint32> mapiProvider, bool withTransport)
    {
        // The account's subkey is its number as eight lowercase hex digits: account 3 becomes
        // 00000003, and account 26 becomes 0000001a.
        const QString key = AccountsKey() + QStringLiteral("\\%1").arg(number, 8, 16, QLatin1Char('0'));
        const QString role = QStringLiteral("account %1").arg(number);
        m_machine.String(HKCU, key, QStringLiteral("clsid"), classId);
        m_machine.Binary(HKCU, key, QStringLiteral("Account Name"), Utf16Binary(accountName));
        // Only accounts given a provider number get this DWORD.
        if (mapiProvider)
            m_machine.Dword(HKCU, key, QStringLiteral("MAPI Provider"), *mapiProvider);
        // Each UID value is the 16 bytes behind a section that SectionBytes writes with the
        // account name as its display name, so every UID points at an existing section.
        m_machine.Binary(HKCU, key, QStringLiteral("Service UID"), SectionBytes(role + QStringLiteral(" service"), accountName));
        // Accounts without a transport get neither this value nor its section.
        if (withTransport)
            m_machine.Binary(HKCU, key, QStringLiteral("XP Provider UID"), SectionBytes(role + QStringLiteral(" transport"), accountName));
        m_machine.Binary(HKCU, key, QStringLiteral("Preferences UID"), SectionBytes(role + QStringLiteral(" preferences"), accountName));
    }

    void AccountList(quint32 nextAccount, std::initializer_list<quint32> accounts)
    {
        // The callers pass one more than the highest account in the list: 5 after accounts 1 to 4,
        // and 2 after account 1.
        m_machine.Dword(HKCU, AccountsKey(), QStringLiteral("NextAccountID"), nextAccount);
        // Qualified because inside the class the member function AccountList hides the
        // namespace-scope constant of the same name.
        m_machine.Binary(HKCU, AccountsKey(), samplemachine::AccountList, AccountNumbers(accounts));
    }

private:
    // Every section key sits directly under the profile's key.
    QString SectionKey(const QString &section) const { return m_key + u'\\' + section; }
    QString AccountsKey() const { return SectionKey(QString::fromUtf16(AccountsSection)); }

    QByteArray ServiceUid(const QString &role) const
    {
        // fromHex turns the 32 hex digits of the hashed name into 16 bytes.
        return QByteArray::fromHex(SectionName(m_name, role + QStringLiteral(" service uid")).toLatin1());
    }

    QByteArray SectionBytes(const QString &role, const QString &displayName)
    {
        // Unlike ServiceUid, this goes through Section, so the section the bytes name is queued
        // before the bytes are returned.
        return QByteArray::fromHex(Section(role, displayName).toLatin1());
    }

    // A reference: the MachineWriter must outlive this ProfileWriter, because every value goes
    // into its queue.
    MachineWriter &m_machine;
    QString m_name;
    QString m_key;
};

bool WriteFiles(MachineWriter &machine, std::initializer_list<std::pair<QString, QString>> files)
{
    bool written = true;
    for (const auto &[path, what] : files)
        written = machine.File(path, Sample(what)) && written;
    return written;
}

void AddOffice2010Settings(MachineWriter &machine)
{
    const QString office = QString::fromUtf16(Office2010Key);
    // The signatures folder is given as the relative expandable string "Signatures", not as a full
    // path.
    machine.Value(HKCU, office + QStringLiteral("\\Common\\General"), QStringLiteral("Signatures"),
                  ExpandableString(QStringLiteral("Signatures")));
    // Names the signature whose Work.htm, .rtf and .txt files AddOutlookFiles writes.
    machine.Binary(HKCU, office + QStringLiteral("\\Common\\MailSettings"), QStringLiteral("NewSignature"), Utf16Binary(QStringLiteral("Work")));
    machine.Binary(HKCU, office + QStringLiteral("\\Common\\Toolbars\\Outlook"), QStringLiteral("Microsoft Outlook"), QByteArray::fromHex("0102030405"));
    machine.Dword(HKCU, office + QStringLiteral("\\Outlook\\Options\\Mail"), QStringLiteral("EditorPreference"), 0x20001);
    machine.Dword(HKCU, office + QStringLiteral("\\Outlook\\Preferences"), QStringLiteral("SaveSent"), 1);
    machine.Dword(HKCU, office + QStringLiteral("\\Outlook\\Printing"), QStringLiteral("PrintAttachments"), 0);
    machine.Dword(HKCU, office + QStringLiteral("\\Outlook\\Search"), QStringLiteral("SearchFolders"), 1);
    machine.Dword(HKCU, office + QStringLiteral("\\Outlook\\Security"), QStringLiteral("Level"), 2);
    machine.Binary(HKCU, office + QStringLiteral("\\Outlook\\Categories"), QStringLiteral("Red Category"), Utf16Binary(QStringLiteral("Customers")));
    // An absolute notebook path under the documents folder. AddCommonFiles writes the files of
    // both notebooks named here.
    machine.String(HKCU, office + QStringLiteral("\\OneNote\\OpenNotebooks"), QStringLiteral("Personal"),
                   Documents() + QStringLiteral("\\OneNote Notebooks\\Personal"));
    // A notebook path relative to the documents folder.
    machine.Value(HKCU, office + QStringLiteral("\\OneNote\\OpenNotebooks"), QStringLiteral("Work Notes"),
                  ExpandableString(QStringLiteral("OneNote Notebooks\\Work Notes")));
}

void AddWindowsAndBrowserSettings(MachineWriter &machine)
{
    const QString internet = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
    // The empty value name sets the key's default value. The path includes the login name,
    // matching the .wab file that AddCommonFiles writes.
    machine.Value(HKCU, QStringLiteral("Software\\Microsoft\\WAB\\WAB4\\Wab File Name"), QString(),
                  ExpandableString(AppData() + QStringLiteral("\\Microsoft\\Address Book\\") + platform::LoginName()
                                   + QStringLiteral(".wab")));
    // An empty name again targets the default value of a key named after a host.
    machine.Dword(HKCU, internet + QStringLiteral("\\P3P\\History\\example.com"), QString(), 1);
    machine.Dword(HKCU, internet + QStringLiteral("\\ZoneMap\\Domains\\example.com"), QStringLiteral("https"), 2);
    // Ends in a backslash and names the folder whose index and settings file AddCommonFiles
    // writes.
    machine.Value(HKCU, QStringLiteral("Software\\Axonic\\L1"), QStringLiteral("SP"),
                  ExpandableString(LocalAppData() + QStringLiteral("\\Axonic\\Lookeen\\")));
}

bool AddOutlookFiles(MachineWriter &machine)
{
    // Each base folder ends with a backslash, so the file names below are appended directly.
    const QString outlook = AppData() + QStringLiteral("\\Microsoft\\Outlook\\");
    const QString localOutlook = LocalAppData() + QStringLiteral("\\Microsoft\\Outlook\\");
    const QString signatures = AppData() + QStringLiteral("\\Microsoft\\Signatures\\");
    return WriteFiles(machine, {
        {signatures + QStringLiteral("Work.htm"), QStringLiteral("signature Work (HTML)")},
        {signatures + QStringLiteral("Work.rtf"), QStringLiteral("signature Work (RTF)")},
        {signatures + QStringLiteral("Work.txt"), QStringLiteral("signature Work (text)")},
        {signatures + QStringLiteral("Work_files\\filelist.xml"), QStringLiteral("signature Work, file list")},
        {signatures + QStringLiteral("Work_files\\themedata.thmx"), QStringLiteral("signature Work, theme")},
        {AppData() + QStringLiteral("\\Microsoft\\Templates\\Meeting Follow-up.oft"), QStringLiteral("template")},
        {LocalAppData() + QStringLiteral("\\Microsoft\\Forms\\FRMCACHE.DAT"), QStringLiteral("forms cache")},
        {outlook + QStringLiteral("Outlook.NK2"), QStringLiteral("nicknames of Outlook")},
        {outlook + QStringLiteral("Work.NK2"), QStringLiteral("nicknames of Work")},
        {outlook + QStringLiteral("Outlook.srs"), QStringLiteral("send/receive settings of Outlook")},
        {outlook + QStringLiteral("Work.srs"), QStringLiteral("send/receive settings of Work")},
        {outlook + QStringLiteral("Outlook.xml"), QStringLiteral("navigation pane of Outlook")},
        {outlook + QStringLiteral("Work.xml"), QStringLiteral("navigation pane of Work")},
        {outlook + QStringLiteral("Outlook.fav"), QStringLiteral("Outlook bar shortcuts")},
        {outlook + QStringLiteral("Work.fav"), QStringLiteral("Outlook bar shortcuts of Work")},
        {outlook + QStringLiteral("outcmd.dat"), QStringLiteral("menu and toolbar settings")},
        {outlook + QStringLiteral("OutlPrnt"), QStringLiteral("printer settings")},
        {outlook + QStringLiteral("VbaProject.OTM"), QStringLiteral("VBA project")},
        {localOutlook + QStringLiteral("Outlook.sharing.xml.obi"), QStringLiteral("RSS feeds of Outlook")},
        {localOutlook + QStringLiteral("Work.sharing.xml.obi"), QStringLiteral("RSS feeds of Work")},
        {localOutlook + QStringLiteral("udetails.oab"), QStringLiteral("offline address book, details")},
        {localOutlook + QStringLiteral("uanrdex.oab"), QStringLiteral("offline address book, index")},
        {AppData() + QStringLiteral("\\Microsoft\\Proof\\CUSTOM.DIC"), QStringLiteral("custom dictionary")},
        {AppData() + QStringLiteral("\\Microsoft\\UProof\\CUSTOM.DIC"), QStringLiteral("custom dictionary (Unicode)")},
        {AppData() + QStringLiteral("\\Microsoft\\UProof\\ExcludeDictionaryEN0409.lex"), QStringLiteral("exclusion list")},
        {AppData() + QStringLiteral("\\Microsoft\\Office\\MSO1033.acl"), QStringLiteral("AutoCorrect list")},
        {AppData() + QStringLiteral("\\Microsoft\\Office\\Outlook.pip"), QStringLiteral("personal information")},
        {LocalAppData() + QStringLiteral("\\Microsoft\\Office\\olkexplorer.officeUI"), QStringLiteral("ribbon of the main window")},
        {LocalAppData() + QStringLiteral("\\Microsoft\\Office\\olkmailread.officeUI"), QStringLiteral("ribbon of a read mail")},
    });
}

bool AddDataFiles(MachineWriter &machine)
{
    const QString localOutlook = LocalAppData() + QStringLiteral("\\Microsoft\\Outlook\\");
    const QString bcm = LocalAppData() + QStringLiteral("\\Microsoft\\Business Contact Manager\\");
    // These paths match the ones the profile sections store, so each data-file section points at
    // an existing placeholder file.
    return WriteFiles(machine, {
        {localOutlook + QStringLiteral("Outlook.pst"), QStringLiteral("personal folders of Outlook")},
        {Documents() + QStringLiteral("\\Outlook Files\\Outlook.pst"), QStringLiteral("archive folders")},
        {localOutlook + QStringLiteral("john.doe@example.com.ost"), QStringLiteral("offline folders")},
        {localOutlook + QStringLiteral("Work.pst"), QStringLiteral("personal folders of Work")},
        {bcm + QStringLiteral("MSSmallBusiness.mdf"), QStringLiteral("Business Contact Manager database")},
        {bcm + QStringLiteral("MSSmallBusiness._log.ldf"), QStringLiteral("Business Contact Manager log")},
        {Documents() + QStringLiteral("\\Outlook Files\\") + QString::fromUtf16(WorkArchiveName), QStringLiteral("archive of Work")},
        {bcm + QStringLiteral("WorkContacts.mdf"), QStringLiteral("Business Contact Manager database of Work")},
        {bcm + QStringLiteral("WorkContacts_log.ldf"), QStringLiteral("Business Contact Manager log of Work")},
    });
}

bool AddCommonFiles(MachineWriter &machine)
{
    // The user's profile folder, used for the contacts and calendar files that lie outside the
    // special folders.
    const QString profile = platform::UserProfileWindowsPath();
    const QString favorites = Folder(platform::csidl::Favorites);
    const QString firefox = AppData() + QStringLiteral("\\Mozilla\\Firefox\\");
    const QString notebooks = Documents() + QStringLiteral("\\OneNote Notebooks\\");
    const QString lookeen = LocalAppData() + QStringLiteral("\\Axonic\\Lookeen\\");
    const QString index = lookeen + QStringLiteral("Index\\");
    bool written = WriteFiles(machine, {
        {profile + QStringLiteral("\\Contacts\\Jane Roe.contact"), QStringLiteral("Windows contact Jane Roe")},
        {profile + QStringLiteral("\\Contacts\\Family\\Max Roe.contact"), QStringLiteral("Windows contact Max Roe")},
        {profile + QStringLiteral("\\AppData\\Local\\Microsoft\\Windows Calendar\\Calendars\\Home.ics"), QStringLiteral("Windows calendar")},
        {AppData() + QStringLiteral("\\Microsoft\\Address Book\\") + platform::LoginName() + QStringLiteral(".wab"), QStringLiteral("Windows address book")},
        {favorites + QStringLiteral("\\Wine HQ.url"), QStringLiteral("favourite")},
        {favorites + QStringLiteral("\\Links\\Example.url"), QStringLiteral("favourite in a folder")},
        {firefox + QStringLiteral("Profiles\\k3v9x2q1.default\\places.sqlite"), QStringLiteral("Firefox bookmarks (places)")},
        {firefox + QStringLiteral("Profiles\\k3v9x2q1.default\\places.sqlite-wal"), QStringLiteral("Firefox bookmarks (recent changes)")},
        {firefox + QStringLiteral("Profiles\\k3v9x2q1.default\\places.sqlite-shm"), QStringLiteral("Firefox bookmarks (log index)")},
        {firefox + QStringLiteral("Profiles\\m7w2p4z8.work\\Bookmarks.html"), QStringLiteral("Firefox bookmarks (HTML)")},
        {notebooks + QStringLiteral("Personal\\Open Notebook.onetoc2"), QStringLiteral("OneNote notebook Personal")},
        {notebooks + QStringLiteral("Personal\\General.one"), QStringLiteral("OneNote section General")},
        {notebooks + QStringLiteral("Work Notes\\Meetings.one"), QStringLiteral("OneNote section Meetings")},
        {notebooks + QStringLiteral("Work Notes\\Projects\\Plan.one"), QStringLiteral("OneNote section Plan")},
        {index + QStringLiteral("LookeenIndexProperty.bin"), QStringLiteral("Lookeen index properties")},
        {index + QStringLiteral("segments.bin"), QStringLiteral("Lookeen index segments")},
        {index + QStringLiteral("Attachments\\a0001.bin"), QStringLiteral("Lookeen attachment index")},
        {index + QStringLiteral("Reading\\r0001.dat"), QStringLiteral("Lookeen reading")},
        {index + QStringLiteral("Readings\\r0002.dat"), QStringLiteral("Lookeen readings")},
    });
    // Written on its own because its content is literal INI text rather than a Sample line.
    // Combining with "&& written" keeps earlier failures.
    written = machine.File(firefox + QStringLiteral("profiles.ini"),
                           "[General]\r\nStartWithLastProfile=1\r\n\r\n"
                           "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/k3v9x2q1.default\r\nDefault=1\r\n\r\n"
                           "[Profile1]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/m7w2p4z8.work\r\n") && written;
    // The XML embeds the index folder's Windows path, trailing backslash included, so it names the
    // folder filled just above.
    written = machine.File(lookeen + QStringLiteral("lookeensettings.xml"),
                           (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<LookeenSettings>\r\n"
                                           "  <IndexPath>%1</IndexPath>\r\n</LookeenSettings>\r\n").arg(index)).toUtf8())
              && written;
    return written;
}

// Firefox as it is after its first start: one profile with its database.
bool AddNewFirefox(MachineWriter &machine)
{
    const QString firefox = AppData() + QStringLiteral("\\Mozilla\\Firefox\\");
    // Stored before the next write, so profiles.ini is attempted even when this file fails.
    const bool places = machine.File(firefox + QStringLiteral("Profiles\\q8r5t2w6.default-release\\places.sqlite"),
                                     Sample(QStringLiteral("Firefox bookmarks of a new profile")));
    return machine.File(firefox + QStringLiteral("profiles.ini"),
                        "[Install308046B0AF4A39CB]\r\nDefault=Profiles/q8r5t2w6.default-release\r\nLocked=1\r\n\r\n"
                        "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/q8r5t2w6.default-release\r\n"
                        "Default=1\r\n\r\n[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n")
           && places;
}

void AddDefaultProfile(MachineWriter &machine)
{
    const QString localOutlook = LocalAppData() + QStringLiteral("\\Microsoft\\Outlook\\");
    ProfileWriter profile(machine, QString::fromUtf16(DefaultProfile));
    profile.DataFile(QStringLiteral("pst"), QStringLiteral("001f6700"), localOutlook + QStringLiteral("Outlook.pst"),
                     QStringLiteral("Personal Folders"), true);
    profile.DataFile(QStringLiteral("archive"), QStringLiteral("001f6700"), Documents() + QStringLiteral("\\Outlook Files\\Outlook.pst"),
                     QStringLiteral("Archive Folders"), false);
    // The offline file's path is stored as a string value through pathAsString, while the other
    // two paths are UTF-16 binary.
    profile.DataFile(QStringLiteral("ost"), QStringLiteral("001f6610"), localOutlook + QStringLiteral("john.doe@example.com.ost"),
                     QStringLiteral("Mailbox - John Doe"), false, true);
    profile.BcmDatabase(QStringLiteral("MSSmallBusiness"));
    profile.OutlookBarFile(QStringLiteral("Outlook.fav"), true);
    // Accounts 1 and 2 get transport sections and no provider number; accounts 3 and 4 carry
    // provider numbers and no transport.
    profile.Account(1, Pop3Account, QStringLiteral("john.doe@example.com"), std::nullopt, true);
    profile.Account(2, ImapAccount, QStringLiteral("jdoe@example.org"), std::nullopt, true);
    profile.Account(3, MapiAccount, QStringLiteral("Microsoft Exchange"), ExchangeProvider, false);
    profile.Account(4, MapiAccount, QStringLiteral("Fax Mail Transport"), FaxProvider, false);
    profile.AccountList(5, {1, 2, 3, 4});
}

void AddWorkProfile(MachineWriter &machine)
{
    ProfileWriter profile(machine, QString::fromUtf16(WorkProfile));
    profile.DataFile(QStringLiteral("pst"), QStringLiteral("001f6700"),
                     LocalAppData() + QStringLiteral("\\Microsoft\\Outlook\\Work.pst"), QStringLiteral("Work Folders"), true);
    // Dropping the last four characters gives the display name, so a name like "Old Mail.pst"
    // would show as "Old Mail".
    profile.AnsiDataFile(QStringLiteral("archive"), Documents() + QStringLiteral("\\Outlook Files\\") + QString::fromUtf16(WorkArchiveName),
                         QString::fromUtf16(WorkArchiveName).chopped(4));
    profile.BcmDatabase(QStringLiteral("WorkContacts"));
    // Here the bar file is 8-bit binary, while the default profile stores it as a string value, so
    // both forms appear on the machine.
    profile.OutlookBarFile(QStringLiteral("Work.fav"), false);
    profile.Account(1, ImapAccount, QStringLiteral("john.doe@work.example"), std::nullopt, true);
    profile.AccountList(2, {1});
}

void AddScannerProfile(MachineWriter &machine)
{
    ProfileWriter profile(machine, QString::fromUtf16(ScannerProfile));
    // This profile holds a single data file and no accounts, and its path is the same one the
    // default profile's personal folders use.
    profile.DataFile(QStringLiteral("pst"), QStringLiteral("001f6700"),
                     LocalAppData() + QStringLiteral("\\Microsoft\\Outlook\\Outlook.pst"), QStringLiteral("Personal Folders"), true);
}

bool Build(QString *error, const std::function<bool(MachineWriter &)> &fill)
{
    // Nothing is written when the prefix cannot be made ready.
    if (!platform::EnsurePrefix(error))
        return false;
    MachineWriter machine;
    // Its result is kept rather than checked at once, so the fill still runs and every queued
    // change reaches Commit.
    const bool readable = LetWineReadAsWritten(machine);
    const bool filled = fill(machine);
    // Commit is evaluated first, so it always runs and empties the writer. The result is true only
    // when the commit, the preparation and the fill all succeeded.
    return machine.Commit(error) && readable && filled;
}

} // namespace

bool WriteOutlookExecutable(MachineWriter &machine, const QString &windowsPath, const QString &version)
{
    // The description and original file name are fixed; only the path and the four-part version
    // vary.
    return machine.File(windowsPath, MakeVersionedPeImage(version, QStringLiteral("Microsoft Outlook"),
                                                          QStringLiteral("Outlook.exe")));
}

void RegisterAppPath(MachineWriter &machine, const QString &exePath, bool wow6432Node)
{
    // With wow6432Node the entry goes under Software\Wow6432Node rather than directly under
    // Software.
    const QString key = (wow6432Node ? QStringLiteral("Software\\Wow6432Node") : QStringLiteral("Software"))
                        + QStringLiteral("\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE");
    machine.String(HKLM, key, QString(), exePath);
    // Path is the folder with its trailing backslash, so C:\Apps\Prog.exe gives C:\Apps\. A path
    // without a backslash gives an empty string, because lastIndexOf returns -1 and left(0) is
    // empty.
    machine.String(HKLM, key, QStringLiteral("Path"), exePath.left(exePath.lastIndexOf(u'\\') + 1));
}

bool AddOutlook2010(MachineWriter &machine)
{
    const QString exePath = QString::fromUtf16(OutlookExePath);
    const QString office = QString::fromUtf16(Office2010Key);
    RegisterAppPath(machine, exePath);
    // The same folder derivation as the app path's Path value.
    machine.String(HKCU, office + QStringLiteral("\\Word\\Options"), QStringLiteral("PROGRAMDIR"),
                   exePath.left(exePath.lastIndexOf(u'\\') + 1));
    machine.Dword(HKCU, office + QStringLiteral("\\Common\\General"), QStringLiteral("FirstRun"), 0);
    // The registry values above are always queued; only the executable's write decides the result.
    return WriteOutlookExecutable(machine, exePath);
}

bool AddSampleProfiles(MachineWriter &machine)
{
    // Points at the profile that AddDefaultProfile writes.
    machine.String(HKCU, QString::fromUtf16(ProfilesKey), QStringLiteral("DefaultProfile"),
                   QString::fromUtf16(DefaultProfile));
    AddDefaultProfile(machine);
    AddWorkProfile(machine);
    AddScannerProfile(machine);
    AddOffice2010Settings(machine);
    AddWindowsAndBrowserSettings(machine);
    // The file groups are stored in locals, and AddCommonFiles is evaluated before the "&&", so
    // all three groups are attempted even when one fails.
    const bool outlookFiles = AddOutlookFiles(machine);
    const bool dataFiles = AddDataFiles(machine);
    return AddCommonFiles(machine) && outlookFiles && dataFiles;
}

void AddEmptyProfile(MachineWriter &machine, const QString &name, bool isDefault)
{
    // Only the key is queued, with no sections or accounts. A profile that is not the default
    // leaves DefaultProfile untouched.
    machine.Key(HKCU, QString::fromUtf16(ProfilesKey) + u'\\' + name);
    if (isDefault)
        machine.String(HKCU, QString::fromUtf16(ProfilesKey), QStringLiteral("DefaultProfile"), name);
}

bool BuildSampleMachine(QString *error)
{
    // The "&&" stops early: if the executable cannot be written, no profiles are queued and no
    // sample files are written. The file error already keeps Commit from applying the registry
    // batch.
    return Build(error, [](MachineWriter &machine) { return AddOutlook2010(machine) && AddSampleProfiles(machine); });
}

bool BuildEmptyMachine(QString *error)
{
    return Build(error, [](MachineWriter &machine) {
        AddEmptyProfile(machine, QString::fromUtf16(EmptyProfile), true);
        // Written before the "&&", so these files exist even when AddOutlook2010 fails.
        const bool firefox = AddNewFirefox(machine);
        return AddOutlook2010(machine) && firefox;
    });
}

bool BuildMachineInNewFolder(const QString &folder, MachineKind kind, QString *error)
{
    const QDir prefix(folder);
    // Hidden and system entries count too, so any entry at all in the folder stops the build.
    if (prefix.exists() && !prefix.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (error)
            *error = QStringLiteral("The folder %1 exists and is not empty; the machine is only written into a new folder.")
                         .arg(prefix.absolutePath());
        return false;
    }
    // The prefix is created only where no folder exists yet.
    if (prefix.exists() && !QDir().rmdir(prefix.absolutePath())) {
        if (error)
            *error = QStringLiteral("The empty folder %1 cannot be used.").arg(prefix.absolutePath());
        return false;
    }
    // Set in this process's environment as the absolute path, encoded for the file system, because
    // every later step writes into the current prefix. It stays set after the function returns.
    qputenv("WINEPREFIX", QFile::encodeName(prefix.absolutePath()));
    // Any kind other than Empty builds the full sample machine.
    return kind == MachineKind::Empty ? BuildEmptyMachine(error) : BuildSampleMachine(error);
}

} // namespace samplemachine
