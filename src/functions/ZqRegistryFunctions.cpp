/*
 * Wraps the shared registry store in typed readers and writers that turn strings, booleans,
 * integers, date-times and byte arrays into registry value types and back. When a value is
 * missing, each reader returns its default and, if asked, writes that default. TRegistryBatch
 * queues set and delete changes and hands them to the store together on Commit. Other functions
 * export keys to .reg files and merge the parts into one file, import .reg files, work out the
 * Windows version from registry values, find special folders, and pass file-type, service and
 * folder-browser requests on to the platform layer.
 */
#include "functions/ZqRegistryFunctions.h"

#include "functions/RegTextForms.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/FileTypes.h"
#include "platform/Paths.h"
#include "platform/RegFileExport.h"
#include "platform/RegFileImport.h"
#include "platform/Services.h"
#include "platform/SpecialFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <utility>

namespace {

using platform::RegistryValue;

// RegReadBinaryString returns the caller's default, not decoded text, for binary values longer
// than this many bytes.
constexpr qsizetype kMaxBinaryStringSize = 4098;
// MergeRegFiles compares a part's trimmed first line with the version 5 header and starts its
// result with one of these two lines.
const QString kRegedit4Header = QStringLiteral("REGEDIT4");
const QString kVersion5Header = QStringLiteral("Windows Registry Editor Version 5.00");

// Every function here reads and writes through this one shared store instance.
platform::RegistryStore &Store()
{
    return platform::RegistryStore::Instance();
}

// An empty optional means the value was not found; callers treat that as the case for their
// default.
std::optional<RegistryValue> Read(TRootKey root, const QString &key, const QString &name)
{
    return Store().ReadValue(root, key, name);
}

// Writes the default of a missing value when the caller asked for it.
template <typename Value>
Value DefaultAfterCreate(bool create, TRootKey root, const QString &key, const QString &name,
                         const Value &defaultValue, const RegistryValue &stored)
{
    // The result of the write is ignored, so the default is returned even when it could not be
    // stored.
    if (create)
        Store().WriteValue(root, key, name, stored);
    return defaultValue;
}

// Decodes the bytes as UTF-16LE and removes every NUL character, so bytes 41 00 42 00 00 00 give
// "AB".
QString BinaryAsText(const QByteArray &data)
{
    QString text = platform::FromUtf16LeBytes(data);
    text.remove(QChar(0));
    return text;
}

// Stores the 8-byte bit pattern of the value little-endian as a binary value; RegReadDateTime
// reverses this exactly.
RegistryValue DateTimeValue(TDateTime value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(std::bit_cast<quint64>(value), bytes.data());
    return RegistryValue::FromBinary(bytes);
}

// Gives no result for a missing value or a value of any type but DWORD, so callers fall back to
// their default.
std::optional<quint32> DwordOf(const std::optional<RegistryValue> &value)
{
    if (!value || value->type != platform::RegDword)
        return std::nullopt;
    return value->ToDword();
}

// "Software\X" becomes "\Software\X"; a key that already starts with a backslash is returned
// unchanged.
QString WithLeadingBackslash(const QString &key)
{
    return key.startsWith(QLatin1Char('\\')) ? key : QLatin1Char('\\') + key;
}

} // namespace

// String types are returned as stored. A binary value is read again as UTF-16 text through
// RegReadBinaryString, with create off because the value exists. Any other type gives the default
// and writes nothing.
QString RegReadString(TRootKey root, const QString &key, const QString &name, const QString &defaultValue,
                      bool create)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    if (!value)
        return DefaultAfterCreate(create, root, key, name, defaultValue, RegistryValue::FromString(defaultValue));
    if (value->IsString())
        return value->ToString();
    if (value->type == platform::RegBinary)
        return RegReadBinaryString(root, key, name, defaultValue, false);
    return defaultValue;
}

// Never writes. A missing value, a non-string value and an empty string all give the same empty
// result.
QString RegReadStringReadOnly(TRootKey root, const QString &key, const QString &name)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    return value && value->IsString() ? value->ToString() : QString();
}

