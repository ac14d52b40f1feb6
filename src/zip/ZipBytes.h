#pragma once

#include <QByteArray>

#include <cstdint>

namespace zip {

// Little-endian fields of the ZIP records.
class TLittleEndianWriter
{
public:
    void U8(std::uint8_t value) { m_bytes.append(static_cast<char>(value)); }
    void U16(std::uint16_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    void U64(std::uint64_t value) { Put(value, 8); }
    void Bytes(const QByteArray &bytes) { m_bytes.append(bytes); }
    const QByteArray &Data() const { return m_bytes; }

private:
    void Put(std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    QByteArray m_bytes;
};

// Reads fields from a block; reading past its end yields zeros and marks the
// reader as overrun, so damaged lengths never reach outside the block.
class TLittleEndianReader
{
public:
    TLittleEndianReader(const char *data, qsizetype size) : m_data(data), m_size(size) {}
    explicit TLittleEndianReader(const QByteArray &bytes) : TLittleEndianReader(bytes.constData(), bytes.size()) {}
    // The reader keeps no copy, so it must not outlive a temporary block.
    explicit TLittleEndianReader(QByteArray &&) = delete;

    std::uint8_t U8() { return static_cast<std::uint8_t>(Get(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Get(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Get(4)); }
    std::uint64_t U64() { return Get(8); }
    QByteArray Bytes(qsizetype count)
    {
        if (count < 0 || count > Remaining()) {
            m_overrun = true;
            m_position = m_size;
            return {};
        }
        QByteArray bytes(m_data + m_position, count);
        m_position += count;
        return bytes;
    }
    void Skip(qsizetype count) { Bytes(count); }
    qsizetype Remaining() const { return m_size - m_position; }
    qsizetype Position() const { return m_position; }
    bool Overrun() const { return m_overrun; }

private:
    std::uint64_t Get(int size)
    {
        if (Remaining() < size) {
            m_overrun = true;
            m_position = m_size;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(m_data[m_position + i])) << (8 * i);
        m_position += size;
        return value;
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    bool m_overrun = false;
};

} // namespace zip
