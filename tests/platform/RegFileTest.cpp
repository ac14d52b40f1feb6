/*
 * Tests for reading and writing .reg files against the registry of a temporary prefix.
 * FormatRegExport and ExportRegFile write keys in the version 5 form. ParseRegFile turns file
 * bytes into a list of changes, and ImportRegFile parses a file and then applies it. ExportText
 * decodes an export for comparison, and ImportText writes raw bytes to a file and imports it. The
 * tests check the exact export form and an export-import round trip. They cover version 4 and
 * version 5 input in several encodings, the refusal of malformed files without partial changes,
 * and the limits on names and depth.
 */
#include "fixtures/TemporaryPrefix.h"
#include "platform/RegFileExport.h"
#include "platform/RegFileImport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

using platform::RegistryStore;
using platform::RegistryValue;
using platform::RootKey;

// All the tests share the one store instance, which works on whichever prefix is active.
RegistryStore &Store() { return RegistryStore::Instance(); }

QString ExportText(const std::vector<platform::RegistryKeyPath> &keys)
{
    const QByteArray bytes = platform::FormatRegExport(Store(), keys);
    // An export must start with the UTF-16LE byte order mark; the text is decoded from the bytes
    // after those two.
    EXPECT_TRUE(bytes.startsWith("\xff\xfe"));
    return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
}

bool ImportText(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The bytes are written as given, so each test controls the encoding and header exactly.
    file.write(bytes);
    file.close();
    return platform::ImportRegFile(path, error);
}

TEST(RegFileExport, WritesTheFormOfRegExport)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithValue(RootKey::CurrentUser, "Software\\Ex", "", RegistryValue::FromString("def"))
        .WithValue(RootKey::CurrentUser, "Software\\Ex", "Path", RegistryValue::FromString("C:\\a \"b\""))
        .WithValue(RootKey::CurrentUser, "Software\\Ex", "Count", RegistryValue::FromDword(255))
        .WithValue(RootKey::CurrentUser, "Software\\Ex", "Expand", RegistryValue::FromString("%TEMP%\\some folder", platform::RegExpandSz))
        .WithValue(RootKey::CurrentUser, "Software\\Ex", "Lines", RegistryValue::FromString("a\nb"))
        .WithValue(RootKey::CurrentUser, "Software\\Ex\\Sub", "Bin", RegistryValue::FromBinary(QByteArray::fromHex("0a0b")));
    ASSERT_TRUE(Store().CreateKey(RootKey::CurrentUser, "Software\\Ex\\Sub\\Empty"));

    // The trailing backslash on the key is accepted. The default value "@" comes first and named
    // values follow in name order. A string with a line break is written as hex(1) because the
    // quoted form is one line. A long hex line wraps with ",\" and two spaces of indent. A key
    // with no values still gets a header.
    EXPECT_EQ(ExportText({{RootKey::CurrentUser, "Software\\Ex\\"}}).toStdString(),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Ex]\r\n"
              "@=\"def\"\r\n"
              "\"Count\"=dword:000000ff\r\n"
              "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,73,00,6f,00,6d,00,65,\\\r\n"
              "  00,20,00,66,00,6f,00,6c,00,64,00,65,00,72,00,00,00\r\n"
              "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"
              "\"Path\"=\"C:\\\\a \\\"b\\\"\"\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Ex\\Sub]\r\n"
              "\"Bin\"=hex:0a,0b\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Ex\\Sub\\Empty]\r\n"
              "\r\n");
}

