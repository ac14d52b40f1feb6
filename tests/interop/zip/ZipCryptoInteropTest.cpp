// The ciphers against the peer tools: entries we encrypt (in archives made
// with the engine's record writers) must pass `7z t` and `unzip -t`, and
// entries that zip and 7z encrypt must come out of the engine's reader and
// data path, and of its extraction runs, as the original bytes.

#include "InteropHelpers.h"
#include "zip/ZipBufferStream.h"
#include "zip/ZipEntryDecoder.h"
#include "zip/ZipReader.h"
#include "zip/ZipRecords.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <iostream>
#include <map>

using namespace helpers;
using namespace zip;

namespace {

// ASCII: the tools take their argument bytes in the locale's encoding.
const QByteArray kPassword = "Kennwort-2025";

// Text that deflates well, with a random stretch so that nothing is trivial.
QByteArray Payload()
{
    // Builds at least 150000 bytes of numbered CRLF lines; the loop stops after the first line
    // that reaches that size.
    QByteArray data;
    for (int line = 0; data.size() < 150000; ++line)
        data += "Line " + QByteArray::number(line) + " of the mailbox export\r\n";
    QRandomGenerator generator(99);
    // Seed 99 makes the random stretch, bytes 60000 to 99999, the same on every run. The stretch
    // always lies inside the text, because the text is longer than 100000 bytes.
    for (int i = 0; i < 40000; ++i)
        data[60000 + i] = static_cast<char>(generator.bounded(256));
    return data;
}

void EncryptInBlocks(TZipCrypto &crypto, QByteArray &data)
{
    // Encrypts in place through a span over the array's own bytes.
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t *>(data.data()),
                                        static_cast<std::size_t>(data.size()));
    // Works in 32 KiB steps with a shorter last block, so the cipher must carry its state across
    // block edges. About 150000 bytes give four full blocks and a shorter fifth.
    for (std::size_t done = 0; done < bytes.size(); done += 32768)
        crypto.EncryptBlock(bytes.subspan(done, std::min<std::size_t>(32768, bytes.size() - done)));
}

// One stored, encrypted entry, written with the engine's record writers: the
// local header switches an AES entry to method 99 with its AE block.
QByteArray OneEntryArchive(const QByteArray &plain, TEncryptStrength strength,
                           const QByteArray &password)
{
    TZipHeaderInfo record;
    record.OEMConvert = oemFlexible;
    record.SetEntryName("mailbox.pst");
    record.CompressionMethod = kMethodStored;
    record.Flag = kFlagEncrypted;
    record.AESStrength = strength;
    record.ModifDateTime = 0x5A219C37;
    record.InternalFileAttributes = 0;
    // The CRC is of the plain text, taken before encryption, and the cipher header below is made
    // from it as well as from the password.
    record.CRC32 = Crc32(plain);

    TZipCrypto crypto;
    // The stored bytes start with the cipher header, then the encrypted data and, for AES, the
    // authentication code appended below.
    QByteArray stored = crypto.MakeEncryptionHeader(strength, password, record.CRC32);
    QByteArray data = plain;
    EncryptInBlocks(crypto, data);
    stored += data;
    if (strength != esPKStandard) {
        const TAesMac mac = crypto.AesMac();
        stored.append(reinterpret_cast<const char *>(mac.data()), mac.size());
    }
    // The compressed size counts everything stored. For ZIP 2.0 that is the 12-byte header plus
    // the plain size, since nothing is compressed.
    record.SetCompressedSize(stored.size());
    record.SetUncompressedSize(plain.size());

    TMemoryStream archive;
    record.WriteLocalHeader(archive);
    archive.WriteBytes(stored);
    // The local header sits at offset 0, and the central directory starts right after the stored
    // data.
    const qint64 centralOffset = archive.Position();
    record.WriteCentralHeader(archive);
    TEndCentral end;
    end.SetCentralDirOffset(centralOffset);
    // The directory size is whatever the central header wrote, measured from the stream position.
    end.SetCentralDirSize(archive.Position() - centralOffset);
    end.SetTotalEntries(1);
    end.SetEntriesThisDisk(1);
    end.Write(archive);
    return archive.Bytes();
}

