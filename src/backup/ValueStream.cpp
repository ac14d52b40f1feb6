/*
 * Encodes and decodes a stream of typed values, where each value is a type byte followed by a
 * little-endian payload. The writer picks the narrowest integer form, and picks a string form from
 * the text's content. The reader looks at the type byte with NextType and checks that the whole
 * value is present through Take and LittleEndian. Only then does it advance m_position, so a
 * failed read can be followed by another attempt at the same position.
 */
#include "backup/ValueStream.h"

#include "functions/AnsiCodePage.h"

#include <QtEndian>

namespace valuestream {

// Serves both the Int32 payload and the 4-byte lengths of the string and binary forms.
void TValueWriter::WriteInt32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
}

// The narrowest form that holds the value is chosen, e.g. -1 gives Int8 and the byte 0xFF, and 200
// gives Int16 and the bytes 0xC8 0x00.
void TValueWriter::WriteInteger(qint32 value)
{
    if (value >= -128 && value <= 127) {
        WriteType(Int8);
        m_bytes.append(char(qint8(value)));
    } else if (value >= -32768 && value <= 32767) {
        WriteType(Int16);
        char bytes[2];
        qToLittleEndian(qint16(value), bytes);
        m_bytes.append(bytes, 2);
    } else {
        WriteType(Int32);
        WriteInt32(value);
    }
}

void TValueWriter::WriteString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // UTF-16 is no longer than UTF-8 here; "é" has 1 unit and 2 UTF-8 bytes, so it is written wide
    // as 0xE9 0x00 after a length of 1. The empty text passes this test too, since 0 >= 0.
    if (utf8.size() >= 2 * text.size()) {
        WriteType(WideString);
        WriteInt32(qint32(text.size()));
        for (const QChar unit : text) {
            char bytes[2];
            qToLittleEndian(unit.unicode(), bytes);
            m_bytes.append(bytes, 2);
        }
        return;
    }
    // When ToAnsi gives exactly the UTF-8 bytes, those bytes are written once under an ANSI type;
    // "abc" becomes AnsiString, length byte 3, then "abc". A text of 300 such bytes needs
    // LongAnsiString and its 4-byte length.
    if (ToAnsi(text) == utf8) {
        if (utf8.size() <= 255) {
            WriteType(AnsiString);
            m_bytes.append(char(quint8(utf8.size())));
        } else {
            WriteType(LongAnsiString);
            WriteInt32(qint32(utf8.size()));
        }
        m_bytes.append(utf8);
        return;
    }
    WriteType(Utf8String);
    WriteInt32(qint32(utf8.size()));
    m_bytes.append(utf8);
}

void TValueWriter::WriteBoolean(bool value)
{
    WriteType(value ? BoolTrue : BoolFalse);
}

void TValueWriter::WriteBinary(const QByteArray &bytes)
{
    WriteType(Binary);
    WriteInt32(qint32(bytes.size()));
    m_bytes.append(bytes);
}

std::optional<Type> TValueReader::NextType() const
{
    if (m_position >= m_bytes.size())
        return std::nullopt;
    // Any byte is returned as a Type, even one outside the enum; each Read method compares it
    // against the values it accepts.
    return Type(quint8(m_bytes.at(m_position)));
}

std::optional<qint64> TValueReader::LittleEndian(qsizetype offset, int size) const
{
    const std::optional<QByteArray> bytes = Take(offset, size);
    if (!bytes)
        return std::nullopt;
    const auto *data = bytes->constData();
    switch (size) {
    case 1:
        // A 1-byte length is read signed here, so ReadString masks it back to 0..255.
        return qint8(data[0]);
    case 2:
        return qFromLittleEndian<qint16>(data);
    default:
        return qFromLittleEndian<qint32>(data);
    }
}

std::optional<QByteArray> TValueReader::Take(qsizetype offset, qsizetype count) const
{
    const qsizetype start = m_position + offset;
    // Bounds are checked without forming start + count. With 10 bytes, position 8, offset 1 and
    // count 4, the start is 9, and 4 > 10 - 9 rejects the read. A negative count from a corrupt
    // length is rejected too.
    if (count < 0 || start > m_bytes.size() || count > m_bytes.size() - start)
        return std::nullopt;
    return m_bytes.mid(start, count);
}

std::optional<qint32> TValueReader::ReadInteger()
{
    const std::optional<Type> type = NextType();
    int size = 0;
    if (type == Int8)
        size = 1;
    else if (type == Int16)
        size = 2;
    else if (type == Int32)
        size = 4;
    else
        return std::nullopt;
    const std::optional<qint64> value = LittleEndian(1, size);
    if (!value)
        return std::nullopt;
    // The type byte plus the payload is skipped only after LittleEndian found all of it.
    m_position += 1 + size;
    return qint32(*value);
}

std::optional<QString> TValueReader::ReadString()
{
    const std::optional<Type> type = NextType();
    if (!type)
        return std::nullopt;
    // Only AnsiString has a 1-byte length; every other accepted string type has a 4-byte length.
    const int lengthSize = *type == AnsiString ? 1 : 4;
    if (*type != AnsiString && *type != LongAnsiString && *type != WideString && *type != Utf8String)
        return std::nullopt;
    std::optional<qint64> length = LittleEndian(1, lengthSize);
    if (!length)
        return std::nullopt;
    if (lengthSize == 1)
        *length = quint8(*length);
    // A WideString length counts UTF-16 units, so a length of 3 covers 6 payload bytes.
    const qint64 byteCount = *type == WideString ? *length * 2 : *length;
    const std::optional<QByteArray> payload = Take(1 + lengthSize, byteCount);
    if (!payload)
        return std::nullopt;
    // The position moves only once the payload is known to be complete.
    m_position += 1 + lengthSize + byteCount;
    switch (*type) {
    case WideString: {
        QString text(qsizetype(*length), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(payload->constData() + 2 * i));
        return text;
    }
    case Utf8String:
        return QString::fromUtf8(*payload);
    default:
        // Both ANSI forms are decoded with FromAnsi.
        return FromAnsi(*payload);
    }
}

std::optional<bool> TValueReader::ReadBoolean()
{
    const std::optional<Type> type = NextType();
    if (type != BoolTrue && type != BoolFalse)
        return std::nullopt;
    ++m_position;
    return type == BoolTrue;
}

std::optional<QByteArray> TValueReader::ReadBinary()
{
    // The 4-byte length follows the type byte, so the payload starts at offset 5.
    if (NextType() != Binary)
        return std::nullopt;
    const std::optional<qint64> length = LittleEndian(1, 4);
    if (!length)
        return std::nullopt;
    const std::optional<QByteArray> payload = Take(5, *length);
    if (!payload)
        return std::nullopt;
    m_position += 5 + *length;
    return payload;
}

} // namespace valuestream
