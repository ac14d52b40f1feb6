/*
 * Builds a small source tree with fixed file times, archives it with zip, 7z, pigz and Python's
 * zipfile, and checks that TZipReader reads what those tools wrote. ExpectSameAsPython compares
 * every field of every entry with PythonListing's JSON for the same archive, where comments arrive
 * as hex. Tools() supplies the archive recipes that two tests loop over. Other tests corrupt the
 * end record, truncate the file, split it into parts or push it past classic limits, then check
 * entry counts, the Repaired flag and the outcome of each IncompleteZipMode.
 */
#include "PeerTools.h"

#include "zip/ZipReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using interop::PythonListing;
using interop::RunTool;
using zip::TZipReader;

// A non-Latin-1 character is absent, but the name is non-ASCII; whether a tool sets the UTF-8 flag
// for it decides whether ExpectSameAsPython compares it.
const QString kUmlautName = QStringLiteral("sub/gr\u00FC\u00DFe.txt");

// Source files with fixed times, and archives of them made by each peer tool.
class ZipReaderInteropTest : public testing::Test
{
protected:
    // All four files get the same fixed time via touch, so the stored entry times are known and
    // equal across tools.
    void SetUp() override
    {
        QDir(Source()).mkpath(QStringLiteral("sub"));
        WriteSource(QStringLiteral("a.txt"), "hello, world\n");
        QByteArray numbers;
        for (int i = 1; i <= 3000; ++i)
            numbers += QByteArray::number(i) + '\n';
        WriteSource(QStringLiteral("sub/numbers.txt"), numbers);
        WriteSource(kUmlautName, "umlaut\n");
        QByteArray noise(4000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 7919) ^ (i >> 3));
        WriteSource(QStringLiteral("noise.bin"), noise);
        RunTool(Source(), QStringLiteral("touch"),
                {QStringLiteral("-d"), QStringLiteral("2021-06-15 12:34:56"), QStringLiteral("a.txt"),
                 QStringLiteral("sub/numbers.txt"), kUmlautName, QStringLiteral("noise.bin")});
    }

    QString Source() const { return m_folder.filePath(QStringLiteral("src")); }
    QString Archive(const QString &name) const { return m_folder.filePath(name); }

    // ASSERT_TRUE here returns from this helper only, not from the calling test.
    void WriteSource(const QString &name, const QByteArray &content)
    {
        QFile file(Source() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Every field of every entry must agree with Python's reading.
    static void ExpectSameAsPython(TZipReader &reader, const QString &archive, const std::string &label)
    {
        // Both sides list entries in directory order, so index i is the same entry in each.
        const QJsonObject listing = PythonListing(archive);
        const QJsonArray entries = listing[QStringLiteral("entries")].toArray();
        ASSERT_EQ(reader.EntryCount(), entries.size()) << label;
        EXPECT_EQ(reader.ArchiveComment(),
                  QByteArray::fromHex(listing[QStringLiteral("comment")].toString().toLatin1()))
            << label;
        for (int i = 0; i < reader.EntryCount(); ++i) {
            const QJsonObject python = entries[i].toObject();
            const zip::TZipHeaderInfo &entry = reader.EntryInfo(i);
            const QString name = python[QStringLiteral("name")].toString();
            const std::string where = label + " entry " + name.toStdString();
            // Names are compared only when the UTF-8 flag (bit 0x800) is set or the name survives
            // a Latin-1 round trip. The reader reports paths with backslashes, so Python's slashes
            // are converted first.
            if ((python[QStringLiteral("flags")].toInt() & 0x800) || name == QString::fromLatin1(name.toLatin1())) {
                EXPECT_EQ(reader.EntryFullPath(i), QString(name).replace(QLatin1Char('/'), QLatin1Char('\\'))) << where;
            }
            EXPECT_EQ(reader.EntryUncompressedSize(i), python[QStringLiteral("size")].toInteger()) << where;
            EXPECT_EQ(reader.EntryCompressedSize(i), python[QStringLiteral("csize")].toInteger()) << where;
            EXPECT_EQ(reader.EntryCrc32(i), static_cast<std::uint32_t>(python[QStringLiteral("crc")].toInteger()))
                << where;
            const int method = python[QStringLiteral("method")].toInt();
            EXPECT_EQ(reader.EntryEncrypted(i), (python[QStringLiteral("flags")].toInt() & 1) != 0) << where;
            // Method 99 marks an AES entry, whose actual method is kept in its extra field, so the
            // AES strength is checked instead. The only AES tool case uses AES-256.
            if (method == 99)
                EXPECT_EQ(entry.AESStrength, zip::esAES256) << where;
            else
                EXPECT_EQ(entry.CompressionMethod, method) << where;
            // Python gives the time as year, month, day, hour, minute and second.
            const QJsonArray t = python[QStringLiteral("time")].toArray();
            EXPECT_EQ(platform::ToQDateTime(reader.EntryDateTime(i)),
                      QDateTime(QDate(t[0].toInt(), t[1].toInt(), t[2].toInt()),
                                QTime(t[3].toInt(), t[4].toInt(), t[5].toInt())))
                << where;
            EXPECT_EQ(entry.ExternalFileAttributes,
                      static_cast<std::uint32_t>(python[QStringLiteral("attr")].toInteger()))
                << where;
            EXPECT_EQ(reader.EntryComment(i),
                      QByteArray::fromHex(python[QStringLiteral("comment")].toString().toLatin1()))
                << where;
        }
    }

    // Reader paths with forward slashes, as the tools and Python write them.
    static QStringList Names(const TZipReader &reader)
    {
        QStringList names;
        for (int i = 0; i < reader.EntryCount(); ++i)
            names.append(reader.EntryFullPath(i).replace(QLatin1Char('\\'), QLatin1Char('/')));
        return names;
    }

    QTemporaryDir m_folder;
};

// Recipe for one peer archive: the label, the command that writes it from the source folder,
// whether its file entries are encrypted, and the archive comment the reader should return.
struct ToolCase
{
    const char *label;
    std::function<void(const QString &source, const QString &archive)> make;
    bool aes;
    QByteArray archiveComment;
};

// Turns literal arguments into a QStringList so that further ones can be appended with <<.
QStringList Args(std::initializer_list<const char *> parts)
{
    QStringList args;
    for (const char *part : parts)
        args.append(QString::fromUtf8(part));
    return args;
}

std::vector<ToolCase> Tools()
{
    return {
        {"zip",
         [](const QString &s, const QString &a) {
             // -r archives the folder "."; the name check below also accepts names with a "./"
             // prefix.
             RunTool(s, "zip", Args({"-q", "-r"}) << a << ".");
         },
         false,
         {}},
        {"zip -fz",
         [](const QString &s, const QString &a) {
             // -fz makes zip write zip64 records even for this small archive.
             RunTool(s, "zip", Args({"-q", "-r", "-fz"}) << a << ".");
         },
         false,
         {}},
        {"zip -z -c",
         [](const QString &s, const QString &a) {
             RunTool(s, "zip", Args({"-q", "-r"}) << a << ".");
             // With -z, zip reads the archive comment from standard input. The expected value
             // shows it stored with CRLF line ends and no trailing line end.
             RunTool(s, "zip", Args({"-q", "-z"}) << a, "first line\nsecond line\n");
             QByteArray comments;
             for (int i = 1; i <= 10; ++i)
                 comments += "comment " + QByteArray::number(i) + "\n";
             // -c takes one entry comment per named file from standard input; more lines are
             // supplied than the two files need.
             RunTool(s, "zip",
                     Args({"-q", "-c"}) << a << "a.txt"
                                        << "noise.bin",
                     comments);
         },
         false, "first line\r\nsecond line"},
        {"7z",
         [](const QString &s, const QString &a) {
             RunTool(s, "7z", Args({"a", "-tzip", "-bd"}) << a << ".");
         },
         false,
         {}},
        {"7z AES-256",
         [](const QString &s, const QString &a) {
             // Encrypts the entries with AES-256 using the password given on the command line.
             RunTool(s, "7z", Args({"a", "-tzip", "-bd", "-psecret", "-mem=AES256"}) << a << ".");
         },
         true,
         {}},
        {"python zipfile",
         [](const QString &s, const QString &a) {
             // The script adds the files of each folder in sorted order and sets the archive
             // comment before the archive is closed.
             RunTool(s, "python3", Args({"-c", R"(
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk("."):
        for f in sorted(files):
            z.write(os.path.join(root, f))
    z.comment = b"made by python"
)"}) << a);
         },
         false, "made by python"},
    };
}

// Each tool's archive must load without repair and hold the three text files under plain or
// "./"-prefixed names. It must also carry the expected comment, have encryption only on file
// entries of the AES case, and match Python field by field.
TEST_F(ZipReaderInteropTest, ReadsTheDirectoriesThatPeerToolsWrite)
{
    for (const ToolCase &tool : Tools()) {
        // Spaces in the label become underscores; for example, "7z AES-256" gives 7z_AES-256.zip.
        const QString archive =
            Archive(QString::fromUtf8(tool.label).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".zip"));
        tool.make(Source(), archive);
        TZipReader reader;
        reader.SetZipName(archive);
        reader.LoadArchiveDirectory();
        EXPECT_FALSE(reader.Repaired()) << tool.label;
        const QStringList names = Names(reader);
        for (const QString &expected : {QStringLiteral("a.txt"), QStringLiteral("sub/numbers.txt"), kUmlautName})
            EXPECT_TRUE(names.contains(expected) || names.contains(QStringLiteral("./") + expected))
                << tool.label << " lacks " << expected.toStdString() << " in " << names.join(' ').toStdString();
        EXPECT_EQ(reader.ArchiveComment(), tool.archiveComment) << tool.label;
        for (int i = 0; i < reader.EntryCount(); ++i)
            EXPECT_EQ(reader.EntryEncrypted(i), tool.aes && !reader.EntryFileName(i).isEmpty())
                << tool.label << " " << names[i].toStdString();
        ExpectSameAsPython(reader, archive, tool.label);
    }
}

TEST_F(ZipReaderInteropTest, ReadsPigzArchivesWithDataDescriptors)
{
    const QString archive = Archive(QStringLiteral("pigz.zip"));
    QFile out(archive);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // -K makes pigz write a zip archive, and -c sends it to standard output, which RunTool returns
    // for writing here. The test requires that its one entry carries a data descriptor.
    out.write(RunTool(Source(), QStringLiteral("pigz"), Args({"-K", "-c", "sub/numbers.txt"})));
    out.close();
    TZipReader reader;
    reader.SetZipName(archive);
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 1);
    EXPECT_TRUE(reader.EntryInfo(0).HasDataDescriptor());
    EXPECT_EQ(reader.EntryInfo(0).CompressionMethod, zip::kMethodDeflated);
    ExpectSameAsPython(reader, archive, "pigz -K");
}

// A damaged end record makes the reader rebuild the directory from the local
// headers and merge the central headers into it: nothing is lost.
TEST_F(ZipReaderInteropTest, RebuildsArchivesWithoutEndRecordFromTheirLocalHeaders)
{
    for (const ToolCase &tool : Tools()) {
        const QString archive = Archive(QStringLiteral("whole.zip"));
        // Removed first, since zip and 7z add to an existing archive instead of starting a new
        // one.
        QFile::remove(archive);
        tool.make(Source(), archive);
        struct Seen
        {
            QString name;
            std::uint32_t crc;
            qint64 compressedSize;
            std::uint32_t attributes;
            QByteArray comment;
        };
        // Fields of each entry from the intact directory, to be compared with the rebuilt one
        // below.
        std::vector<Seen> intact;
        {
            TZipReader reader;
            reader.SetZipName(archive);
            reader.LoadArchiveDirectory();
            for (int i = 0; i < reader.EntryCount(); ++i)
                intact.push_back({reader.EntryFullPath(i), reader.EntryCrc32(i), reader.EntryCompressedSize(i),
                                  reader.EntryInfo(i).ExternalFileAttributes, reader.EntryComment(i)});
        }

        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        // The last match is taken because earlier bytes, compressed data among them, can hold the
        // same four bytes by chance.
        const qsizetype end = bytes.lastIndexOf("PK\x05\x06");
        ASSERT_GT(end, 0) << tool.label;
        QByteArray damaged = bytes;
        // Changing the signature's last byte keeps the file size but makes the end record
        // unrecognisable.
        damaged[end + 3] = 0x7F;
        file.seek(0);
        file.write(damaged);
        file.close();

        TZipReader reader;
        // izAssumeBad is the mode that rebuilds; the truncation test covers the other modes.
        reader.IncompleteZipMode = zip::izAssumeBad;
        reader.SetZipName(archive);
        reader.LoadArchiveDirectory();
        EXPECT_TRUE(reader.Repaired()) << tool.label;
        // The rebuilt directory must have the same count and order of entries as before the
        // damage.
        ASSERT_EQ(reader.EntryCount(), static_cast<int>(intact.size())) << tool.label;
        for (int i = 0; i < reader.EntryCount(); ++i) {
            const Seen &seen = intact[static_cast<std::size_t>(i)];
            EXPECT_EQ(reader.EntryFullPath(i), seen.name) << tool.label;
            EXPECT_EQ(reader.EntryCrc32(i), seen.crc) << tool.label;
            EXPECT_EQ(reader.EntryCompressedSize(i), seen.compressedSize) << tool.label;
            EXPECT_EQ(reader.EntryInfo(i).ExternalFileAttributes, seen.attributes) << tool.label;
            EXPECT_EQ(reader.EntryComment(i), seen.comment) << tool.label;
        }
    }
}

TEST_F(ZipReaderInteropTest, ReadsTheDirectoryOfABlockSplitArchive)
{
    // Seeded noise of 200000 bytes replaces noise.bin, so the archive cannot fit in one 64 KiB
    // part.
    std::mt19937 random(7);
    QByteArray noise(200000, '\0');
    for (char &byte : noise)
        byte = static_cast<char>(random());
    WriteSource(QStringLiteral("noise.bin"), noise);
    const QString archive = Archive(QStringLiteral("split.zip"));
    // -s 64k splits the archive into parts, and -z reads the archive comment from standard input.
    // The reader returns that comment without its line end.
    RunTool(Source(), QStringLiteral("zip"), Args({"-q", "-r", "-s", "64k", "-z"}) << archive << QStringLiteral("."),
            "split comment\n");
    ASSERT_TRUE(QFile::exists(Archive(QStringLiteral("split.z01"))));

    TZipReader reader;
    reader.SetZipName(archive);
    reader.LoadArchiveDirectory();
    // Reading the directory alone must recognise the block-split layout.
    EXPECT_EQ(reader.GetMultiMode(), zip::mmBlocks);
    const QStringList names = Names(reader);
    EXPECT_EQ(names.size(), 5) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("noise.bin")));
    EXPECT_EQ(reader.EntryUncompressedSize(static_cast<int>(names.indexOf(QStringLiteral("noise.bin")))), 200000);
    EXPECT_EQ(reader.ArchiveComment(), QByteArray("split comment"));
}

