/*
 * Tests round trips between the registry store and .reg files: exporting one key or a list of
 * keys, importing files back, reading an exported file through TZqRegistryFile, and merging two
 * files. SetUp fills a temporary prefix under two roots with strings holding non-Latin characters,
 * quotes and backslashes, a default value, expandable and multi strings, a DWORD, and a 200-byte
 * binary in a subkey. Describe turns a key snapshot into text, so a tree can be compared before
 * export and after deletion and import. The return codes checked are 0 for success, 1 for an
 * export of a missing key, and 2 for a file that cannot be imported.
 */
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFile.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::RegistryValue;

// Every value of the key and its subtree, in one comparable text.
QString Describe(const platform::RegistryKey &key, const QString &path = QString())
{
    // Each key adds its path line, then one line per value (name, numeric type, hex data), then
    // the text of each subkey with the path extended by a backslash and the subkey's name. The
    // root's own path is empty. Two trees compare equal only if the store lists values and subkeys
    // in the same order both times.
    QString text = path + QLatin1Char('\n');
    for (const auto &value : key.Values())
        text += QStringLiteral("  %1 (%2) %3\n").arg(value.name).arg(value.value.type).arg(QString::fromLatin1(value.value.data.toHex()));
    for (const auto &subkey : key.Subkeys())
        text += Describe(*subkey, path + QLatin1Char('\\') + subkey->Name());
    return text;
}

QString DescribeKey(TRootKey root, const QString &key)
{
    const auto snapshot = platform::RegistryStore::Instance().Snapshot(root, key);
    // A missing key gives an empty string, so a deleted key never matches a filled one.
    return snapshot ? Describe(*snapshot) : QString();
}

QString FileText(const QString &path)
{
    // Joined with '\n', so checks on file text use '\n' even for a file written with CRLF line
    // ends.
    return LoadStringListFromFile(path).join(QLatin1Char('\n'));
}

class RegExportImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // WithValue returns the prefix, so the calls chain; an empty name sets the key's default
        // value.
        prefix.WithValue(HKEY_CURRENT_USER, accounts, QStringLiteral("Name"),
                         RegistryValue::FromString(QStringLiteral("Jürgen \u0141\u00f3d\u017a \u65e5\u672c \"q\" \\ end")))
            .WithValue(HKEY_CURRENT_USER, accounts, QString(), RegistryValue::FromString(QStringLiteral("default")))
            .WithValue(HKEY_CURRENT_USER, accounts, QStringLiteral("Store"),
                       RegistryValue::FromString(QStringLiteral("%USERPROFILE%\\Mail \u00e4.pst"), platform::RegExpandSz))
            .WithValue(HKEY_CURRENT_USER, accounts, QStringLiteral("Servers"),
                       RegistryValue::FromMultiString({QStringLiteral("smtp.example.com"), QStringLiteral("\u00fcber")}))
            .WithValue(HKEY_CURRENT_USER, accounts, QStringLiteral("Port"), RegistryValue::FromDword(587))
            .WithValue(HKEY_CURRENT_USER, accounts + QStringLiteral("\\00000002"), QStringLiteral("Blob"),
                       RegistryValue::FromBinary(QByteArray(200, '\x5a')))
            .WithValue(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel\\Options"), QStringLiteral("Silent"),
                       RegistryValue::FromDword(1))
            .WithValue(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Serravel"), QStringLiteral("InstallDir"),
                       RegistryValue::FromString(QStringLiteral("C:\\Program Files\\Serravel")));
    }

    // Files go into the temporary work directory, which is removed with the fixture.
    QString Target(const char *name) const { return work.filePath(QLatin1String(name)); }

    fixtures::TemporaryPrefix prefix;
    QTemporaryDir work;
    // Given with a leading backslash; exports work both with a trailing backslash and without one.
    const QString accounts = QStringLiteral("\\Software\\Microsoft\\Office\\Accounts");
};