TEST(RegFile, ExportedKeysComeBackTheSameAfterImport)
{
    fixtures::TemporaryPrefix prefix;
    // Non-Latin text, quotes and a backslash exercise escaping in both the value name and its
    // data.
    const QString unicode = QString::fromUtf8("Grüße, Ελληνικά, 中文, \"quotes\" and \\");
    prefix.WithValue(RootKey::CurrentUser, "Software\\One", unicode, RegistryValue::FromString(unicode))
        .WithValue(RootKey::CurrentUser, "Software\\One\\Ü", "m", RegistryValue::FromMultiString({unicode, "x"}))
        .WithValue(RootKey::CurrentUser, "Software\\One\\Ü", "q", RegistryValue::FromQword(~0ULL))
        .WithValue(RootKey::CurrentUser, "Software\\One\\Ü", "b", RegistryValue::FromBinary(QByteArray(200, '\x7f')))
        .WithValue(RootKey::LocalMachine, "Software\\Two", "", RegistryValue::FromString(""))
        .WithValue(RootKey::ClassesRoot, ".three", "", RegistryValue::FromString("Three.File"));
    const std::vector<platform::RegistryKeyPath> keys = {
        {RootKey::CurrentUser, "Software\\One"}, {RootKey::LocalMachine, "Software\\Two"}, {RootKey::ClassesRoot, ".three"}};
    const QString before = ExportText(keys);
    // Keys under three different roots still share one header line.
    EXPECT_EQ(before.count("Windows Registry Editor Version 5.00"), 1);

    const QString file = prefix.HostPath("keys.reg");
    QString error;
    ASSERT_TRUE(platform::ExportRegFile(file, keys, &error)) << error.toStdString();
    // Deleting the keys before importing shows that the import itself recreates them.
    for (const auto &key : keys)
        ASSERT_TRUE(Store().DeleteKey(key.root, key.path));
    ASSERT_FALSE(Store().KeyExists(RootKey::CurrentUser, "Software\\One"));

    ASSERT_TRUE(platform::ImportRegFile(file, &error)) << error.toStdString();
    // The second export has to match the first byte for byte, including value types and order.
    EXPECT_EQ(ExportText(keys).toStdString(), before.toStdString());
}

TEST(RegFileImport, ReadsVersion4WithDeletions)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithValue(RootKey::CurrentUser, "Software\\Old\\Gone", "x", RegistryValue::FromDword(1))
        .WithValue(RootKey::CurrentUser, "Software\\Keep", "drop", RegistryValue::FromDword(1))
        .WithValue(RootKey::CurrentUser, "Software\\Keep", "stay", RegistryValue::FromDword(2));
    QString error;
    // The header is "REGEDIT4" and ";" starts a comment. "[-key]" deletes a key with its subtree
    // and "=-" deletes a value. In this form a hex(2) string has one byte per character, and ",\"
    // continues hex data on the next line.
    ASSERT_TRUE(ImportText(prefix.HostPath("v4.reg"),
                           "REGEDIT4\r\n\r\n"
                           "; a comment\r\n"
                           "[-HKEY_CURRENT_USER\\Software\\Old]\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Keep]\r\n"
                           "\"drop\"=-\r\n"
                           "@=\"Gr\xfc\xdf\x65\"\r\n"
                           "\"exp\"=hex(2):25,54,45,4d,50,25,5c,e4,00\r\n"
                           "\"bin\"=hex:01,02,\\\r\n"
                           "  03\r\n",
                           &error))
        << error.toStdString();
    EXPECT_FALSE(Store().KeyExists(RootKey::CurrentUser, "Software\\Old"));
    EXPECT_FALSE(Store().ValueExists(RootKey::CurrentUser, "Software\\Keep", "drop"));
    EXPECT_EQ(Store().ReadValue(RootKey::CurrentUser, "Software\\Keep", "stay")->ToDword(), 2u);
    EXPECT_EQ(*Store().ReadValue(RootKey::CurrentUser, "Software\\Keep", ""), RegistryValue::FromString(QString::fromUtf8("Grüße")));
    EXPECT_EQ(*Store().ReadValue(RootKey::CurrentUser, "Software\\Keep", "exp"),
              RegistryValue::FromString(QString::fromUtf8("%TEMP%\\ä"), platform::RegExpandSz));
    EXPECT_EQ(Store().ReadValue(RootKey::CurrentUser, "Software\\Keep", "bin")->data, QByteArray::fromHex("010203"));
}

