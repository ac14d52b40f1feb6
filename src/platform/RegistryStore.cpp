#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/Prefix.h"
#include "platform/WineRegistryFile.h"
#include "platform/WineServer.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

namespace {

const QString kClasses = QStringLiteral("Software\\Classes");

struct RootName
{
    RootKey root;
    const char *full;
    const char *brief;
};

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

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

} // namespace

QString RootKeyName(RootKey root)
{
    for (const RootName &name : kRootNames)
        if (name.root == root)
            return QString::fromLatin1(name.full);
    return {};
}

std::optional<RootKey> RootKeyFromName(QStringView name)
{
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
    QString relativeRoot;
    RegistryHive content;
    FileStamp stamp;
    QString loadError; // set when the file exists but cannot be read
    bool loaded = false;
    bool changed = false;

    Hive(QString filePath, QString root)
        : path(std::move(filePath)), relativeRoot(std::move(root)), content(NewWineHive(relativeRoot))
    {
    }

    void Refresh()
    {
        if (path.isEmpty())
            return;
        const FileStamp now = FileStamp::Of(path);
        if (loaded && now == stamp)
            return;
        loaded = true;
        stamp = now;
        loadError.clear();
        content = NewWineHive(relativeRoot);
        if (!now.exists)
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            loadError = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
            return;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            loadError = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
            return;
        }
        QString error;
        std::optional<RegistryHive> parsed = ParseWineRegistry(bytes, &error);
        if (!parsed) {
            loadError = QStringLiteral("Cannot read %1: %2").arg(path, error);
            return;
        }
        content = std::move(*parsed);
    }

    // The bytes of the file on disk, or nothing when there is none.
    bool ReadFormer(std::optional<QByteArray> *former, QString *error) const
    {
        QFile file(path);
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
        changed = false;
        if (path.isEmpty())
            return true;
        if (!WriteFileAtomically(path, FormatWineRegistry(content), error)) {
            loaded = false; // read the file again: memory holds changes it lacks
            return false;
        }
        stamp = FileStamp::Of(path);
        return true;
    }
};

RegistryStore &RegistryStore::Instance()
{
    static RegistryStore store;
    return store;
}

RegistryStore::RegistryStore() = default;
RegistryStore::~RegistryStore() = default;

void RegistryStore::Refresh()
{
    const QString prefix = PrefixPath();
    if (prefix != m_prefix || !m_user) {
        m_prefix = prefix;
        EnsurePrefix();
        m_user = std::make_unique<Hive>(prefix + QLatin1String("/user.reg"),
                                        QStringLiteral("REGISTRY\\User\\S-1-5-21-0-0-0-1000"));
        m_machine = std::make_unique<Hive>(prefix + QLatin1String("/system.reg"), QStringLiteral("REGISTRY\\Machine"));
        m_users = std::make_unique<Hive>(QString(), QString());
        m_currentConfig = std::make_unique<Hive>(QString(), QString());
    }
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
    case RootKey::Users:
        return {{m_users.get(), components}};
    case RootKey::CurrentConfig:
        return {{m_currentConfig.get(), components}};
    case RootKey::ClassesRoot:
        break;
    }
    const QStringList classes = SplitKeyPath(kClasses) + components;
    if (forWriting)
        return {{m_user.get(), classes}};
    return {{m_user.get(), classes}, {m_machine.get(), classes}};
}

std::vector<const RegistryKey *> RegistryStore::Layers(RootKey root, const QString &path)
{
    Refresh();
    std::vector<const RegistryKey *> layers;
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
    for (const RegistryKey *key : Layers(root, path))
        for (const QString &name : key->SubkeyNames())
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    return names;
}

QStringList RegistryStore::ValueNames(RootKey root, const QString &path)
{
    QStringList names;
    for (const RegistryKey *key : Layers(root, path))
        for (const QString &name : key->ValueNames())
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    return names;
}

std::optional<RegistryValue> RegistryStore::ReadValue(RootKey root, const QString &path, const QString &name)
{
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
    m_lastError = message;
    return false;
}

bool RegistryStore::Apply(const std::vector<RegistryChange> &changes)
{
    m_lastError.clear();
    Refresh();
    bool touchesFiles = false;
    for (const RegistryChange &change : changes) {
        if (change.kind == RegistryChange::Kind::DeleteKey && SplitKeyPath(change.path).isEmpty())
            return Fail(QStringLiteral("The root key %1 cannot be deleted").arg(RootKeyName(change.root)));
        // Wine's files have no section for the root itself.
        if (change.kind == RegistryChange::Kind::SetValue && SplitKeyPath(change.path).isEmpty()
            && (change.root == RootKey::CurrentUser || change.root == RootKey::LocalMachine))
            return Fail(QStringLiteral("Values cannot be written directly under %1").arg(RootKeyName(change.root)));
        touchesFiles = touchesFiles || (change.root != RootKey::Users && change.root != RootKey::CurrentConfig);
    }
    if (touchesFiles) {
        if (IsWineServerRunning(m_prefix))
            return Fail(QStringLiteral("The registry of the Wine prefix %1 is in use by running Windows programs. "
                                       "Close them (or run \"wineserver -k\") and try again.")
                            .arg(m_prefix));
        for (const Hive *hive : {m_user.get(), m_machine.get()})
            if (!hive->loadError.isEmpty())
                return Fail(hive->loadError);
    }

    // The memory-only hives cannot be read again; their copies undo a batch whose files cannot be saved.
    std::unique_ptr<RegistryKey> usersBefore = m_users->content.root.Clone();
    std::unique_ptr<RegistryKey> currentConfigBefore = m_currentConfig->content.root.Clone();
    const auto discardChanges = [&] {
        for (Hive *hive : {m_user.get(), m_machine.get()}) {
            hive->changed = false;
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
        for (Target &target : Targets(change.root, change.path, writing)) {
            RegistryKey &root = target.hive->content.root;
            switch (change.kind) {
            case RegistryChange::Kind::CreateKey:
                if (!target.components.isEmpty() && !root.Find(target.components)) {
                    TouchKey(root.Force(target.components));
                    target.hive->changed = true;
                }
                break;
            case RegistryChange::Kind::SetValue: {
                RegistryKey &key = root.Force(target.components);
                key.SetValue(change.name, change.value);
                TouchKey(key);
                target.hive->changed = true;
                break;
            }
            case RegistryChange::Kind::DeleteValue:
                if (RegistryKey *key = root.Find(target.components); key && key->RemoveValue(change.name)) {
                    TouchKey(*key);
                    target.hive->changed = true;
                }
                break;
            case RegistryChange::Kind::DeleteKey: {
                QStringList parentPath = target.components;
                const QString name = parentPath.takeLast();
                if (RegistryKey *parent = root.Find(parentPath); parent && parent->RemoveSubkey(name)) {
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
        const bool moreToSave = hive == m_user.get() && m_machine->changed;
        std::optional<QByteArray> former;
        failed = (moreToSave && !hive->ReadFormer(&former, &error)) || !hive->Save(&error);
        if (failed)
            break;
        if (moreToSave)
            saved.emplace_back(hive, std::move(former));
    }
    if (failed) {
        for (const auto &[hive, former] : saved) {
            QString restoreError;
            const bool restored = former ? WriteFileAtomically(hive->path, *former, &restoreError)
                                         : QFile::remove(hive->path);
            if (!restored)
                error += QLatin1Char('\n') + (restoreError.isEmpty() ? hive->path : restoreError);
        }
        discardChanges();
        return Fail(error);
    }
    m_users->changed = false;
    m_currentConfig->changed = false;
    return true;
}

} // namespace platform
