// Linux file names as the program keeps and shows them: every byte kept,
// every character of a report line visible.
#include "platform/FileNameText.h"
#include "platform/FileState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using platform::DecodeFileName;
using platform::HoldsKeptNameBytes;
using platform::PrintableName;

struct NameCase
{
    const char *name;
    QByteArray bytes;
    QString printable;
    bool kept; // no path of the program can hold the name
};

const NameCase NameCases[] = {
    {"Plain", "Gru\xc3\x9f Team.htm", QString::fromUtf8("Gruß Team.htm"), false},
    {"LineBreak", "Gesch\nftlich.htm", "Gesch\\nftlich.htm", false},
    {"CarriageReturnAndTab", "a\rb\tc.txt", "a\\rb\\tc.txt", false},
    {"ControlCharacter", "Ang\x01" "ebot.oft", "Ang\\x01ebot.oft", false},
    {"Delete", "x\x7f.txt", "x\\x7f.txt", false},
    {"ControlCharacterBeyondAscii", "x\xc2\x85.txt", "x\\u0085.txt", false},
    {"Backslash", "back\\slash.txt", "back\\\\slash.txt", true},
    {"InvalidByte", "bad\xff.txt", "bad\\xff.txt", true},
    {"Latin1Byte", "B\xfcro.txt", "B\\xfcro.txt", true},
    {"Overlong", "\xc0\xaf.txt", "\\xc0\\xaf.txt", true},
    {"EncodedSurrogate", "\xed\xa0\x80.txt", "\\xed\\xa0\\x80.txt", true},
    {"BeyondUnicode", "\xf4\x90\x80\x80.txt", "\\xf4\\x90\\x80\\x80.txt", true},
    {"CutShort", "euro\xe2\x82", "euro\\xe2\\x82", true},
    // U+1F45C is the pair D83D DC5C: its second half is no kept backslash.
    {"PairEndingLikeAKeptByte", "\xf0\x9f\x91\x9c.txt", QString::fromUtf8("\xf0\x9f\x91\x9c.txt"), false},
};

class FileNameText : public testing::TestWithParam<NameCase>
{
};

TEST_P(FileNameText, KeepsEveryByteAndShowsEveryCharacter)
{
    const NameCase &c = GetParam();
    const QString name = DecodeFileName(c.bytes);

    EXPECT_EQ(PrintableName(name), c.printable);
    EXPECT_EQ(HoldsKeptNameBytes(name), c.kept);
    EXPECT_EQ(HoldsKeptNameBytes(QStringLiteral("C:\\folder\\") + name), c.kept);
    // A path's own separators stay single.
    EXPECT_EQ(PrintableName(QStringLiteral("C:\\folder\\") + name), QStringLiteral("C:\\folder\\") + c.printable);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameText, testing::ValuesIn(NameCases),
                         [](const testing::TestParamInfo<NameCase> &info) { return info.param.name; });

// A folder listing names what cannot be opened by its name: each name that
// no path can hold with its bytes kept, and a dangling link; in name order.
TEST(FileNameTextOnDisk, UnreachableEntriesKeepTheBytesOfTheirNames)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.path()) + '/';
    for (const QByteArray name : {QByteArray("plain.txt"), QByteArray("line\nbreak.txt"), QByteArray("bad\xff.txt"),
                                  QByteArray("back\\slash.txt")}) {
        const int file = ::open((path + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0) << name.constData();
        ::close(file);
    }
    ASSERT_EQ(::symlink("missing", (path + "dangling\x01.txt").constData()), 0);

    const QStringList unreachable = platform::UnreachableEntries(folder.path());

    QStringList shown;
    for (const QString &name : unreachable)
        shown << PrintableName(name);
    EXPECT_EQ(shown, (QStringList{"back\\\\slash.txt", "bad\\xff.txt", "dangling\\x01.txt"}));
}

} // namespace
