/*
 * Converts registry values to and from raw bytes: strings as UTF-16LE, each followed by a two-byte
 * NUL, and numbers little-endian. The two free functions do the per-character UTF-16LE work in
 * both directions.
 */
#include "platform/RegistryValue.h"

#include <QtEndian>

namespace platform {

QByteArray Utf16LeBytes(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString FromUtf16LeBytes(const QByteArray &bytes)
{
    // Integer division drops an odd last byte: 5 bytes give 2 characters.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

RegistryValue RegistryValue::FromString(const QString &text, RegistryType type)
{
    return {type, Utf16LeBytes(text) + QByteArray(2, '\0')};
}

RegistryValue RegistryValue::FromMultiString(const QStringList &texts)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += Utf16LeBytes(text) + QByteArray(2, '\0');
    // {"a","b"} gives 61 00 00 00 62 00 00 00 00 00; an empty list gives only the final two-byte
    // NUL.
    return {RegMultiSz, bytes + QByteArray(2, '\0')};
}

RegistryValue RegistryValue::FromDword(quint32 number)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(number, bytes.data());
    return {RegDword, bytes};
}

RegistryValue RegistryValue::FromQword(quint64 number)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(number, bytes.data());
    return {RegQword, bytes};
}

RegistryValue RegistryValue::FromBinary(const QByteArray &bytes)
{
    return {RegBinary, bytes};
}

QString RegistryValue::ToString() const
{
    const QString text = FromUtf16LeBytes(data);
    // Reading stops at the first NUL, so a multi-string reads as its first entry.
    const qsizetype end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

std::optional<quint32> RegistryValue::ToDword() const
{
    // Any other type or size gives nothing.
    if (type != RegDword || data.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(data.constData());
}

} // namespace platform
