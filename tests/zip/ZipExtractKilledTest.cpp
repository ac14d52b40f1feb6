// Extractions killed in the middle of a file: nothing partial ever stands
// under a file's final name, an older file of that name stays whole, and the
// next extraction leaves nothing else behind; with unnamed temporary files
// and on file systems without them.
#include "zip/ZipReader.h"

#include "fixtures/KilledWriter.h"
#include "fixtures/RandomData.h"
#include "platform/AtomicFile.h"
#include "zip/EntryArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace zip;

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Whether temporary files are unnamed until they are complete.
class ZipExtractKilledTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { platform::SetUnnamedFilesAllowed(GetParam()); }
    void TearDown() override { platform::SetUnnamedFilesAllowed(true); }

    QStringList Files(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

TEST_P(ZipExtractKilledTest, NothingPartialStandsUnderAFinalNameAndTheNextRunCleansUp)
{
    const QByteArray data = fixtures::RandomData(9 << 20, 42);
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an older file" : "a new file");
        QTemporaryDir temp;
        const QString archive = temp.filePath("archive.zip");
        WriteFile(archive, fixtures::BuildEntryArchive({{R"(Mail\big.pst)", data, kMethodStored},
                                                        {R"(Mail\after.txt)", "later", kMethodStored}}));
        const QString mail = temp.filePath("dest/Mail");
        ASSERT_TRUE(QDir().mkpath(mail));
        if (existing)
            WriteFile(mail + "/big.pst", "old");

        {
            fixtures::KilledWriter child(QStringLiteral(ZIP_EXTRACT_PROCESS),
                                         {archive, temp.filePath("dest"), GetParam() ? "unnamed" : "named"});
            ASSERT_TRUE(child.Paused()) << child.Output().toStdString();
            child.Kill();
        }
        const QStringList left = Files(mail);
        if (existing) {
            EXPECT_EQ(ReadFile(mail + "/big.pst"), "old");
        } else {
            EXPECT_FALSE(left.contains("big.pst"));
        }
        EXPECT_FALSE(left.contains("after.txt"));
        // A named temporary file cannot go with its killed writer.
        EXPECT_EQ(left.size(), (existing ? 1 : 0) + (GetParam() ? 0 : 1)) << left.join(' ').toStdString();

        TZipReader reader;
        reader.DoProcessMessages = false;
        reader.OverwriteMode = Always;
        reader.SetZipName(archive);
        reader.SetDestDir(temp.filePath("dest"));
        reader.DoAll = true;
        reader.RecreateDirs = true;
        EXPECT_EQ(reader.ExtractFiles(), 2);
        EXPECT_TRUE(ReadFile(mail + "/big.pst") == data);
        EXPECT_EQ(Files(mail), QStringList({"after.txt", "big.pst"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, ZipExtractKilledTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "Unnamed" : "Named";
                         });
