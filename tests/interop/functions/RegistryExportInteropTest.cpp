/*
 * Checks that registry data exported by this program can be read back by real Wine with "reg
 * import" and comes out unchanged. The WineImport fixture boots Wine, or skips the test if Wine
 * cannot start. It then fills the temporary prefix with values in both HKCU and HKLM. ValuesOf
 * turns a key into a text dump so that the state before and after an import can be compared as
 * plain strings. Each test takes a dump, writes a .reg file in one of three ways, has Wine import
 * it, and compares the dumps.
 */
#include "fixtures/TemporaryPrefix.h"
#include "fixtures/WineRunner.h"
#include "functions/ZqRegistryFile.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/RegFileExport.h"
#include "platform/RegFileImport.h"
#include "platform/RegistryStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using fixtures::WineRunner;
using platform::RegistryValue;

// kOptions and kProfile both lie under the HKCU copy of kMachine's path, so one deletion of that
// parent clears both of them.
const QString kOptions = QStringLiteral("\\Software\\Serravel Interop\\Options");
const QString kMachine = QStringLiteral("\\Software\\Serravel Interop");
const QString kProfile = QStringLiteral("\\Software\\Serravel Interop\\Profiles\\Outlook");

// A prefix made by real Wine, holding keys in both hives.
class WineImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString output;
        // A failed boot skips the test rather than failing it, and reports Wine's own output as
        // the reason.
        if (!WineRunner::Boot(&output))
            GTEST_SKIP() << "Wine cannot start here: " << output.toStdString();
        // The values cover non-ASCII text, embedded quotes and a trailing backslash, REG_EXPAND_SZ
        // in HKLM, a multi-string, and 150 bytes of binary (450 characters of comma-separated
        // hex), so the export has to escape and encode each kind.
        prefix.WithValue(HKEY_CURRENT_USER, kOptions, QStringLiteral("Name"),
                         RegistryValue::FromString(QStringLiteral("J\u00fcrgen \u0141\u00f3d\u017a \u65e5\u672c \"q\" C:\\")))
            .WithValue(HKEY_CURRENT_USER, kOptions, QStringLiteral("Silent"), RegistryValue::FromDword(1))
            .WithValue(HKEY_LOCAL_MACHINE, kMachine, QStringLiteral("InstallDir"),
                       RegistryValue::FromString(QStringLiteral("%ProgramFiles%\\Serravel \u00e4"), platform::RegExpandSz))
            .WithValue(HKEY_CURRENT_USER, kProfile + QStringLiteral("\\0a0d020000000000c000000000000046"),
                       QStringLiteral("Servers"),
                       RegistryValue::FromMultiString({QStringLiteral("smtp.example.com"), QStringLiteral("\u00fcber")}))
            .WithValue(HKEY_CURRENT_USER, kProfile + QStringLiteral("\\9375CFF0413111d3B88A00104B2A6676\\00000002"),
                       QStringLiteral("Account"), RegistryValue::FromBinary(QByteArray(150, '\x7e')));
    }

    // A new store is made on every call so that it reads the prefix as it stands after Wine has
    // written to it; a key that is not there gives an empty string, which can never equal a dump.
    QString ValuesOf(TRootKey root, const QString &key)
    {
        platform::RegistryStore fresh;
        const auto snapshot = fresh.Snapshot(root, key);
        return snapshot ? Describe(*snapshot) : QString();
    }

    // Writes the key's name on one line, then one line per value as name, numeric type and hex
    // data, then each subkey recursively; for example a DWORD 5 named n becomes "  n 4 05000000".
    static QString Describe(const platform::RegistryKey &key)
    {
        QString text = key.Name() + QLatin1Char('\n');
        for (const auto &value : key.Values())
            text += QStringLiteral("  %1 %2 %3\n").arg(value.name).arg(value.value.type).arg(QString::fromLatin1(value.value.data.toHex()));
        for (const auto &subkey : key.Subkeys())
            text += Describe(*subkey);
        return text;
    }

    fixtures::TemporaryPrefix prefix{fixtures::TemporaryPrefix::Creation::Missing};
};

