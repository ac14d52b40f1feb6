#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The typed value stream of parameter files: each value is a type byte and
// its payload, integers little-endian.
namespace valuestream {

enum Type : quint8 {
    Int8 = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    AnsiString = 0x06,
    BoolFalse = 0x08,
    BoolTrue = 0x09,
    Binary = 0x0A,
    LongAnsiString = 0x0C,
    WideString = 0x12,
    Utf8String = 0x14,
};

// Appends values, each in the smallest fitting form.
class TValueWriter
{
public:
    void WriteInteger(qint32 value);
    // Wide when UTF-8 takes at least two bytes per UTF-16 unit (the empty
    // text too); plain ASCII as an ANSI string; anything else as UTF-8.
    void WriteString(const QString &text);
    void WriteBoolean(bool value);
    void WriteBinary(const QByteArray &bytes);

    const QByteArray &Bytes() const { return m_bytes; }

private:
    void WriteType(Type type) { m_bytes.append(char(type)); }
    void WriteInt32(qint32 value);

    QByteArray m_bytes;
};

// Reads values from a byte buffer. A read that fails (another type, the end
// of the data) returns nothing and leaves the position where it was.
class TValueReader
{
public:
    explicit TValueReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    std::optional<qint32> ReadInteger();
    // Accepts every string type.
    std::optional<QString> ReadString();
    std::optional<bool> ReadBoolean();
    std::optional<QByteArray> ReadBinary();
    // The type byte of the next value; nothing at the end of the data.
    std::optional<Type> NextType() const;

private:
    // The payload bytes after a type byte and, when present, a 4-byte length.
    std::optional<QByteArray> Take(qsizetype offset, qsizetype count) const;
    std::optional<qint64> LittleEndian(qsizetype offset, int size) const;

    QByteArray m_bytes;
    qsizetype m_position = 0;
};

} // namespace valuestream
