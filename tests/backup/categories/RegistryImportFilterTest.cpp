/*
 * Checks FilterRegFile, which copies a .reg file keeping only what lies below given keys, against
 * a reference built from the same file. For each case the original is written to a temporary
 * folder and filtered, and the filtered file is imported into a freshly populated prefix.
 * Separately, the ParseRegFile changes that IsBelowAllowed accepts are applied to a second fresh
 * prefix. Render turns each prefix's Software\Test subtree into text; the two texts must match
 * each other and the case's expected text, and the dropped-key list must match exactly. A last
 * test checks that an unparsable file yields no output file.
 */
#include "backup/categories/RegistryImportFilter.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/RegFileImport.h"
#include "platform/RegistryStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using platform::RegistryChange;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::RootKey;

// Path below HKEY_CURRENT_USER that the filter may write; IsBelowAllowed and both filter calls
// derive from it, the calls with a leading backslash added.
const QString AllowedKey = QStringLiteral("Software\\Test\\Allowed");

// What lies below HKEY_CURRENT_USER\Software\Test, one line per key and
// value, a key's values and subkeys indented below it.
QString Render()
{
    // A null snapshot means Software\Test does not exist, rendered as the marker below so a
    // vanished tree differs from an existing but empty one.
    const std::unique_ptr<platform::RegistryKey> top =
        RegistryStore::Instance().Snapshot(RootKey::CurrentUser, QStringLiteral("Software\\Test"));
    if (!top)
        return QStringLiteral("<none>");
    QString out;
    platform::VisitSubtree(*top, [&](const platform::RegistryKey &key, qsizetype depth) {
        // Two spaces per depth level with the Test key at depth 0, and a key's values get two more
        // than the key, so Options at depth 2 has its values at six spaces, as in Untouched.
        const QString indent(2 * depth, u' ');
        out += indent + key.Name() + u'\n';
        for (const platform::RegistryKey::NamedValue &named : key.Values()) {
            const RegistryValue &value = named.value;
            // Strings are quoted, DWORDs shown in decimal, anything else as its type number and
            // hex bytes, e.g. hex:01,02,03 becomes "type 3 010203".
            const QString text = value.IsString() ? u'"' + value.ToString() + u'"'
                                 : value.ToDword() ? QStringLiteral("dword %1").arg(*value.ToDword())
                                                   : QStringLiteral("type %1 %2").arg(value.type).arg(
                                                         QString::fromLatin1(value.data.toHex()));
            // The unnamed default value is shown as @, the spelling a .reg file uses for it.
            out += indent + QStringLiteral("  %1 = %2\n").arg(named.name.isEmpty() ? QStringLiteral("@") : named.name, text);
        }
    });
    return out;
}

// Each prefix starts with a key below the allowed one and one beside it.
struct PopulatedPrefix
{
    // Seeds a DWORD below the allowed key and a string beside it, so each case shows whether the
    // import removed, kept or overwrote them; untouched, this renders as Untouched.
    PopulatedPrefix()
    {
        prefix.WithValue(RootKey::CurrentUser, AllowedKey + "\\Options", "old", RegistryValue::FromDword(1))
            .WithValue(RootKey::CurrentUser, "Software\\Test\\Outside", "keep", RegistryValue::FromString("1"));
    }
    fixtures::TemporaryPrefix prefix;
};

// Reference reading of the file; an empty optional means the parser refused it, which the
// parameterized test treats as a failure.
std::optional<std::vector<RegistryChange>> Parse(const QByteArray &bytes)
{
    return platform::ParseRegFile(bytes);
}

