/*
 * Reads and writes the program's options as values under one key of HKEY_CURRENT_USER.
 * ForEachOption walks the options table once and hands each field to a visitor. TOptionReader
 * fills options that start as the defaults and queues each missing value for creation.
 * TOptionWriter adds every field to the caller's batch. Both visitors hold the storage's key and
 * its TStoredPassword by reference, and the proxy password alone goes through TStoredPassword
 * instead of being handled by the visitor itself.
 */
#include "app/options/OptionsStorage.h"

#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"

namespace {

const QString ProxyPasswordValue = QStringLiteral("ProxyPassword");

// Which stored numbers an option accepts, and what any other reads as.
struct TNumberRange
{
    // Both bounds are inclusive: with {1, 999, 10} a stored 999 is kept, while 0 or 1000 reads as
    // 10.
    int Min;
    int Max;
    int Fallback;
};

// Calls the visitor for every stored option in the order of the options
// table: the value name, the field and its default (and a number's range).
// The one list of names, defaults and checks that reading and writing share.
template <typename Options, typename Visitor>
void ForEachOption(Options &o, const TBackupAppOptions &d, Visitor &&visit)
{
    // Options is const when writing, which is why every TOptionWriter method takes its field by
    // value or const reference.
    visit.Bool(u"OpenInViewer", o.General.OpenInViewer);
    visit.Folder(u"AppDataFolder", o.General.AppDataFolder, d.General.AppDataFolder);

    visit.Folder(u"DefaultBackupFolder", o.Backup.DefaultBackupFolder, d.Backup.DefaultBackupFolder);
    visit.RecentFolder(u"RecentBackupFolder", o.Backup.RecentBackupFolder);
    visit.Bool(u"UseRecentBackupFolder", o.Backup.UseRecentBackupFolder);
    visit.Folder(u"DefaultRestoreFolder", o.Backup.DefaultRestoreFolder, d.Backup.DefaultRestoreFolder);
    visit.RecentFolder(u"RecentRestoreFolder", o.Backup.RecentRestoreFolder);
    visit.Bool(u"UseRecentRestoreFolder", o.Backup.UseRecentRestoreFolder);
    visit.Folder(u"TempFolder", o.Backup.TempFolder, d.Backup.TempFolder);
    // A level beyond the known ones means none, as earlier versions read it.
    visit.Number(u"CompressionLevel", o.Backup.CompressionLevel, TNumberRange{0, 2, 0});
    visit.Bool(u"DoEnctyption", o.Backup.DoEnctyption);
    visit.Bool(u"DoCRCCheck", o.Backup.DoCRCCheck);
    visit.Bool(u"DoCompleteCheck", o.Backup.DoCompleteCheck);
    visit.Bool(u"AllwaysDoManualBackup", o.Backup.AllwaysDoManualBackup);

    visit.Bool(u"DoSilentBackup", o.AutoBackup.DoSilentBackup);
    visit.Bool(u"DoDeleteCount", o.AutoBackup.DoDeleteCount);
    visit.Bool(u"DoDeleteAge", o.AutoBackup.DoDeleteAge);
    // Counts and ages of 0 or less would send every backup to the trash.
    visit.Number(u"DeleteCount", o.AutoBackup.DeleteCount, TNumberRange{1, 999, d.AutoBackup.DeleteCount});
    visit.Number(u"DeleteAge", o.AutoBackup.DeleteAge, TNumberRange{1, 999, d.AutoBackup.DeleteAge});

    visit.Bool(u"ShowAppActiveMsg", o.Messages.ShowAppActiveMsg);
    visit.Bool(u"ShowOverrideBackupMsg", o.Messages.ShowOverrideBackupMsg);
    visit.Bool(u"ShowOverrideExistingMsg", o.Messages.ShowOverrideExistingMsg);
    visit.Bool(u"ShowConfirmCancelMsg", o.Messages.ShowConfirmCancelMsg);
    visit.Bool(u"ShowParamfileInfoPage", o.Messages.ShowParamfileInfoPage);

    visit.Bool(u"DoAutoRun", o.AddOn.DoAutoRun);
    visit.Bool(u"CloseOnlyWhenInactive", o.AddOn.CloseOnlyWhenInactive);

    visit.Bool(u"DoUpdateSearch", o.UpdateSearch.DoUpdateSearch);
    visit.Number(u"SearchInterval", o.UpdateSearch.SearchInterval,
                 TNumberRange{1, 259, d.UpdateSearch.SearchInterval});
    visit.Bool(u"UseProxySettings", o.UpdateSearch.UseProxySettings);
    visit.Text(u"ProxyUsername", o.UpdateSearch.ProxyUsername);
    // No name is passed: the value name is the one fixed in the storage's TStoredPassword.
    visit.Password(o.UpdateSearch.ProxyPassword);
    visit.Number(u"ProxyPort", o.UpdateSearch.ProxyPort, TNumberRange{0, 65535, d.UpdateSearch.ProxyPort});
    visit.Text(u"ProxyName", o.UpdateSearch.ProxyName);
}

// Reads into options that hold the defaults; collects the missing values.
class TOptionReader
{
public:
    // Holds the key and the password object by reference, so a reader lives only inside
    // TOptionsStorage::Read.
    TOptionReader(const QString &key, TStoredPassword &password) : m_key(key), m_password(password) {}

