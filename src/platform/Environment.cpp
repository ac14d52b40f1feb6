/*
 * Resolves Windows environment variables from the prefix's registry and from derived defaults.
 * Lookup and Expand call each other for REG_EXPAND_SZ values and Wine defaults. The depth they
 * pass along bounds that recursion, so past kMaxDepth levels a self-referring variable gives an
 * empty value rather than looping.
 */
#include "platform/Environment.h"

#include "platform/Prefix.h"
#include "platform/RegistryStore.h"
#include "platform/WineDefaults.h"

namespace platform {

namespace {

// Values refer to other variables; a cycle stops at this depth.
constexpr int kMaxDepth = 8;

const QString kMachineEnvironment = QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment");

QString Expand(const QString &text, int depth);

QString Lookup(const QString &name, int depth)
{
    if (depth > kMaxDepth)
        return {};
    RegistryStore &store = RegistryStore::Instance();
    const std::pair<RootKey, QString> keys[] = {{RootKey::CurrentUser, QStringLiteral("Environment")},
                                                {RootKey::CurrentUser, QStringLiteral("Volatile Environment")},
                                                {RootKey::LocalMachine, kMachineEnvironment}};
    // The keys are read in order and the first string value wins, even an empty one.
    for (const auto &[root, key] : keys) {
        const std::optional<RegistryValue> value = store.ReadValue(root, key, name);
        if (value && value->IsString())
            return value->type == RegExpandSz ? Expand(value->ToString(), depth + 1) : value->ToString();
    }
    if (name.compare(QLatin1String("USERPROFILE"), Qt::CaseInsensitive) == 0)
        return UserProfileWindowsPath();
    if (name.compare(QLatin1String("USERNAME"), Qt::CaseInsensitive) == 0)
        return LoginName();
    if (name.compare(QLatin1String("HOMEPATH"), Qt::CaseInsensitive) == 0)
        return UserProfileWindowsPath().mid(2);
    if (name.compare(QLatin1String("ProgramFiles"), Qt::CaseInsensitive) == 0) {
        const std::optional<RegistryValue> value = store.ReadValue(
            RootKey::LocalMachine, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"), QStringLiteral("ProgramFilesDir"));
        // An empty ProgramFilesDir falls through to the Wine defaults below.
        if (value && value->IsString() && !value->ToString().isEmpty())
            return value->ToString();
    }
    for (const EnvironmentDefault &entry : WineEnvironmentDefaults())
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return Expand(QString::fromLatin1(entry.placeholderValue), depth + 1);
    return {};
}

QString Expand(const QString &text, int depth)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'%', pos);
        // Percent signs are taken in pairs, and the text after an unmatched one is copied
        // unchanged.
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        if (close < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        out += QStringView(text).mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        // Example: in 50%%PATH%, the empty name between the first two signs keeps one sign, and
        // the scan resumes at the second sign, which then pairs with the last.
        const QString value = name.isEmpty() ? QString() : Lookup(name, depth);
        if (value.isEmpty()) {
            // Not a variable: keep the first percent sign and look again from the second.
            out += u'%';
            pos = open + 1;
            continue;
        }
        // The value is not scanned again here, so percent signs it holds stay as they are.
        out += value;
        pos = close + 1;
    }
    return out;
}

} // namespace

QString EnvironmentVariable(const QString &name)
{
    return Lookup(name, 0);
}

QString ExpandEnvironmentStrings(const QString &text)
{
    return Expand(text, 0);
}

} // namespace platform