TEST(RegFileImport, KeepsUtf16StringDataCarriedIntoVersion4Files)
{
    // Merging exports puts the lines of version 5 files under a "REGEDIT4" header.
    const auto changes = platform::ParseRegFile("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Merged]\r\n"
                                                "\"exp\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,fc,00,00,00\r\n"
                                                "\"multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                                                "\"ansi\"=hex(7):61,62,00,63,00,00\r\n");
    ASSERT_TRUE(changes);
    // One change for the key line and one for each of the three values, so the values are at
    // indexes 1 to 3.
    ASSERT_EQ(changes->size(), 4u);
    EXPECT_EQ(changes->at(1).value, RegistryValue::FromString(QString::fromUtf8("%TEMP%ü"), platform::RegExpandSz));
    EXPECT_EQ(changes->at(2).value, RegistryValue::FromMultiString({"a", "b"}));
    EXPECT_EQ(changes->at(3).value, RegistryValue::FromMultiString({"ab", "c"}));
}

TEST(RegFileImport, ReadsVersion5InUtf8AndUtf16)
{
    const QString text = QString::fromUtf8("Windows Registry Editor Version 5.00\r\n\r\n"
                                           "[HKEY_LOCAL_MACHINE\\Software\\Five]\r\n\"Name\"=\"Žluťoučký\"\r\n");
    // UTF-8 without and with a byte order mark, and UTF-16LE with its mark, must all parse to the
    // same changes.
    for (const QByteArray &bytes : {text.toUtf8(), QByteArray("\xef\xbb\xbf") + text.toUtf8(),
                                    QByteArray("\xff\xfe", 2) + platform::Utf16LeBytes(text)}) {
        const auto changes = platform::ParseRegFile(bytes);
        ASSERT_TRUE(changes);
        ASSERT_EQ(changes->size(), 2u);
        EXPECT_EQ(changes->at(1).value.ToString(), QString::fromUtf8("Žluťoučký"));
        EXPECT_EQ(changes->at(1).root, RootKey::LocalMachine);
    }
}

TEST(RegFileImport, AFileThatCannotBeReadChangesNothingAndFails)
{
    fixtures::TemporaryPrefix prefix;
    const QByteArray key = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n";
    // Each content is refused as a whole. The cases are: empty text, a wrong header, an
    // unterminated string, a nine-digit dword, a dword with "0x", a negative dword, an empty
    // dword, bad hex, an unknown type, a NUL in a name or key, a name of 16384 characters, a key
    // component of 256 characters, a key that is too deep, an unknown root, a missing "]", a value
    // before any key, and the deletion of a root.
    const QByteArray broken[] = {
        "",
        "Windows Registry Editor Version 4.00\r\n",
        key + "\"a\"=\"unterminated\r\n",
        key + "\"a\"=dword:123456789\r\n",
        key + "\"a\"=dword:0x1\r\n",
        key + "\"a\"=dword:-1\r\n",
        key + "\"a\"=dword:\r\n",
        key + "\"a\"=hex:1,zz\r\n",
        key + "\"a\"=word:1\r\n",
        key + "\"a\\0b\"=\"escaped NUL in the name\"\r\n",
        key + QByteArrayLiteral("\"a\0b\"=\"NUL in the name\"\r\n"),
        key + "\"" + QByteArray(16384, 'v') + "\"=\"name too long\"\r\n",
        QByteArrayLiteral("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\New\\X\0Evil]\r\n"),
        "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\New\\" + QByteArray(256, 'k') + "]\r\n",
        "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\New" + QByteArray(511 * 2, 'k').replace("kk", "\\k") + "]\r\n",
        "REGEDIT4\r\n[HKEY_NOWHERE\\Software\\New]\r\n",
        "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\New\r\n",
        "REGEDIT4\r\n\"a\"=\"value before any key\"\r\n",
        "REGEDIT4\r\n[-HKEY_CURRENT_USER]\r\n",
    };
    for (const QByteArray &content : broken) {
        const std::string shown = content.left(120).toStdString();
        QString error;
        EXPECT_FALSE(ImportText(prefix.HostPath("broken.reg"), content, &error)) << shown;
        EXPECT_FALSE(error.isEmpty()) << shown;
        // Software\New must be absent after every case, so nothing is applied unless the whole
        // file parses.
        EXPECT_FALSE(Store().KeyExists(RootKey::CurrentUser, "Software\\New")) << shown;
    }
    QString error;
    EXPECT_FALSE(platform::ImportRegFile(prefix.HostPath("missing.reg"), &error));
    EXPECT_FALSE(error.isEmpty());

    // Wine takes a short number with blanks around it.
    ASSERT_TRUE(ImportText(prefix.HostPath("short.reg"), key + "\"a\"=dword: 1f \r\n", &error)) << error.toStdString();
    EXPECT_EQ(Store().ReadValue(RootKey::CurrentUser, "Software\\New", "a")->ToDword(), 0x1fu);
}

