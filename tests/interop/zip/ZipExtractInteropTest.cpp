// Damaged and hostile archives from the peer tools through the reader's
// extraction runs: one changed byte fails its own entry only, and no stored
// name reaches outside the destination folder; entries of a split archive
// are read across its parts.

#include "InteropHelpers.h"
#include "zip/ZipBytes.h"
#include "zip/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>

using namespace helpers;
using namespace zip;

namespace {

// Given to the tools that encrypt and to the readers that decrypt, so both sides use the same
// password.
const QByteArray kPassword = "Kennwort-2025";

// Each test gets its own temporary folder, deleted with the fixture; SetUp stops the test at once
// if the folder could not be made.
class ExtractInteropTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString Path(const QString &name) const { return m_folder.filePath(name); }

    // Every file and folder below the temporary folder, relative to it.
    QStringList Disk() const
    {
        QStringList paths;
        // Hidden entries are included so that a dot-named file written by extraction still shows
        // up; paths are made relative and sorted so failure messages come out in a fixed order.
        QDirIterator it(m_folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QDir(m_folder.path()).relativeFilePath(it.next()));
        paths.sort();
        return paths;
    }

    QTemporaryDir m_folder;
};

// One peer tool setting: the command that builds the archive, whether its entries come out
// encrypted, and the problem reports the damaged entry may produce.
struct TDamageCase
{
    // Also used as the suffix of the generated test name.
    const char *name;
    const char *program;
    QStringList arguments; // the archive and the files follow
    // Expected encryption flag of entry 1, checked before any damage is done.
    bool encrypted;
    // How the damaged entry may fail: a changed deflate byte may break the
    // stream or only the CRC.
    QStringList allowed;
};

class DamagedEntryTest : public ExtractInteropTest, public testing::WithParamInterface<TDamageCase>
{
};

// Where an entry's stored bytes begin: after its local header's name and extra field.
qint64 DataStart(const QByteArray &archive, qint64 localHeader)
{
    // The local header has 30 fixed bytes, with the name length at offset 26 and the extra field
    // length at 28. For example, a header at 100 with a 5-byte name and no extra field gives 135.
    // For encrypted entries this start includes the encryption header.
    TLittleEndianReader lengths(archive.constData() + localHeader + 26, 4);
    const std::uint16_t nameLength = lengths.U16();
    const std::uint16_t extraLength = lengths.U16();
    return localHeader + 30 + nameLength + extraLength;
}

} // namespace

// Three files are zipped and one bit is flipped in the middle of entry 1's stored bytes. Testing
// and extraction must then both report that entry alone, while the other two come out intact.
TEST_P(DamagedEntryTest, OneChangedByteFailsThatEntryAndTheOthersStillExtract)
{
    const TDamageCase &tool = GetParam();
    QDir().mkpath(Path("source"));
    const QStringList names = {"a.txt", "b.txt", "c.txt"};
    for (const QString &name : names) {
        QByteArray text;
        // Lines are appended until the text reaches 20000 bytes, so each file is a little over
        // that and compresses well. The repeated name keeps the three contents distinct.
        for (int line = 0; text.size() < 20000; ++line)
            text += name.toLatin1() + " line " + QByteArray::number(line) + "\n";
        WriteFile(Path("source/") + name, text);
    }
    const QString archivePath = Path("damaged.zip");
    // The tool runs in the source folder with bare names, so the entries are a.txt, b.txt and
    // c.txt in that order.
    ASSERT_EQ(RunTool(tool.program, tool.arguments + QStringList{archivePath} + names, Path("source")), 0);

    qint64 target = 0;
    {
        // This reader only locates the damage; it lives inside the block, so it is destroyed
        // before the archive is rewritten.
        TZipReader reader;
        reader.SetZipName(archivePath);
        reader.LoadArchiveDirectory();
        ASSERT_EQ(reader.EntryFullPath(1), "b.txt");
        ASSERT_EQ(reader.EntryEncrypted(1), tool.encrypted);
        const QByteArray archive = ReadFile(archivePath);
        // Half the compressed size past the data start lands well inside the entry, away from its
        // encryption header and the end of its data. For example, 4000 compressed bytes put the
        // target 2000 bytes in.
        target = DataStart(archive, reader.EntryInfo(1).GetLocalHeaderOffset())
                 + reader.EntryCompressedSize(1) / 2;
    }
    QByteArray archive = ReadFile(archivePath);
    // XOR with 0x20 changes exactly one bit of that one byte.
    archive[target] = static_cast<char>(archive[target] ^ 0x20);
    WriteFile(archivePath, archive);

    TZipReader reader;
    reader.SetZipName(archivePath);
    reader.Password = kPassword;
    QStringList problems;
    // Each report becomes a short string so it can be matched against the case's allowed list; the
    // reason prints as its number.
    reader.OnSkippingFile = [&](TZipReader &, TSkipReason reason, const QString &name, int, bool &) {
        problems.append(QString("skip %1 %2").arg(reason).arg(name));
    };
    reader.OnBadCRC = [&](TZipReader &, std::uint32_t, std::uint32_t, int index) {
        problems.append(QString("crc %1").arg(index));
    };
    // The damaged entry makes the whole run fail, yet it must produce exactly one report.
    EXPECT_FALSE(reader.TestAllEntries());
    ASSERT_EQ(problems.size(), 1) << problems.join(", ").toStdString();
    EXPECT_TRUE(tool.allowed.contains(problems.front())) << problems.front().toStdString();
    // Kept so that extraction can be required to report the same problem in the same words.
    const QStringList expected = problems;
    // Testing entries one at a time must agree with the run over all of them.
    EXPECT_TRUE(reader.TestEntry(0));
    EXPECT_FALSE(reader.TestEntry(1));
    EXPECT_TRUE(reader.TestEntry(2));

    problems.clear();
    reader.SetDestDir(Path("dest"));
    reader.OverwriteMode = Always;
    reader.DoAll = true;
    // Two of the three entries extract; the damaged one is reported as it was during testing and
    // leaves no file behind.
    EXPECT_EQ(reader.ExtractFiles(), 2);
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(ReadFile(Path("dest/a.txt")), ReadFile(Path("source/a.txt")));
    EXPECT_EQ(ReadFile(Path("dest/c.txt")), ReadFile(Path("source/c.txt")));
    EXPECT_FALSE(QFile::exists(Path("dest/b.txt")));
}

