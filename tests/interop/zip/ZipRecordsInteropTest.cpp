/*
 * Writes an archive with fixtures::ArchiveBuilder, containing backslash paths, umlaut and Greek
 * names, an entry comment and an archive comment. It then runs the test commands of unzip and 7z
 * on it and checks Python's listing of its names and comments.
 */
#include "PeerTools.h"

#include "zip/ArchiveBuilder.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Headers written by the engine's record writers must be read the same way
// by the peer tools, names with umlauts and Greek letters included.
TEST(ZipRecordsInteropTest, PeerToolsReadTheHeadersThatTheEngineWrites)
{
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("ours.zip"));
    fixtures::ArchiveBuilder builder;
    // The builder is given backslash separators, and Python must list them as forward slashes.
    builder.Add(QStringLiteral("docs\\readme.txt"), "hello", "entry comment")
        .Add(QStringLiteral("docs\\gr\u00FC\u00DFe.txt"), "umlaut")
        .Add(QStringLiteral("\u03B1\u03B2.txt"), "greek")
        .Comment("archive comment");
    ASSERT_TRUE(fixtures::WriteFile(archive, builder.Build()));

    interop::RunTool(folder.path(), QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    interop::RunTool(folder.path(), QStringLiteral("7z"), {QStringLiteral("t"), archive});

    const QJsonObject listing = interop::PythonListing(archive);
    QStringList names;
    for (const auto &entry : listing[QStringLiteral("entries")].toArray())
        names.append(entry.toObject()[QStringLiteral("name")].toString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("docs/readme.txt"), QStringLiteral("docs/gr\u00FC\u00DFe.txt"),
                                  QStringLiteral("\u03B1\u03B2.txt")}));
    // The listing gives comments as hex, so the expected text is hex-encoded too.
    EXPECT_EQ(listing[QStringLiteral("comment")].toString(),
              QString::fromLatin1(QByteArray("archive comment").toHex()));
    EXPECT_EQ(listing[QStringLiteral("entries")].toArray()[0].toObject()[QStringLiteral("comment")].toString(),
              QString::fromLatin1(QByteArray("entry comment").toHex()));
}

} // namespace