TEST(RegFileImport, AHundredThousandLevelKeyIsRefusedQuicklyWithItsLine)
{
    const QByteArray content = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER" + QByteArray(100000 * 2, 'k').replace("kk", "\\k") + "]\r\n"
                               "\"v\"=\"1\"\r\n";
    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_FALSE(platform::ParseRegFile(content, &error));
    // Linear work takes milliseconds; the bound is loose so that a busy machine passes.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(error.startsWith("line 3:")) << error.left(200).toStdString();
    EXPECT_TRUE(error.contains("512")) << error.left(200).toStdString();
}

TEST(RegFileImport, UsersKeysGoToTheCurrentUserOrAreRefused)
{
    fixtures::TemporaryPrefix prefix;
    const QString userHeader = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n";
    // The SID in the user.reg header is what identifies the current user under HKEY_USERS.
    prefix.WithRegistryFile("user.reg", userHeader.toUtf8());
    QString error;
    ASSERT_TRUE(ImportText(prefix.HostPath("sid.reg"),
                           "REGEDIT4\r\n[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\X]\r\n\"v\"=\"1\"\r\n", &error))
        << error.toStdString();
    // A fresh store reads the files again, so this confirms the value was saved under the current
    // user.
    EXPECT_EQ(RegistryStore().ReadValue(RootKey::CurrentUser, "Software\\X", "v")->ToString(), "1");

    // Refused: another SID, .Default, and HKEY_CURRENT_CONFIG. In the third file the valid
    // current-user key comes before the refused one and must not be written either.
    for (const char *content : {"REGEDIT4\r\n[HKEY_USERS\\S-1-5-21-1-2-3-1001\\Software\\Y]\r\n\"v\"=\"1\"\r\n",
                                "REGEDIT4\r\n[HKEY_USERS\\.Default\\Software\\Y]\r\n\"v\"=\"1\"\r\n",
                                "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Y]\r\n[HKEY_CURRENT_CONFIG\\Software\\Y]\r\n"}) {
        EXPECT_FALSE(ImportText(prefix.HostPath("other.reg"), content, &error)) << content;
        // The error names the key that caused the refusal.
        EXPECT_TRUE(error.contains("Software\\Y")) << error.toStdString();
        EXPECT_FALSE(Store().KeyExists(RootKey::CurrentUser, "Software\\Y")) << content;
        EXPECT_FALSE(Store().KeyExists(RootKey::Users, "S-1-5-21-1-2-3-1001")) << content;
    }
}

TEST(RegFileExport, AMissingKeyWritesNoFile)
{
    fixtures::TemporaryPrefix prefix;
    const QString file = prefix.HostPath("none.reg");
    EXPECT_FALSE(platform::ExportRegFile(file, {{RootKey::CurrentUser, "Software\\Missing"}}));
    // Failing on a missing key must leave no partial file behind.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
