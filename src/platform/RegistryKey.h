#pragma once

#include "platform/RegistryValue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Windows' limits, which Wine enforces too.
constexpr qsizetype kMaxKeyNameLength = 255;
constexpr qsizetype kMaxValueNameLength = 16383;
constexpr qsizetype kMaxKeyDepth = 512;

// The components of a key path; empty components (leading, trailing or
// doubled backslashes) are left out.
QStringList SplitKeyPath(const QString &path);

// Why a key path (its components below the root) or a value name is beyond
// Windows' limits; empty when it is within them.
QString KeyPathLimitError(const QStringList &components);
QString ValueNameLimitError(const QString &name);

// Orders key and value names as Wine does: each UTF-16 unit upper-cased on
// its own, then by length. Zero for names that Wine takes as the same.
int CompareRegistryNames(QStringView a, QStringView b);
inline bool SameRegistryName(QStringView a, QStringView b) { return CompareRegistryNames(a, b) == 0; }

// One registry key: its typed values and its subkeys, each sorted by
// CompareRegistryNames, as Wine keeps them; names compare the same way. The
// empty value name is the default value.
class RegistryKey
{
public:
    struct NamedValue
    {
        QString name;
        RegistryValue value;
    };

    explicit RegistryKey(QString name = {});
    ~RegistryKey();
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;
    RegistryKey(RegistryKey &&) = default;
    RegistryKey &operator=(RegistryKey &&) = default;

    const QString &Name() const { return m_name; }

    const std::vector<std::unique_ptr<RegistryKey>> &Subkeys() const { return m_subkeys; }
    RegistryKey *Subkey(const QString &name) const;
    // The subkey of that name, created when missing.
    RegistryKey &AddSubkey(const QString &name);
    bool RemoveSubkey(const QString &name);

    // The key at the components below this one, or null.
    RegistryKey *Find(const QStringList &components);
    const RegistryKey *Find(const QStringList &components) const;
    // The key at the components below this one, created when missing.
    RegistryKey &Force(const QStringList &components);

    const std::vector<NamedValue> &Values() const { return m_values; }
    const RegistryValue *Value(const QString &name) const;
    void SetValue(const QString &name, const RegistryValue &value);
    bool RemoveValue(const QString &name);
    void ClearValues() { m_values.clear(); }

    // A deep copy of this key and its subtree.
    std::unique_ptr<RegistryKey> Clone() const;
    // Lays the other key over this one: its values replace those of the same
    // name, its subkeys are merged in the same way.
    void MergeFrom(const RegistryKey &other);

    QStringList SubkeyNames() const;
    QStringList ValueNames() const;

    // What the registry file said about the key beyond its values: the text
    // after the key line's closing bracket (Wine's time stamp) and the lines
    // the store does not model (Wine's "#time=", "#link", "#class=" ...; an
    // entry holds a line with its continuation lines), written back unchanged.
    QString lineSuffix;
    QStringList otherLines;
    // The key had a section of its own in the file it was read from, or was
    // created explicitly; such a key keeps its section when saved.
    bool hasSection = false;

private:
    std::vector<std::unique_ptr<RegistryKey>>::const_iterator LowerBound(const QString &name) const;

    QString m_name;
    std::vector<std::unique_ptr<RegistryKey>> m_subkeys;
    std::vector<NamedValue> m_values;
};

// Calls visit for the key and then for every key below it, each before its
// subkeys, in order; depth is 0 for the key itself. Iterative, so no depth
// of the tree can exhaust the stack.
void VisitSubtree(const RegistryKey &top, const std::function<void(const RegistryKey &key, qsizetype depth)> &visit);

} // namespace platform