TEST_F(ZipReaderInteropTest, TruncatedArchiveGivesTheOutcomeOfEachMode)
{
    const QString archive = Archive(QStringLiteral("cut.zip"));
    RunTool(Source(), QStringLiteral("zip"), Args({"-q", "-r"}) << archive << QStringLiteral("."));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Keeping 60 % of the bytes cuts off the end record; for example, a 10000-byte archive becomes
    // 6000 bytes.
    ASSERT_TRUE(file.resize(file.size() * 6 / 10));
    file.close();

    // With the default IncompleteZipMode, loading does not throw and leaves no entries.
    TZipReader multi;
    multi.SetZipName(archive);
    multi.LoadArchiveDirectory();
    EXPECT_EQ(multi.EntryCount(), 0);

    TZipReader notAZip;
    notAZip.IncompleteZipMode = zip::izAssumeNotAZip;
    notAZip.SetZipName(archive);
    // izAssumeNotAZip reports the cut file by throwing ENotAZipFile.
    EXPECT_THROW(notAZip.LoadArchiveDirectory(), zip::ENotAZipFile);

    TZipReader bad;
    bad.IncompleteZipMode = zip::izAssumeBad;
    bad.SetZipName(archive);
    bad.LoadArchiveDirectory();
    // izAssumeBad recovers entries from the local headers that remain in the first 60 %.
    EXPECT_GT(bad.EntryCount(), 0);
    EXPECT_TRUE(bad.Repaired());
}

