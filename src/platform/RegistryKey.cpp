/*
 * Builds the in-memory registry tree: names compare as Wine compares them through a shared
 * upper-case table, and each key keeps its subkeys and its values in vectors sorted by that
 * comparison, so lookups and inserts go through a binary-search lower bound. Subtrees are owned
 * through unique_ptr, and both destruction and traversal use explicit worklists instead of
 * recursion. Clone and MergeFrom copy and overlay whole subtrees, which the store uses to layer
 * one hive's key over another's.
 */
#include "platform/RegistryKey.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// Wine's case table holds Unicode's simple upper-case mappings except those
// whose upper case lower-cases to another letter (dotless i, long s, final
// sigma, micro sign, title-case letters such as U+01C5): those letters stay
// apart from the upper case letter.
class UpperCaseTable
{
public:
    UpperCaseTable()
    {
        // One entry for every UTF-16 unit, 0 to 0xFFFF; surrogate halves are mapped one by one
        // like any other unit.
        for (char32_t unit = 0; unit < m_upper.size(); ++unit) {
            const char32_t upper = QChar::toUpper(unit);
            // A letter keeps itself unless its upper case lowers back to it: for U+017F (long s),
            // toUpper gives U+0053 'S', whose lower case is U+0073 's', not U+017F, so the entry
            // stays U+017F; for 'a', 'A' lowers back to 'a', so the entry is 'A'.
            m_upper[unit] = char16_t(upper != unit && QChar::toLower(upper) != unit ? unit : upper);
        }
    }

    char16_t operator()(QChar unit) const { return m_upper[unit.unicode()]; }

private:
    // 65536 entries of two bytes each; built once, through the function-local static in
    // CompareRegistryNames.
    std::array<char16_t, 0x10000> m_upper = {};
};

} // namespace

QStringList SplitKeyPath(const QString &path)
{
    // For example "\\Software\\\\Wine\\" gives ["Software", "Wine"]; an empty or all-backslash
    // path gives an empty list, which callers treat as the root itself.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString KeyPathLimitError(const QStringList &components)
{
    // Depth is checked before any name length, so a path that breaks both limits reports only its
    // depth.
    if (components.size() > kMaxKeyDepth)
        return QStringLiteral("The key path has %1 levels; at most %2 are allowed").arg(components.size()).arg(kMaxKeyDepth);
    for (const QString &name : components)
        if (name.size() > kMaxKeyNameLength)
            return QStringLiteral("The key name \"%1...\" has %2 characters; at most %3 are allowed")
                .arg(name.left(40)).arg(name.size()).arg(kMaxKeyNameLength);
    return {};
}

QString ValueNameLimitError(const QString &name)
{
    if (name.size() <= kMaxValueNameLength)
        return {};
    return QStringLiteral("The value name \"%1...\" has %2 characters; at most %3 are allowed")
        .arg(name.left(40)).arg(name.size()).arg(kMaxValueNameLength);
}

int CompareRegistryNames(QStringView a, QStringView b)
{
    // A function-local static, so the table is built on first use and C++ guarantees that the
    // construction runs once even across threads.
    static const UpperCaseTable upper;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t left = upper(a[i]);
        const char16_t right = upper(b[i]);
        if (left != right)
            return left < right ? -1 : 1;
    }
    // Names equal up to the shorter length order by length: "ab" against "ABC" gives -1, "ab"
    // against "AB" gives 0, and "abc" against "ABD" already gave -1 in the loop, because 'C' <
    // 'D'.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

RegistryKey::RegistryKey(QString name)
    : m_name(std::move(name))
{
}

RegistryKey::~RegistryKey()
{
    // Taken apart level by level: destroying a deep chain of keys recursively
    // would exhaust the stack.
    std::vector<std::unique_ptr<RegistryKey>> doomed = std::move(m_subkeys);
    // Each pass detaches one key's children into the worklist, so that key is destroyed with no
    // subkeys left and the stack depth stays constant whatever the tree's depth.
    while (!doomed.empty()) {
        std::unique_ptr<RegistryKey> key = std::move(doomed.back());
        doomed.pop_back();
        for (auto &subkey : key->m_subkeys)
            doomed.push_back(std::move(subkey));
        key->m_subkeys.clear();
    }
}

std::vector<std::unique_ptr<RegistryKey>>::const_iterator RegistryKey::LowerBound(const QString &name) const
{
    // Relies on m_subkeys staying sorted by CompareRegistryNames; AddSubkey keeps that order by
    // inserting at this same position.
    return std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name,
                            [](const std::unique_ptr<RegistryKey> &key, const QString &wanted) {
                                return CompareRegistryNames(key->m_name, wanted) < 0;
                            });
}

RegistryKey *RegistryKey::Subkey(const QString &name) const
{
    const auto found = LowerBound(name);
    return found != m_subkeys.end() && SameRegistryName((*found)->m_name, name) ? found->get() : nullptr;
}