struct TDecoded
{
    // If the password check fails, outcome keeps UnsupportedMethod and output stays empty.
    TPasswordCheck check = TPasswordCheck::Failed;
    TEntryOutcome outcome = TEntryOutcome::UnsupportedMethod;
    QByteArray output;
};

// Runs the first entry of an archive through the engine's data path, its
// stored bytes optionally damaged at one place.
TDecoded DecodeFirstEntry(const QString &archivePath, const QByteArray &password,
                          qint64 damageAt = -1)
{
    TZipReader reader;
    reader.SetZipName(archivePath);
    // Only the directory comes from the reader; the data path below works on the raw bytes.
    reader.LoadArchiveDirectory();
    const TZipHeaderInfo &entry = reader.EntryInfo(0);

    QByteArray archive = ReadFile(archivePath);
    // The data starts behind the local header, whose length can differ from the central one, so
    // the local header is read here for its size.
    qint64 dataStart = 0;
    {
        TMemoryStream headers(archive);
        headers.SetPosition(entry.GetLocalHeaderOffset());
        TZipHeaderInfo local;
        if (!local.ReadLocalHeader(headers))
            throw std::runtime_error("no local header");
        dataStart = entry.GetLocalHeaderOffset() + local.LocalHeaderSize();
    }
    if (damageAt >= 0)
        archive[dataStart + damageAt] = static_cast<char>(archive[dataStart + damageAt] ^ 0x01);
    TMemoryStream stream(archive);
    stream.SetPosition(dataStart);
    // Adapts the memory stream to the decoder's reader: it fills the span and returns how many
    // bytes came.
    const auto read = [&](std::span<std::uint8_t> target) {
        return static_cast<std::size_t>(
            stream.Read(target.data(), static_cast<qint64>(target.size())));
    };

    TDecoded decoded;
    TEntryDecoder decoder(EntryDataOf(entry));
    // Both calls get the same read over one stream, so Decode continues from wherever
    // CheckPassword left the stream.
    decoded.check = decoder.CheckPassword(password, read);
    // Decode runs only behind a passed check.
    if (decoded.check == TPasswordCheck::Passed)
        decoded.outcome = decoder.Decode(read, [&](std::span<const std::uint8_t> block) {
                                     decoded.output.append(
                                         reinterpret_cast<const char *>(block.data()),
                                         static_cast<qsizetype>(block.size()));
                                 }).outcome;
    return decoded;
}

class ZipCryptoInteropTest : public testing::Test
{
protected:
    // A temporary folder that cannot be made fails the test before anything is written.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString Path(const QString &name) const { return m_folder.filePath(name); }

    int SevenZipTest(const QString &archive, const QByteArray &password)
    {
        QString output;
        // -p and the password form a single argument with no space between them, as 7z expects.
        const int rc = RunTool("7z", {"t", "-p" + QString::fromLatin1(password), archive},
                               m_folder.path(), &output);
        // The tool's merged output goes to stderr only on failure, to show why it failed.
        if (rc != 0)
            std::cerr << output.toStdString();
        return rc;
    }

    QTemporaryDir m_folder;
    // Every test gets the same bytes, because Payload's seed is fixed.
    const QByteArray m_plain = Payload();
};

} // namespace