    void Bool(QStringView name, bool &field)
    {
        // The options arrive holding the defaults, so a missing value is queued with its default
        // and the field keeps it. A present value replaces the field, which also serves as the
        // read's fallback.
        if (Missing(name))
            m_created.WriteBool(HKEY_CURRENT_USER, m_key, name.toString(), field);
        else
            field = RegReadBool(HKEY_CURRENT_USER, m_key, name.toString(), field);
    }

    template <typename T>
    void Number(QStringView name, T &field, const TNumberRange &range)
    {
        if (Missing(name)) {
            m_created.WriteInteger(HKEY_CURRENT_USER, m_key, name.toString(), int(field));
            return;
        }
        const int stored = RegReadInteger(HKEY_CURRENT_USER, m_key, name.toString(), int(field));
        // The range is checked on the int before narrowing to T, so a stored port of 70000 becomes
        // the default port instead of wrapping into quint16, and a compression level of 7 becomes
        // 0.
        field = static_cast<T>(stored >= range.Min && stored <= range.Max ? stored : range.Fallback);
    }

    void Text(QStringView name, QString &field)
    {
        if (Missing(name))
            m_created.WriteString(HKEY_CURRENT_USER, m_key, name.toString(), field);
        else
            field = RegReadString(HKEY_CURRENT_USER, m_key, name.toString(), field);
    }

    void Folder(QStringView name, QString &field, const QString &defaultFolder)
    {
        Text(name, field);
        // An empty stored folder is replaced by the default folder before the separator is added.
        field = WithTrailingSeparator(field.isEmpty() ? defaultFolder : field);
    }

    void RecentFolder(QStringView name, QString &field)
    {
        Text(name, field);
        field = WithTrailingSeparator(field);
    }

    void Password(QString &field)
    {
        // A missing value is queued as an empty string; the password itself is always read through
        // TStoredPassword, which also sets its Unreadable state.
        if (Missing(ProxyPasswordValue))
            m_created.WriteString(HKEY_CURRENT_USER, m_key, ProxyPasswordValue, QString());
        field = m_password.Read();
    }

    void CreateMissing() { m_created.Commit(); }

private:
    bool Missing(QStringView name) const { return !RegValueExists(HKEY_CURRENT_USER, m_key, name.toString()); }

    const QString &m_key;
    TStoredPassword &m_password;
    TRegistryBatch m_created;
};

class TOptionWriter
{
public:
    TOptionWriter(const QString &key, TStoredPassword &password, TRegistryBatch &batch)
        : m_key(key), m_password(password), m_batch(batch)
    {
    }

    void Bool(QStringView name, bool field) { m_batch.WriteBool(HKEY_CURRENT_USER, m_key, name.toString(), field); }

    template <typename T>
    void Number(QStringView name, T field, const TNumberRange &)
    {
        m_batch.WriteInteger(HKEY_CURRENT_USER, m_key, name.toString(), int(field));
    }

    void Text(QStringView name, const QString &field)
    {
        m_batch.WriteString(HKEY_CURRENT_USER, m_key, name.toString(), field);
    }

    void Folder(QStringView name, const QString &field, const QString &) { Text(name, field); }
    void RecentFolder(QStringView name, const QString &field) { Text(name, field); }
    void Password(const QString &field) { m_passwordStored = m_password.AddTo(m_batch, field); }

    bool PasswordStored() const { return m_passwordStored; }

private:
    const QString &m_key;
    TStoredPassword &m_password;
    TRegistryBatch &m_batch;
    bool m_passwordStored = true;
};

} // namespace

// A path starting with '/' is converted by platform::WindowsPath first; AddTrailingBackslash then
// ends the result.
QString WithTrailingSeparator(const QString &folder)
{
    return AddTrailingBackslash(folder.startsWith(u'/') ? platform::WindowsPath(folder) : folder);
}

// m_key is declared before m_proxyPassword, so it is already built when the password object copies
// it; swapping those members would hand it an unbuilt key.
TOptionsStorage::TOptionsStorage(QString registryKey, TBackupAppOptions defaults)
    : m_key(std::move(registryKey)), m_defaults(std::move(defaults)), m_proxyPassword(m_key, ProxyPasswordValue)
{
}

TBackupAppOptions TOptionsStorage::Read()
{
    TBackupAppOptions options = m_defaults;
    TOptionReader reader(m_key, m_proxyPassword);
    ForEachOption(options, m_defaults, reader);
    // Runs after the walk, when every missing value has been queued, so all of them are created in
    // one commit.
    reader.CreateMissing();
    return options;
}

bool TOptionsStorage::AddTo(TRegistryBatch &batch, const TBackupAppOptions &options)
{
    TOptionWriter writer(m_key, m_proxyPassword, batch);
    ForEachOption(options, m_defaults, writer);
    // False only when the password could not be protected; every other option is in the batch
    // either way.
    return writer.PasswordStored();
}
