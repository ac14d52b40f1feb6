/*
 * Tests the model of text registry exports. TZqRegistryTree reads lines into a tree of keys with
 * values, tracks one current key opened by path, and writes keys back as lines; TZqRegistryFile
 * adds loading a file in its own encoding and saving it again. Values keep their data text, raw
 * line and type as read, while key headers are rebuilt with a trailing backslash and repeated
 * sections of one key merge. Lines the model does not interpret are carried through in place, and
 * a save followed by a reload must give the same keys, values and export.
 */
#include "functions/ZqRegistryFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Splitting on LF alone means text ending with a newline yields a final empty element, which the
// expected exports rely on.
QStringList Lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// Values and sections in the forms the system's export tools write them.
const char *const kAccountExport = R"(REGEDIT4

[HKEY_CURRENT_USER\Software\Profiles\Outlook\9375CFF0413111d3B88A00104B2A6676\00000002]
"Account Name"="mail@example.com"
"Path"="C:\\Users\\Test \"Q\" Data\\"
"Flags"=dword:0000000a  
"Account \"Main\" Key"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\
  14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,\
  2d,2e

[HKEY_CURRENT_USER\Software\Profiles\Outlook\Empty]

[HKEY_CURRENT_USER\Software\Profiles\Outlook\9375CFF0413111d3B88A00104B2A6676\00000002]
"Second Section"="joined"
)";

class RegistryTreeTest : public ::testing::Test
{
protected:
    // Each test starts from the same freshly loaded tree with no key opened.
    void SetUp() override { tree.Load(Lines(kAccountExport)); }

    TZqRegistryTree tree;
    // This key appears in two sections of kAccountExport, so tests on it cover merging.
    const QString account = QStringLiteral(
        "HKEY_CURRENT_USER\\Software\\Profiles\\Outlook\\9375CFF0413111d3B88A00104B2A6676\\00000002");
};

TEST_F(RegistryTreeTest, WritesBackEveryValueAsReadUnderRebuiltKeyHeaders)
{
    // Both sections of the account key come out under one header, with the second section's value
    // after the first's. Each value line is copied as read, trailing spaces included, and every
    // key block ends with an empty line.
    const QStringList expected = Lines(R"(REGEDIT4

[HKEY_CURRENT_USER\Software\Profiles\Outlook\9375CFF0413111d3B88A00104B2A6676\00000002\]
"Account Name"="mail@example.com"
"Path"="C:\\Users\\Test \"Q\" Data\\"
"Flags"=dword:0000000a  
"Account \"Main\" Key"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\
  14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,\
  2d,2e
"Second Section"="joined"

[HKEY_CURRENT_USER\Software\Profiles\Outlook\Empty\]
)");
    // An empty path exports the whole tree.
    EXPECT_EQ(tree.ExportKey(QString()), expected);
}

TEST_F(RegistryTreeTest, KeepsDataTextsAndTypesAsRead)
{
    ASSERT_TRUE(tree.OpenKey(account));
    // Five values: the four of the first section and the one from the second.
    const std::vector<TRegValue> &values = tree.CurrentKey()->Values;
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[1].Name, QStringLiteral("Path"));
    EXPECT_EQ(values[1].DataType, rvtString);
    // Data keeps the file's escapes: backslashes stay doubled and quotes stay escaped, not
    // decoded.
    EXPECT_EQ(values[1].Data, QStringLiteral("C:\\\\Users\\\\Test \\\"Q\\\" Data\\\\"));
    EXPECT_EQ(values[2].DataType, rvtDword);
    // For a dword only the hex digits after the colon are kept.
    EXPECT_EQ(values[2].Data, QStringLiteral("0000000a"));
    EXPECT_EQ(values[2].RawLine, QStringLiteral("\"Flags\"=dword:0000000a  "));
    // Names keep their escapes too, so lookups must use the escaped form.
    EXPECT_EQ(values[3].Name, QStringLiteral("Account \\\"Main\\\" Key"));
    EXPECT_EQ(values[3].DataType, rvtHex);
}

TEST_F(RegistryTreeTest, ReadsHexDataAcrossContinuationLines)
{
    // OpenKey accepts the path with a trailing backslash.
    ASSERT_TRUE(tree.OpenKey(account + QStringLiteral("\\")));
    QString expected;
    // The expected text is the bytes 01 to 2E as two uppercase hex digits each, with no commas,
    // joined across the three continuation lines.
    for (int byte = 1; byte <= 0x2e; ++byte)
        expected += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    // The name is given in its escaped form and in another letter case.
    EXPECT_EQ(tree.ReadBinaryHex(QStringLiteral("account \\\"main\\\" key")), expected);
    // A string value yields empty hex, just like a missing one.
    EXPECT_EQ(tree.ReadBinaryHex(QStringLiteral("Account Name")), QString());
    EXPECT_EQ(tree.ReadBinaryHex(QStringLiteral("Missing")), QString());
}