// A ZIP 2.0 entry that fails after its one-byte check most likely met a
// wrong password; an AES entry whose verifier passed has damaged data.
INSTANTIATE_TEST_SUITE_P(
    Tools, DamagedEntryTest,
    testing::Values(
        TDamageCase{"InfoZip", "zip", {"-q", "-e", "-P", QString::fromLatin1(kPassword)}, true,
                    {"skip 0 b.txt"}},
        TDamageCase{"SevenZipZipCrypto", "7z",
                    {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=ZipCrypto"}, true,
                    {"skip 0 b.txt"}},
        TDamageCase{"SevenZipAes256", "7z",
                    {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=AES256"}, true,
                    {"skip 8 b.txt"}},
        TDamageCase{"SevenZipAes128Stored", "7z",
                    {"a", "-tzip", "-bd", "-mx0", "-p" + QString::fromLatin1(kPassword), "-mem=AES128"},
                    true, {"skip 8 b.txt"}},
        TDamageCase{"InfoZipStored", "zip", {"-q", "-0"}, false, {"crc 1"}},
        TDamageCase{"InfoZipDeflated", "zip", {"-q"}, false, {"crc 1", "skip 8 b.txt"}}),
    [](const testing::TestParamInfo<TDamageCase> &info) { return std::string(info.param.name); });

// The archive holds names that climb out, are absolute, carry a drive letter, use backslashes or
// hide a NUL. Extraction, with folders recreated or not, must write nothing outside the
// destination.
TEST_F(ExtractInteropTest, HostileNamesExtractNothingOutsideTheDestination)
{
    // Python's zipfile writes the names as given; "\x01" becomes a NUL in the
    // archive's bytes afterwards (zipfile cuts names at a NUL).
    const QString script = "import sys, zipfile\n"
                           "names = ['../x1', 'a/../../x2', '/abs-serravel-test', 'C:\\\\x3',\n"
                           "         'ok/..\\\\..\\\\x4', 'nul\\x01name/../../x5', 'safe/kept.txt']\n"
                           "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                           "    for name in names:\n"
                           "        z.writestr(name, 'payload')\n";
    const QString archivePath = Path("hostile.zip");
    ASSERT_EQ(RunTool("python3", {"-c", script, archivePath}, m_folder.path()), 0);
    QByteArray archive = ReadFile(archivePath);
    // The marker appears once in the local header and once in the central header. Both copies are
    // replaced, so the two copies of the name stay identical.
    const QByteArray marked("nul\x01name");
    ASSERT_EQ(archive.count(marked), 2) << "local and central header";
    // The explicit length of 8 keeps the NUL; a plain C string would stop at it.
    archive.replace(marked, QByteArray("nul\0name", 8));
    WriteFile(archivePath, archive);
    // Checked before extracting, so a file found at the absolute name later can only come from the
    // reader.
    ASSERT_FALSE(QFile::exists("/abs-serravel-test"));

    // The destination lies two levels down, so climbing shows inside the folder.
    const QString dest = Path("deep/er/dest");
    // Each pass starts without the deep folder, so leftovers of the other pass can neither hide
    // nor cause a finding.
    for (const bool recreateDirs : {true, false}) {
        QDir(Path("deep")).removeRecursively();
        TZipReader reader;
        reader.SetZipName(archivePath);
        reader.SetDestDir(dest);
        reader.RecreateDirs = recreateDirs;
        reader.OverwriteMode = Always;
        reader.DoAll = true;
        reader.ExtractFiles();

        // With the destination at deep/er/dest, a name that climbs one level, such as ../x1, lands
        // at deep/er/x1. One that climbs two lands at deep/x2. Both are inside the temporary
        // folder, where Disk lists them and this check flags them.
        for (const QString &path : Disk())
            EXPECT_TRUE(path == "hostile.zip" || path == "deep" || path == "deep/er"
                        || path.startsWith("deep/er/dest"))
                << path.toStdString() << (recreateDirs ? " with folders" : " flat");
        EXPECT_FALSE(QFile::exists("/abs-serravel-test"));
        // The one legitimate entry must still be written: under its folder, or by its bare name
        // when folders are not recreated.
        EXPECT_EQ(ReadFile(dest + (recreateDirs ? "/safe/kept.txt" : "/kept.txt")), "payload");
    }
}

// Twelve random files are archived in 64 KiB parts, once plain and once encrypted. Every entry
// must extract and test without a single report.
TEST_F(ExtractInteropTest, BlockSplitArchiveExtractsAcrossItsParts)
{
    // Entries that begin on one part and end on another; one header too,
    // most likely, with this many entries over 64 KiB parts.
    QDir().mkpath(Path("source"));
    std::map<QString, QByteArray> files;
    // A fixed seed gives the same contents on every run; random bytes don't compress, so the parts
    // fill up.
    QRandomGenerator generator(5);
    for (int i = 0; i < 12; ++i) {
        // Sizes run from 30000 to 30000 + 11 * 7001 = 107011 bytes, about 822000 bytes in all, so
        // many entries cross a part boundary.
        QByteArray data(30000 + i * 7001, '\0');
        for (char &byte : data)
            byte = static_cast<char>(generator.bounded(256));
        // The map keeps the expected contents by name and also gives the order of the names passed
        // to zip.
        files[QString("part%1.bin").arg(i)] = data;
        WriteFile(Path("source/") + QString("part%1.bin").arg(i), data);
    }
    for (const bool encrypted : {false, true}) {
        const QString archivePath = Path(encrypted ? "secret.zip" : "split.zip");
        // With -s 64k, zip writes numbered parts ending in .z01, .z02 and so on, with the final
        // part under the .zip name.
        QStringList arguments = {"-q", "-s", "64k"};
        if (encrypted)
            arguments += QStringList{"-e", "-P", QString::fromLatin1(kPassword)};
        QStringList names;
        for (const auto &[name, data] : files)
            names.append(name);
        ASSERT_EQ(RunTool("zip", arguments + QStringList{archivePath} + names, Path("source")), 0);
        // A .z03 part proves that the archive has at least four parts.
        ASSERT_TRUE(QFile::exists(Path(encrypted ? "secret.z03" : "split.z03")));

        TZipReader reader;
        reader.SetZipName(archivePath);
        // Set in both passes; only the encrypted archive needs it.
        reader.Password = kPassword;
        const QString dest = Path(encrypted ? "dest-secret" : "dest");
        reader.SetDestDir(dest);
        reader.DoAll = true;
        int problems = 0;
        // Any skip or CRC report counts as a problem; none is allowed.
        reader.OnSkippingFile = [&](TZipReader &, TSkipReason, const QString &, int, bool &) { ++problems; };
        reader.OnBadCRC = [&](TZipReader &, std::uint32_t, std::uint32_t, int) { ++problems; };

        EXPECT_EQ(reader.ExtractFiles(), static_cast<int>(files.size()));
        EXPECT_EQ(problems, 0);
        for (const auto &[name, data] : files)
            EXPECT_EQ(ReadFile(dest + "/" + name), data) << name.toStdString();
        // Testing after extraction reads the parts again and must pass as well.
        EXPECT_TRUE(reader.TestAllEntries());
    }
}