TEST_F(ZipCryptoInteropTest, OurZip20EntryPassesUnzipAnd7z)
{
    const QString archive = Path("zip20.zip");
    // A ZIP 2.0 entry from the engine's own writers, checked by three separate readers.
    WriteFile(archive, OneEntryArchive(m_plain, esPKStandard, kPassword));

    EXPECT_EQ(RunTool("unzip", {"-t", "-P", QString::fromLatin1(kPassword), archive},
                      m_folder.path()),
              0);
    EXPECT_EQ(SevenZipTest(archive, kPassword), 0);
    // testzip returns None when every entry's CRC matches. latin-1 turns the argument back into
    // the password's exact bytes.
    const QString pythonTest = "import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "z.setpassword(sys.argv[2].encode('latin-1'))\n"
                               "sys.exit(0 if z.testzip() is None else 1)\n";
    EXPECT_EQ(RunTool("python3", {"-c", pythonTest, archive, QString::fromLatin1(kPassword)},
                      m_folder.path()),
              0);
    // A wrong password must fail too, or the zero exits above would prove nothing.
    EXPECT_NE(RunTool("7z", {"t", "-pwrong", archive}, m_folder.path()), 0)
        << "7z must really check the data";
}

TEST_F(ZipCryptoInteropTest, AnsiPasswordBytesReachTheCipherAsTheyAre)
{
    // unzip uses the password's bytes unconverted, as the Windows tools do
    // with an ANSI password; bash hands it the raw Windows-1252 bytes.
    const QByteArray password = ZipPassword(QStringLiteral("Kennwort-\u00e4\u00f6\u00fc"));
    // Each of the three letters becomes one Windows-1252 byte.
    ASSERT_EQ(password, QByteArray("Kennwort-\xe4\xf6\xfc"));
    const QString archive = Path("ansi.zip");
    WriteFile(archive, OneEntryArchive(m_plain, esPKStandard, password));
    // printf's octal escapes yield the same three raw bytes that the assert checks, so unzip gets
    // the ANSI password unchanged.
    const QString script = R"sh(unzip -t -P "$(printf 'Kennwort-\344\366\374')" "$1")sh";
    // Under bash -c, the word after the script becomes $0 and the archive becomes $1.
    EXPECT_EQ(RunTool("bash", {"-c", script, "bash", archive}, m_folder.path()), 0);
    // This QString reaches unzip in the locale's encoding, as UTF-8 bytes, and those must not open
    // the entry.
    EXPECT_NE(RunTool("unzip", {"-t", "-P", "Kennwort-\u00e4\u00f6\u00fc", archive}, m_folder.path()),
              0)
        << "the UTF-8 form of the same text is another password";
}

TEST_F(ZipCryptoInteropTest, OurAesEntriesPass7z)
{
    for (const TEncryptStrength strength : {esAES128, esAES192, esAES256}) {
        // The file name carries the enum's numeric value, so each strength writes its own archive.
        const QString archive = Path(QString("aes%1.zip").arg(strength));
        WriteFile(archive, OneEntryArchive(m_plain, strength, kPassword));

        EXPECT_EQ(SevenZipTest(archive, kPassword), 0) << "strength " << int(strength);
        EXPECT_NE(RunTool("7z", {"t", "-pwrong", archive}, m_folder.path()), 0);
        // The engine must also read back what it wrote.
        const TDecoded ours = DecodeFirstEntry(archive, kPassword);
        EXPECT_EQ(ours.outcome, TEntryOutcome::Ok);
        EXPECT_EQ(ours.output, m_plain);
    }
}