TEST_F(ZipReaderInteropTest, ReadsZip64ArchivesOfPython)
{
    // many.zip exceeds the 65535 entries a classic end record can count, so zip64 end records are
    // needed. forced.zip has one tiny entry written with zip64 fields anyway.
    const QString many = Archive(QStringLiteral("many.zip"));
    const QString forced = Archive(QStringLiteral("forced.zip"));
    RunTool(m_folder.path(), QStringLiteral("python3"),
            Args({"-c", R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(70000):
        z.writestr("d/\u00e9l\u00e9ment%05d.txt" % i, str(i))
with zipfile.ZipFile(sys.argv[2], "w") as z:
    with z.open("big.txt", "w", force_zip64=True) as f:
        f.write(b"zip64 entry")
    z.writestr("small.txt", "s")
)"}) << many
     << forced);

    TZipReader reader;
    reader.SetZipName(many);
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 70000);
    // Index 69999 is the last entry, named with "%05d"; the reader returns it with a backslash and
    // the é decoded.
    EXPECT_EQ(reader.EntryFullPath(69999), QStringLiteral("d\\\u00E9l\u00E9ment69999.txt"));
    // Entry 12345 holds str(12345), which is 5 bytes.
    EXPECT_EQ(reader.EntryUncompressedSize(12345), 5);

    TZipReader zip64;
    zip64.SetZipName(forced);
    zip64.LoadArchiveDirectory();
    ExpectSameAsPython(zip64, forced, "force_zip64");
}

} // namespace