// An existing value that is not binary gives an empty string, not the default. A missing value
// with create set is written as a string value.
QString RegReadBinaryString(TRootKey root, const QString &key, const QString &name,
                            const QString &defaultValue, bool create)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    if (!value)
        return DefaultAfterCreate(create, root, key, name, defaultValue, RegistryValue::FromString(defaultValue));
    if (value->type != platform::RegBinary)
        return QString();
    if (value->data.size() > kMaxBinaryStringSize)
        return defaultValue;
    return BinaryAsText(value->data);
}

// A missing value leaves data untouched. Otherwise data is resized to the value's length and
// zero-filled, and bytes are copied only for a binary value, so any other type gives zeros of that
// length.
void RegReadBinary(TRootKey root, const QString &key, const QString &name, TByteArray &data)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    if (!value)
        return;
    data.assign(std::size_t(value->data.size()), 0);
    if (value->type == platform::RegBinary)
        std::copy(value->data.begin(), value->data.end(), data.begin());
}

// Lowercase hex with no separators: bytes 0x0A 0xFF give "0aff". A missing or non-binary value
// gives an empty string.
QString RegReadBinaryHex(TRootKey root, const QString &key, const QString &name)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    if (!value || value->type != platform::RegBinary)
        return QString();
    return QString::fromLatin1(value->data.toHex());
}

// Any nonzero DWORD is true. An existing value of another type gives the default, and create
// stores 1 or 0.
bool RegReadBool(TRootKey root, const QString &key, const QString &name, bool defaultValue, bool create)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    if (!value)
        return DefaultAfterCreate(create, root, key, name, defaultValue, RegistryValue::FromDword(defaultValue));
    const std::optional<quint32> number = DwordOf(value);
    return number ? *number != 0 : defaultValue;
}

// The DWORD is read as signed, so 0xFFFFFFFF gives -1. A negative default is stored as its
// unsigned bit pattern.
int RegReadInteger(TRootKey root, const QString &key, const QString &name, int defaultValue, bool create)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    if (!value)
        return DefaultAfterCreate(create, root, key, name, defaultValue,
                                  RegistryValue::FromDword(quint32(defaultValue)));
    const std::optional<quint32> number = DwordOf(value);
    return number ? int(*number) : defaultValue;
}

TDateTime RegReadDateTime(TRootKey root, const QString &key, const QString &name, TDateTime defaultValue,
                          bool create)
{
    const std::optional<RegistryValue> value = Read(root, key, name);
    if (!value)
        return DefaultAfterCreate(create, root, key, name, defaultValue, DateTimeValue(defaultValue));
    // Only a binary value of exactly 8 bytes, the form DateTimeValue writes, is read as a
    // date-time.
    if (value->type != platform::RegBinary || value->data.size() != 8)
        return defaultValue;
    return std::bit_cast<double>(qFromLittleEndian<quint64>(value->data.constData()));
}

bool RegKeyExists(TRootKey root, const QString &key)
{
    return Store().KeyExists(root, key);
}

bool RegValueExists(TRootKey root, const QString &key, const QString &name)
{
    return Store().ValueExists(root, key, name);
}

QStringList RegGetKeyNames(TRootKey root, const QString &key)
{
    return Store().SubkeyNames(root, key);
}

QStringList RegGetValueNames(TRootKey root, const QString &key)
{
    return Store().ValueNames(root, key);
}

bool RegWriteString(TRootKey root, const QString &key, const QString &name, const QString &value)
{
    return Store().WriteValue(root, key, name, RegistryValue::FromString(value));
}

bool RegWriteBool(TRootKey root, const QString &key, const QString &name, bool value)
{
    return Store().WriteValue(root, key, name, RegistryValue::FromDword(value ? 1 : 0));
}

bool RegWriteInteger(TRootKey root, const QString &key, const QString &name, int value)
{
    return Store().WriteValue(root, key, name, RegistryValue::FromDword(quint32(value)));
}

bool RegWriteDateTime(TRootKey root, const QString &key, const QString &name, TDateTime value)
{
    return Store().WriteValue(root, key, name, DateTimeValue(value));
}