RegistryKey &RegistryKey::AddSubkey(const QString &name)
{
    const auto found = LowerBound(name);
    if (found != m_subkeys.end() && SameRegistryName((*found)->m_name, name))
        return **found;
    // The new key goes in at its lower bound, which keeps the order; the reference stays valid
    // after later inserts because the vector holds pointers, not keys.
    return **m_subkeys.insert(found, std::make_unique<RegistryKey>(name));
}

bool RegistryKey::RemoveSubkey(const QString &name)
{
    const auto found = LowerBound(name);
    if (found == m_subkeys.end() || !SameRegistryName((*found)->m_name, name))
        return false;
    // Erasing the unique_ptr destroys the whole subtree through the iterative destructor.
    m_subkeys.erase(found);
    return true;
}

RegistryKey *RegistryKey::Find(const QStringList &components)
{
    // Empty components give this key itself.
    RegistryKey *key = this;
    for (const QString &component : components) {
        key = key->Subkey(component);
        if (!key)
            return nullptr;
    }
    return key;
}

const RegistryKey *RegistryKey::Find(const QStringList &components) const
{
    // The cast is sound because the non-const Find only reads the tree.
    return const_cast<RegistryKey *>(this)->Find(components);
}

RegistryKey &RegistryKey::Force(const QStringList &components)
{
    RegistryKey *key = this;
    for (const QString &component : components)
        key = &key->AddSubkey(component);
    return *key;
}

const RegistryValue *RegistryKey::Value(const QString &name) const
{
    // A linear scan; m_values is sorted, but this lookup does not depend on that.
    for (const NamedValue &named : m_values)
        if (SameRegistryName(named.name, name))
            return &named.value;
    return nullptr;
}

void RegistryKey::SetValue(const QString &name, const RegistryValue &value)
{
    const auto found = std::lower_bound(m_values.begin(), m_values.end(), name,
                                        [](const NamedValue &named, const QString &wanted) {
                                            return CompareRegistryNames(named.name, wanted) < 0;
                                        });
    // An existing value keeps the spelling of its stored name: setting "FOO" over "Foo" replaces
    // the data, and the name stays "Foo".
    if (found != m_values.end() && SameRegistryName(found->name, name))
        found->value = value;
    else
        m_values.insert(found, {name, value});
}

bool RegistryKey::RemoveValue(const QString &name)
{
    const auto found = std::find_if(m_values.begin(), m_values.end(),
                                    [&](const NamedValue &named) { return SameRegistryName(named.name, name); });
    if (found == m_values.end())
        return false;
    m_values.erase(found);
    return true;
}

std::unique_ptr<RegistryKey> RegistryKey::Clone() const
{
    auto copy = std::make_unique<RegistryKey>(m_name);
    copy->lineSuffix = lineSuffix;
    copy->otherLines = otherLines;
    copy->hasSection = hasSection;
    copy->m_values = m_values;
    // Recursive, one call per level of the subtree.
    for (const auto &subkey : m_subkeys)
        copy->m_subkeys.push_back(subkey->Clone());
    return copy;
}

void RegistryKey::MergeFrom(const RegistryKey &other)
{
    // Only values and subkeys are overlaid; the other key's lineSuffix, otherLines and hasSection
    // are not carried over.
    for (const NamedValue &named : other.m_values)
        SetValue(named.name, named.value);
    for (const auto &subkey : other.m_subkeys)
        AddSubkey(subkey->m_name).MergeFrom(*subkey);
}

QStringList RegistryKey::SubkeyNames() const
{
    QStringList names;
    for (const auto &key : m_subkeys)
        names << key->m_name;
    return names;
}

QStringList RegistryKey::ValueNames() const
{
    QStringList names;
    for (const NamedValue &named : m_values)
        names << named.name;
    return names;
}

void VisitSubtree(const RegistryKey &top, const std::function<void(const RegistryKey &key, qsizetype depth)> &visit)
{
    // nextSubkey is the index of the next subkey of key still to be visited.
    struct Pending
    {
        const RegistryKey *key;
        std::size_t nextSubkey;
    };
    visit(top, 0);
    std::vector<Pending> pending{{&top, 0}};
    while (!pending.empty()) {
        Pending &current = pending.back();
        if (current.nextSubkey == current.key->Subkeys().size()) {
            pending.pop_back();
            continue;
        }
        const RegistryKey &subkey = *current.key->Subkeys()[current.nextSubkey++];
        // The depth is the number of ancestors on the stack: a child of top is visited while only
        // top is pending, so its depth is 1.
        visit(subkey, qsizetype(pending.size()));
        // The child is pushed only after current has been advanced, so the push may invalidate the
        // reference without harm.
        pending.push_back({&subkey, 0});
    }
}

} // namespace platform
