// Block archives of the writer against the peer tools: 7-Zip tests the split
// set and extracts what was stored, and `zip -s 0` joins the parts into one
// archive that `unzip -t` passes.

#include "ZipWriterInterop.h"

#include "zip/ZipWriter.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zip;
using namespace writerinterop;

namespace {

const QByteArray kPassword = "Teilarchiv-7";

// About 563,000 bytes of input, 260,000 of them random and so incompressible, which keeps even the
// deflated archive above 100,000 bytes.
std::vector<Source> Sources()
{
    const QByteArray text = MailboxText(300000);
    const QByteArray random = RandomBytes(260000, 11);
    return {{QStringLiteral("mailbox.txt"), text},
            {QStringLiteral("attachment.bin"), random},
            {QStringLiteral("empty.dat"), {}},
            {QStringLiteral("signature.htm"), text.left(3000)}};
}

struct Config
{
    const char *name;
    int level;
    bool encrypted;
    TEncryptStrength strength;
    // Size of each part in bytes, which also decides whether a split happens at all.
    qint64 blockSize;
};

class ZipWriterVolumesInteropTest : public InteropFolder, public testing::WithParamInterface<Config>
{
};

// Writes the set in blocks, has 7z test and extract it from the .zip name, then joins a split set
// with zip and passes the result to unzip.
TEST_P(ZipWriterVolumesInteropTest, PeersReadTheSplitSet)
{
    const Config &config = GetParam();
    const std::vector<Source> sources = Sources();
    QStringList files;
    for (const Source &source : sources)
        files.append(Write(QStringLiteral("source/") + source.name, source.data));
    const QString archive = Path(QStringLiteral("backup.zip"));

    TZipWriter writer;
    writer.DoProcessMessages = false;
    writer.PackLevel = config.level;
    if (config.encrypted) {
        writer.Password = kPassword;
        writer.EncryptStrength = config.strength;
    }
    writer.SetZipName(archive);
    writer.SetArchiveComment("split backup");
    writer.MultiZipInfo.BlockSize = config.blockSize;
    writer.SetMultiMode(mmBlocks);
    writer.FilesList = files;
    ASSERT_EQ(writer.CompressFiles(), static_cast<int>(sources.size()));
    // The first part of a split set is named backup.z01; a set of one part has only backup.zip.
    const bool split = QFileInfo::exists(Path(QStringLiteral("backup.z01")));
    // Under 500,000 bytes the input cannot fit one part: 90,000, 70,000 and 100,000 split,
    // 1,457,600 does not.
    EXPECT_EQ(split, config.blockSize < 500000);

    const QString password = QString::fromLatin1(kPassword);
    // 7z is given the .zip name and finds the numbered parts beside it.
    const TToolResult sevenZip = Run("7z", {"t", "-p" + password, archive});
    EXPECT_EQ(sevenZip.exitCode, 0) << qPrintable(sevenZip.output);
    EXPECT_TRUE(sevenZip.output.contains(QStringLiteral("Everything is Ok"))) << qPrintable(sevenZip.output);
    const QString out = Path(QStringLiteral("out7z"));
    ASSERT_EQ(Run("7z", {"x", "-p" + password, "-o" + out, archive}).exitCode, 0);
    for (const Source &source : sources)
        EXPECT_EQ(ReadFile(out + QLatin1Char('/') + source.name), source.data) << qPrintable(source.name);

    QString single = archive;
    if (split) {
        single = Path(QStringLiteral("joined.zip"));
        // -s 0 with --out writes the parts as one plain archive, which is what unzip then tests.
        const TToolResult join = Run("zip", {"-q", "-s", "0", archive, "--out", single});
        ASSERT_EQ(join.exitCode, 0) << qPrintable(join.output);
    }
    // AES sets are left to 7z alone.
    const bool aes = config.encrypted && config.strength != esPKStandard;
    if (!aes) {
        const TToolResult unzip = Run("unzip", {"-t", "-P", password, single});
        EXPECT_EQ(unzip.exitCode, 0) << qPrintable(unzip.output);
        EXPECT_TRUE(unzip.output.contains(QStringLiteral("No errors detected"))) << qPrintable(unzip.output);
    }
}

// Three sizes that force a split, plain, with ZIP 2.0 and with AES, and one size that holds the
// whole archive.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ZipWriterVolumesInteropTest,
    // Not a power of two: zip 3.0 joins such parts wrongly, its own ones too.
    testing::Values(Config{"StoredIn90kBlocks", 0, false, esPKStandard, 90000},
                    Config{"DeflatedZip20In70kBlocks", 6, true, esPKStandard, 70000},
                    Config{"StoredAes256In100kBlocks", 0, true, esAES256, 100000},
                    Config{"OnePartMarkedPK00", 6, false, esPKStandard, 1457600}),
    [](const testing::TestParamInfo<Config> &info) { return std::string(info.param.name); });

} // namespace