TEST_F(ZipCryptoInteropTest, NonAsciiPasswordsOpenInBsdtarAndLibzipAndTheirsInOurs)
{
    // Linux tools take a password's UTF-8 bytes; we take Windows-1252 where
    // it fits and try the UTF-8 form as well, and UTF-8 where it does not.
    const QByteArray text = QByteArray("Posteingang;").repeated(2000);
    WriteFile(Path("mail.txt"), text);
    for (const QString &password :
         {QStringLiteral("M\u00fcller-2025"), QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c-2025")}) {
        for (const char *cipher : {"traditional", "aes256"}) {
            const std::string what = password.toStdString() + " " + cipher;
            const QString theirs = Path("bsdtar.zip");
            // Removes the previous round's archive so nothing from it remains.
            QFile::remove(theirs);
            ASSERT_EQ(RunTool("bsdtar", {"--format", "zip", "--options", QString("zip:encryption=") + cipher,
                                         "--passphrase", password, "-cf", theirs, "mail.txt"},
                              m_folder.path()),
                      0)
                << what;
            TZipReader reader;
            reader.SetZipName(theirs);
            // ZipPassword gives the engine its byte form of the password; the reader must still
            // open the UTF-8 bytes that bsdtar used.
            reader.Password = ZipPassword(password);
            TMemoryStream extracted;
            // 1 means the single entry was extracted.
            EXPECT_EQ(reader.ExtractToStream("mail.txt", &extracted), 1) << what;
            EXPECT_EQ(extracted.Bytes(), text) << what;
        }
    }

    const QString cyrillic = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    for (const TEncryptStrength strength : {esPKStandard, esAES256}) {
        const std::string what = "strength " + std::to_string(int(strength));
        const QString ours = Path("ours.zip");
        QFile::remove(ours);
        TZipWriter writer;
        writer.SetZipName(ours);
        // A password with no Windows-1252 form, to see which bytes the writer uses for it.
        writer.Password = ZipPassword(cyrillic);
        writer.EncryptStrength = strength;
        writer.FilesList = {Path("mail.txt")};
        ASSERT_EQ(writer.CompressFiles(), 1) << what;

        // A fresh output folder each round, so a file left from the previous strength cannot pass
        // the check.
        QDir(Path("out")).removeRecursively();
        QDir().mkpath(Path("out"));
        EXPECT_EQ(RunTool("bsdtar", {"-xf", ours, "--passphrase", cyrillic, "-C", Path("out")}, m_folder.path()), 0)
            << what;
        // Searches subfolders, since the stored path may keep folders from the source path.
        QDirIterator found(Path("out"), {"mail.txt"}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(found.hasNext()) << what;
        EXPECT_EQ(ReadFile(found.next()), text) << what;

        // ziptool opens the archive, sets the password and writes entry 0 to the file named by the
        // third argument.
        const QString script = R"sh(ziptool "$1" set_password "$2" cat 0 > "$3")sh";
        EXPECT_EQ(RunTool("bash", {"-c", script, "bash", ours, cyrillic, Path("ziptool.out")}, m_folder.path()), 0)
            << what;
        EXPECT_EQ(ReadFile(Path("ziptool.out")), text) << what;
        // Six question marks, one per Cyrillic letter, are what a lossy conversion would give, and
        // they must not open the entry.
        EXPECT_NE(RunTool("bash", {"-c", script, "bash", ours, "??????", Path("ziptool.out")}, m_folder.path()), 0)
            << what << ": question marks are another password";
    }
}

struct TForeignArchive
{
    // Also the test name suffix. "InfoZip" turns on the data descriptor check.
    const char *name;
    const char *program;
    QStringList arguments; // the archive and the source file follow
    // Whether the tool writes AES entries rather than ZIP 2.0 ones.
    bool aes;
};

class ForeignEncryptedEntryTest : public ZipCryptoInteropTest,
                                  public testing::WithParamInterface<TForeignArchive>
{
};

TEST_P(ForeignEncryptedEntryTest, DecryptsToTheOriginalBytes)
{
    const TForeignArchive &tool = GetParam();
    // The tool runs in the temporary folder, so the entry is stored under its bare name.
    WriteFile(Path("mailbox.pst"), m_plain);
    const QString archive = Path("foreign.zip");
    ASSERT_EQ(RunTool(tool.program, tool.arguments + QStringList{archive, "mailbox.pst"},
                      m_folder.path()),
              0);

    TZipReader reader;
    reader.SetZipName(archive);
    reader.LoadArchiveDirectory();
    ASSERT_EQ(reader.EntryCount(), 1);
    const TZipHeaderInfo &entry = reader.EntryInfo(0);
    ASSERT_TRUE(reader.EntryEncrypted(0));
    EXPECT_EQ(entry.CompressionMethod, kMethodDeflated) << "the real method, also under AES";
    EXPECT_EQ(entry.AESStrength != esPKStandard, tool.aes);
    if (QByteArray(tool.name) == "InfoZip") {
        EXPECT_TRUE(entry.HasDataDescriptor()) << "zip -e checks against the time byte";
    }
    if (tool.aes) {
        EXPECT_EQ(entry.CRC32, 0u) << "7z writes AE-2: no CRC, only the code vouches for the data";
    }

    // With the right password the engine must pass the check and restore the payload exactly.
    const TDecoded decoded = DecodeFirstEntry(archive, kPassword);
    ASSERT_EQ(decoded.check, TPasswordCheck::Passed);
    EXPECT_EQ(decoded.outcome, TEntryOutcome::Ok);
    EXPECT_EQ(decoded.output, m_plain);

    // About one wrong password in 256 passes the ZIP 2.0 check byte (one in
    // 65536 the AES verifier); the data check must catch it then.
    const TEntryOutcome dataFailure = tool.aes ? TEntryOutcome::DamagedData : TEntryOutcome::BadPassword;
    // Differs from kPassword only in the case of its first letter.
    const TDecoded wrong = DecodeFirstEntry(archive, "kennwort-2025");
    // Either the check rejects the password, or a chance pass ends in the data check's failure.
    EXPECT_TRUE(wrong.check == TPasswordCheck::Failed || wrong.outcome == dataFailure);

    // One changed data byte fails a ZIP 2.0 entry as a wrong password would;
    // behind a passed AES verifier it is damaged data.
    const TDecoded damaged = DecodeFirstEntry(archive, kPassword, entry.GetCompressedSize() / 2);
    EXPECT_EQ(damaged.check, TPasswordCheck::Passed);
    EXPECT_EQ(damaged.outcome, dataFailure);
}

// The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Tools, ForeignEncryptedEntryTest,
    testing::Values(
        TForeignArchive{"InfoZip", "zip", {"-q", "-e", "-P", QString::fromLatin1(kPassword)}, false},
        TForeignArchive{"SevenZipZipCrypto", "7z",
                        {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=ZipCrypto"},
                        false},
        TForeignArchive{"SevenZipAes128", "7z",
                        {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=AES128"},
                        true},
        TForeignArchive{"SevenZipAes192", "7z",
                        {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=AES192"},
                        true},
        TForeignArchive{"SevenZipAes256", "7z",
                        {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=AES256"},
                        true}),
    [](const testing::TestParamInfo<TForeignArchive> &info) { return std::string(info.param.name); });

// Whole foreign archives with folders, extracted into files and tested through
// the reader's runs: with the right password byte for byte, with a wrong one
// every encrypted entry fails on its own.
struct TForeignTree
{
    const char *name;
    const char *program; // "python3" runs kPythonZip with the method as argument
    QStringList arguments; // the archive and the top folders follow
};

// Takes the method, then the archive, then the top folders. Every folder is written as an entry
// along with every file. zipfile writes these archives without encryption, so they hold no
// encrypted entries.
const QString kPythonZip = "import os, sys, zipfile\n"
                           "method = zipfile.ZIP_STORED if sys.argv[1] == 'stored' else zipfile.ZIP_DEFLATED\n"
                           "with zipfile.ZipFile(sys.argv[2], 'w', method) as z:\n"
                           "    for top in sys.argv[3:]:\n"
                           "        for folder, _, files in os.walk(top):\n"
                           "            z.write(folder)\n"
                           "            for name in files:\n"
                           "                z.write(os.path.join(folder, name))\n";

class ForeignArchiveExtractionTest : public ZipCryptoInteropTest,
                                     public testing::WithParamInterface<TForeignTree>
{
protected:
    // Relative path -> contents of every file below a folder.
    static std::map<QString, QByteArray> Tree(const QString &folder)
    {
        // Keys are paths relative to folder, so trees in different places compare by names and
        // contents alone. Folders that hold no files leave no trace.
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[QDir(folder).relativeFilePath(path)] = ReadFile(path);
        }
        return files;
    }

    // Sizes around the cipher and block edges: nothing, one byte, the ZIP 2.0
    // header's 12 and AES's salt and code, 64 KiB and 32 KiB blocks, some MiB.
    static QByteArray Sized(qsizetype size, quint32 seed)
    {
        QByteArray data;
        // Text fills the first half, seeded random bytes the rest, and the result is cut to size.
        // For 19 the first 23-byte line already passes 9, so the file is 19 bytes of text. For 1
        // no text is written and one random byte remains.
        for (int line = 0; data.size() < size / 2; ++line)
            data += "Zeile " + QByteArray::number(line) + " des Postfachs\r\n";
        QRandomGenerator generator(seed);
        while (data.size() < size)
            data += static_cast<char>(generator.bounded(256));
        data.truncate(size);
        return data;
    }
};

TEST_P(ForeignArchiveExtractionTest, ExtractsTheWholeTreeAndFailsEachEncryptedEntryWithAWrongPassword)
{
    const TForeignTree &tool = GetParam();
    const QString source = Path("source");
    QDir().mkpath(source + "/Mail/Archive");
    QDir().mkpath(source + "/Signatures");
    QDir().mkpath(source + "/Sizes");
    WriteFile(source + "/Mail/outlook.pst", m_plain);
    // An empty encrypted entry, the one case that a wrong password cannot fail.
    WriteFile(source + "/Mail/Archive/empty.pst", {});
    // A non-ASCII file name with UTF-8 content.
    WriteFile(source + "/Signatures/Gr\u00fc\u00dfe.htm", "<p>Viele Gr\xc3\xbc\xc3\x9f""e</p>");
    // Each size file is seeded with its own size, so each one differs.
    for (const qsizetype size : {1, 19, 20, 65537, 3 * 1024 * 1024 + 7})
        WriteFile(source + QString("/Sizes/%1.bin").arg(size), Sized(size, static_cast<quint32>(size)));
    const QString archive = Path("tree.zip");
    const QString program = tool.program;
    QStringList arguments = tool.arguments;
    // Python gets its script in front, so the method becomes sys.argv[1].
    if (program == "python3")
        arguments = QStringList{"-c", kPythonZip} + arguments;
    // The tool runs inside source, so the archive stores paths relative to it.
    ASSERT_EQ(RunTool(program, arguments + QStringList{archive, "Mail", "Signatures", "Sizes"}, source), 0);

    TZipReader reader;
    reader.SetZipName(archive);
    reader.SetDestDir(Path("dest"));
    reader.RecreateDirs = true;
    reader.OverwriteMode = Always;
    reader.DoAll = true;
    reader.Password = kPassword;
    QStringList skipped;
    int badCrc = 0;
    // A skip must be for a bad password or damaged data. The names are kept for the wrong-password
    // round below.
    reader.OnSkippingFile = [&](TZipReader &, TSkipReason reason, const QString &name, int, bool &) {
        EXPECT_TRUE(reason == srBadPassword || reason == srDamagedData) << int(reason);
        skipped.append(name);
    };
    reader.OnBadCRC = [&](TZipReader &, std::uint32_t, std::uint32_t, int) { ++badCrc; };

    // With the right password every entry, folders included, must count as done, with nothing
    // skipped and no CRC error.
    const int done = reader.ExtractFiles();
    EXPECT_EQ(done, reader.EntryCount());
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join(", ").toStdString();
    EXPECT_EQ(badCrc, 0);
    // Extracted files must match the source tree byte for byte.
    EXPECT_EQ(Tree(Path("dest")), Tree(source));
    EXPECT_TRUE(reader.TestAllEntries());

    QStringList encrypted;
    QStringList encryptedEmpty;
    bool timeChecked = false;
    // Records the encrypted entries, the empty ones among them, and whether any of them uses a
    // data descriptor.
    for (int i = 0; i < reader.EntryCount(); ++i) {
        if (reader.EntryEncrypted(i)) {
            encrypted.append(reader.EntryFullPath(i));
            if (reader.EntryUncompressedSize(i) == 0)
                encryptedEmpty.append(reader.EntryFullPath(i));
            timeChecked = timeChecked || reader.EntryInfo(i).HasDataDescriptor();
        }
    }
    if (program == "zip") {
        EXPECT_TRUE(timeChecked) << "zip -e checks the password against the time byte";
    }
    // Only the Python archives are unencrypted; every other tool encrypts.
    EXPECT_EQ(encrypted.isEmpty(), program == "python3");

    // A wrong password passes the ZIP 2.0 check byte for one entry in 256
    // (and the AES verifier for one in 65536); the data check fails it then,
    // as a wrong password or as damaged data. Only an empty entry has no data
    // to fail: it passes, and comes out empty, which is its content.
    QDir(Path("dest")).removeRecursively();
    reader.Password = "kennwort-2025";
    reader.DoAll = true;
    // Unencrypted entries still extract, so subtracting their count leaves the encrypted entries
    // that came out.
    const int encryptedDone = reader.ExtractFiles() - (reader.EntryCount() - encrypted.size());
    EXPECT_EQ(badCrc, 0);
    for (const QString &name : encrypted) {
        // The copy is needed because replace changes the string in place. Backslashes become path
        // separators.
        const QString file = Path("dest/") + QString(name).replace('\\', '/');
        // An empty entry that got through comes out as an empty file.
        if (encryptedEmpty.contains(name) && !skipped.contains(name)) {
            EXPECT_EQ(ReadFile(file), QByteArray()) << name.toStdString();
            continue;
        }
        // Every other encrypted entry must be skipped exactly once and leave no file behind.
        EXPECT_EQ(skipped.count(name), 1) << name.toStdString();
        EXPECT_FALSE(QFile::exists(file)) << name.toStdString();
    }
    EXPECT_EQ(encryptedDone, encrypted.size() - skipped.size());
    // Testing fails whenever there is an encrypted entry to fail, while a Python archive still
    // tests clean.
    EXPECT_EQ(reader.TestAllEntries(), encrypted.isEmpty());
}

// The -mx0 variants cover AES over stored, uncompressed data.
INSTANTIATE_TEST_SUITE_P(
    Tools, ForeignArchiveExtractionTest,
    testing::Values(
        TForeignTree{"InfoZip", "zip", {"-q", "-r", "-e", "-P", QString::fromLatin1(kPassword)}},
        TForeignTree{"SevenZipZipCrypto", "7z",
                     {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=ZipCrypto"}},
        TForeignTree{"SevenZipAes128", "7z",
                     {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=AES128"}},
        TForeignTree{"SevenZipAes192", "7z",
                     {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=AES192"}},
        TForeignTree{"SevenZipAes256", "7z",
                     {"a", "-tzip", "-bd", "-p" + QString::fromLatin1(kPassword), "-mem=AES256"}},
        TForeignTree{"SevenZipAes128Stored", "7z",
                     {"a", "-tzip", "-bd", "-mx0", "-p" + QString::fromLatin1(kPassword), "-mem=AES128"}},
        TForeignTree{"SevenZipAes256Stored", "7z",
                     {"a", "-tzip", "-bd", "-mx0", "-p" + QString::fromLatin1(kPassword), "-mem=AES256"}},
        TForeignTree{"PythonStored", "python3", {"stored"}},
        TForeignTree{"PythonDeflated", "python3", {"deflated"}}),
    [](const testing::TestParamInfo<TForeignTree> &info) { return std::string(info.param.name); });
