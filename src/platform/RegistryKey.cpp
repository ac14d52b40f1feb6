#include "platform/RegistryKey.h"

#include <algorithm>

namespace platform {

namespace {

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList SplitKeyPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

RegistryKey::RegistryKey(QString name)
    : m_name(std::move(name))
{
}

std::vector<std::unique_ptr<RegistryKey>>::const_iterator RegistryKey::LowerBound(const QString &name) const
{
    return std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name,
                            [](const std::unique_ptr<RegistryKey> &key, const QString &wanted) {
                                return key->m_name.compare(wanted, Qt::CaseInsensitive) < 0;
                            });
}

RegistryKey *RegistryKey::Subkey(const QString &name) const
{
    const auto found = LowerBound(name);
    return found != m_subkeys.end() && SameName((*found)->m_name, name) ? found->get() : nullptr;
}

RegistryKey &RegistryKey::AddSubkey(const QString &name)
{
    const auto found = LowerBound(name);
    if (found != m_subkeys.end() && SameName((*found)->m_name, name))
        return **found;
    return **m_subkeys.insert(found, std::make_unique<RegistryKey>(name));
}

bool RegistryKey::RemoveSubkey(const QString &name)
{
    const auto found = LowerBound(name);
    if (found == m_subkeys.end() || !SameName((*found)->m_name, name))
        return false;
    m_subkeys.erase(found);
    return true;
}

RegistryKey *RegistryKey::Find(const QStringList &components)
{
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
    for (const NamedValue &named : m_values)
        if (SameName(named.name, name))
            return &named.value;
    return nullptr;
}

void RegistryKey::SetValue(const QString &name, const RegistryValue &value)
{
    const auto found = std::lower_bound(m_values.begin(), m_values.end(), name,
                                        [](const NamedValue &named, const QString &wanted) {
                                            return named.name.compare(wanted, Qt::CaseInsensitive) < 0;
                                        });
    if (found != m_values.end() && SameName(found->name, name))
        found->value = value;
    else
        m_values.insert(found, {name, value});
}

bool RegistryKey::RemoveValue(const QString &name)
{
    const auto found = std::find_if(m_values.begin(), m_values.end(),
                                    [&](const NamedValue &named) { return SameName(named.name, name); });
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
    for (const auto &subkey : m_subkeys)
        copy->m_subkeys.push_back(subkey->Clone());
    return copy;
}

void RegistryKey::MergeFrom(const RegistryKey &other)
{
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

} // namespace platform