TEST_F(RegistryTreeTest, LooksUpKeysAndValuesWithoutRegardToCase)
{
    // Key and value names match in any letter case, and values from the merged second section are
    // found like the first.
    EXPECT_TRUE(tree.KeyExists(QStringLiteral("hkey_current_user\\SOFTWARE\\profiles\\outlook\\empty")));
    ASSERT_TRUE(tree.OpenKey(account.toLower()));
    EXPECT_TRUE(tree.ValueExists(QStringLiteral("SECOND SECTION")));
    EXPECT_TRUE(tree.ValueExists(QStringLiteral("Account Name")));
}

TEST_F(RegistryTreeTest, OperationsWithoutCurrentKeyDoNothing)
{
    const QStringList before = tree.ExportKey(QString());
    // The failed open leaves no current key, and every call below that needs one does nothing, so
    // the export is unchanged.
    EXPECT_FALSE(tree.OpenKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Missing")));
    EXPECT_EQ(tree.CurrentKey(), nullptr);
    EXPECT_FALSE(tree.ValueExists(QStringLiteral("Account Name")));
    EXPECT_TRUE(tree.GetSubkeyNames().isEmpty());
    EXPECT_FALSE(tree.RenameKey(QStringLiteral("New")));
    tree.ClearValues();
    EXPECT_EQ(tree.ExportKey(QString()), before);
}

TEST_F(RegistryTreeTest, ExportsOneKeyWithItsSubtreeOrOnlyTheHeaderWhenMissing)
{
    // A key with neither values nor subkeys exports as the marker line, a blank, its header and a
    // blank.
    const QStringList profile = tree.ExportKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Profiles\\Outlook\\Empty"));
    EXPECT_EQ(profile, Lines("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Profiles\\Outlook\\Empty\\]\n"));
    // A missing key gives only the marker line.
    EXPECT_EQ(tree.ExportKey(QStringLiteral("HKEY_CURRENT_USER\\Nowhere")), Lines("REGEDIT4\n"));
}

TEST_F(RegistryTreeTest, RenamedKeyCarriesItsSubkeysInTheExport)
{
    ASSERT_TRUE(tree.OpenKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Profiles\\Outlook")));
    // Subkey names come back in reading order.
    EXPECT_EQ(tree.GetSubkeyNames(),
              QStringList({QStringLiteral("9375CFF0413111d3B88A00104B2A6676"), QStringLiteral("Empty")}));
    // Only the opened key's own name changes; the paths of all keys below it follow.
    ASSERT_TRUE(tree.RenameKey(QStringLiteral("Restored")));

    const QStringList written = tree.ExportKey(QString());
    EXPECT_TRUE(written.contains(QStringLiteral(
        "[HKEY_CURRENT_USER\\Software\\Profiles\\Restored\\9375CFF0413111d3B88A00104B2A6676\\00000002\\]")));
    EXPECT_TRUE(written.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Profiles\\Restored\\Empty\\]")));
    // No written path still contains the old name.
    EXPECT_FALSE(written.join(QLatin1Char('\n')).contains(QLatin1String("\\Outlook\\")));
    EXPECT_TRUE(tree.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\Software\\Profiles\\Restored\\Empty")));
}

TEST_F(RegistryTreeTest, DeletingAKeyRemovesItsSubtreeAndTheCurrentKeyBelowIt)
{
    ASSERT_TRUE(tree.OpenKey(account));
    // Deleting an ancestor of the current key drops the whole subtree and clears the current key,
    // which no longer exists.
    tree.DeleteKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Profiles\\Outlook\\9375CFF0413111d3B88A00104B2A6676"));
    EXPECT_EQ(tree.CurrentKey(), nullptr);
    EXPECT_FALSE(tree.KeyExists(account));
    EXPECT_EQ(tree.ExportKey(QString()),
              Lines("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Profiles\\Outlook\\Empty\\]\n"));
    // Deleting a missing key does nothing.
    tree.DeleteKey(QStringLiteral("HKEY_CURRENT_USER\\Missing"));
}

TEST_F(RegistryTreeTest, ClearedKeyWithoutSubkeysIsWrittenAsItsHeaderAlone)
{
    ASSERT_TRUE(tree.OpenKey(account));
    tree.ClearValues();
    EXPECT_FALSE(tree.ValueExists(QStringLiteral("Account Name")));
    const QStringList written = tree.ExportKey(account);
    // After ClearValues the key exports as its header alone.
    EXPECT_EQ(written, QStringList({QStringLiteral("REGEDIT4"), QString(), QLatin1Char('[') + account + QStringLiteral("\\]"), QString()}));
}

// Lines the model does not interpret pass through unchanged and in place.
TEST(RegistryTreeOtherLines, SurviveAReadAndWriteUnchanged)
{
    // Comments, a removal header, a default value, hex(2) and hex(7) data, a deletion marker,
    // spaces around the equals sign and a string running over two lines all come back verbatim.
    const QStringList input = Lines(R"(REGEDIT4
; exported for the restore

[-HKEY_CURRENT_USER\Software\Old]

[HKEY_CURRENT_USER\Software\Kept]
@="default text"
; a comment between values
"Expand"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,4c,\
  00,45,00,25,00,00,00
"Gone"=-
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"Weird" = "spaced"
"Lines"="first
second"
)");
    TZqRegistryTree tree;
    tree.Load(input);

    QStringList expected = input;
    // Only the Kept header changes on export, gaining the trailing backslash.
    expected.replace(5, QStringLiteral("[HKEY_CURRENT_USER\\Software\\Kept\\]"));
    EXPECT_EQ(tree.ExportKey(QString()), expected);

    ASSERT_TRUE(tree.OpenKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Kept")));
    // A deletion marker is still stored as a value under its name.
    EXPECT_TRUE(tree.ValueExists(QStringLiteral("Gone")));
    // The second entry under the key is typed rvtOther.
    EXPECT_EQ(tree.CurrentKey()->Values[1].DataType, rvtOther);
    // The continued string's two lines are joined with CRLF into one Data.
    EXPECT_EQ(tree.CurrentKey()->Values.back().Data, QStringLiteral("first\r\nsecond"));
    // A removal header does not create the key it names.
    EXPECT_FALSE(tree.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\Software\\Old")));
}

TEST(RegistryTreeValues, AddValueNeedsAHiveAndDropsLinesWithoutClosingQuote)
{
    TZqRegistryTree tree;
    // "broken" has no closing quote and is dropped; "empty" has nothing after the equals sign and
    // is kept with its raw line.
    tree.Load(Lines("REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"broken=x\n\"ok\"=\"\"\n\"empty\"=\n"));
    ASSERT_TRUE(tree.OpenKey(QStringLiteral("HKEY_CURRENT_USER\\A")));
    EXPECT_EQ(tree.CurrentKey()->ValueNames, QStringList({QStringLiteral("ok"), QStringLiteral("empty")}));
    EXPECT_EQ(tree.CurrentKey()->Values[1].RawLine, QStringLiteral("\"empty\"="));

    // The path must begin with a known hive, otherwise nothing is added.
    EXPECT_FALSE(tree.AddValue(QStringLiteral("NOT_A_HIVE\\Key"), QStringLiteral("v"), rvtString,
                               QStringLiteral("\"v\"=\"x\""), QStringLiteral("x")));
    // Missing keys along the path are created.
    EXPECT_TRUE(tree.AddValue(QStringLiteral("HKEY_LOCAL_MACHINE\\New\\Deep"), QStringLiteral("v"), rvtString,
                              QStringLiteral("\"v\"=\"x\""), QStringLiteral("x")));
    EXPECT_TRUE(tree.KeyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\New\\Deep")));
}

class RegistryFileTest : public ::testing::Test
{
protected:
    // All files live in a fresh temporary folder that goes away with the fixture.
    QString PathOf(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QByteArray ReadAll(const QString &path) const
    {
        QFile file(path);
        // An unreadable path gives an empty array, so the comparison just fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Write(const QString &path, const QByteArray &bytes) const
    {
        QFile file(path);
        // ASSERT returns only from this helper, so a failed open skips the write.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(RegistryFileTest, Regedit4FileIsWrittenBackAsAnsiText)
{
    // A REGEDIT4 file has no mark and is read as ANSI, so FC DF decode to ü and ß.
    const QByteArray input = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\K]\r\n\"Name\"=\"Gr\xfc\xdf" "e\"\r\n";
    Write(PathOf("in.reg"), input);
    TZqRegistryFile file(PathOf("in.reg"));
    EXPECT_EQ(file.Lines().size(), 4);
    ASSERT_TRUE(file.SaveToFile(PathOf("out.reg")));
    // The save writes the same single-byte encoding with CRLF endings, the header rebuilt with its
    // trailing backslash, and a closing empty line.
    EXPECT_EQ(ReadAll(PathOf("out.reg")),
              QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\K\\]\r\n\"Name\"=\"Gr\xfc\xdf" "e\"\r\n\r\n"));
}

TEST_F(RegistryFileTest, Version5FileIsWrittenBackAsVersion5Utf16)
{
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\K]\r\n"
        "\"Name\"=\"\u65e5\u672c \u0141\u00f3d\u017a\"\r\n"
        "\"Path\"=hex(2):25,00,54,00,00,00\r\n");
    // FF FE is the UTF-16 little-endian mark; the text's 16-bit units follow as raw bytes.
    QByteArray input("\xFF\xFE", 2);
    input += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    Write(PathOf("in.reg"), input);

    TZqRegistryFile file(PathOf("in.reg"));
    ASSERT_TRUE(file.SaveToFile(PathOf("out.reg")));
    const QByteArray written = ReadAll(PathOf("out.reg"));
    // The version 5 header makes the save use UTF-16 LE with its mark, so characters outside ANSI
    // survive.
    ASSERT_TRUE(written.startsWith("\xFF\xFE"));
    const QString decoded = QStringDecoder(QStringDecoder::Utf16LE).decode(written.sliced(2));
    EXPECT_EQ(decoded, QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\K\\]\r\n"
                                      "\"Name\"=\"\u65e5\u672c \u0141\u00f3d\u017a\"\r\n"
                                      "\"Path\"=hex(2):25,00,54,00,00,00\r\n\r\n"));
}

TEST_F(RegistryFileTest, MissingFileGivesAnEmptyTreeAndUnwritablePathFails)
{
    // Constructing from a missing file does not fail; the tree is just empty.
    TZqRegistryFile file(PathOf("missing.reg"));
    EXPECT_TRUE(file.Lines().isEmpty());
    EXPECT_EQ(file.ExportKey(QString()), Lines("REGEDIT4\n"));
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(file.SaveToFile(PathOf("no/such/folder/out.reg")));
}

// Every key's path with the values read into it.
QStringList KeysAndValues(TZqRegistryTree &tree)
{
    QStringList described;
    // A stack of nodes with their paths walks the tree depth first without recursion. Children are
    // pushed in order and popped in reverse, an order both trees share, so their lists compare.
    std::vector<std::pair<const TRegTreeNode *, QString>> pending{{&tree.Root(), QString()}};
    while (!pending.empty()) {
        const auto [node, path] = pending.back();
        pending.pop_back();
        described << QStringLiteral("[%1]").arg(path);
        for (const TRegValue &value : node->Values)
            described << QStringLiteral("%1|%2|%3|%4").arg(value.Name).arg(value.DataType).arg(value.Data, value.RawLine);
        for (const auto &child : node->Subkeys)
            pending.emplace_back(child.get(), path + child->Name + QLatin1Char('\\'));
    }
    return described;
}

TEST_F(RegistryFileTest, ARewriteReadsBackTheSameKeysAndValues)
{
    // Each text is malformed in one way. What matters is not what is read, but that reading,
    // saving and reading again gives the same tree and export.
    const QByteArray texts[] = {
        // a string left open, its key's second section joined to the first
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"s\"=\"open\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n\"b\"=\"1\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\A]\r\n\"t\"=\"x\"\r\n",
        // hex data whose continuation line never comes
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"h\"=hex:01,02,\\\r\n",
        // the same hive in other letter case
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"1\"\r\n\r\n[HKEY_current_USER\\A]\r\n\"b\"=\"2\"\r\n",
        // an open continuation followed by more of its key, and a comment after an open string
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"h\"=hex:01,\\\r\n[HKEY_CURRENT_USER\\B]\r\n"
        "[HKEY_CURRENT_USER\\A]\r\n; comment\r\n\"s\"=\"open\r\n[HKEY_CURRENT_USER\\A]\r\n; \"quoted\" comment\r\n",
    };
    for (const QByteArray &text : texts) {
        Write(PathOf("in.reg"), text);
        TZqRegistryFile first(PathOf("in.reg"));
        ASSERT_TRUE(first.SaveToFile(PathOf("out.reg")));
        TZqRegistryFile second(PathOf("out.reg"));
        // Compared as std::string so a mismatch prints the whole listing.
        EXPECT_EQ(KeysAndValues(second.Tree()).join(u'\n').toStdString(), KeysAndValues(first.Tree()).join(u'\n').toStdString())
            << text.toStdString();
        EXPECT_EQ(second.Tree().ExportKey(QString()).join(u'\n').toStdString(),
                  first.Tree().ExportKey(QString()).join(u'\n').toStdString());
    }

    // The third text spells the hive in another case, and both sections land in the same key.
    Write(PathOf("in.reg"), texts[2]);
    TZqRegistryFile mixedCase(PathOf("in.reg"));
    ASSERT_TRUE(mixedCase.OpenKey(QStringLiteral("HKEY_CURRENT_USER\\A")));
    EXPECT_EQ(mixedCase.Tree().CurrentKey()->ValueNames, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