// An empty array writes nothing and returns false. Otherwise the bytes are copied into a
// QByteArray for the store.
bool RegWriteBinary(TRootKey root, const QString &key, const QString &name, const TByteArray &data)
{
    if (data.empty())
        return false;
    const QByteArray bytes(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
    return Store().WriteValue(root, key, name, RegistryValue::FromBinary(bytes));
}

bool RegDeleteValue(TRootKey root, const QString &key, const QString &name)
{
    return Store().DeleteValue(root, key, name);
}

bool RegDeleteKey(TRootKey root, const QString &key)
{
    return Store().DeleteKey(root, key);
}

// Only queues the change, keeping call order. Nothing reaches the store until Commit.
void TRegistryBatch::Set(TRootKey root, const QString &key, const QString &name, const RegistryValue &value)
{
    m_changes.push_back({platform::RegistryChange::Kind::SetValue, root, key, name, value});
}

void TRegistryBatch::WriteString(TRootKey root, const QString &key, const QString &name, const QString &value)
{
    Set(root, key, name, RegistryValue::FromString(value));
}

void TRegistryBatch::WriteBool(TRootKey root, const QString &key, const QString &name, bool value)
{
    Set(root, key, name, RegistryValue::FromDword(value ? 1 : 0));
}

void TRegistryBatch::WriteInteger(TRootKey root, const QString &key, const QString &name, int value)
{
    Set(root, key, name, RegistryValue::FromDword(quint32(value)));
}

void TRegistryBatch::WriteBinary(TRootKey root, const QString &key, const QString &name, const QByteArray &data)
{
    Set(root, key, name, RegistryValue::FromBinary(data));
}

void TRegistryBatch::DeleteValue(TRootKey root, const QString &key, const QString &name)
{
    m_changes.push_back({platform::RegistryChange::Kind::DeleteValue, root, key, name, {}});
}

void TRegistryBatch::DeleteKey(TRootKey root, const QString &key)
{
    m_changes.push_back({platform::RegistryChange::Kind::DeleteKey, root, key, {}, {}});
}

// An empty queue counts as success without calling the store. The queue is cleared whether Apply
// succeeds or not, so a failed batch is not repeated by a later Commit.
bool TRegistryBatch::Commit()
{
    const bool written = m_changes.empty() || Store().Apply(m_changes);
    m_changes.clear();
    return written;
}

TRegistryKey TRegistryKeys::GetKey(int position) const
{
    // An index outside 0..Count()-1 fails the assertion, with a message naming the index, before
    // the vector is accessed.
    ZqAssert(position >= 0 && position < Count(),
             QStringLiteral("Ungültiger Index beim Zugriff auf einen RegistryKey. Meldung:\r")
                 + QStringLiteral("List index out of bounds (%1)").arg(position));
    return m_keys[std::size_t(position)];
}

// Returns 0 on success and 2 if the export fails. It returns 1, with the target file untouched,
// when the key does not exist. Otherwise the old target is removed first.
int ExportRegistryKey(const QString &targetFile, TRootKey root, const QString &key)
{
    QString path = WithLeadingBackslash(key);
    if (!RegKeyExists(root, path))
        return 1;
    const QString hostTarget = platform::HostPath(targetFile);
    QFile::remove(hostTarget);
    // The export gets the path without a trailing backslash: "\Software\X\" is passed as
    // "\Software\X".
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return platform::ExportRegFile(hostTarget, {platform::RegistryKeyPath{root, path}}) ? 0 : 2;
}

// The first key is exported straight to the target. Each later key goes to a file with a random
// 32-character hex name in the target's folder, is merged into the target, and that file is then
// removed. The return codes of the exports are not checked.
void ExportRegistryKeys(const QString &targetFile, const TRegistryKeys &keys)
{
    if (keys.Count() == 0)
        return;
    const TRegistryKey first = keys.GetKey(0);
    ExportRegistryKey(targetFile, first.RootKey, first.Key);
    const QString folder = ExtractFilePath(targetFile);
    for (int i = 1; i < keys.Count(); ++i) {
        const TRegistryKey key = keys.GetKey(i);
        const QString part = folder + RandomHexString(32);
        ExportRegistryKey(part, key.RootKey, key.Key);
        MergeRegFiles(targetFile, part);
        QFile::remove(platform::HostPath(part));
    }
}

// Each existing, non-empty file loses its first line as its header. The remaining lines are joined
// under one header and written over firstFile. Example: a REGEDIT4 first file and a version 5
// second file give a version 5 header, the first file's lines converted, and UTF-16 output.
bool MergeRegFiles(const QString &firstFile, const QString &secondFile)
{
    // Version 5 text is UTF-16 and its hex(2)/hex(7) data UTF-16 strings; once
    // one part is in that form, the whole result must be, or characters and
    // those values would be lost.
    struct Part
    {
        QStringList lines;
        bool version5;
    };
    // Set to false if either file is missing; the merged result is still written from whatever
    // parts were found.
    bool bothExisted = true;
    std::vector<Part> parts;
    for (const QString &file : {firstFile, secondFile}) {
        if (!FileExistsQuiet(file)) {
            bothExisted = false;
            continue;
        }
        QStringList lines = LoadStringListFromFile(file);
        // An empty file counts as existing but adds no lines.
        if (lines.isEmpty())
            continue;
        const bool version5 = lines.first().trimmed() == kVersion5Header;
        lines.removeFirst();
        parts.push_back(Part{lines, version5});
    }
    const bool version5 = std::any_of(parts.begin(), parts.end(), [](const Part &part) { return part.version5; });
    QStringList merged{version5 ? kVersion5Header : kRegedit4Header};
    for (const Part &part : parts)
        merged << (version5 && !part.version5 ? Regedit4LinesAsVersion5(part.lines) : part.lines);
    SaveStringListToFile(merged, firstFile, version5 ? TTextEncoding::Utf16 : TTextEncoding::Ansi);
    return bothExisted;
}

// Uses the same codes as ExportRegistryKey: 0 on success, 2 on failure.
int ImportRegistryFile(const QString &regFile)
{
    return platform::ImportRegFile(platform::HostPath(regFile)) ? 0 : 2;
}

// The NT key is checked first, so its "CurrentVersion" decides whenever it is present. Only if it
// is absent is the 9x "VersionNumber" read.
TWindowsVersion GetWindowsVersion()
{
    const QString ntKey = QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion");
    const QString ntVersion = RegReadStringReadOnly(HKEY_LOCAL_MACHINE, ntKey, QStringLiteral("CurrentVersion"));
    if (!ntVersion.isEmpty()) {
        // Windows 10 and later keep "6.3" there and give their own numbers apart.
        const std::optional<quint32> major =
            DwordOf(Read(HKEY_LOCAL_MACHINE, ntKey, QStringLiteral("CurrentMajorVersionNumber")));
        const std::optional<quint32> minor =
            DwordOf(Read(HKEY_LOCAL_MACHINE, ntKey, QStringLiteral("CurrentMinorVersionNumber")));
        // When the major DWORD exists, the minor DWORD is used, with 0 if missing. Otherwise the
        // string is split: "6.1" gives 6 and 1, which falls through to wvWin7.
        const quint32 majorNumber = major ? *major : ntVersion.section(QLatin1Char('.'), 0, 0).toUInt();
        const quint32 minorNumber = major ? minor.value_or(0) : ntVersion.section(QLatin1Char('.'), 1, 1).toUInt();
        if (majorNumber < 5)
            return wvNT;
        if (majorNumber == 5)
            return minorNumber == 0 ? wv2000 : wvXP;
        // Windows 7 is the newest family the program knows; later ones count as it.
        if (majorNumber == 6 && minorNumber == 0)
            return wvVista;
        return wvWin7;
    }
    const QString version9x = RegReadStringReadOnly(
        HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion"),
        QStringLiteral("VersionNumber"));
    if (!version9x.isEmpty()) {
        // Only the second dot-separated part counts: "4.00.950" gives 0 (wv95), "4.10.1998" gives
        // 10 (wv98), and "4.90.3000" gives 90 (wvME).
        const uint minor = version9x.section(QLatin1Char('.'), 1, 1).toUInt();
        if (minor < 10)
            return wv95;
        return minor < 90 ? wv98 : wvME;
    }
    return wvOther;
}

int GetWindowsPlatform()
{
    // Returns 1 for the 9x family, 2 for the NT family, and 0 when no version value was found.
    switch (GetWindowsVersion()) {
    case wv95:
    case wv98:
    case wvME:
        return 1;
    case wvNT:
    case wv2000:
    case wvXP:
    case wvVista:
    case wvWin7:
        return 2;
    case wvOther:
        break;
    }
    return 0;
}

QString GetSpecialFolder(int csidl)
{
    // Placeholders in the platform's path are expanded, and the result always ends in a backslash.
    QString path = platform::SpecialFolderPath(csidl);
    ExpandPathPlaceholders(path);
    return AddTrailingBackslash(path);
}

QString GetDesktopFolder()
{
    return GetSpecialFolder(platform::csidl::DesktopDirectory);
}

QString GetFavoritesFolder()
{
    return GetSpecialFolder(platform::csidl::Favorites);
}

QString GetMyDocumentsFolder()
{
    return GetSpecialFolder(platform::csidl::Personal);
}

QString GetTempFolder()
{
    // Read from the TEMP environment variable, then expanded, normalised and given a trailing
    // backslash.
    QString temp = platform::EnvironmentVariable(QStringLiteral("TEMP"));
    ExpandPathPlaceholders(temp);
    return AddTrailingBackslash(NormalizePath(temp));
}

namespace {

// A folder of the user's "Shell Folders" key when it exists, else the special folder.
QString ShellFolderOrSpecial(const QString &valueName, int csidl)
{
    const QString folder = AddTrailingBackslash(RegReadString(
        HKEY_CURRENT_USER, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\"),
        valueName, QString()));
    // The registry path is used only if it names an existing directory on the host. Otherwise the
    // special folder for csidl is used.
    if (!folder.isEmpty() && QFileInfo(platform::HostPath(folder)).isDir())
        return folder;
    return GetSpecialFolder(csidl);
}

} // namespace

QString GetAppDataFolder()
{
    return ShellFolderOrSpecial(QStringLiteral("AppData"), platform::csidl::AppData);
}

QString GetLocalAppDataFolder()
{
    return ShellFolderOrSpecial(QStringLiteral("Local AppData"), platform::csidl::LocalAppData);
}

// The document types are registered with the Linux desktop, which shows the
// type's own icon; the icon index of a Windows registration has no place there.
bool RegisterFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &executablePath, const QString &argument, int, QString *unwritableFolder)
{
    return platform::RegisterFileType(extension, typeName, description, executablePath, argument, unwritableFolder);
}

