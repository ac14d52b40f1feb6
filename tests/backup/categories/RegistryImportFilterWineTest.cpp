/*
 * Runs the filter on UTF-16 version 5 files and compares two imports of its output inside a Wine
 * prefix: Wine's own reg import and platform::ImportRegFile. CheckCase deletes Software\Test,
 * filters, lets Wine import and reads the tree back. It then deletes the tree again, imports with
 * ImportRegFile and reads back once more. Both readings must match each other and the case's
 * expected values, and the dropped-key list must match. Names with control characters must be
 * dropped, and printable names with brackets, quotes and other separators must survive.
 */
#include "backup/categories/RegistryImportFilter.h"
#include "fixtures/RegistryReadBack.h"
#include "fixtures/TemporaryPrefix.h"
#include "fixtures/WineRunner.h"
#include "platform/RegFileImport.h"
#include "platform/RegistryStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixtures::Described;
using fixtures::KeyValues;
using fixtures::StoreValues;
using fixtures::WineRunner;

const QString TestKey = QStringLiteral("Software\\Test");
// Full path of the allowed key, used to build both expected key paths and dropped-key names.
const QString Allowed = QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\Allowed");

QByteArray Utf16(const QString &text)
{
    return QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

struct WineCase
{
    const char *name;
    QString file; // version 5 text, written as UTF-16 with byte-order mark
    // Expected values per key path, each a name and its type and data as text; an empty name
    // stands for the default value.
    KeyValues expected;
    QStringList droppedKeys = {};
};

const QString Header = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");

// In the first case the dropped name runs from Options\x through the carriage return, shown as
// U+240D, to the next closing bracket, so the value "v" on the following line is dropped with it.
const WineCase WineCases[] = {
    // Read line by line, the carriage return ends the first key line and the
    // value lands below a key outside the allowed one.
    {"CarriageReturnInAKeyLine",
     Header + QStringLiteral("[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options]\r\n\"ok\"=\"1\"\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options\\x\r"
                             "[HKEY_CURRENT_USER\\Software\\Test\\Run]\r\n\"v\"=\"evil.exe\"\r\n"),
     {{Allowed + QStringLiteral("\\Options"), {{"ok", "REG_SZ    1"}}}},
     {Allowed + QStringLiteral("\\Options\\x\u240d[HKEY_CURRENT_USER\\Software\\Test\\Run")}},
    {"ControlCharactersInNames",
     Header + QStringLiteral("[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\Options]\r\n"
                             "\"a\\nb\"=\"1\"\r\n\"c\\rd\"=\"2\"\r\n\"e\tf\"=\"3\"\r\n\"ok\"=\"4\"\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\K\x01]\r\n\"v\"=\"5\"\r\n"),
     {{Allowed + QStringLiteral("\\Options"), {{"ok", "REG_SZ    4"}}}},
     {Allowed + QStringLiteral("\\Options\\a\u240ab"), Allowed + QStringLiteral("\\Options\\c\u240dd"),
      Allowed + QStringLiteral("\\Options\\e\u2409f"), Allowed + QStringLiteral("\\K\u2401")}},
    // Brackets, blanks, quotes, backslashes and equals signs in names stay
    // names for both readers.
    {"PrintableNamesOfEveryKind",
     Header + QStringLiteral("[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\a]b\\c[d\\ blank]\r\n"
                             "@=\"default\"\r\n\"q\\\"u\\\\o\"=\"1\"\r\n\"eq=\"=\"2\"\r\n\" lead\"=\"3\"\r\n"
                             "\"B\u00e4rbel \u4e2d\"=\"B\u00e4rbel \u4e2d\"\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Test\\Allowed\\semi;colon]\r\n\"v\"=dword:00000007\r\n"),
     {{Allowed + QStringLiteral("\\a]b\\c[d\\ blank"),
       {{"", "REG_SZ    default"}, {"q\"u\\o", "REG_SZ    1"}, {"eq=", "REG_SZ    2"}, {" lead", "REG_SZ    3"},
        {QStringLiteral("B\u00e4rbel \u4e2d"), QStringLiteral("REG_SZ    B\u00e4rbel \u4e2d")}}},
      {Allowed + QStringLiteral("\\semi;colon"), {{"v", "REG_DWORD    0x7"}}}}},
};

// One prefix made by real Wine, booted once for all cases (CTest runs each
// test in a process of its own); each case starts without the test key.
class RegistryImportFilterInWine : public testing::Test
{
protected:
    void SetUp() override
    {
        QString output;
        // Without a working Wine the test is skipped, not failed, with Wine's output as the
        // reason.
        if (!WineRunner::Boot(&output))
            GTEST_SKIP() << "Wine cannot start here: " << output.toStdString();
    }

    static void ResetTestKey()
    {
        platform::RegistryStore &store = platform::RegistryStore::Instance();
        // Deleting Software\Test gives each import an empty starting point; a failure is reported
        // with the store's error.
        ASSERT_TRUE(store.DeleteKey(platform::RootKey::CurrentUser, TestKey)) << store.LastError().toStdString();
    }

    void CheckCase(const WineCase &c)
    {
        ResetTestKey();
        QFile original(PathOf("original.reg"));
        ASSERT_TRUE(original.open(QIODevice::WriteOnly));
        original.write(Utf16(c.file));
        original.close();
        TRegistryKeys keys;
        keys.Add(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Test\\Allowed"));
        const TFilteredRegFile filter = FilterRegFile(PathOf("original.reg"), keys, PathOf("filtered.reg"));
        ASSERT_TRUE(filter.Readable);
        EXPECT_EQ(filter.DroppedKeys.join(u'\n').toStdString(), c.droppedKeys.join(u'\n').toStdString());

        // Wine imports first and its result is read back before the key is reset for our import,
        // so neither import sees the other's writes.
        const WineRunner::Result wine =
            WineRunner::Wine({QStringLiteral("reg"), QStringLiteral("import"), PathOf("filtered.reg")});
        ASSERT_EQ(wine.exitCode, 0) << wine.output.toStdString();
        const KeyValues byWine = StoreValues(TestKey);

        ResetTestKey();
        QString error;
        ASSERT_TRUE(platform::ImportRegFile(PathOf("filtered.reg"), &error)) << error.toStdString();
        const KeyValues byUs = StoreValues(TestKey);

        // Matching Wine shows the two readers agree on the filtered file; matching expected shows
        // nothing outside the allowed key arrived.
        EXPECT_EQ(Described(byWine), Described(byUs));
        EXPECT_EQ(Described(byUs), Described(c.expected));
    }

    QString PathOf(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    fixtures::TemporaryPrefix m_prefix{fixtures::TemporaryPrefix::Creation::Missing};
    QTemporaryDir m_folder;
};

// Real Wine's "reg import" of the filtered file makes exactly the changes
// our import makes, and neither reaches outside the allowed key.
TEST_F(RegistryImportFilterInWine, WineImportsTheFilteredFileAsOurImportDoes)
{
    // All cases run in one test so SetUp boots Wine once; SCOPED_TRACE tags any failure with its
    // case name.
    for (const WineCase &c : WineCases) {
        SCOPED_TRACE(c.name);
        CheckCase(c);
    }
}

} // namespace
