/*
 * Tests TDirSearch on a temporary tree: recursive listing order, hidden files, patterns against
 * names without an extension, and wildcards inside the folder path. Each test builds a search from
 * a path, attribute mask, recursion flag and pattern, then calls Next until it yields an empty
 * full name, collecting paths relative to the data folder in host form.
 */
#include "zip/ZipDirSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every attribute but faHidden, so .hidden stays out unless a test adds that flag.
constexpr int kAllButHidden = zip::faReadOnly | zip::faDirectory | zip::faArchive;

// data/ holds top.txt, noext, .hidden, sub/file.txt, 2020/logs/a.log,
// 2021/logs/b.log, 2021/other/c.log and 1999/logs/d.log.
class DirSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"top.txt", "noext", ".hidden", "sub/file.txt", "2020/logs/a.log", "2021/logs/b.log",
                                 "2021/other/c.log", "1999/logs/d.log"}) {
            const QString path = Data() + QLatin1Char('/') + QLatin1String(name);
            // Creates the parent folders; the files stay empty because only their names matter.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
    }

    QString Data() const { return m_root.filePath(QStringLiteral("data")); }

    QStringList Run(const QString &path, bool recurse, const QString &pattern, int attributes = kAllButHidden)
    {
        zip::TDirSearch search(path, attributes, recurse, pattern);
        QStringList hits;
        zip::TSearchRec record;
        QString fullName;
        for (search.Next(record, fullName); !fullName.isEmpty(); search.Next(record, fullName))
            hits.append(zip::HostFileName(fullName).mid(Data().size() + 1));
        return hits;
    }

    QTemporaryDir m_root;
};

TEST_F(DirSearchTest, RecursionDeliversEachFolderBeforeItsContents)
{
    const QStringList hits = Run(Data(), true, QStringLiteral("*"));
    // Seven visible files plus eight folders: sub, 2020, 2021, 1999, 2020/logs, 2021/logs,
    // 2021/other and 1999/logs.
    EXPECT_EQ(hits.size(), 15) << hits.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(hits.indexOf(QStringLiteral("sub/")), hits.indexOf(QStringLiteral("sub/file.txt")));
    EXPECT_LT(hits.indexOf(QStringLiteral("2021/logs/")), hits.indexOf(QStringLiteral("2021/logs/b.log")));
    EXPECT_FALSE(hits.contains(QStringLiteral(".hidden")));
}

TEST_F(DirSearchTest, WithoutRecursionOnlyTheFolderItselfAndPatternsSeeTheAppendedDot)
{
    QStringList plain = Run(Data(), false, QStringLiteral("*.*"));
    plain.sort();
    EXPECT_EQ(plain, (QStringList{QStringLiteral("noext"), QStringLiteral("top.txt")}));
    // Only noext lacks a dot in its name, so only it matches *. once the dot is appended.
    EXPECT_EQ(Run(Data(), false, QStringLiteral("*.")), QStringList{QStringLiteral("noext")});
    EXPECT_TRUE(
        Run(Data(), false, QStringLiteral("*.*"), kAllButHidden | zip::faHidden).contains(QStringLiteral(".hidden")));
}

TEST_F(DirSearchTest, WildcardFoldersNarrowTheSearch)
{
    // 2* picks 2020 and 2021 but not 1999, and the logs part leaves out 2021/other.
    QStringList hits = Run(Data() + QStringLiteral("\\2*\\logs\\"), false, QStringLiteral("*.log"));
    hits.sort();
    EXPECT_EQ(hits, (QStringList{QStringLiteral("2020/logs/a.log"), QStringLiteral("2021/logs/b.log")}));
}

} // namespace
