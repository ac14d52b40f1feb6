/*
 * Tests reading and writing Wine's text registry files through ParseWineRegistry and
 * FormatWineRegistry, on one sample file and on small texts. Reading must yield each value form as
 * a typed RegistryValue, with key and value lookup that ignores case, while forms the store does
 * not model survive as lines. Writing back must reproduce the text except where the expected
 * string is adjusted. Other tests check that a second read and write reach a fixed point, that the
 * hive's own values in "[]" survive, that texts without Wine's header fail with an error message,
 * and that escaped names and data round-trip.
 */
#include "platform/WineRegistryFile.h"

#include <gtest/gtest.h>

namespace {

using platform::RegistryValue;

// Written as Wine writes its files: every form the store models, plus lines it
// does not model (#link, #class, a value form it does not know).
const QByteArray kWineFile = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Classes\\Wow6432Node\\CLSID] 1797256969
#time=1dd8bd3cd9e6f68
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00

[Software\\Test] 1797256975
#time=1dd8bd3d1538922
#class="Shell"
@="default"
"Big"=hex(b):01,00,00,00,00,00,00,00
"Blob"=hex:02,00,00,00,00,00,60,00,02,00,00,00,00,00,00,00,30,70,69,33,00,00,\
  00,00,00,00,00,00,01,00,00,00,00,00,00,00,00
"Empty"=hex:
"Expand"=str(2):"%SystemRoot%\\temp"
"Multi"=str(7):"one\0two\0"
"Number"=dword:0000002a
"Odd"=weird:stuff
"Text"="C:\\Temp \"quoted\"\nline\xe9t\x00e9"

[Software\\Test\\Empty Subkey] 1797256975
#time=1dd8bd3d1538922
)";

TEST(WineRegistryFile, ReadsEveryValueForm)
{
    const std::optional<platform::RegistryHive> hive = platform::ParseWineRegistry(kWineFile);
    ASSERT_TRUE(hive);
    // Lookup ignores case: "SOFTWARE" and "test" find the section written as Software\\Test, and
    // below, the value name "text" finds "Text".
    const platform::RegistryKey *key = hive->root.Find({"SOFTWARE", "test"});
    ASSERT_TRUE(key);

    struct Case { const char *name; RegistryValue expected; };
    // Both \xe9 and \x00e9 in the Text line read as é, giving "lineété". The Blob line continues
    // after a trailing backslash and its two parts join. "Empty"=hex: gives an empty binary value,
    // and the empty name stands for the @ default.
    const Case cases[] = {
        {"", RegistryValue::FromString("default")},
        {"text", RegistryValue::FromString(QString::fromUtf8("C:\\Temp \"quoted\"\nlineété"))},
        {"Expand", RegistryValue::FromString("%SystemRoot%\\temp", platform::RegExpandSz)},
        {"Multi", RegistryValue::FromMultiString({"one", "two"})},
        {"Number", RegistryValue::FromDword(42)},
        {"Big", RegistryValue::FromQword(1)},
        {"Blob", RegistryValue::FromBinary(QByteArray::fromHex("02000000000060000200000000000000307069330000"
                                                               "000000000000010000000000000000"))},
        {"Empty", RegistryValue::FromBinary({})},
    };
    // An ASSERT inside the loop stops at the first missing name, and the streamed name tells which
    // case failed.
    for (const Case &c : cases) {
        const RegistryValue *value = key->Value(c.name);
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(*value, c.expected) << c.name;
    }
    // A value in a form the reader does not know is not offered as a value, though the write-back
    // test shows its line is kept.
    EXPECT_EQ(key->Value("Odd"), nullptr);
    // A section with no values still creates its key.
    EXPECT_TRUE(hive->root.Find({"Software", "Test", "Empty Subkey"}));
    // The hex(6) line under the #link section is kept as a value of type 6.
    EXPECT_EQ(hive->root.Find({"Software", "Classes", "Wow6432Node", "CLSID"})->Value("SymbolicLinkValue")->type, 6u);
}

TEST(WineRegistryFile, WritesBackWhatItReadUnchanged)
{
    const std::optional<platform::RegistryHive> hive = platform::ParseWineRegistry(kWineFile);
    ASSERT_TRUE(hive);
    // The unmodelled line moves in front of the values and Wine's short
    // escape becomes the four-digit one; everything else stays in place.
    QByteArray expected = kWineFile;
    expected.replace("\"Odd\"=weird:stuff\n", "");
    expected.replace("#class=\"Shell\"\n", "#class=\"Shell\"\n\"Odd\"=weird:stuff\n");
    expected.replace("\\xe9t", "\\x00e9t");
    // Comparing as std::string lets gtest print both texts when they differ.
    EXPECT_EQ(platform::FormatWineRegistry(*hive).toStdString(), expected.toStdString());
}

