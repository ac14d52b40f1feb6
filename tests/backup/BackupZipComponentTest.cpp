#include "BackupArchive.h"

#include "backup/BackupZipComponent.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Entries whose names hold the characters a wildcard pattern would read:
// each is a name of its own, and a neighbour that the pattern would match.
const std::vector<testmodel::BackupEntry> NameEntries{
    {"Templates\\*", "star"},
    {"Templates\\a.oft", "a"},
    {"Templates\\b?.oft", "question mark"},
    {"Templates\\bx.oft", "bx"},
    {QString::fromUtf8("Favorites\\Büro\\Fristen\\Fristen<rechner>.url"), "angle brackets"},
    {QString::fromUtf8("Favorites\\Büro\\Fristen\\Fristenr.url"), "r"},
};

struct NamedExtraction
{
    const char *name;
    QStringList list;      // the component's file list
    QStringList extracted; // the files in the destination, which takes no folders
};

void PrintTo(const NamedExtraction &c, std::ostream *os)
{
    *os << c.name;
}

class BackupZipComponentNames : public testing::TestWithParam<NamedExtraction>
{
};

// A restore lists the entry paths it plans; the component extracts exactly
// those entries, whatever characters their names hold.
TEST_P(BackupZipComponentNames, ExtractsTheListedEntriesByTheirNames)
{
    const NamedExtraction &c = GetParam();
    QTemporaryDir folder;
    const QString archive = folder.filePath("backup.kel");
    testmodel::WriteBackup(archive, NameEntries, "[BasicInfos]");
    const QString destination = folder.filePath("dest");
    QDir().mkpath(destination);

    const std::unique_ptr<TBackupZipComponent> zip = CreateBackupZipComponent();
    zip->SetZipName(archive);
    zip->SetDestDir(destination);
    zip->SetOverwriteMode(zip::Always);
    zip->AddFiles(c.list);

    EXPECT_EQ(zip->ExtractFiles(), c.extracted.size());
    QStringList written;
    QDirIterator files(destination, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        written << QDir(destination).relativeFilePath(files.next());
    written.sort();
    EXPECT_EQ(written, c.extracted);
}

INSTANTIATE_TEST_SUITE_P(
    BackupZipComponent, BackupZipComponentNames,
    testing::Values(
        NamedExtraction{"StarIsOneName", {"Templates\\*"}, {"*"}},
        NamedExtraction{"QuestionMarkIsOneName", {"Templates\\b?.oft"}, {"b?.oft"}},
        NamedExtraction{"AngleBracketsAreOneName",
                        {QString::fromUtf8("Favorites\\Büro\\Fristen\\Fristen<rechner>.url")},
                        {"Fristen<rechner>.url"}},
        NamedExtraction{"CaseAndSlashesDoNotMatter",
                        {"templates/A.OFT", QString::fromUtf8("FAVORITES/büro/fristen/FRISTENR.URL")},
                        {"Fristenr.url", "a.oft"}},
        NamedExtraction{"NoNameNoEntry", {"Templates\\c.oft"}, {}}),
    [](const testing::TestParamInfo<NamedExtraction> &info) { return std::string(info.param.name); });

} // namespace