TEST_F(WineImport, WineImportsTheFileOfSeveralExportedKeys)
{
    // The dumps are taken before export, so they record what Wine's import has to reproduce.
    const QString options = ValuesOf(HKEY_CURRENT_USER, kOptions);
    const QString machine = ValuesOf(HKEY_LOCAL_MACHINE, kMachine);
    const QString profile = ValuesOf(HKEY_CURRENT_USER, kProfile);
    TRegistryKeys keys;
    keys.Add(HKEY_CURRENT_USER, kOptions);
    keys.Add(HKEY_LOCAL_MACHINE, kMachine);
    keys.Add(HKEY_CURRENT_USER, kProfile);
    const QString file = prefix.HostPath(QStringLiteral("drive_c/keys.reg"));
    ExportRegistryKeys(file, keys);

    // Deleting the shared HKCU parent removes both Options and the whole Profiles tree, so the
    // import has to recreate them from nothing.
    ASSERT_TRUE(RegDeleteKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel Interop")));
    ASSERT_TRUE(RegDeleteKey(HKEY_LOCAL_MACHINE, kMachine));
    const WineRunner::Result result = WineRunner::Wine({QStringLiteral("reg"), QStringLiteral("import"), file});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    EXPECT_EQ(ValuesOf(HKEY_CURRENT_USER, kOptions), options);
    EXPECT_EQ(ValuesOf(HKEY_LOCAL_MACHINE, kMachine), machine);
    EXPECT_EQ(ValuesOf(HKEY_CURRENT_USER, kProfile), profile);
}

TEST_F(WineImport, WineImportsAnExportRewrittenByTheModel)
{
    const QString profile = ValuesOf(HKEY_CURRENT_USER, kProfile);
    const QString file = prefix.HostPath(QStringLiteral("drive_c/profile.reg"));
    // ExportRegistryKey reports success as 0.
    ASSERT_EQ(ExportRegistryKey(file, HKEY_CURRENT_USER, kProfile), 0);

    TZqRegistryFile model(file);
    // The model addresses keys by the full root name followed by the path.
    ASSERT_TRUE(model.OpenKey(QStringLiteral("HKEY_CURRENT_USER") + kProfile));
    // Renaming the opened key to "Restored" makes the import create a sibling under Profiles
    // instead of overwriting the original.
    ASSERT_TRUE(model.RenameKey(QStringLiteral("Restored")));
    const QString rewritten = prefix.HostPath(QStringLiteral("drive_c/restored.reg"));
    ASSERT_TRUE(model.SaveToFile(rewritten));

    const WineRunner::Result result = WineRunner::Wine({QStringLiteral("reg"), QStringLiteral("import"), rewritten});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QString restored = ValuesOf(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel Interop\\Profiles\\Restored"));
    // The first line of each dump is the key's own name, which differs after the rename, so only
    // the lines after it are compared.
    EXPECT_EQ(restored.section(QLatin1Char('\n'), 1), profile.section(QLatin1Char('\n'), 1));
}

// The restore writes what it filtered as changes in a .reg file of its own
// making; real Wine reads that file to the same changes as our import does.
TEST_F(WineImport, WineReadsTheFilteredChangesAsOurImportDoes)
{
    // The input mixes forms that a reader has to accept: a REGEDIT4 header, an abbreviated root
    // and a lower-case root, an indented section header, a value deletion ("-"), a hex line
    // continued with a backslash, hex(2), and a key deletion whose path ends in a backslash.
    const QString original = QStringLiteral(
        "REGEDIT4\r\n\r\n"
        "[HKCU\\Software\\Serravel Interop\\Options]\r\n"
        "@=\"default\"\r\n\"Added\"=\"\u00e4 \u4e2d \\\"q\\\" C:\\\\\"\r\n\"Silent\"=-\r\n"
        "\"Bin\"=hex:01,02,\\\r\n  03\r\n\"Expand\"=hex(2):25,54,45,4d,50,25,00\r\n\r\n"
        "  [hkey_current_user\\Software\\Serravel Interop\\Options\\New]\r\n\"n\"=dword:00000005\r\n\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Serravel Interop\\Profiles\\]\r\n");
    // A UTF-8 byte order mark is put in front, so the parser has to skip it before reading the
    // header.
    const auto changes = platform::ParseRegFile("\xef\xbb\xbf" + original.toUtf8());
    ASSERT_TRUE(changes);
    const QString file = prefix.HostPath(QStringLiteral("drive_c/filtered.reg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file Wine imports is the parsed changes written out again by FormatRegChanges, not the
    // original text.
    out.write(platform::FormatRegChanges(*changes));
    out.close();

    const WineRunner::Result result = WineRunner::Wine({QStringLiteral("reg"), QStringLiteral("import"), file});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QString byWine = ValuesOf(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel Interop"));
    // Deleting Profiles takes the profile key beneath it along with it.
    EXPECT_FALSE(byWine.contains(QStringLiteral("Outlook")));
    // "dword:00000005" has to arrive as type 4 with little-endian data 05000000 under the New
    // subkey.
    EXPECT_TRUE(byWine.contains(QStringLiteral("New\n  n 4 05000000\n")));

    // Our import of the same file changes nothing more: both read it alike.
    QString error;
    // Importing the same file again with our reader must leave Wine's result exactly as it was.
    ASSERT_TRUE(platform::ImportRegFile(file, &error)) << error.toStdString();
    EXPECT_EQ(ValuesOf(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Serravel Interop")).toStdString(),
              byWine.toStdString());
}

} // namespace