bool IsFileTypeRegistered(const QString &typeName, const QString &executablePath)
{
    return platform::IsFileTypeRegistered(typeName, executablePath);
}

int GetServiceState(const QString &serviceName, const QString &machineName)
{
    return platform::ServiceState(serviceName, machineName);
}

bool IsServiceRunning(const QString &serviceName, const QString &machineName)
{
    // A service counts as running only if its state equals the platform's Running state. Any other
    // state, including one for a failed query, gives false.
    return GetServiceState(serviceName, machineName) == platform::service::Running;
}

bool StartServiceAndWait(const QString &serviceName, const QString &machineName)
{
    return platform::StartServiceAndWait(serviceName, machineName);
}

bool StopServiceAndWait(const QString &serviceName, const QString &machineName)
{
    return platform::StopServiceAndWait(serviceName, machineName);
}

namespace {

// A function-local static, so the setter and BrowseForFolder share one slot. It starts empty.
TBrowseForFolderFunction &FolderBrowser()
{
    static TBrowseForFolderFunction browser;
    return browser;
}

} // namespace

TBrowseForFolderFunction SetBrowseForFolderFunction(TBrowseForFolderFunction browser)
{
    // Returns the browser that was installed before, so a caller can put it back later.
    return std::exchange(FolderBrowser(), std::move(browser));
}

QString BrowseForFolder(const QString &title, const QString &startFolder)
{
    const TBrowseForFolderFunction &browser = FolderBrowser();
    // With no browser installed, the result is an empty string. Otherwise the chosen folder gets a
    // trailing backslash.
    return browser ? AddTrailingBackslash(browser(title, startFolder)) : QString();
}
