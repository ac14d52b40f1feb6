/*
 * Tests how an archive's stored folder and file name are placed below the destination.
 * ExtractTargetFolder returns nullopt for any folder that would climb out or that contains a NUL.
 * ExtractTargetFile accepts only a single plain name.
 */
#include "zip/ZipTargetPath.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zip;

namespace {

// One case: the inputs to ExtractTargetFolder and the result expected, where nullopt means the
// folder must be refused.
struct TFolderCase
{
    QString destDir;
    bool recreateDirs;
    QStringList relativePaths;
    QString storedFolder;
    std::optional<QString> expected;
};

// Builds a string with an embedded NUL character between the two parts, which a C string could not
// carry.
QString Nul(const char *before, const char *after)
{
    return QString::fromLatin1(before) + QChar(u'\0') + QString::fromLatin1(after);
}

} // namespace

TEST(ExtractTargetFolderTest, StaysBelowTheDestination)
{
    const std::vector<TFolderCase> cases = {
        // Placement as usual.
        {R"(D:\dest)", false, {}, R"(docs\)", R"(D:\dest\)"},
        {"", false, {}, R"(docs\)", R"(\)"},
        {R"(D:\dest)", true, {}, "", R"(D:\dest\)"},
        {R"(D:\dest)", true, {}, R"(docs\sub\)", R"(D:\dest\docs\sub\)"},
        {R"(D:\dest)", true, {R"(Docs\)"}, R"(docs\sub\)", R"(D:\dest\sub\)"},
        {R"(D:\dest)", true, {R"(other\)", R"(docs\)"}, R"(docs\)", R"(D:\dest\)"},
        {R"(D:\dest)", true, {}, R"(a\.\b\)", R"(D:\dest\a\b\)"},
        // Absolute stored folders go below the destination, never to their
        // own drive, also when the destination is empty.
        {R"(D:\dest)", true, {}, R"(C:\data\)", R"(D:\dest\data\)"},
        {R"(D:\dest)", true, {}, R"(C:data\)", R"(D:\dest\data\)"},
        {R"(D:\dest)", true, {}, R"(\data\)", R"(D:\dest\data\)"},
        {R"(D:\dest)", true, {}, R"(\\server\share\)", R"(D:\dest\server\share\)"},
        {"", true, {}, R"(C:\Windows\)", R"(\Windows\)"},
        // Climbing out, with either separator, also after prefix removal.
        {R"(D:\dest)", true, {}, R"(..\)", std::nullopt},
        {R"(D:\dest)", true, {}, R"(a\..\..\etc\)", std::nullopt},
        {R"(D:\dest)", true, {}, "a/../../etc/", std::nullopt},
        {R"(D:\dest)", true, {}, R"(C:\..\x\)", std::nullopt},
        {"", true, {}, R"(\..\)", std::nullopt},
        {R"(D:\dest)", true, {R"(x\)"}, R"(x\..\)", std::nullopt},
        {R"(D:\dest)", true, {}, Nul(R"(a\b)", R"(c\)"), std::nullopt},
    };
    for (const TFolderCase &c : cases)
        EXPECT_EQ(ExtractTargetFolder(c.destDir, c.recreateDirs, c.relativePaths, c.storedFolder),
                  c.expected)
            << c.storedFolder.toStdString() << " into '" << c.destDir.toStdString() << "'";
}

TEST(ExtractTargetFileTest, NameMustBeOnePlainComponent)
{
    const QString folder = R"(D:\dest\docs\)";
    EXPECT_EQ(ExtractTargetFile(folder, "a.txt"), QString(R"(D:\dest\docs\a.txt)"));
    // A name that only begins with two dots is an ordinary name, unlike "..".
    EXPECT_EQ(ExtractTargetFile(folder, "..a"), QString(R"(D:\dest\docs\..a)"));
    for (const QString &name : {QString(), QString("."), QString(".."), QString(R"(..\x)"),
                                QString("../x"), Nul("a", "b")})
        EXPECT_EQ(ExtractTargetFile(folder, name), std::nullopt) << name.toStdString();
}
