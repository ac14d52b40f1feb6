#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Registry value types as Windows numbers them; any other number is kept as is.
using RegistryType = quint32;
inline constexpr RegistryType RegNone = 0;
inline constexpr RegistryType RegSz = 1;
inline constexpr RegistryType RegExpandSz = 2;
inline constexpr RegistryType RegBinary = 3;
inline constexpr RegistryType RegDword = 4;
inline constexpr RegistryType RegMultiSz = 7;
inline constexpr RegistryType RegQword = 11;

// One typed value as Windows stores it: the type and the raw bytes (strings as
// UTF-16LE with their terminating NUL, numbers little-endian).
struct RegistryValue
{
    RegistryType type = RegNone;
    QByteArray data;

    static RegistryValue FromString(const QString &text, RegistryType type = RegSz);
    static RegistryValue FromMultiString(const QStringList &texts);
    static RegistryValue FromDword(quint32 number);
    static RegistryValue FromQword(quint64 number);
    static RegistryValue FromBinary(const QByteArray &bytes);

    // REG_SZ or REG_EXPAND_SZ.
    bool IsString() const { return type == RegSz || type == RegExpandSz; }

    // The data read as UTF-16LE up to its first NUL, whatever the type.
    QString ToString() const;
    // The number of a REG_DWORD value (4 bytes).
    std::optional<quint32> ToDword() const;

    friend bool operator==(const RegistryValue &, const RegistryValue &) = default;
};

// UTF-16LE bytes of a text, without terminator.
QByteArray Utf16LeBytes(QStringView text);
// The text of UTF-16LE bytes; an odd last byte is dropped.
QString FromUtf16LeBytes(const QByteArray &bytes);

} // namespace platform