TEST_F(RegExportImportTest, KeyExportedAndImportedBackGivesTheSameTree)
{
    const QString before = DescribeKey(HKEY_CURRENT_USER, accounts);
    // The written section header names the root in full and drops the key's leading backslash.
    ASSERT_EQ(ExportRegistryKey(Target("accounts.reg"), HKEY_CURRENT_USER, accounts + QStringLiteral("\\")), 0);
    const QStringList lines = LoadStringListFromFile(Target("accounts.reg"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Windows Registry Editor Version 5.00"));
    EXPECT_TRUE(lines.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Accounts]")));

    // Deleting the whole subtree leaves the file as the only source for the import.
    ASSERT_TRUE(RegDeleteKey(HKEY_CURRENT_USER, accounts));
    EXPECT_EQ(ImportRegistryFile(Target("accounts.reg")), 0);
    EXPECT_EQ(DescribeKey(HKEY_CURRENT_USER, accounts), before);
}

TEST_F(RegExportImportTest, MissingKeyIsNotExportedAndBadFilesAreNotImported)
{
    // A missing key gives 1, and no file is created.
    EXPECT_EQ(ExportRegistryKey(Target("none.reg"), HKEY_CURRENT_USER, QStringLiteral("\\Software\\Nothing")), 1);
    EXPECT_FALSE(QFile::exists(Target("none.reg")));

    // A missing file and a file with an unknown root both give 2.
    EXPECT_EQ(ImportRegistryFile(Target("missing.reg")), 2);
    QFile broken(Target("broken.reg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("REGEDIT4\r\n\r\n[HKEY_NOWHERE\\Key]\r\n\"a\"=\"b\"\r\n");
    broken.close();
    EXPECT_EQ(ImportRegistryFile(Target("broken.reg")), 2);
}

// Three keys from two roots go into one file with a single version 5 header, with sections in the
// order they were added. The directory check also shows that no other files are left behind.
TEST_F(RegExportImportTest, SeveralKeysGiveOneImportableFileInListOrder)
{
    TRegistryKeys keys;
    keys.Add(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel\\Options"));
    keys.Add(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Serravel"));
    keys.Add(HKEY_CURRENT_USER, accounts);
    const QString options = DescribeKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel\\Options"));
    const QString machine = DescribeKey(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Serravel"));
    const QString mail = DescribeKey(HKEY_CURRENT_USER, accounts);

    ExportRegistryKeys(Target("all.reg"), keys);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("all.reg")});

    const QStringList lines = LoadStringListFromFile(Target("all.reg"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Windows Registry Editor Version 5.00"));
    EXPECT_EQ(lines.count(QStringLiteral("Windows Registry Editor Version 5.00")), 1);
    const qsizetype first = lines.indexOf(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Serravel\\Options]"));
    const qsizetype second = lines.indexOf(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Serravel]"));
    const qsizetype third = lines.indexOf(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Accounts]"));
    EXPECT_TRUE(first > 0 && first < second && second < third) << first << second << third;

    // Deleting the parent key also removes the Options subkey, so all three trees are rebuilt from
    // the file.
    RegDeleteKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel"));
    RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Serravel"));
    RegDeleteKey(HKEY_CURRENT_USER, accounts);
    ASSERT_EQ(ImportRegistryFile(Target("all.reg")), 0);
    EXPECT_EQ(DescribeKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel\\Options")), options);
    EXPECT_EQ(DescribeKey(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Serravel")), machine);
    EXPECT_EQ(DescribeKey(HKEY_CURRENT_USER, accounts), mail);
}

// OpenKey takes the root name and no leading backslash. ReadBinaryHex gives upper-case hex pairs
// without separators: 200 bytes of 0x5A become "5A" repeated 200 times. The model's rewritten file
// must import to the same tree.
TEST_F(RegExportImportTest, ExportedFileReadThroughTheModelAndWrittenBackStaysImportable)
{
    ASSERT_EQ(ExportRegistryKey(Target("accounts.reg"), HKEY_CURRENT_USER, accounts), 0);
    const QString before = DescribeKey(HKEY_CURRENT_USER, accounts);
    TZqRegistryFile file(Target("accounts.reg"));
    ASSERT_TRUE(file.OpenKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Accounts\\00000002")));
    EXPECT_EQ(file.ReadBinaryHex(QStringLiteral("Blob")), QStringLiteral("5A").repeated(200));
    ASSERT_TRUE(file.SaveToFile(Target("rewritten.reg")));

    RegDeleteKey(HKEY_CURRENT_USER, accounts);
    ASSERT_EQ(ImportRegistryFile(Target("rewritten.reg")), 0);
    EXPECT_EQ(DescribeKey(HKEY_CURRENT_USER, accounts), before);
}

// MergeRegFiles writes the result over its first file. When both files are REGEDIT4, the second
// file's header line is dropped and the rest of it is appended byte for byte, so the ANSI byte e4
// stays a single byte.
TEST_F(RegExportImportTest, MergeKeepsTheFormOfVersion5PartsAndRegedit4Otherwise)
{
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(Target(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("a.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"\xe4\"\r\n\r\n");
    write("b.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n\"y\"=dword:00000001\r\n\r\n");
    EXPECT_TRUE(MergeRegFiles(Target("a.reg"), Target("b.reg")));
    QFile merged(Target("a.reg"));
    ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
    EXPECT_EQ(merged.readAll(), QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"\xe4\"\r\n\r\n"
                                           "\r\n[HKEY_CURRENT_USER\\B]\r\n\"y\"=dword:00000001\r\n\r\n"));
    merged.close();

    ASSERT_EQ(ExportRegistryKey(Target("v5.reg"), HKEY_CURRENT_USER, accounts), 0);
    // When the second file is version 5, the result becomes UTF-16LE with an FF FE byte order mark
    // and the version 5 header, with the first file's REGEDIT4 section converted ahead of the
    // appended one.
    EXPECT_TRUE(MergeRegFiles(Target("b.reg"), Target("v5.reg")));
    QFile unicode(Target("b.reg"));
    ASSERT_TRUE(unicode.open(QIODevice::ReadOnly));
    EXPECT_TRUE(unicode.readAll().startsWith("\xFF\xFE" "W\0i\0n\0"));
    const QString text = FileText(Target("b.reg"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\B]")));
    EXPECT_TRUE(text.contains(QStringLiteral("\u65e5\u672c")));

    // A missing second file makes the merge fail and leaves the first file unchanged.
    EXPECT_FALSE(MergeRegFiles(Target("a.reg"), Target("missing.reg")));
    EXPECT_TRUE(FileText(Target("a.reg")).startsWith(QStringLiteral("REGEDIT4\n\n[HKEY_CURRENT_USER\\A]")));
}

// A REGEDIT4 file stores hex(2) and hex(7) data as single-byte ANSI, while a version 5 file stores
// UTF-16. After the merge, these values, including one continued over two lines, must import as
// the same strings.
TEST_F(RegExportImportTest, Regedit4PartMergedIntoVersion5KeepsItsExpandAndMultiStrings)
{
    ASSERT_EQ(ExportRegistryKey(Target("v5.reg"), HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel\\Options")), 0);
    QFile old(Target("old.reg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // "%TEMP%\\\xe4" as REG_EXPAND_SZ and "a", "\xfc" as REG_MULTI_SZ, in ANSI bytes
    // the way REGEDIT4 writes them, the first spread over two lines.
    old.write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Old]\r\n"
              "\"Path\"=hex(2):25,54,45,4d,50,25,\\\r\n  5c,e4,00\r\n"
              "@=hex(7):61,00,fc,00,00\r\n\"Plain\"=\"\xe4\"\r\n\r\n");
    old.close();

    EXPECT_TRUE(MergeRegFiles(Target("v5.reg"), Target("old.reg")));
    // Importing the merged file also restores the Options key from the version 5 part; only the
    // merged key is checked here.
    ASSERT_EQ(ImportRegistryFile(Target("v5.reg")), 0);
    platform::RegistryStore &store = platform::RegistryStore::Instance();
    EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Old"), QStringLiteral("Path")),
              RegistryValue::FromString(QStringLiteral("%TEMP%\\\u00e4"), platform::RegExpandSz));
    EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Old"), QString()),
              RegistryValue::FromMultiString({QStringLiteral("a"), QStringLiteral("\u00fc")}));
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Old"), QStringLiteral("Plain"), QString()),
              QStringLiteral("\u00e4"));
}

} // namespace
