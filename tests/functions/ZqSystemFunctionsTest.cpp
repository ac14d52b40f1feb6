#include "functions/ZqSystemFunctions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

void PutU16(QByteArray &image, qsizetype offset, quint16 value)
{
    // Writes in place through data(), so offset plus the value's size must lie inside image; the
    // array is never grown.
    qToLittleEndian(value, image.data() + offset);
}

void PutU32(QByteArray &image, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, image.data() + offset);
}

// A minimal PE32+ image whose one section holds a version resource with the
// given fixed file and product versions.
QByteArray PeImageWithVersion(quint32 fileMS, quint32 fileLS, quint32 productMS, quint32 productLS)
{
    // The e_lfanew field at 0x3C points here; the 4-byte signature and the 20-byte COFF header put
    // the optional header at 0x58, and the section table at 0x58 + 240 = 0x148.
    constexpr qsizetype peHeader = 0x40;
    constexpr qsizetype optionalHeader = peHeader + 24;
    constexpr quint16 optionalHeaderSize = 240;
    constexpr qsizetype sectionTable = optionalHeader + optionalHeaderSize;
    constexpr qsizetype rawData = 0x200;
    constexpr quint32 sectionRva = 0x1000;
    constexpr qsizetype versionInfo = 0x58;
    // The version block starts 0x58 into the section and is 40 + 52 = 92 bytes long, so the
    // section is 0xB0 bytes and the image 0x2B0.
    constexpr qsizetype resourceSize = versionInfo + 40 + 52;

    QByteArray image(rawData + resourceSize, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    PutU32(image, 0x3C, peHeader);
    image.replace(peHeader, 4, QByteArray("PE\0\0", 4));
    PutU16(image, peHeader + 4, 0x8664);
    PutU16(image, peHeader + 6, 1);
    PutU16(image, peHeader + 20, optionalHeaderSize);
    // 0x20B marks PE32+, where NumberOfRvaAndSizes sits at offset 108 and the data directories
    // start at 112.
    PutU16(image, optionalHeader, 0x20B);
    PutU32(image, optionalHeader + 108, 16);
    // Data directory 2 is the resource table, 8 bytes per entry: its RVA, then its size.
    PutU32(image, optionalHeader + 112 + 2 * 8, sectionRva);
    PutU32(image, optionalHeader + 112 + 2 * 8 + 4, resourceSize);

    image.replace(sectionTable, 5, ".rsrc");
    PutU32(image, sectionTable + 8, resourceSize);
    // VirtualAddress 0x1000 maps to PointerToRawData 0x200, so a resource RVA of 0x1000 + x is
    // read from file offset 0x200 + x.
    PutU32(image, sectionTable + 12, sectionRva);
    PutU32(image, sectionTable + 16, resourceSize);
    PutU32(image, sectionTable + 20, rawData);

    // Type 16 (version) -> name 1 -> language 0x409 -> data entry.
    const auto directory = [&](qsizetype at, quint32 id, quint32 target) {
        // Each directory is a 16-byte header with one ID entry at +16 (24 bytes in all, hence the
        // 0x18 steps); the high bit of the target marks a subdirectory offset.
        PutU16(image, rawData + at + 14, 1);
        PutU32(image, rawData + at + 16, id);
        PutU32(image, rawData + at + 20, target);
    };
    directory(0x00, 16, 0x80000000u | 0x18);
    directory(0x18, 1, 0x80000000u | 0x30);
    // Without the high bit, the language entry points at the data entry at section offset 0x48.
    directory(0x30, 0x409, 0x48);
    // The data entry gives the RVA 0x1058, read from file offset 0x258, and the 92-byte size of
    // the version block.
    PutU32(image, rawData + 0x48, sectionRva + versionInfo);
    PutU32(image, rawData + 0x4C, 40 + 52);

    const qsizetype block = rawData + versionInfo;
    PutU16(image, block, 40 + 52);
    // wValueLength 52 is the size of the fixed file info; wType stays zero.
    PutU16(image, block + 2, 52);
    const QString key = QStringLiteral("VS_VERSION_INFO");
    // The 15 UTF-16 characters plus their terminator end at block + 38, so the fixed info starts
    // at the aligned offset block + 40.
    for (qsizetype i = 0; i < key.size(); ++i)
        PutU16(image, block + 6 + 2 * i, key[i].unicode());
    PutU32(image, block + 40, 0xFEEF04BD);
    PutU32(image, block + 44, 0x10000);
    PutU32(image, block + 48, fileMS);
    PutU32(image, block + 52, fileLS);
    PutU32(image, block + 56, productMS);
    PutU32(image, block + 60, productLS);
    return image;
}

class FileVersionTest : public ::testing::Test
{
protected:
    // The file is rewritten under the same name on each call, and a failed open only records a
    // failure, so the caller still gets the path.
    QString Write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(FileVersionTest, TakesTheProductVersionOnlyWhenItsTextSortsLater)
{
    struct Case
    {
        quint32 fileMS, fileLS, productMS, productLS;
        const char *expected;
    };
    // The high and low halves of each 32-bit value form two numbers, so 0x000E0000 with 0x12980000
    // reads as 14.0.4760.0, and 0x1787 is 6023.
    const Case cases[] = {
        {0x000E0000, 0x12980000, 0x000E0000, 0x12980000, "14.0.4760.0"},
        {0x000E0000, 0x12980000, 0x000E0000, 0x17870000, "14.0.6023.0"},
        {0x000E0000, 0x17870000, 0x000E0000, 0x12980000, "14.0.6023.0"},
        // "9..." sorts after "10...": the text comparison keeps the file version.
        {0x00090000, 0x00000000, 0x000A0000, 0x00000000, "9.0.0.0"},
    };
    for (const Case &c : cases) {
        const QString path = Write("app.exe", PeImageWithVersion(c.fileMS, c.fileLS, c.productMS, c.productLS));
        EXPECT_EQ(GetFileVersion(path).GetText(), QString::fromUtf8(c.expected));
    }
}

TEST_F(FileVersionTest, FilesWithoutVersionResourceGiveZero)
{
    QByteArray withoutResource = PeImageWithVersion(0x00010000, 0, 0x00010000, 0);
    // Zeroes the resource directory's RVA at 0x40 + 24 + 112 + 16.
    PutU32(withoutResource, 0x40 + 24 + 112 + 2 * 8, 0);
    QByteArray badSignature = PeImageWithVersion(0x00010000, 0, 0x00010000, 0);
    // Clears the 0xFEEF04BD signature at block + 40.
    PutU32(badSignature, 0x200 + 0x58 + 40, 0);
    const QByteArray full = PeImageWithVersion(0x00010000, 0, 0x00010000, 0);

    // left(0x240) cuts the section before the data entry at 0x248, and left(0x100) cuts the image
    // inside the section table at 0x148.
    for (const QByteArray &bytes : {withoutResource, badSignature, full.left(0x240), full.left(0x100),
                                    QByteArray("MZ just text"), QByteArray()}) {
        EXPECT_EQ(GetFileVersion(Write("other.exe", bytes)).GetText(), QStringLiteral("0.0.0.0"));
    }
    EXPECT_EQ(GetFileVersion(dir.filePath(QStringLiteral("missing.exe"))).GetText(), QStringLiteral("0.0.0.0"));
}

// The fixed file information found by its signature, to check the directory walk.
QString VersionBySignature(const QByteArray &bytes)
{
    // The signature's little-endian bytes mark where the fixed info starts; the file version
    // follows at +8 and +12, the product version at +16 and +20.
    const qsizetype at = bytes.indexOf(QByteArray("\xBD\x04\xEF\xFE", 4));
    if (at < 0)
        return {};
    const auto u32 = [&](qsizetype offset) { return qFromLittleEndian<quint32>(bytes.constData() + at + offset); };
    const auto text = [](quint32 ms, quint32 ls) {
        return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
    };
    const QString file = text(u32(8), u32(12));
    const QString product = text(u32(16), u32(20));
    // Applies the same text comparison that the first test expects of GetFileVersion.
    return product > file ? product : file;
}

TEST(FileVersionOfWine, ReadsTheVersionResourceOfARealExecutable)
{
    const QString wineLibraries = QStringLiteral("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows");
    int checked = 0;
    for (const QString &name : QDir(wineLibraries).entryList({QStringLiteral("*.exe")}, QDir::Files)) {
        QFile file(wineLibraries + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString expected = VersionBySignature(file.readAll());
        if (expected.isEmpty())
            continue;
        EXPECT_EQ(GetFileVersion(file.fileName()).GetText(), expected) << name.toStdString();
        ++checked;
    }
    // Skips the test instead of letting it pass when no executable there carries a version
    // resource.
    if (checked == 0)
        GTEST_SKIP() << "no Wine executables with a version resource";
}

} // namespace

namespace {

TEST(IsApplicationRunning, FalseForMissingAndForIdleExecutables)
{
    QTemporaryDir dir;
    // An empty file under an application's name, which no process runs.
    const QString idle = dir.filePath(QStringLiteral("OUTLOOK.EXE"));
    QFile file(idle);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(IsApplicationRunning(dir.filePath(QStringLiteral("missing.exe"))));
    EXPECT_FALSE(IsApplicationRunning(idle));
}

} // namespace
