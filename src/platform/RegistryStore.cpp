/*
 * Keeps the registry of the current Wine prefix in memory as four hives: two backed by "user.reg"
 * and "system.reg", re-read whenever their file stamp or content changes, and two kept in memory
 * only. Each public call refreshes first, then maps a root and path to one or more hive targets;
 * reads stack the targets' keys as layers, in priority order. Apply validates a whole batch, locks
 * the prefix, refuses while a wineserver runs, re-reads both files, edits the trees and saves
 * them; a failed save restores files already written and drops the in-memory edits, so the next
 * refresh reads disk again.
 */
#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/Prefix.h"
#include "platform/WineRegistryFile.h"
#include "platform/WineServer.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace platform {

namespace {

// The subtree under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE that stands for HKEY_CLASSES_ROOT.
const QString kClasses = QStringLiteral("Software\\Classes");
// Used as the user hive's root and as its SID whenever the header of "user.reg" names none
// starting with "S-".
const QString kDefaultUserSid = QStringLiteral("S-1-5-21-0-0-0-1000");
// The header line that names the root of a Wine registry file.
const QString kRelativeRootLine = QStringLiteral(";; All keys relative to ");
// Beside the registry files; whoever changes them holds it for the whole batch.
const QString kLockFileName = QStringLiteral("/.serravel-registry.lock");

struct RootName
{
    RootKey root;
    const char *full;
    const char *brief;
};

// One table serves both directions: RootKeyName looks up by enum, RootKeyFromName by either
// spelling.
constexpr RootName kRootNames[] = {
    {RootKey::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {RootKey::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {RootKey::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {RootKey::Users, "HKEY_USERS", "HKU"},
    {RootKey::CurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"},
};

// What identifies one state of a file on disk.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    // A missing file, or one stat cannot reach, gives exists false with every other field zero, so
    // two missing states compare equal.
    static FileStamp Of(const QString &path)
    {
        struct stat info = {};
        FileStamp stamp;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.seconds = info.st_mtim.tv_sec;
        stamp.nanoseconds = info.st_mtim.tv_nsec;
        return stamp;
    }

    // Compares every field, so a file replaced by rename counts as changed through its inode even
    // with the same size and time.
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

bool ContainsName(const QStringList &names, const QString &name)
{
    // Duplicates are found by Wine's comparison, so "Foo" and "FOO" count as one name.
    return std::any_of(names.begin(), names.end(), [&](const QString &known) { return SameRegistryName(known, name); });
}

} // namespace

QString RootKeyName(RootKey root)
{
    for (const RootName &name : kRootNames)
        if (name.root == root)
            return QString::fromLatin1(name.full);
    // Empty for a value not in the table.
    return {};
}

std::optional<RootKey> RootKeyFromName(QStringView name)
{
    // Case-insensitive against both spellings: "hkcu" and "Hkey_Current_User" both give
    // CurrentUser.
    for (const RootName &entry : kRootNames)
        if (name.compare(QLatin1String(entry.full), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(entry.brief), Qt::CaseInsensitive) == 0)
            return entry.root;
    return std::nullopt;
}

// One registry file of the prefix (or, without a file, a hive in memory).
struct RegistryStore::Hive
{
    QString path; // empty for a hive kept in memory only
    // Given to NewWineHive whenever the hive starts out empty or is reset.
    QString relativeRoot;
    RegistryHive content;
    FileStamp stamp;
    QByteArray bytes; // the file's content as last read or written
    QString loadError; // set when the file exists but cannot be read
    bool loaded = false;
    // Set by Apply when a batch edited this hive; cleared by Save and by the batch's cleanup.
    bool changed = false;

    Hive(QString filePath, QString root)
        : path(std::move(filePath)), relativeRoot(std::move(root)), content(NewWineHive(relativeRoot))
    {
    }

    // Reads the file again when its stamp changed. With checkContent, also
    // when its bytes differ from those last seen: a file replaced within the
    // time stamps' granularity can keep size and stamp.
    void Refresh(bool checkContent = false)
    {
        if (path.isEmpty())
            return;
        const FileStamp now = FileStamp::Of(path);
        // Without checkContent, an unchanged stamp skips reading the file altogether.
        if (loaded && now == stamp && !checkContent)
            return;
        std::optional<QByteArray> current;
        if (now.exists) {
            QFile file(path);
            // A failed open leaves empty bytes, but it also sets the file error, which the next
            // check catches.
            current = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (file.error() != QFileDevice::NoError) {
                Load(now, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()), {});
                return;
            }
        }
        // The bytes last seen count only if the file existed then; a file missing both times
        // compares nullopt with nullopt and is not reloaded.
        const std::optional<QByteArray> known = stamp.exists ? std::optional<QByteArray>(bytes) : std::nullopt;
        // Same bytes as the last successful parse: only the stamp is updated and the parsed tree
        // is kept, with any unsaved memory state.
        if (loaded && loadError.isEmpty() && current == known) {
            stamp = now;
            return;
        }
        Load(now, QString(), current);
    }

    void Load(const FileStamp &now, const QString &readError, const std::optional<QByteArray> &current)
    {
        loaded = true;
        stamp = now;
        loadError = readError;
        bytes = current.value_or(QByteArray());
        // Reset before parsing, so after any error the hive holds an empty tree with loadError
        // set, not stale content.
        content = NewWineHive(relativeRoot);
        // A missing file (no bytes) is an empty hive with no error.
        if (!readError.isEmpty() || !current)
            return;
        QString error;
        std::optional<RegistryHive> parsed = ParseWineRegistry(*current, &error);
        if (!parsed) {
            loadError = QStringLiteral("Cannot read %1: %2").arg(path, error);
            return;
        }
        content = std::move(*parsed);
    }

    // The last component of the root named in the header ("REGISTRY\\User\\S-1-5-21-...").
    QString RelativeRootName() const
    {
        for (const QString &line : content.headerLines)
            if (line.startsWith(kRelativeRootLine))
                return line.mid(kRelativeRootLine.size()).split(QLatin1String("\\\\")).last().trimmed();
        return {};
    }

    // The bytes of the file on disk, or nothing when there is none.
    bool ReadFormer(std::optional<QByteArray> *former, QString *error) const
    {
        QFile file(path);
        // A missing file is no error: former stays empty, and the rollback then deletes the file
        // rather than restoring it.
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
            return false;
        }
        *former = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
            return false;
        }
        return true;
    }

    bool Save(QString *error)
    {
        // Cleared before any write, so even a failed save does not leave the hive marked as
        // changed.
        changed = false;
        if (path.isEmpty())
            return true;
        QByteArray formatted = FormatWineRegistry(content);
        if (!WriteFileAtomically(path, formatted, error)) {
            loaded = false; // read the file again: memory holds changes it lacks
            return false;
        }
        bytes = std::move(formatted);
        // The stamp of the file just written, so the next Refresh does not read this process's own
        // write again.
        stamp = FileStamp::Of(path);
        return true;
    }
};

RegistryStore &RegistryStore::Instance()
{
    // Created on first use; one store per process.
    static RegistryStore store;
    return store;
}

RegistryStore::RegistryStore() = default;
RegistryStore::~RegistryStore() = default;

void RegistryStore::Refresh()
{
    const QString prefix = PrefixPath();
    // A prefix change, or the first call, rebuilds all four hives, so the memory-only hives lose
    // what was written for the former prefix.
    if (prefix != m_prefix || !m_user) {
        m_prefix = prefix;
        EnsurePrefix();
        m_user = std::make_unique<Hive>(prefix + QLatin1String("/user.reg"),
                                        QStringLiteral("REGISTRY\\User\\") + kDefaultUserSid);
        m_machine = std::make_unique<Hive>(prefix + QLatin1String("/system.reg"), QStringLiteral("REGISTRY\\Machine"));
        m_users = std::make_unique<Hive>(QString(), QString());
        m_currentConfig = std::make_unique<Hive>(QString(), QString());
    }
    // Only the two file-backed hives can be read again; the memory-only hives have an empty path.
    m_user->Refresh();
    m_machine->Refresh();
}

std::vector<RegistryStore::Target> RegistryStore::Targets(RootKey root, const QString &path, bool forWriting)
{
    const QStringList components = SplitKeyPath(path);
    switch (root) {
    case RootKey::CurrentUser:
        return {{m_user.get(), components}};
    case RootKey::LocalMachine:
        return {{m_machine.get(), components}};
    // For example HKEY_USERS\S-1-5-21-0-0-0-1000\Software (with that SID in "user.reg") targets
    // the user hive at ["Software"].
    case RootKey::Users:
        // Wine keeps HKEY_CURRENT_USER as the current user's key below HKEY_USERS.
        if (!components.isEmpty() && SameRegistryName(components.first(), UserSid()))
            return {{m_user.get(), components.mid(1)}};
        return {{m_users.get(), components}};
    case RootKey::CurrentConfig:
        return {{m_currentConfig.get(), components}};
    case RootKey::ClassesRoot:
        break;
    }
    // HKEY_CLASSES_ROOT\.txt becomes ["Software", "Classes", ".txt"] in the hive.
    const QStringList classes = SplitKeyPath(kClasses) + components;
    if (forWriting)
        return {{m_user.get(), classes}};
    // User before machine: this order makes the user's entries win in every read built on Layers.
    return {{m_user.get(), classes}, {m_machine.get(), classes}};
}

QString RegistryStore::UserSid() const
{
    const QString sid = m_user->RelativeRootName();
    // Accepts only a name starting with "S-", any case; anything else, including an empty header,
    // falls back to the default SID.
    return sid.startsWith(QLatin1String("S-"), Qt::CaseInsensitive) ? sid : kDefaultUserSid;
}

bool RegistryStore::IsKeptInPrefix(RootKey root, const QString &path)
{
    Refresh();
    // False when any write target is a memory-only hive: the rest of HKEY_USERS and
    // HKEY_CURRENT_CONFIG.
    for (const Target &target : Targets(root, path, true))
        if (target.hive->path.isEmpty())
            return false;
    return true;
}

void RegistryStore::SetLockTimeout(std::chrono::milliseconds timeout)
{
    m_lockTimeout = timeout;
}

std::vector<const RegistryKey *> RegistryStore::Layers(RootKey root, const QString &path)
{
    Refresh();
    std::vector<const RegistryKey *> layers;
    // Targets whose key is missing add no layer, so an empty result means the key exists in no
    // hive.
    for (const Target &target : Targets(root, path, false))
        if (const RegistryKey *key = target.hive->content.root.Find(target.components))
            layers.push_back(key);
    return layers;
}

bool RegistryStore::KeyExists(RootKey root, const QString &path)
{
    return !Layers(root, path).empty();
}

bool RegistryStore::ValueExists(RootKey root, const QString &path, const QString &name)
{
    return ReadValue(root, path, name).has_value();
}

QStringList RegistryStore::SubkeyNames(RootKey root, const QString &path)
{
    QStringList names;
    // The first spelling seen is kept, and the user layer comes first, so its spelling wins.
    for (const RegistryKey *key : Layers(root, path))
        for (const QString &name : key->SubkeyNames())
            if (!ContainsName(names, name))
                names << name;
    return names;
}

QStringList RegistryStore::ValueNames(RootKey root, const QString &path)
{
    QStringList names;
    for (const RegistryKey *key : Layers(root, path))
        for (const QString &name : key->ValueNames())
            if (!ContainsName(names, name))
                names << name;
    return names;
}

std::optional<RegistryValue> RegistryStore::ReadValue(RootKey root, const QString &path, const QString &name)
{
    // The first layer holding the name wins, so a user value hides the machine value of the same
    // name.
    for (const RegistryKey *key : Layers(root, path))
        if (const RegistryValue *value = key->Value(name))
            return *value;
    return std::nullopt;
}

std::unique_ptr<RegistryKey> RegistryStore::Snapshot(RootKey root, const QString &path)
{
    const std::vector<const RegistryKey *> layers = Layers(root, path);
    if (layers.empty())
        return nullptr;
    // Starts from the lowest layer, the machine key, and lays each higher layer over it, so user
    // values replace machine values of the same name.
    std::unique_ptr<RegistryKey> merged = layers.back()->Clone();
    for (auto layer = layers.rbegin() + 1; layer != layers.rend(); ++layer)
        merged->MergeFrom(**layer);
    return merged;
}

bool RegistryStore::CreateKey(RootKey root, const QString &path)
{
    return Apply({{RegistryChange::Kind::CreateKey, root, path, {}, {}}});
}

bool RegistryStore::WriteValue(RootKey root, const QString &path, const QString &name, const RegistryValue &value)
{
    return Apply({{RegistryChange::Kind::SetValue, root, path, name, value}});
}

bool RegistryStore::DeleteValue(RootKey root, const QString &path, const QString &name)
{
    // Unlike Apply, which ignores missing values, this call reports one as an error before any
    // change is made.
    if (!ValueExists(root, path, name))
        return Fail(QStringLiteral("The value \"%1\" does not exist in %2\\%3").arg(name, RootKeyName(root), path));
    return Apply({{RegistryChange::Kind::DeleteValue, root, path, name, {}}});
}

bool RegistryStore::DeleteKey(RootKey root, const QString &path)
{
    return Apply({{RegistryChange::Kind::DeleteKey, root, path, {}, {}}});
}

bool RegistryStore::Fail(const QString &message)
{
    // Returns false so callers can write "return Fail(...)".
    m_lastError = message;
    return false;
}

bool RegistryStore::Apply(const std::vector<RegistryChange> &changes)
{
    m_lastError.clear();
    Refresh();
    bool touchesFiles = false;
    // This first pass only checks; any rejected change stops the batch before the lock is taken or
    // anything is edited.
    for (const RegistryChange &change : changes) {
        if (change.kind == RegistryChange::Kind::DeleteKey && SplitKeyPath(change.path).isEmpty())
            return Fail(QStringLiteral("The root key %1 cannot be deleted").arg(RootKeyName(change.root)));
        const bool writing =
            change.kind == RegistryChange::Kind::CreateKey || change.kind == RegistryChange::Kind::SetValue;
        if (writing) {
            // Limits are checked for writes only; a deletion of an over-long path just finds
            // nothing.
            if (const QString limit = KeyPathLimitError(SplitKeyPath(change.path)); !limit.isEmpty())
                return Fail(limit);
            if (const QString limit = ValueNameLimitError(change.name); !limit.isEmpty())
                return Fail(limit);
        }
        // Checked again on each target, whose components can be longer than the path:
        // HKEY_CLASSES_ROOT adds two levels, so a path one level under the limit can exceed it
        // there.
        for (const Target &target : Targets(change.root, change.path, writing)) {
            // Memory-only targets need no lock and may hold values at their root.
            if (target.hive->path.isEmpty())
                continue;
            touchesFiles = true;
            // Wine's files have no section for the root itself.
            if (change.kind == RegistryChange::Kind::SetValue && target.components.isEmpty())
                return Fail(QStringLiteral("Values cannot be written directly under %1").arg(RootKeyName(change.root)));
            if (writing)
                if (const QString limit = KeyPathLimitError(target.components); !limit.isEmpty())
                    return Fail(limit);
        }
    }
    // Declared outside the if, so a lock taken stays held until Apply returns.
    FileLock lock;
    if (touchesFiles) {
        QString lockError;
        if (!lock.Acquire(m_prefix + kLockFileName, m_lockTimeout, &lockError))
            return Fail(QStringLiteral("The registry of the Wine prefix %1 is being changed by another program. "
                                       "Try again when it is done. (%2)")
                            .arg(m_prefix, lockError));
        // Checked only once the lock is held, so no other batch of this store can change the files
        // in between.
        if (IsWineServerRunning(m_prefix))
            return Fail(QStringLiteral("The registry of the Wine prefix %1 is in use by running Windows programs. "
                                       "Close them (or run \"wineserver -k\") and try again.")
                            .arg(m_prefix));
        // Another process may have saved since the last read: change what is on disk now.
        for (Hive *hive : {m_user.get(), m_machine.get()}) {
            // Compares content too, since a write by another process within the stamp granularity
            // can keep size and time.
            hive->Refresh(true);
            if (!hive->loadError.isEmpty())
                return Fail(hive->loadError);
        }
    }

    // The memory-only hives cannot be read again; their copies undo a batch whose files cannot be saved.
    std::unique_ptr<RegistryKey> usersBefore = m_users->content.root.Clone();
    std::unique_ptr<RegistryKey> currentConfigBefore = m_currentConfig->content.root.Clone();
    const auto discardChanges = [&] {
        for (Hive *hive : {m_user.get(), m_machine.get()}) {
            hive->changed = false;
            // Marking the file hives unloaded makes the next Refresh replace the edited trees with
            // what is on disk.
            hive->loaded = false; // read the file again: memory holds changes it lacks
        }
        m_users->content.root = std::move(*usersBefore);
        m_currentConfig->content.root = std::move(*currentConfigBefore);
        m_users->changed = false;
        m_currentConfig->changed = false;
    };

    for (const RegistryChange &change : changes) {
        // A deletion must clear every layer, or HKEY_CLASSES_ROOT would still show the machine's entry.
        const bool writing =
            change.kind == RegistryChange::Kind::CreateKey || change.kind == RegistryChange::Kind::SetValue;
        // The targets are built again for each change, so each change sees the edits of the
        // changes before it.
        for (Target &target : Targets(change.root, change.path, writing)) {
            RegistryKey &root = target.hive->content.root;
            switch (change.kind) {
            case RegistryChange::Kind::CreateKey:
                // Creating the root or an existing key changes nothing and marks no hive changed.
                if (!target.components.isEmpty() && !root.Find(target.components)) {
                    TouchKey(root.Force(target.components));
                    target.hive->changed = true;
                }
                break;
            case RegistryChange::Kind::SetValue: {
                // Creates any missing keys along the path before setting the value.
                RegistryKey &key = root.Force(target.components);
                key.SetValue(change.name, change.value);
                TouchKey(key);
                target.hive->changed = true;
                break;
            }
            case RegistryChange::Kind::DeleteValue:
                // A missing key or value is no error and marks nothing changed.
                if (RegistryKey *key = root.Find(target.components); key && key->RemoveValue(change.name)) {
                    TouchKey(*key);
                    target.hive->changed = true;
                }
                break;
            case RegistryChange::Kind::DeleteKey: {
                QStringList parentPath = target.components;
                const QString name = parentPath.takeLast();
                if (RegistryKey *parent = root.Find(parentPath); parent && parent->RemoveSubkey(name)) {
                    // The root has no section in Wine's files, so only a parent below it is
                    // touched.
                    if (!parentPath.isEmpty())
                        TouchKey(*parent);
                    target.hive->changed = true;
                }
                break;
            }
            }
        }
    }

    // Files saved before one that fails get their former content back, so
    // the batch changes all of them or none.
    std::vector<std::pair<Hive *, std::optional<QByteArray>>> saved;
    QString error;
    bool failed = false;
    for (Hive *hive : {m_user.get(), m_machine.get()}) {
        if (!hive->changed)
            continue;
        // The user file is saved first; its former bytes are kept only when the machine file still
        // has to be saved, since only then can a later failure require undoing it.
        const bool moreToSave = hive == m_user.get() && m_machine->changed;
        std::optional<QByteArray> former;
        // A failed backup read stops the batch before "user.reg" is written.
        failed = (moreToSave && !hive->ReadFormer(&former, &error)) || !hive->Save(&error);
        if (failed)
            break;
        if (moreToSave)
            saved.emplace_back(hive, std::move(former));
    }
    if (failed) {
        for (const auto &[hive, former] : saved) {
            QString restoreError;
            // The former bytes go back, or the file is removed when there was none before.
            const bool restored = former ? WriteFileAtomically(hive->path, *former, &restoreError)
                                         : QFile::remove(hive->path);
            if (!restored)
                error += QLatin1Char('\n') + (restoreError.isEmpty() ? hive->path : restoreError);
        }
        discardChanges();
        return Fail(error);
    }
    // The memory-only hives have no file to save; their changes stand once the files were saved.
    m_users->changed = false;
    m_currentConfig->changed = false;
    return true;
}

} // namespace platform
