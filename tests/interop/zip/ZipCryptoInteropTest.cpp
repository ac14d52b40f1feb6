// The ciphers against the peer tools: entries we encrypt must pass `7z t` and
// `unzip -t`, and entries that zip and 7z encrypt must decrypt to the
// original bytes.

#include "TestArchive.h"
#include "zip/ZipEntryDecoder.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace testarchive;

namespace {

// ASCII: the tools take their argument bytes in the locale's encoding.
const QByteArray kPassword = "Kennwort-2025";

// Text that deflates well, with a random stretch so that nothing is trivial.
QByteArray Payload()
{
    QByteArray data;
    for (int line = 0; data.size() < 150000; ++line)
        data += "Line " + QByteArray::number(line) + " of the mailbox export\r\n";
    QRandomGenerator generator(99);
    for (int i = 0; i < 40000; ++i)
        data[60000 + i] = static_cast<char>(generator.bounded(256));
    return data;
}

std::span<std::uint8_t> Span(QByteArray &data)
{
    return {reinterpret_cast<std::uint8_t *>(data.data()), static_cast<std::size_t>(data.size())};
}

void EncryptInBlocks(TZipCrypto &crypto, QByteArray &data)
{
    for (qsizetype done = 0; done < data.size(); done += 32768)
        crypto.EncryptBlock(Span(data).subspan(done, std::min<qsizetype>(32768, data.size() - done)));
}

// Runs a peer tool's entry through the engine's data path.
struct TDecoded
{
    TPasswordCheck check = TPasswordCheck::Failed;
    TEntryOutcome outcome = TEntryOutcome::UnsupportedMethod;
    QByteArray output;
};

TDecoded DecodeEntry(const TEntry &entry, const QByteArray &password)
{
    TEntryData data;
    data.method = entry.ae ? entry.ae->method : entry.method;
    data.flags = entry.flags;
    data.dosDateTime = entry.dosDateTime;
    data.crc = entry.crc;
    data.compressedSize = static_cast<std::uint64_t>(entry.data.size());
    data.uncompressedSize = entry.uncompressedSize;
    data.aesStrength = entry.ae ? entry.ae->strength : 0;

    qsizetype position = 0;
    const auto read = [&](std::span<std::uint8_t> target) {
        const auto count = std::min<qsizetype>(static_cast<qsizetype>(target.size()),
                                               entry.data.size() - position);
        std::copy_n(entry.data.constData() + position, count, target.begin());
        position += count;
        return static_cast<std::size_t>(count);
    };
    TDecoded decoded;
    TEntryDecoder decoder(data);
    decoded.check = decoder.CheckPassword(password, read);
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
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString Path(const QString &name) const { return m_folder.filePath(name); }

    QString WriteArchive(const QString &name, const TEntry &entry)
    {
        WriteFile(Path(name), BuildArchive(entry));
        return Path(name);
    }

    int SevenZipTest(const QString &archive, const QByteArray &password)
    {
        QString output;
        const int rc = RunTool("7z", {"t", "-p" + QString::fromLatin1(password), archive},
                               m_folder.path(), &output);
        if (rc != 0)
            std::cerr << output.toStdString();
        return rc;
    }

    TEntry Zip20Entry(const QByteArray &password) const
    {
        TZipCrypto crypto;
        TEntry entry;
        entry.name = "mailbox.pst";
        entry.flags = 0x0001;
        entry.crc = Crc32(m_plain);
        entry.uncompressedSize = static_cast<std::uint32_t>(m_plain.size());
        const TZipCryptoHeader header = crypto.MakeZip20Header(password, entry.crc);
        QByteArray data = m_plain;
        EncryptInBlocks(crypto, data);
        entry.data = QByteArray(reinterpret_cast<const char *>(header.data()), header.size()) + data;
        return entry;
    }

    QTemporaryDir m_folder;
    const QByteArray m_plain = Payload();
};

} // namespace

TEST_F(ZipCryptoInteropTest, OurZip20EntryPassesUnzipAnd7z)
{
    const QString archive = WriteArchive("zip20.zip", Zip20Entry(kPassword));

    EXPECT_EQ(RunTool("unzip", {"-t", "-P", QString::fromLatin1(kPassword), archive},
                      m_folder.path()),
              0);
    EXPECT_EQ(SevenZipTest(archive, kPassword), 0);
    EXPECT_NE(RunTool("7z", {"t", "-pwrong", archive}, m_folder.path()), 0)
        << "7z must really check the data";
}