TEST(WineRegistryFile, OddLinesReadTheSameAfterBeingWritten)
{
    // Neither text has to come back byte for byte. The test only demands that a second parse and
    // format reproduce the first output and that value b stays readable.
    const QByteArray texts[] = {
        // an unknown line ending in a backslash, before a value and at the end
        "WINE REGISTRY Version 2\n\n[K] 1\n\"a\"=\"C:\\\n\n\"b\"=dword:00000001\n\"c\"=\"x\\\n",
        // carriage returns inside and at the end of lines
        "WINE REGISTRY Version 2\r\n\r\n[K] 1\r\n\"odd\r\r\r\n\"b\"=dword:00000001\r\n",
    };
    for (const QByteArray &text : texts) {
        const std::optional<platform::RegistryHive> hive = platform::ParseWineRegistry(text);
        ASSERT_TRUE(hive) << text.toStdString();
        const QByteArray written = platform::FormatWineRegistry(*hive);
        // Parsing the written text and formatting it again must give the same bytes, so a write is
        // a fixed point after the first.
        const std::optional<platform::RegistryHive> again = platform::ParseWineRegistry(written);
        ASSERT_TRUE(again) << text.toStdString();
        EXPECT_EQ(again->root.Find({"K"})->Value("b")->ToDword(), 1u) << text.toStdString();
        EXPECT_EQ(platform::FormatWineRegistry(*again), written) << text.toStdString();
    }
}

// Values of the hive's own key stand in a section "[]"; Wine writes them so.
TEST(WineRegistryFile, KeepsTheValuesOfTheHivesOwnKey)
{
    // The first section has an empty path and a #time line, the second has no #time line, and both
    // must come back exactly as written.
    const QByteArray text = "WINE REGISTRY Version 2\n\n[] 1797256975\n#time=1dd8bd3d1538922\n\"Top\"=dword:00000007\n"
                            "\n[Software] 1797256975\n\"Below\"=\"x\"\n";
    const std::optional<platform::RegistryHive> hive = platform::ParseWineRegistry(text);
    ASSERT_TRUE(hive);
    ASSERT_TRUE(hive->root.Value("Top"));
    EXPECT_EQ(hive->root.Value("Top")->ToDword(), 7u);

    const QByteArray written = platform::FormatWineRegistry(*hive);
    EXPECT_EQ(written.toStdString(), text.toStdString());
    const std::optional<platform::RegistryHive> again = platform::ParseWineRegistry(written);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->root.Value("Top"));
    EXPECT_EQ(again->root.Value("Top")->ToDword(), 7u);
}

TEST(WineRegistryFile, RejectsTextsThatAreNoWineRegistry)
{
    // An empty text, a regedit export lacking Wine's header line, and a Wine header followed by a
    // section whose bracket never closes.
    for (const QByteArray &text : {QByteArray(), QByteArray("REGEDIT4\n[HKEY_CURRENT_USER]\n"),
                                   QByteArray("WINE REGISTRY Version 2\n[Software\\\\Open")}) {
        QString error;
        EXPECT_FALSE(platform::ParseWineRegistry(text, &error)) << text.toStdString();
        // A failure must come with a message in the error argument.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(WineRegistryFile, EscapesSurviveAWriteAndRead)
{
    // The name and data hold a backslash, quotes, a tab, an embedded NUL and characters outside
    // Latin-1. The writer must escape all of them and the reader must restore them.
    const QString tricky = QString::fromUtf8("back\\slash \"q\" tab\t nul") + QChar(0) + QString::fromUtf8("7 ü € \u4e2d");
    platform::RegistryHive hive = platform::NewWineHive("REGISTRY\\Machine");
    // Force creates the key path, including a name whose brackets must not end the section header.
    hive.root.Force({"Key [with] brackets"}).SetValue(tricky, RegistryValue::FromString(tricky));
    const std::optional<platform::RegistryHive> read = platform::ParseWineRegistry(platform::FormatWineRegistry(hive));
    ASSERT_TRUE(read);
    const platform::RegistryKey *key = read->root.Find({"Key [with] brackets"});
    ASSERT_TRUE(key);
    // Finding the value by the same tricky name checks that the name round-trips, not only the
    // data.
    ASSERT_TRUE(key->Value(tricky));
    EXPECT_EQ(key->Value(tricky)->data, RegistryValue::FromString(tricky).data);
}

} // namespace