bool HasControlCharacter(const QString &name)
{
    // Any code unit below 0x20 counts, tab included, matching the cases that expect names with a
    // tab or 0x1f to be dropped.
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// Reference for what the filter should keep: a change qualifies only under HKEY_CURRENT_USER, with
// no control character in its path or value name, and with a path whose first segments equal
// AllowedKey's, ignoring case.
bool IsBelowAllowed(const RegistryChange &change)
{
    if (HasControlCharacter(change.path) || HasControlCharacter(change.name))
        return false;
    // Empty segments are skipped, so leading, trailing or doubled backslashes do not shift the
    // comparison; e.g. "\software\test\allowed\new\" gives four segments whose first three match.
    const QStringList path = change.path.split(u'\\', Qt::SkipEmptyParts);
    const QStringList key = AllowedKey.split(u'\\');
    // A path shorter than the allowed key, such as Software\Test from deleting the parent, is
    // outside it; the allowed key itself, with equal length, is inside.
    if (change.root != RootKey::CurrentUser || path.size() < key.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (path[i].compare(key[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Builds a UTF-16 .reg file: a two-byte byte-order mark followed by the text's code units as raw
// bytes, two bytes each.
QByteArray Utf16(const QString &text)
{
    return QByteArray("\xff\xfe", 2)
           + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// One parameterized case; name becomes the test name and file is the .reg content, byte for byte.
struct FilterCase
{
    const char *name;
    QByteArray file;
    QString expected;          // Render() after importing the filtered file
    // Full paths the filter reports as dropped, in order; empty when nothing should be dropped. A
    // control character in them appears as the character 0x2400 above it, e.g. carriage return
    // 0x0d as U+240D.
    QStringList droppedKeys = {};
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

// Render output of a prefix still exactly as PopulatedPrefix made it.
const QString Untouched = QStringLiteral("Test\n  Allowed\n    Options\n      old = dword 1\n  Outside\n    keep = \"1\"\n");

// The registry keeps keys and values sorted by name; every new key here sorts before "Options".
QString WithNewKey(const QString &name, const QString &value)
{
    return QStringLiteral("Test\n  Allowed\n    %1\n      v = %2\n    Options\n      old = dword 1\n"
                          "  Outside\n    keep = \"1\"\n").arg(name, value);
}

// Render output after the Options key and its value were deleted; Allowed itself remains.
const QString WithoutOptions = QStringLiteral("Test\n  Allowed\n  Outside\n    keep = \"1\"\n");

// Every file here must be accepted by ParseRegFile; the last case mixes every value form with
// deletions and writes outside the allowed key, all of which must be dropped.
const FilterCase FilterCases[] = {
    {"ShortRoot", "REGEDIT4\r\n\r\n[HKCU\\Software\\Test\\Allowed\\New]\r\n\"v\"=\"1\"\r\n",
     WithNewKey("New", "\"1\"")},
    {"IndentedKeyLine", "REGEDIT4\r\n\r\n  [HKEY_CURRENT_USER\\Software\\Test\\Allowed\\New]\r\n\"v\"=\"1\"\r\n",
     WithNewKey("New", "\"1\"")},
    {"LowerCaseKeyLine", "REGEDIT4\r\n\r\n[hkey_current_user\\software\\test\\allowed\\new]\r\n\"v\"=\"1\"\r\n",
     WithNewKey("new", "\"1\"")},
    {"LoneKeyDeletion", "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options\\]\r\n", WithoutOptions},
    {"ValueSetThenItsKeyDeleted",
     "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options]\r\n\"v\"=\"1\"\r\n\r\n"
     "[-HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options]\r\n",
     WithoutOptions},
    {"KeyDeletedThenWrittenAgain",
     "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options]\r\n\r\n"
     "[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options]\r\n\"v\"=\"2\"\r\n",
     QStringLiteral("Test\n  Allowed\n    Options\n      v = \"2\"\n  Outside\n    keep = \"1\"\n")},
    {"Version5InUtf8WithoutByteOrderMark",
     "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\New]\r\n"
     "\"v\"=\"\xc3\xa4\"\r\n",
     WithNewKey("New", QString::fromUtf8("\"\xc3\xa4\""))},
    {"Regedit4InUtf8WithByteOrderMark",
     "\xef\xbb\xbfREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\New]\r\n\"v\"=\"\xe4\xb8\xad\"\r\n",
     WithNewKey("New", QString::fromUtf8("\"\xe4\xb8\xad\""))},
    {"InvalidBytesInAKeyName",
     "\xef\xbb\xbfREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\K\xff]\r\n\"v\"=\"1\"\r\n",
     WithNewKey(QStringLiteral("K") + QChar(0xfffd), "\"1\"")},
    // Control characters in names are refused: a line-based reader would
    // end the line there and find another key, or none.
    {"BareCarriageReturnInAKeyLine",
     "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\A\rB]\r\n\"v\"=dword:00000002\r\n",
     Untouched, {QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\Allowed\\A\u240dB")}},
    {"ControlCharactersInValueNames",
     "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\New]\r\n\"a\\nb\"=\"1\"\r\n\"c\\rd\"=\"2\"\r\n"
     "\"e\tf\x1fg\"=\"3\"\r\n\"v\"=\"4\"\r\n",
     WithNewKey("New", "\"4\""),
     {QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\Allowed\\New\\a\u240ab"),
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\Allowed\\New\\c\u240dd"),
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\Allowed\\New\\e\u2409f\u241fg")}},
    {"EveryValueFormAndForeignKeysLeftOut",
     Utf16(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Test\\Outside]\r\n\"keep\"=-\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options]\r\n"
                          "@=\"default\"\r\n"
                          "\"old\"=-\r\n"
                          "\"q\\\"uote\\\\d\"=\"a \\\\ b\"\r\n"
                          "\"bin\"=hex:01,02,\\\r\n  03\r\n"
                          "\"exp\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                          "\"multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                          "\"lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"
                          "\"none\"=hex(0):\r\n\r\n"
                          "[-HKEY_CURRENT_USER\\Software\\Test]\r\n\r\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Test\\Allowed]\r\n\"x\"=\"1\"\r\n")),
     QStringLiteral("Test\n  Allowed\n    Options\n      @ = \"default\"\n      bin = type 3 010203\n"
                    "      exp = \"%A%\"\n      lines = \"a\nb\"\n      multi = type 7 61000000620000000000\n"
                    "      none = type 0 \n      q\"uote\\d = \"a \\ b\"\n  Outside\n    keep = \"1\"\n"),
     {"HKEY_CURRENT_USER\\Software\\Test\\Outside", "HKEY_CURRENT_USER\\Software\\Test",
      "HKEY_LOCAL_MACHINE\\Software\\Test\\Allowed"}},
};

// Gives each parameterized run its own temporary folder for the original and filtered files.
class RegistryImportFilter : public testing::TestWithParam<FilterCase>
{
protected:
    QString PathOf(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
};

// Importing the filtered file does what importing the allowed part of the
// original does, and keeps out what lies elsewhere.
TEST_P(RegistryImportFilter, ImportsWhatTheImportReadsBelowTheKeysInTheirOrder)
{
    const FilterCase &c = GetParam();
    QFile original(PathOf("original.reg"));
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write(c.file);
    original.close();
    // The reference changes come from the bytes in memory while the filter reads the written file;
    // both must accept it.
    const std::optional<std::vector<RegistryChange>> changes = Parse(c.file);
    ASSERT_TRUE(changes);

    TRegistryKeys keys;
    // The key is given with leading and trailing backslashes; the refusal test passes it without
    // the trailing one.
    keys.Add(HKEY_CURRENT_USER, "\\" + AllowedKey + "\\");
    const TFilteredRegFile filter = FilterRegFile(PathOf("original.reg"), keys, PathOf("filtered.reg"));
    ASSERT_TRUE(filter.Readable);
    // Joined with newlines so a mismatch prints both lists readably.
    EXPECT_EQ(filter.DroppedKeys.join(u'\n').toStdString(), c.droppedKeys.join(u'\n').toStdString());

    QString imported;
    {
        // Each block builds its own PopulatedPrefix and renders before the prefix is destroyed at
        // the block's end, so both routes start from the same seeded state and neither sees the
        // other's writes.
        PopulatedPrefix populated;
        QString error;
        ASSERT_TRUE(platform::ImportRegFile(PathOf("filtered.reg"), &error)) << error.toStdString();
        imported = Render();
    }
    QString applied;
    {
        PopulatedPrefix populated;
        std::vector<RegistryChange> allowed;
        // Keeps the parsed changes in file order, so a later change, such as a deletion after a
        // write, applies as the import would apply it.
        std::copy_if(changes->begin(), changes->end(), std::back_inserter(allowed), IsBelowAllowed);
        ASSERT_TRUE(RegistryStore::Instance().Apply(allowed));
        applied = Render();
    }
    // Matching applied shows the filter keeps exactly the allowed changes; matching expected pins
    // the result itself, so an error shared by parser and import is still caught.
    EXPECT_EQ(imported.toStdString(), applied.toStdString());
    EXPECT_EQ(imported.toStdString(), c.expected.toStdString());
}

// Test names come from FilterCase::name, so each must be unique and valid as a gtest name.
INSTANTIATE_TEST_SUITE_P(Files, RegistryImportFilter, testing::ValuesIn(FilterCases),
                         [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// A file the import refuses is refused whole: nothing is written.
TEST(RegistryImportFilterRefusal, AFileTheImportCannotReadGivesNothing)
{
    QTemporaryDir folder;
    QFile original(folder.filePath("broken.reg"));
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    // dword:xyz is not hexadecimal, so the whole file is unreadable although its key is allowed.
    original.write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test\\Allowed]\r\n\"v\"=dword:xyz\r\n");
    original.close();
    TRegistryKeys keys;
    keys.Add(HKEY_CURRENT_USER, "\\" + AllowedKey);
    const TFilteredRegFile filter = FilterRegFile(folder.filePath("broken.reg"), keys, folder.filePath("out.reg"));
    // An unreadable file must leave no output file at all, not an empty or partial one.
    EXPECT_FALSE(filter.Readable);
    EXPECT_FALSE(QFile::exists(folder.filePath("out.reg")));
}

} // namespace
