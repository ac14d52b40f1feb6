#pragma once

// The keys and values of a registry tree as text lines, for comparing two
// trees in the fuzz targets.

#include "platform/RegistryKey.h"

#include <QStringList>

namespace fuzzing {

inline QStringList KeysAndValues(const platform::RegistryKey &root)
{
    QStringList lines;
    platform::VisitSubtree(root, [&](const platform::RegistryKey &key, qsizetype depth) {
        lines << QStringLiteral("%1[%2]").arg(QString(depth, u' '), key.Name());
        for (const platform::RegistryKey::NamedValue &named : key.Values())
            lines << QStringLiteral("%1|%2|%3").arg(named.name).arg(named.value.type).arg(QString::fromLatin1(named.value.data.toHex()));
    });
    return lines;
}

} // namespace fuzzing