TEST_F(ZipCryptoInteropTest, AnsiPasswordBytesReachTheCipherAsTheyAre)
{
    // unzip uses the password's bytes unconverted, as the Windows tools do
    // with an ANSI password; bash hands it the raw Windows-1252 bytes.
    const QByteArray password = ZipPassword(QStringLiteral("Kennwort-\u00e4\u00f6\u00fc"));
    ASSERT_EQ(password, QByteArray("Kennwort-\xe4\xf6\xfc"));
    const QString archive = WriteArchive("ansi.zip", Zip20Entry(password));
    const QString script = R"sh(unzip -t -P "$(printf 'Kennwort-\344\366\374')" "$1")sh";
    EXPECT_EQ(RunTool("bash", {"-c", script, "bash", archive}, m_folder.path()), 0);
    EXPECT_NE(RunTool("unzip", {"-t", "-P", "Kennwort-\u00e4\u00f6\u00fc", archive}, m_folder.path()),
              0)
        << "the UTF-8 form of the same text is another password";
}

TEST_F(ZipCryptoInteropTest, OurAesEntriesPass7z)
{
    for (const int strength : {1, 2, 3}) {
        TZipCrypto crypto;
        TEntry entry;
        entry.name = "mailbox.pst";
        entry.versionNeeded = 51;
        entry.flags = 0x0001;
        entry.crc = Crc32(m_plain); // AE-1 keeps the CRC
        entry.uncompressedSize = static_cast<std::uint32_t>(m_plain.size());
        entry.ae = TAeRecord{1, static_cast<std::uint8_t>(strength), 0};
        QByteArray data = m_plain;
        entry.data = crypto.MakeAesHeader(strength, kPassword);
        EncryptInBlocks(crypto, data);
        const TAesMac mac = crypto.AesMac();
        entry.data += data + QByteArray(reinterpret_cast<const char *>(mac.data()), mac.size());
        const QString archive = WriteArchive(QString("aes%1.zip").arg(strength), entry);

        EXPECT_EQ(SevenZipTest(archive, kPassword), 0) << "strength " << strength;
        EXPECT_NE(RunTool("7z", {"t", "-pwrong", archive}, m_folder.path()), 0);
    }
}

struct TForeignArchive
{
    const char *name;
    const char *program;
    QStringList arguments; // the archive and the source file follow
    bool aes;
};

class ForeignEncryptedEntryTest : public ZipCryptoInteropTest,
                                  public testing::WithParamInterface<TForeignArchive>
{
};

TEST_P(ForeignEncryptedEntryTest, DecryptsToTheOriginalBytes)
{
    const TForeignArchive &tool = GetParam();
    WriteFile(Path("mailbox.pst"), m_plain);
    ASSERT_EQ(RunTool(tool.program,
                      tool.arguments + QStringList{Path("foreign.zip"), "mailbox.pst"},
                      m_folder.path()),
              0);

    const std::vector<TEntry> entries = ReadArchive(ReadFile(Path("foreign.zip")));
    ASSERT_EQ(entries.size(), 1u);
    const TEntry &entry = entries.front();
    ASSERT_TRUE(entry.flags & 0x0001);
    ASSERT_EQ(entry.ae.has_value(), tool.aes);
    if (QByteArray(tool.name) == "InfoZip") {
        EXPECT_TRUE(entry.flags & 0x0008) << "zip -e writes a data descriptor: time check byte";
    }
    if (tool.aes && entry.ae->vendorVersion == 2) {
        EXPECT_EQ(entry.crc, 0u) << "AE-2 keeps no CRC";
    }

    const TDecoded decoded = DecodeEntry(entry, kPassword);
    ASSERT_EQ(decoded.check, TPasswordCheck::Passed);
    EXPECT_EQ(decoded.outcome, TEntryOutcome::Ok);
    EXPECT_EQ(decoded.output, m_plain);
    // About one wrong password in 256 passes the ZIP 2.0 check byte (one in
    // 65536 the AES verifier); the data check must catch it then.
    const TDecoded wrong = DecodeEntry(entry, "kennwort-2025");
    EXPECT_TRUE(wrong.check == TPasswordCheck::Failed
                || wrong.outcome == TEntryOutcome::BadPassword);

    // One changed data byte fails the entry as a wrong password would.
    TEntry damaged = entry;
    damaged.data[damaged.data.size() / 2] ^= 0x01;
    const TDecoded damagedResult = DecodeEntry(damaged, kPassword);
    EXPECT_EQ(damagedResult.check, TPasswordCheck::Passed);
    EXPECT_EQ(damagedResult.outcome, TEntryOutcome::BadPassword);
}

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
