/*
 * Tests a value stream codec: a TValueWriter appends typed values to a byte buffer, and a
 * TValueReader reads them back in order, checking the type byte at its current position. The cases
 * fix the exact encoded bytes and read each value back. They also check that a read failing on a
 * wrong type or on cut-off data returns an empty result and does not move the position, so a
 * following read can try the same place.
 */
#include "backup/ValueStream.h"

#include <gtest/gtest.h>

namespace {

using valuestream::TValueReader;
using valuestream::TValueWriter;

// Turns a hex literal into bytes so that the expected encodings stay readable in the tables.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Each expected form is a type byte followed by the value in little-endian order, in the fewest
// bytes that still hold its sign: 127 fits one byte (7f), 128 needs two (8000), and 32768 needs
// four. An empty NextType afterwards shows that the reader consumed exactly the written bytes.
TEST(ValueStream, IntegersTakeTheSmallestLittleEndianForm)
{
    const struct
    {
        qint32 value;
        const char *bytes;
    } cases[] = {
        {0, "0200"},           {-128, "0280"},         {127, "027f"},
        {128, "038000"},       {-129, "037fff"},       {-32768, "030080"},
        {32767, "03ff7f"},     {32768, "0400800000"},  {-32769, "04ff7fffff"},
        {0x12345678, "0478563412"},
    };
    for (const auto &c : cases) {
        TValueWriter writer;
        writer.WriteInteger(c.value);
        EXPECT_EQ(writer.Bytes().toHex(), QByteArray(c.bytes)) << c.value;
        TValueReader reader(writer.Bytes());
        EXPECT_EQ(reader.ReadInteger(), c.value);
        EXPECT_FALSE(reader.NextType());
    }
}

// The writer picks the string form from the text. The cases cover the empty string, the 255/256
// length boundary, non-ASCII text and a character stored as a UTF-16 surrogate pair, and each one
// must read back as the original text.
TEST(ValueStream, StringTypeFollowsItsUtf8AndAnsiForms)
{
    const QString longAscii(256, u'a');
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"", Hex("1200000000")},
        {"abc", Hex("0603616263")},
        {QString(255, u'a'), Hex("06ff") + QByteArray(255, 'a')},
        {longAscii, Hex("0c00010000") + QByteArray(256, 'a')},
        {"\u00e9", Hex("1201000000e900")},              // two UTF-8 bytes for one unit
        {"a\u00e9", Hex("1403000000") + "a\xc3\xa9"},   // ANSI differs from UTF-8
        {"a\u20ac", Hex("12020000006100ac20")},         // four UTF-8 bytes for two units
        {"ab\u20ac", Hex("1405000000") + "ab\xe2\x82\xac"},
        {QString::fromUtf16(u"\U0001F600"), Hex("12020000003dd800de")},
    };
    for (const auto &c : cases) {
        TValueWriter writer;
        writer.WriteString(c.text);
        EXPECT_EQ(writer.Bytes().toHex(), c.bytes.toHex()) << c.text.toStdString();
        EXPECT_EQ(TValueReader(writer.Bytes()).ReadString(), c.text);
    }
}

// Hand-made bytes in four string forms all decode to the same two characters, so the reader
// applies each form's own encoding. The last case reads a zero-length string as empty text, not as
// a failure.
TEST(ValueStream, ReadsEveryStringTypeWithItsEncoding)
{
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {Hex("0602e980"), "\u00e9\u20ac"}, // Windows-1252
        {Hex("0c02000000e980"), "\u00e9\u20ac"},
        {Hex("1202000000e900ac20"), "\u00e9\u20ac"},
        {Hex("1405000000c3a9e282ac"), "\u00e9\u20ac"},
        {Hex("0600"), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TValueReader(c.bytes).ReadString(), c.text) << c.bytes.toHex().toStdString();
}

// Every malformed input must fail each typed read, and NextType must still see the first byte
// afterwards, which proves that no failed read consumed anything.
TEST(ValueStream, AFailedReadLeavesThePositionForTheNextOne)
{
    const QByteArray bad[] = {
        Hex("0605616263"),     // shorter than its length
        Hex("0cffffffff61"),   // negative length
        Hex("12ffffff7f"),     // a count far beyond the end
        Hex("1402"),           // length cut off
        Hex("0a0300000001"),   // binary shorter than its length
        Hex("04010203"),       // integer cut off
        Hex(""),               // end of data
    };
    for (const QByteArray &bytes : bad) {
        TValueReader reader(bytes);
        EXPECT_FALSE(reader.ReadString()) << bytes.toHex().toStdString();
        EXPECT_FALSE(reader.ReadInteger()) << bytes.toHex().toStdString();
        EXPECT_FALSE(reader.ReadBinary()) << bytes.toHex().toStdString();
        EXPECT_FALSE(reader.ReadBoolean()) << bytes.toHex().toStdString();
        if (!bytes.isEmpty()) {
            // Type is built from the raw first byte, so this compares the tag that the reader
            // still sees.
            EXPECT_EQ(reader.NextType(), valuestream::Type(quint8(bytes[0]))) << "position kept";
        }
    }

    // A Boolean, an integer and a binary value in a row: the reads of the wrong type in between
    // must fail without moving on, so each correct read still finds its value.
    TValueReader reader(Hex("09" "0203" "0a02000000abcd"));
    EXPECT_FALSE(reader.ReadString()) << "a Boolean is no string";
    EXPECT_FALSE(reader.ReadInteger());
    EXPECT_EQ(reader.ReadBoolean(), true);
    EXPECT_FALSE(reader.ReadBoolean()) << "an integer is no Boolean";
    EXPECT_EQ(reader.ReadInteger(), 3);
    EXPECT_EQ(reader.ReadBinary(), Hex("abcd"));
    EXPECT_FALSE(reader.NextType());
}

} // namespace
